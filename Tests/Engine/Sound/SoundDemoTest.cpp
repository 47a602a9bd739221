// Four seconds of the game's sound, written to a wave file to listen to: a
// car's engine driving past the listener from left to right, a horn from the
// sound list on the right, and a quiet song streamed underneath.
#include "Engine/Base/Maths.h"
#include "Engine/Sound/Music.h"
#include "Engine/Sound/SoundList.h"
#include "Scene/Graph/Node.h"
#include "SoundFixture.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace
{
using test::Bytes;

Bytes Tone(float seconds, std::initializer_list<float> hertz, float level)
{
    const uint32_t frames = static_cast<uint32_t>(seconds * 44100);
    std::vector<int16_t> samples(frames);
    for (uint32_t f = 0; f < frames; ++f)
    {
        float v = 0.0f;
        for (float h : hertz)
            v += std::sin(6.2831853f * h * static_cast<float>(f) / 44100.0f);
        samples[f] = static_cast<int16_t>(level * 32767.0f * v / static_cast<float>(hertz.size()));
    }
    return test::WaveFileBytes(test::PcmFormat(1, 44100), test::Samples(samples));
}

// A buzzing engine: a sawtooth, one second that loops without a click.
Bytes EngineHum()
{
    std::vector<int16_t> samples(44100);
    for (uint32_t f = 0; f < samples.size(); ++f)
        samples[f] = static_cast<int16_t>(((f * 110) % 44100) * 20000 / 44100 - 10000);
    return test::WaveFileBytes(test::PcmFormat(1, 44100), test::Samples(samples));
}

float Rms(const std::vector<int16_t>& out, size_t firstFrame, size_t frames, int channel)
{
    double sum = 0.0;
    for (size_t f = firstFrame; f < firstFrame + frames; ++f)
        sum += double(out[2 * f + channel]) * out[2 * f + channel];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(frames)));
}

void WriteWave(const char* path, const std::vector<int16_t>& out)
{
    const Bytes bytes = test::WaveFileBytes(test::PcmFormat(2, 44100), test::Samples(out));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

class SoundDemo : public test::SoundFixture
{
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        Node_InitPool();
        Sound_SetNodeMatrixFn(Node_GetWorldMatrix);
        SoundList_Init();
        Music_Init();
    }
    void TearDown() override
    {
        Sound_Shutdown();
        SoundList_Shutdown();
        Music_Shutdown();
        Node_DestroyAll();
        Sound_SetNodeMatrixFn(nullptr);
        SoundFixture::TearDown();
    }
};

TEST_F(SoundDemo, CarDrivesPastFromLeftToRight)
{
    Write("DATA/Sounds/Engine.wav", EngineHum());
    Write("DATA/Sounds/Horn.wav", Tone(0.4f, {440.0f, 554.0f}, 0.5f));
    Write("Streams/Song.wav", Tone(4.0f, {220.0f, 330.0f}, 0.3f));

    uint32_t group = 0;
    SoundList_Add("Sounds\\Engine.wav", "Engine", kSoundListLooping, &group);
    SoundList_Add("Sounds\\Horn.wav", "Horn", 0, &group);
    MusicStream* song = Music_Load("Song", 0);
    ASSERT_NE(song, nullptr);
    Music_SetVolume(song, 0.3f);
    Music_Play(song);

    Node* root = Node_Create(nullptr);
    Node* ear = Node_Create(root);
    Sound_SetMainListener(ear);
    Node* car = Node_Create(root);
    Sound* engine = SoundList_PlayByName("Engine", group, 0, 1.0f, 0, 0.0f, car);
    ASSERT_NE(engine, nullptr);
    Sound_SetGain(engine, 1.3f);

    const int frames = 4 * 60;
    std::vector<int16_t> out;
    for (int i = 0; i < frames; ++i)
    {
        // From 12 m on the left to 12 m on the right, 2 m ahead; the engine
        // note falls as it goes by.
        const float t = static_cast<float>(i) / frames;
        const Vector3d at{-12.0f + 24.0f * t, 0.0f, 2.0f};
        Node_SetPosition(car, &at);
        Sound_SetFrequency(engine, static_cast<uint32_t>(44100.0f * (1.1f - 0.2f * t)));
        if (i == 150)
            SoundList_PlayByName("Horn", group, 0, 0.8f, 0, 0.6f, nullptr);
        const std::vector<int16_t> frame = RunFrames(1);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    const char* listen = std::getenv("KILN_LISTEN_WAV");
    WriteWave(listen ? listen : KILN_SOUND_DEMO, out);

    const size_t second = 44100;
    EXPECT_GT(Rms(out, 0, second, 0), 1.3f * Rms(out, 0, second, 1)); // left while it comes
    EXPECT_GT(Rms(out, 3 * second, second, 1), 1.3f * Rms(out, 3 * second, second, 0)); // right as it goes
    EXPECT_GT(Rms(out, 2 * second - 4410, 4410, 0), Rms(out, 0, 4410, 0)); // louder as it passes
    Sound_Release(&engine);
    Music_Release(song);
}
} // namespace
