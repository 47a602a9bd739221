/*
 * Turns a recorded wave in memory into a trimmed, levelled mono SoundWave. Read decodes the bytes
 * to doubles, and SoundVoice_Condition passes that one buffer through its stages in place. The
 * order matters: filtering comes before the silence test, the rate is settled before the room is
 * built, and the level is set once the room has added its share.
 */
#include "Tools/SoundVoice.h"

#include "Engine/Sound/Wave.h"

#include <algorithm>

namespace
{
constexpr uint32_t kMaxDataBytes = 64u << 20;

bool Read(const void* bytes, size_t size, std::vector<double>* mono, uint32_t* rate, std::string* error)
{
    AudioFormat format{};
    WaveChunk riff{}, data{};
    WaveFile* file = Wave_OpenMemory(bytes, size, &format, &riff);
    if (!file)
    {
        *error = "not a wave file";
        return false;
    }
    const bool pcm = format.formatTag == 1 && (format.channels == 1 || format.channels == 2) &&
                     (format.bitsPerSample == 8 || format.bitsPerSample == 16) && format.samplesPerSec >= 4000 &&
                     format.samplesPerSec <= 192000;
    std::vector<uint8_t> raw;
    uint32_t got = 0;
    // The size is checked before raw is allocated, so a header claiming a huge chunk costs no
    // memory.
    bool ok = pcm && Wave_FindData(file, &riff, &data) && data.size <= kMaxDataBytes;
    // An empty data chunk is no error here: got stays 0, mono ends up empty and the caller reports
    // silence.
    if (ok && data.size > 0)
    {
        raw.resize(data.size);
        ok = Wave_Read(file, &data, uint32_t(raw.size()), raw.data(), &got) == 1;
    }
    Wave_Close(file);
    if (!ok)
    {
        *error = pcm ? "the wave's data is missing, cut short or too long" : "not 8- or 16-bit PCM, mono or stereo";
        return false;
    }
    const size_t width = format.bitsPerSample / 8, frame = width * format.channels;
    // Whole frames only: 10 bytes of 16-bit stereo, 4 bytes a frame, give 2 frames.
    const size_t frames = got / frame;
    mono->assign(frames, 0.0);
    for (size_t f = 0; f < frames; ++f)
    {
        double sum = 0;
        for (size_t c = 0; c < format.channels; ++c)
        {
            const uint8_t* at = raw.data() + f * frame + c * width;
            // 8-bit samples are unsigned around 128, so 0 becomes -1; 16-bit ones are signed, low
            // byte first, so 00 80 becomes -1.
            sum += width == 1 ? (at[0] - 128) / 128.0 : int16_t(uint16_t(at[0] | at[1] << 8)) / 32768.0;
        }
        (*mono)[f] = sum / format.channels;
    }
    *rate = format.samplesPerSec;
    return true;
}
} // namespace

bool SoundVoice_Condition(const void* bytes, size_t size, const VoiceOptions& options, SoundWave* out,
                          std::string* error)
{
    std::vector<double> x;
    uint32_t rate = 0;
    if (!Read(bytes, size, &x, &rate, error))
        return false;
    // A constant offset left in would count as loud below and keep the trim from finding the ends.
    Synth_Filter(&x, Biquad::Highpass(rate, 70));

    // Everything 40 dB under the loudest sample counts as silence.
    const double floor = Synth_Peak(x) * 0.01;
    const auto loud = [&](double v) { return std::fabs(v) > floor; };
    const auto first = std::find_if(x.begin(), x.end(), loud);
    if (floor <= 0 || first == x.end())
    {
        *error = "holds only silence";
        return false;
    }
    const size_t begin = size_t(first - x.begin());
    // One past the last loud sample: of 1000 samples with the last loud one at 799, the reverse
    // search walks 200, giving 800.
    const size_t end = x.size() - size_t(std::find_if(x.rbegin(), x.rend(), loud) - x.rbegin());
    const size_t before = size_t(0.015 * rate), after = size_t(0.06 * rate);
    // Keeps 15 ms before and 60 ms after the speech. The comparison stops the unsigned subtraction
    // from wrapping when speech starts early.
    x = std::vector<double>(x.begin() + long(begin > before ? begin - before : 0),
                            x.begin() + long(std::min(x.size(), end + after)));

    if (options.rate)
    {
        x = Synth_Resample(x, rate, options.rate);
        rate = options.rate;
    }
    if (options.room > 0)
    {
        // Half a second of silence gives the room's tail somewhere to ring out.
        x.resize(x.size() + size_t(0.5 * rate), 0.0);
        SynthRoom room(rate, 0.3, 0.5);
        for (double& v : x)
        {
            double l = 0, r = 0;
            room.Run(v, &l, &r);
            v += (l + r) * 0.5 * options.room;
        }
    }
    Synth_Normalise(&x, options.peak);
    Synth_Fade(&x, size_t(0.005 * rate), size_t(0.02 * rate));

    *out = SoundWave{};
    out->rate = rate;
    out->samples = std::move(x);
    return true;
}
