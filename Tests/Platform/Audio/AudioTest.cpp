/*
 * Drives the mixer through its C interface and checks the sound that comes back against known
 * values. The fixture tests build buffers from generated samples, start them and fetch output with
 * Pull, so time moves on by a known number of frames and cursors, stops and wraps can be checked
 * exactly. The resampling tests measure tones, images and aliases in the output or compare it with
 * a computed sine. The mixer is shared by the whole process, so tests release their buffers, and
 * the fixture closes the output and resets the pull mode.
 */
#include "Platform/Audio/Audio.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Derives the frame size and byte rate from the other fields: 2 channels of 16 bits give 2 * 16 /
// 8 = 4 bytes a frame, and at 44,100 Hz 176,400 bytes a second. It checks nothing, so the format
// test can also build formats with it that must be refused.
AudioFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits = 16)
{
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    return AudioFormat{kAudioFormatPcm, channels, rate, rate * align, align, bits};
}

// A buffer whose 16-bit samples are given channel by channel, frame by frame.
AudioBuffer* MakeBuffer(const AudioFormat& format, const std::vector<int16_t>& samples)
{
    // The size is in bytes, two for each sample. The result isn't checked for null, so the format
    // must be one AudioBuffer_Create accepts; the caller releases the buffer.
    AudioBuffer* b = AudioBuffer_Create(&format, static_cast<uint32_t>(samples.size() * 2));
    void* part1 = nullptr;
    uint32_t bytes1 = 0;
    // A lock of the whole buffer from offset 0 can't cross its end, so no second part is asked
    // for.
    EXPECT_EQ(AudioBuffer_Lock(b, 0, AudioBuffer_GetSize(b), &part1, &bytes1, nullptr, nullptr), 1);
    std::memcpy(part1, samples.data(), bytes1);
    AudioBuffer_Unlock(b);
    return b;
}

// Mixes the next frames and moves the playing voices on by as much, even when the caller drops the
// result. Output is interleaved stereo: frame i has its left sample at 2 * i and its right one at
// 2 * i + 1.
std::vector<int16_t> Pull(uint32_t frames)
{
    std::vector<int16_t> out(frames * 2);
    Audio_Mix(out.data(), frames);
    return out;
}

// Turns hundredths of a decibel into an amplitude factor: -2000 is -20 dB, so 10 to the power -1 =
// 0.1; -600 gives about 0.501.
float Db(float hundredths)
{
    return std::pow(10.0f, hundredths / 2000.0f);
}

// Opens the default device with the pulling left to the test, since the exact sample and cursor
// checks need the voices to advance by Pull alone.
class AudioMixer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Audio_SetPulledByCaller(1);
        // A fatal failure here skips the test body, but GoogleTest still runs TearDown.
        ASSERT_EQ(Audio_Open(-1), 1);
    }
    void TearDown() override
    {
        Audio_Close();
        // The mode outlasts the fixture, and the device tests below need it off because they wait
        // for the device to pull.
        Audio_SetPulledByCaller(0);
    }
};

TEST(AudioGains, VolumeAndPanGiveChannelFactors)
{
    struct Case
    {
        int32_t volume, pan;
        float left, right;
    };
    // Pan lowers only the channel it moves away from, on top of the volume. With volume -1000 and
    // pan 1000 the left channel gets -2000, a factor of 0.1, and the right keeps -1000, about
    // 0.316.
    const Case cases[] = {
        {0, 0, 1.0f, 1.0f},
        {-2000, 0, 0.1f, 0.1f},
        {-600, 0, Db(-600), Db(-600)},
        {0, 2000, 0.1f, 1.0f},      // to the right: the left channel drops
        {0, -2000, 1.0f, 0.1f},     // to the left: the right channel drops
        {-1000, 1000, Db(-2000), Db(-1000)},
        {-10000, 0, 0.0f, 0.0f},    // the bottom of the scale is silence
        {0, 10000, 0.0f, 1.0f},
        {0, -10000, 1.0f, 0.0f},
        {500, 0, 1.0f, 1.0f},       // above full level is clamped
        {-20000, 0, 0.0f, 0.0f},
        {0, 30000, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        // Both start outside the range of gains, so an output left unwritten fails the comparison.
        float left = -1.0f, right = -1.0f;
        Audio_GetGains(c.volume, c.pan, &left, &right);
        EXPECT_NEAR(left, c.left, 1e-5f) << c.volume << " " << c.pan;
        EXPECT_NEAR(right, c.right, 1e-5f) << c.volume << " " << c.pan;
    }
}

// Ramps make the expected output easy to compute: a voice adds a fixed amount per output frame,
// scaled by its gains, so position, rate, volume and pan all show in the sample values.
TEST_F(AudioMixer, TwoVoicesWithVolumePanAndFrequencyMixToTheExpectedSamples)
{
    // A: mono ramp 10 per frame, played at twice its rate, -6 dB, panned left.
    std::vector<int16_t> a(1000);
    for (int f = 0; f < 1000; ++f)
        a[f] = static_cast<int16_t>(10 * f);
    AudioBuffer* voiceA = MakeBuffer(Pcm(1, 44100), a);
    // Two source frames per output frame, so the ramp climbs by 20 instead of 10.
    AudioBuffer_SetFrequency(voiceA, 88200);
    AudioBuffer_SetVolume(voiceA, -600);
    AudioBuffer_SetPan(voiceA, -2000);

    // B: stereo ramps at half the output rate, so every other output frame
    // falls half-way between two source frames.
    std::vector<int16_t> b(2 * 400);
    for (int f = 0; f < 400; ++f)
    {
        b[2 * f] = static_cast<int16_t>(50 * f);
        b[2 * f + 1] = static_cast<int16_t>(-50 * f);
    }
    AudioBuffer* voiceB = MakeBuffer(Pcm(2, 22050), b);

    // A plays once and B loops. The 900 output frames take B through 450 source frames: its 400,
    // then 50 of the second round.
    AudioBuffer_Play(voiceA, 0);
    AudioBuffer_Play(voiceB, 1);
    const std::vector<int16_t> out = Pull(900);

    // The resampler's filters ring within their reach of a ramp's sudden
    // start or end; between, a ramp comes out as a ramp.
    const float gainA = Db(-600);
    // Stops well before frame 800, where B jumps from the top of its ramp back to 0.
    for (int i = 0; i < 700; ++i)
    {
        // Leaves out the start of both ramps and the last 20 frames before A ends at frame 500.
        // From 500 on, A must add nothing.
        if (i < 32 || (i >= 480 && i < 500))
            continue;
        // At frame 100, A gives 2000 * 0.501 = 1002 on the left and a tenth of that on the right
        // through its pan. B gives 2500 and -2500, so about 3502 and -2400 are expected.
        const float fromA = i < 500 ? 20.0f * i * gainA : 0.0f;
        const float fromB = 25.0f * i;
        ASSERT_NEAR(out[2 * i], fromA + fromB, 1.0f) << "frame " << i;
        ASSERT_NEAR(out[2 * i + 1], fromA * 0.1f - fromB, 1.0f) << "frame " << i;
    }
    // B went round once: frame 800 is its first frame again.
    EXPECT_EQ(out[2 * 800], 0);
    // Two output frames are one source frame at B's rate, so this is source frame 1.
    EXPECT_EQ(out[2 * 802], 50);

    // A played its thousand frames in 500 output frames and stopped at its start.
    EXPECT_EQ(AudioBuffer_GetStatus(voiceA), 0u);
    // Set to 1 so that the zero expected below must have been written by the call.
    uint32_t play = 1, write = 1;
    AudioBuffer_GetCursors(voiceA, &play, &write);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(AudioBuffer_GetStatus(voiceB), kAudioStatusPlaying | kAudioStatusLooping);
    AudioBuffer_GetCursors(voiceB, &play, &write);
    EXPECT_EQ(play, 50u * 4);  // 100 output frames after the wrap: 50 source frames of 4 bytes

    AudioBuffer_Release(voiceA);
    AudioBuffer_Release(voiceB);
}

// A looping second of a sine per channel (0 Hz: silence) at amplitude 16,000.
AudioBuffer* MakeTone(uint32_t rate, double left, double right, uint16_t channels)
{
    // One second holds a whole number of cycles of a tone with a whole number of hertz, so the
    // loop has no seam that would add frequencies of its own. A mono buffer uses only the left
    // tone.
    std::vector<int16_t> samples(static_cast<size_t>(rate) * channels);
    for (uint32_t f = 0; f < rate; ++f)
        for (uint16_t c = 0; c < channels; ++c)
            samples[f * channels + c] =
                static_cast<int16_t>(std::lrint(16000.0 * std::sin(2.0 * M_PI * (c ? right : left) * f / rate)));
    return MakeBuffer(Pcm(channels, rate), samples);
}

// The level of one frequency in one channel of the output, in dB against the
// tones' amplitude, through a Blackman-Harris window.
double LevelDb(const std::vector<int16_t>& out, int channel, double hertz)
{
    // Correlates the channel with a cosine and a sine of the wanted frequency, which is one bin of
    // a Fourier transform, but at a frequency that needn't fit the length of the output.
    const size_t n = out.size() / 2;
    double re = 0.0, im = 0.0, weights = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double x = 2.0 * M_PI * i / (n - 1);
        // The weight rises from 0.00006 at the ends to 1 in the middle. Without this fade, a
        // strong tone cut off mid-cycle would leak into the weak frequencies being measured.
        const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        const double phase = 2.0 * M_PI * hertz * i / kAudioOutputRate;
        re += w * out[2 * i + channel] * std::cos(phase);
        im -= w * out[2 * i + channel] * std::sin(phase);
        weights += w;
    }
    // A sine of amplitude A correlates to half of A times the summed weights, hence the factor 2.
    // The floor of 1e-3 keeps the logarithm finite: pure silence reads about -144 dB.
    return 20.0 * std::log10(std::max(2.0 * std::hypot(re, im) / weights, 1e-3) / 16000.0);
}

// The level of everything in one channel, in dB against a tone's.
double RmsDb(const std::vector<int16_t>& out, int channel)
{
    // Starting at the channel number and stepping by two picks one channel out of the stereo
    // pairs.
    double sum = 0.0;
    for (size_t i = channel; i < out.size(); i += 2)
        sum += double(out[i]) * out[i];
    // A channel has out.size() / 2 samples, which is where the 2 in the mean comes from. The
    // reference is the RMS of a full tone, 16000 / sqrt(2), so a clean tone reads 0 dB.
    return 20.0 * std::log10(std::max(std::sqrt(2.0 * sum / out.size()), 1e-3) / (16000.0 / std::sqrt(2.0)));
}

// Plays tones at several rates and checks two things: the tone arrives at its shifted frequency
// with its level kept, and the frequencies where a poor resampler would leave copies stay below
// -50 dB.
TEST_F(AudioMixer, ResamplingKeepsImagesAndAliasesFarBelowTheTone)
{
    struct Case
    {
        uint32_t rate;
        uint16_t channels;
        double left, right; // the source's tones
        uint32_t frequency; // played at
        double heardLeft, heardRight; // where they come out, 0 when above the output's range
        std::vector<double> spurious; // images and aliases, in both channels
    };
    // A source at rate R mirrors a tone f to R - f, so 5000 Hz at 22,050 Hz has its image at
    // 17,050. What lands above 22,050 Hz folds back from 44,100: 12,000 Hz played at double rate
    // becomes 24,000 and would be heard at 20,100. At 30,000 the tone moves to about 6803 Hz and
    // its image to 23,197, which folds to 20,903.
    const Case cases[] = {
        {22050, 1, 5000, 0, 22050, 5000, 5000, {17050}},
        {22050, 1, 8000, 0, 22050, 8000, 8000, {14050}},
        {11025, 1, 3000, 0, 11025, 3000, 3000, {8025, 14025, 19050}},
        {22050, 2, 5000, 3000, 22050, 5000, 3000, {17050, 19050}},
        {22050, 1, 5000, 0, 30000, 5000 * 30000.0 / 22050, 5000 * 30000.0 / 22050, {44100 - (30000 - 5000 * 30000.0 / 22050)}},
        {44100, 1, 6000, 0, 88200, 12000, 12000, {}},
        {44100, 1, 12000, 0, 88200, 0, 0, {20100}}, // pitched up by 2: 24 kHz is out of range
        {44100, 2, 15000, 6000, 66150, 0, 9000, {44100 - 22500}},
    };
    for (const Case& c : cases)
    {
        AudioBuffer* b = MakeTone(c.rate, c.left, c.right, c.channels);
        AudioBuffer_SetFrequency(b, c.frequency);
        AudioBuffer_Play(b, 1);
        // The jump from silence into the tone rings in the filters and would spread over the
        // spectrum, so it is pulled and dropped.
        Pull(1000); // past the start
        const std::vector<int16_t> out = Pull(16384);
        AudioBuffer_Release(b);
        // Mono data goes to both channels, so the right one is then held to the left tone and
        // heardRight isn't used.
        const double heard[2] = {c.heardLeft, c.channels == 2 ? c.heardRight : c.heardLeft};
        for (int channel = 0; channel < 2; ++channel)
        {
            const std::string what = std::to_string(c.rate) + " Hz at " + std::to_string(c.frequency) + ", channel " +
                                     std::to_string(channel);
            // An expected 0 means the channel should be silent. The total level is measured there,
            // so a leftover at an unlisted frequency counts too.
            if (heard[channel] > 0)
            {
                EXPECT_NEAR(LevelDb(out, channel, heard[channel]), 0.0, 0.5) << what;
            }
            else
            {
                EXPECT_LT(RmsDb(out, channel), -50.0) << what; // nothing of it folds back
            }
            for (double hertz : c.spurious)
                EXPECT_LT(LevelDb(out, channel, hertz), -50.0) << what << ", " << hertz << " Hz";
        }
    }
}

// Follows the source position alongside the mixer and compares each sample with the sine at that
// point. A click, a skipped frame or a shift in phase at a frequency change would show as a large
// error.
TEST_F(AudioMixer, FrequencyChangesEveryBlockKeepTheToneWhole)
{
    // A 1 kHz tone at 22,050 Hz, sped up and slowed down across the filters
    // for every ratio, in blocks that do not fall on the mixer's chunks.
    AudioBuffer* b = MakeTone(22050, 1000, 0, 1);
    // Cycles of nine and six pair the frequencies with different block lengths. The frequencies
    // must lie within the mixer's clamp, because the expected step uses them as they are.
    const uint32_t frequencies[] = {22050, 30000, 11025, 50000, 88200, 26000, 44100, 99000, 40000};
    const uint32_t blocks[] = {100, 256, 300, 77, 512, 1000};
    AudioBuffer_Play(b, 1);
    double source = 0.0; // where the mixer is in the data, in frames
    double worst = 0.0;
    uint32_t pulled = 0;
    for (int n = 0; n < 40; ++n)
    {
        const uint32_t frequency = frequencies[n % 9];
        AudioBuffer_SetFrequency(b, frequency);
        // The step is cut to 32 fractional bits, then turned back into a double: 22,050 gives
        // exactly 0.5. The shift needs 64 bits, since the frequency would overflow 32.
        const double step = double((uint64_t(frequency) << 32) / kAudioOutputRate) / 4294967296.0;
        const std::vector<int16_t> out = Pull(blocks[n % 6]);
        // The source position also advances over the frames that aren't compared; otherwise the
        // later ones would be out of step.
        for (size_t i = 0; i < out.size() / 2; ++i, ++pulled, source += step)
        {
            const double expected = 16000.0 * std::sin(2.0 * M_PI * 1000.0 * source / 22050.0);
            if (pulled >= 64) // clear of the start
                worst = std::max(worst, std::fabs(out[2 * i] - expected));
        }
    }
    EXPECT_LT(worst, 40.0); // 52 dB below the tone
    AudioBuffer_Release(b);
}

TEST_F(AudioMixer, MixerReadsOnlyFromThePlayCursorToTheWriteCursor)
{
    // Between pulls of up to a device's worth of frames, a writer may change
    // everything outside the cursors (here to noise, with the data put back
    // before the cursors reach it); the output stays the same.
    std::vector<int16_t> outputs[2];
    // Pass 0 records the output with the data left alone, pass 1 with noise written outside the
    // cursors. Both use the same frequencies and block sizes.
    for (int pass = 0; pass < 2; ++pass)
    {
        AudioBuffer* b = MakeTone(22050, 3000, 700, 2);
        const uint32_t size = AudioBuffer_GetSize(b);
        void* part1 = nullptr;
        void* part2 = nullptr;
        uint32_t bytes1 = 0, bytes2 = 0;
        ASSERT_EQ(AudioBuffer_Lock(b, 0, size, &part1, &bytes1, nullptr, nullptr), 1);
        // This copy is what pass 1 restores from, once the buffer itself has been overwritten.
        const std::vector<uint8_t> data(static_cast<uint8_t*>(part1), static_cast<uint8_t*>(part1) + size);
        AudioBuffer_Unlock(b);
        AudioBuffer_Play(b, 1);
        for (int n = 0; n < 30; ++n)
        {
            AudioBuffer_SetFrequency(b, n % 3 == 0 ? 22050 : n % 3 == 1 ? 60000 : 17000);
            uint32_t play = 0, write = 0;
            // Read after the frequency is set, so that the span between the cursors is the one for
            // the coming pull.
            AudioBuffer_GetCursors(b, &play, &write);
            if (pass == 1)
            {
                // The real data goes back first, over the last round's noise; only then is the
                // part outside the current cursors spoiled.
                AudioBuffer_Lock(b, 0, size, &part1, &bytes1, nullptr, nullptr);
                std::memcpy(part1, data.data(), size);
                // Covers the way from the write cursor round to the play cursor. With size 88,200,
                // play 4000 and write 12,000 that is 80,200 bytes. Adding the size first keeps the
                // unsigned difference from going below zero.
                ASSERT_EQ(AudioBuffer_Lock(b, write, (play + size - write) % size, &part1, &bytes1, &part2, &bytes2), 1);
                std::memset(part1, 0x5A, bytes1);
                // There is a second part only when the region runs past the end of the buffer.
                if (part2)
                    std::memset(part2, 0xA5, bytes2);
                AudioBuffer_Unlock(b);
            }
            const std::vector<int16_t> out = Pull(1024);
            outputs[pass].insert(outputs[pass].end(), out.begin(), out.end());
        }
        AudioBuffer_Release(b);
    }
    ASSERT_EQ(outputs[0].size(), outputs[1].size());
    for (size_t i = 0; i < outputs[0].size(); ++i)
        ASSERT_EQ(outputs[0][i], outputs[1][i]) << "sample " << i;
}

TEST_F(AudioMixer, VoicesStartFromSilence)
{
    // Looping data that ends loud and starts silent: a voice started at its
    // beginning hears nothing of its end, nor of what it played before.
    std::vector<int16_t> samples(8000, 0);
    // Frames 0 to 1999 are silent and the remaining 6000 loud.
    std::fill(samples.begin() + 2000, samples.end(), int16_t(20000));
    AudioBuffer* b = MakeBuffer(Pcm(1, 22050), samples);
    AudioBuffer_Play(b, 1);
    // At half the output rate this reads 500 source frames, well inside the silent part. Sound
    // here could only come from a filter reaching back over the loop into the loud end.
    std::vector<int16_t> out = Pull(1000);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0);
    // Moves on by 5000 source frames to about 5500, so the voice is stopped in the loud part and
    // the restart has loud samples behind it.
    Pull(10000);
    AudioBuffer_Stop(b);
    AudioBuffer_SetPlayCursor(b, 0);
    AudioBuffer_Play(b, 1);
    out = Pull(1000);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0);
    AudioBuffer_Release(b);
}

TEST_F(AudioMixer, LoudVoicesClipInsteadOfWrapping)
{
    // Two voices at 30,000 add up to 60,000, which would wrap to a negative 16-bit value if it
    // weren't clipped.
    AudioBuffer* up = MakeBuffer(Pcm(1, 44100), std::vector<int16_t>(64, 30000));
    AudioBuffer* again = AudioBuffer_Duplicate(up);
    AudioBuffer* down = MakeBuffer(Pcm(1, 44100), std::vector<int16_t>(64, -30000));
    AudioBuffer* downAgain = AudioBuffer_Duplicate(down);
    AudioBuffer_Play(up, 0);
    AudioBuffer_Play(again, 0);
    std::vector<int16_t> out = Pull(32);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[63], 32767);
    AudioBuffer_Play(down, 0);
    AudioBuffer_Play(downAgain, 0);
    // The first pair has 32 of its 64 frames left and cancels the second pair over them. From
    // frame 32, at index 64, only -60,000 remains.
    out = Pull(64);
    EXPECT_EQ(out[64], -32768); // the first two stopped after 32 more frames
    for (AudioBuffer* b : {up, again, down, downAgain})
        AudioBuffer_Release(b);
}

TEST_F(AudioMixer, EightBitDataIsCentredOnItsMidpoint)
{
    const AudioFormat format = Pcm(1, 44100, 8);
    AudioBuffer* b = AudioBuffer_Create(&format, 4);
    void* part1 = nullptr;
    uint32_t bytes1 = 0;
    ASSERT_EQ(AudioBuffer_Lock(b, 0, 4, &part1, &bytes1, nullptr, nullptr), 1);
    // Eight-bit samples are unsigned around 0x80 and are scaled by 256: 0xC0 is 64 above the
    // middle and gives 16,384, and 0x00 is 128 below and gives -32,768.
    const uint8_t data[4] = {0x80, 0xC0, 0x40, 0x00};
    std::memcpy(part1, data, 4);
    AudioBuffer_Unlock(b);
    AudioBuffer_Play(b, 0);
    const std::vector<int16_t> out = Pull(4);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 64 * 256);
    EXPECT_EQ(out[4], -64 * 256);
    EXPECT_EQ(out[6], -128 * 256);
    EXPECT_EQ(out[7], -128 * 256); // mono goes to both channels
    AudioBuffer_Release(b);
}

TEST_F(AudioMixer, DuplicateOutlivesTheReleasedOriginal)
{
    std::vector<int16_t> samples(2 * 256);
    for (int i = 0; i < 512; ++i)
        samples[i] = static_cast<int16_t>(i * 7);
    AudioBuffer* original = MakeBuffer(Pcm(2, 44100), samples);
    // Volume and pan are moved off their defaults to show that the duplicate takes them over.
    AudioBuffer_SetFrequency(original, 44100);
    AudioBuffer_SetPan(original, 300);
    AudioBuffer_SetVolume(original, -100);
    AudioBuffer* copy = AudioBuffer_Duplicate(original);
    EXPECT_EQ(AudioBuffer_GetSize(copy), AudioBuffer_GetSize(original));
    EXPECT_EQ(AudioBuffer_GetPan(copy), 300);
    EXPECT_EQ(AudioBuffer_GetVolume(copy), -100);
    EXPECT_EQ(AudioBuffer_GetStatus(copy), 0u);

    AudioBuffer_Play(copy, 0);
    // Released before the first pull, so the copy has to mix from data that survives the original.
    AudioBuffer_Release(original);
    // Back to full level and centre, where each sample must come through unchanged.
    AudioBuffer_SetVolume(copy, 0);
    AudioBuffer_SetPan(copy, 0);
    const std::vector<int16_t> out = Pull(256);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(out[i], samples[i]);
    EXPECT_EQ(AudioBuffer_GetStatus(copy), 0u);
    AudioBuffer_Release(copy);
}

TEST_F(AudioMixer, ReleasingAPlayingBufferTakesItOutOfTheMix)
{
    // Constant samples make one frame enough to tell whether the voice is in the mix.
    AudioBuffer* b = MakeBuffer(Pcm(1, 44100), std::vector<int16_t>(100, 1000));
    AudioBuffer_Play(b, 1);
    EXPECT_EQ(Pull(1)[0], 1000);
    // Released while playing, with no stop before it; the next pull must not read the buffer.
    AudioBuffer_Release(b);
    EXPECT_EQ(Pull(1)[0], 0);
}

TEST_F(AudioMixer, CursorsMoveWithTheMixAndStopWhereStopped)
{
    AudioBuffer* b = MakeBuffer(Pcm(2, 44100), std::vector<int16_t>(2 * 8192));
    AudioBuffer_Play(b, 1);
    Pull(1000);
    uint32_t play = 0, write = 0;
    AudioBuffer_GetCursors(b, &play, &write);
    // Cursors count bytes: 1000 frames of 4 bytes.
    EXPECT_EQ(play, 4000u);
    EXPECT_GT(write, play);
    AudioBuffer_Stop(b);
    // A stopped voice must keep its place while the mix goes on.
    Pull(1000);
    AudioBuffer_GetCursors(b, &play, nullptr);
    EXPECT_EQ(play, 4000u);
    EXPECT_EQ(AudioBuffer_GetStatus(b), 0u);

    // The write cursor wraps with the buffer.
    AudioBuffer_SetPlayCursor(b, 8191 * 4);
    AudioBuffer_GetCursors(b, &play, &write);
    EXPECT_EQ(play, 8191u * 4);
    EXPECT_LT(write, play);
    AudioBuffer_Release(b);
}

TEST_F(AudioMixer, LockSplitsAtTheEndOfTheBuffer)
{
    const AudioFormat format = Pcm(2, 44100);
    AudioBuffer* b = AudioBuffer_Create(&format, 4000);
    uint8_t* base = nullptr;
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    ASSERT_EQ(AudioBuffer_Lock(b, 0, 4000, &part1, &bytes1, &part2, &bytes2), 1);
    base = static_cast<uint8_t*>(part1);
    EXPECT_EQ(bytes1, 4000u);
    EXPECT_EQ(part2, nullptr);
    EXPECT_EQ(bytes2, 0u);

    // 3000 + 2000 runs 1000 bytes past the end, so the lock gives the last 1000 bytes and then the
    // first 1000.
    ASSERT_EQ(AudioBuffer_Lock(b, 3000, 2000, &part1, &bytes1, &part2, &bytes2), 1);
    EXPECT_EQ(part1, base + 3000);
    EXPECT_EQ(bytes1, 1000u);
    EXPECT_EQ(part2, base);
    EXPECT_EQ(bytes2, 1000u);

    struct Bad
    {
        uint32_t offset, bytes;
    };
    // An offset at the end, an empty lock and one longer than the buffer are refused. In the last
    // case offset plus length wraps to 3 in 32 bits, so a check of the sum alone would let it
    // through.
    for (const Bad& bad : {Bad{4000, 1}, Bad{0, 0}, Bad{0, 4001}, Bad{4294967295u, 4}})
        EXPECT_EQ(AudioBuffer_Lock(b, bad.offset, bad.bytes, &part1, &bytes1, &part2, &bytes2), 0)
            << bad.offset << " " << bad.bytes;
    AudioBuffer_Release(b);
}

TEST_F(AudioMixer, FrequencyIsClampedAndZeroRestoresTheFormatRate)
{
    AudioBuffer* b = MakeBuffer(Pcm(1, 22050), std::vector<int16_t>(16));
    EXPECT_EQ(AudioBuffer_GetFrequency(b), 22050u);
    AudioBuffer_SetFrequency(b, 1);
    EXPECT_EQ(AudioBuffer_GetFrequency(b), uint32_t(kAudioFrequencyMin));
    AudioBuffer_SetFrequency(b, 10000000);
    EXPECT_EQ(AudioBuffer_GetFrequency(b), uint32_t(kAudioFrequencyMax));
    // Zero isn't clamped up to the minimum; it stands for the rate in the buffer's format.
    AudioBuffer_SetFrequency(b, 0);
    EXPECT_EQ(AudioBuffer_GetFrequency(b), 22050u);
    AudioBuffer_Release(b);
}

// Needs no open device, so it doesn't use the fixture. Each bad format differs from a good one in
// a single respect, so one missing check is enough to fail the test.
TEST(AudioBufferFormat, OnlyEightAndSixteenBitPcmInOneOrTwoChannels)
{
    AudioFormat ok = Pcm(2, 44100);
    AudioBuffer* b = AudioBuffer_Create(&ok, 4);
    EXPECT_NE(b, nullptr);
    AudioBuffer_Release(b);

    AudioFormat notPcm = ok;
    notPcm.formatTag = 2;
    // Pcm works out a matching frame size of 6 bytes, leaving the sample width as the only thing
    // to object to.
    AudioFormat wide = Pcm(2, 44100, 24);
    AudioFormat threeChannels = Pcm(3, 44100);
    AudioFormat badAlign = ok;
    badAlign.blockAlign = 3;
    AudioFormat noRate = Pcm(1, 0);
    AudioFormat tooFast = Pcm(1, kAudioFrequencyMax + 1);
    for (const AudioFormat& bad : {notPcm, wide, threeChannels, badAlign, noRate, tooFast})
        EXPECT_EQ(AudioBuffer_Create(&bad, 64), nullptr);
    EXPECT_EQ(AudioBuffer_Create(&ok, 0), nullptr);
    EXPECT_EQ(AudioBuffer_Create(&ok, 3), nullptr); // less than one frame
    EXPECT_EQ(AudioBuffer_Create(nullptr, 64), nullptr);
}

TEST(AudioDevice, DevicesListTheDefaultFirst)
{
    std::vector<int> indices;
    // The lambda captures nothing, so that it can be passed as a plain function pointer; the list
    // reaches it through the data pointer.
    Audio_EnumerateDevices(
        [](int index, const char* description, void* data) {
            EXPECT_NE(description, nullptr);
            static_cast<std::vector<int>*>(data)->push_back(index);
            return 1;
        },
        &indices);
    ASSERT_FALSE(indices.empty());
    // Index -1 stands for the default device, the value the tests pass to Audio_Open. The numbered
    // devices follow from 0, so position i holds i - 1.
    EXPECT_EQ(indices[0], -1);
    for (size_t i = 1; i < indices.size(); ++i)
        EXPECT_EQ(indices[i], static_cast<int>(i) - 1);
}

TEST(AudioDevice, OpenDeviceMixesByItself)
{
    // The test environment's silent driver still pulls the mix in real time.
    ASSERT_EQ(Audio_Open(-1), 1);
    // 441 frames last 10 ms at 44,100 Hz, so the voice ends soon after the device starts to pull.
    AudioBuffer* b = MakeBuffer(Pcm(2, 44100), std::vector<int16_t>(2 * 441, 100));
    AudioBuffer_Play(b, 0);
    // The deadline turns a device that never pulls into a failure instead of an endless wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (AudioBuffer_GetStatus(b) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(AudioBuffer_GetStatus(b), 0u);
    AudioBuffer_Release(b);
    Audio_Close();
    EXPECT_EQ(Audio_IsOpen(), 0);
}

TEST(AudioDevice, MissingDriverIsNoDeviceButBuffersStillWork)
{
    // SDL picks its audio driver by this variable, so a name it doesn't know makes the open fail.
    // It is set only for this scope.
    test::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    EXPECT_EQ(Audio_Open(0), 0);
    EXPECT_EQ(Audio_IsOpen(), 0);
    const AudioFormat format = Pcm(1, 44100);
    AudioBuffer* b = AudioBuffer_Create(&format, 64);
    ASSERT_NE(b, nullptr);
    // Nothing will mix this voice; playing and releasing it only has to work without a device.
    AudioBuffer_Play(b, 1);
    AudioBuffer_Release(b);
}
} // namespace
