#include "Platform/Audio/Audio.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// One second of 44.1 kHz stereo output per iteration from that many looping
// voices, each with its own volume, pan and resampling ratio. The counter
// "audio_seconds" reads as seconds of audio mixed per second of processor time.
void BM_MixVoices(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    Audio_SetPulledByCaller(1);
    Audio_Open(-1);

    std::vector<AudioBuffer*> buffers;
    for (int v = 0; v < voices; ++v)
    {
        const uint16_t channels = v % 2 ? 2 : 1;
        const uint32_t rate = v % 3 ? 22050 : 44100;
        const uint16_t align = static_cast<uint16_t>(channels * 2);
        const AudioFormat format{kAudioFormatPcm, channels, rate, rate * align, align, 16};
        AudioBuffer* b = AudioBuffer_Create(&format, rate * align);
        void* data = nullptr;
        uint32_t bytes = 0;
        AudioBuffer_Lock(b, 0, AudioBuffer_GetSize(b), &data, &bytes, nullptr, nullptr);
        int16_t* samples = static_cast<int16_t*>(data);
        for (uint32_t i = 0; i < bytes / 2; ++i)
            samples[i] = static_cast<int16_t>((i * 37 + v * 101) % 2000 - 1000);
        AudioBuffer_Unlock(b);
        AudioBuffer_SetVolume(b, -100 * (v % 10));
        AudioBuffer_SetPan(b, (v % 7 - 3) * 1000);
        AudioBuffer_SetFrequency(b, rate + 1000 + 137 * static_cast<uint32_t>(v));
        AudioBuffer_Play(b, 1);
        buffers.push_back(b);
    }

    std::vector<int16_t> out(2 * kAudioOutputRate);
    for (auto _ : state)
    {
        Audio_Mix(out.data(), kAudioOutputRate);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["audio_seconds"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);

    for (AudioBuffer* b : buffers)
        AudioBuffer_Release(b);
    Audio_Close();
    Audio_SetPulledByCaller(0);
}
BENCHMARK(BM_MixVoices)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);
} // namespace
