/*
 * Checks the mixer by feeding it small generated buffers and comparing the output, sample by
 * sample, with values computed from volume, pan and playback rate. The fixture tests pull the mix
 * themselves, which ties cursors, loop wraps and voice ends to exact frame counts. Gains, format
 * checks and device handling are tested outside the fixture, the last with the device pulling by
 * itself. Mixer state is shared by the process, so buffers are released and the pull mode is reset
 * between tests.
 */
#include "Platform/Audio.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Fills in frame size and byte rate from the rest: one 8-bit channel gives 1 byte a frame, two
// 16-bit channels give 4. Values aren't checked, so unsupported formats can be built too.
AudioFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits = 16)
{
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    return AudioFormat{kAudioFormatPcm, channels, rate, rate * align, align, bits};
}

// A buffer whose 16-bit samples are given channel by channel, frame by frame.
AudioBuffer* MakeBuffer(const AudioFormat& format, const std::vector<int16_t>& samples)
{
    AudioBuffer* b = AudioBuffer_Create(&format, static_cast<uint32_t>(samples.size() * 2));
    void* part1 = nullptr;
    uint32_t bytes1 = 0;
    // The lock starts at 0 and takes the whole buffer, so it comes in one piece and the second
    // part can be left out.
    EXPECT_EQ(AudioBuffer_Lock(b, 0, AudioBuffer_GetSize(b), &part1, &bytes1, nullptr, nullptr), 1);
    std::memcpy(part1, samples.data(), bytes1);
    AudioBuffer_Unlock(b);
    // The caller now owns the buffer and has to release it.
    return b;
}

// Returns interleaved left and right samples, two per frame. Each call carries on where the last
// one ended, so the sizes of earlier pulls decide what a later one hears.
std::vector<int16_t> Pull(uint32_t frames)
{
    std::vector<int16_t> out(frames * 2);
    Audio_Mix(out.data(), frames);
    return out;
}

// Hundredths of a decibel to a linear factor: dividing by 2000 joins the 100 of the unit and the
// 20 of the amplitude formula. -1000 gives 10 to the power -0.5, about 0.316.
float Db(float hundredths)
{
    return std::pow(10.0f, hundredths / 2000.0f);
}

// Hands the pulling to the test before the device opens, and back after it closes, so that tests
// without the fixture find the device pulling by itself.
class AudioMixer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Audio_SetPulledByCaller(1);
        ASSERT_EQ(Audio_Open(-1), 1);
    }
    void TearDown() override
    {
        Audio_Close();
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
    // Volume applies to both channels and pan takes more off one: -1000 with pan 1000 leaves the
    // left at -2000 and the right at -1000. Values past either end of the scale act like the end
    // itself.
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
        // Starting values no gain can have, to expose an output that was never written.
        float left = -1.0f, right = -1.0f;
        Audio_GetGains(c.volume, c.pan, &left, &right);
        EXPECT_NEAR(left, c.left, 1e-5f) << c.volume << " " << c.pan;
        EXPECT_NEAR(right, c.right, 1e-5f) << c.volume << " " << c.pan;
    }
}

TEST_F(AudioMixer, TwoVoicesWithVolumePanAndFrequencyMixToTheExpectedSamples)
{
    // A: mono ramp 10 per frame, played at twice its rate, -6 dB, panned left.
    std::vector<int16_t> a(1000);
    for (int f = 0; f < 1000; ++f)
        a[f] = static_cast<int16_t>(10 * f);
    AudioBuffer* voiceA = MakeBuffer(Pcm(1, 44100), a);
    // Twice the output rate uses up the 1000 frames in 500 output frames.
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

    AudioBuffer_Play(voiceA, 0);
    AudioBuffer_Play(voiceB, 1);
    // Enough for B to finish its 400 source frames at output frame 800 and go 50 frames into the
    // next round.
    const std::vector<int16_t> out = Pull(900);

    const float gainA = Db(-600);
    // No frame is left out here, not even at A's start and end. Half-way positions must give the
    // middle of two neighbours: frame 3 is at source 1.5 in B, between 50 and 100, so 75 is
    // expected.
    for (int i = 0; i < 700; ++i)
    {
        const float fromA = i < 500 ? 20.0f * i * gainA : 0.0f;
        const float fromB = 25.0f * i;
        ASSERT_NEAR(out[2 * i], fromA + fromB, 1.0f) << "frame " << i;
        // The pan of -2000 takes A down to a tenth on the right; B's right ramp falls, hence the
        // minus.
        ASSERT_NEAR(out[2 * i + 1], fromA * 0.1f - fromB, 1.0f) << "frame " << i;
    }
    // B went round once: frame 800 is its first frame again.
    EXPECT_EQ(out[2 * 800], 0);
    EXPECT_EQ(out[2 * 802], 50);

    // A played its thousand frames in 500 output frames and stopped at its start.
    EXPECT_EQ(AudioBuffer_GetStatus(voiceA), 0u);
    // Non-zero so that the check for 0 proves the cursor was written.
    uint32_t play = 1, write = 1;
    AudioBuffer_GetCursors(voiceA, &play, &write);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(AudioBuffer_GetStatus(voiceB), kAudioStatusPlaying | kAudioStatusLooping);
    AudioBuffer_GetCursors(voiceB, &play, &write);
    EXPECT_EQ(play, 50u * 4);  // 100 output frames after the wrap: 50 source frames of 4 bytes

    AudioBuffer_Release(voiceA);
    AudioBuffer_Release(voiceB);
}

TEST_F(AudioMixer, LoudVoicesClipInsteadOfWrapping)
{
    // Each buffer is 64 frames of one value. A duplicate plays as a voice of its own, so a pair
    // sums to 60,000 either way, beyond what 16 bits hold.
    AudioBuffer* up = MakeBuffer(Pcm(1, 44100), std::vector<int16_t>(64, 30000));
    AudioBuffer* again = AudioBuffer_Duplicate(up);
    AudioBuffer* down = MakeBuffer(Pcm(1, 44100), std::vector<int16_t>(64, -30000));
    AudioBuffer* downAgain = AudioBuffer_Duplicate(down);
    AudioBuffer_Play(up, 0);
    AudioBuffer_Play(again, 0);
    // Half the length, which leaves the positive pair 32 frames to play against the negative one.
    std::vector<int16_t> out = Pull(32);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[63], 32767);
    AudioBuffer_Play(down, 0);
    AudioBuffer_Play(downAgain, 0);
    // Over the first 32 frames the pairs cancel to 0; after that the negative pair is alone and
    // must stop at the lowest value.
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
    // The middle, half-way up, half-way down and the bottom. Taking 0x80 off and multiplying by
    // 256 gives 0, 16,384, -16,384 and -32,768.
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
    AudioBuffer_SetFrequency(original, 44100);
    // Settings other than the defaults, so that the copy's values can only have come from the
    // original.
    AudioBuffer_SetPan(original, 300);
    AudioBuffer_SetVolume(original, -100);
    AudioBuffer* copy = AudioBuffer_Duplicate(original);
    EXPECT_EQ(AudioBuffer_GetSize(copy), AudioBuffer_GetSize(original));
    EXPECT_EQ(AudioBuffer_GetPan(copy), 300);
    EXPECT_EQ(AudioBuffer_GetVolume(copy), -100);
    EXPECT_EQ(AudioBuffer_GetStatus(copy), 0u);

    AudioBuffer_Play(copy, 0);
    // The copy is already playing but nothing has been mixed yet, so all its samples are read
    // after the original is gone.
    AudioBuffer_Release(original);
    // Removes the attenuation so the output can be compared with the source exactly.
    AudioBuffer_SetVolume(copy, 0);
    AudioBuffer_SetPan(copy, 0);
    const std::vector<int16_t> out = Pull(256);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(out[i], samples[i]);
    // The pull was as long as the data, and that is enough for the voice to have stopped.
    EXPECT_EQ(AudioBuffer_GetStatus(copy), 0u);
    AudioBuffer_Release(copy);
}

TEST_F(AudioMixer, ReleasingAPlayingBufferTakesItOutOfTheMix)
{
    AudioBuffer* b = MakeBuffer(Pcm(1, 44100), std::vector<int16_t>(100, 1000));
    AudioBuffer_Play(b, 1);
    EXPECT_EQ(Pull(1)[0], 1000);
    // Release alone must take the voice out; the next frame is silent without a stop first.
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
    // 1000 frames at 4 bytes each.
    EXPECT_EQ(play, 4000u);
    EXPECT_GT(write, play);
    AudioBuffer_Stop(b);
    Pull(1000);
    // The write cursor may be left out by passing null.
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

    // Only 1000 bytes are left after offset 3000, so the other 1000 come from the start of the
    // buffer.
    ASSERT_EQ(AudioBuffer_Lock(b, 3000, 2000, &part1, &bytes1, &part2, &bytes2), 1);
    EXPECT_EQ(part1, base + 3000);
    EXPECT_EQ(bytes1, 1000u);
    EXPECT_EQ(part2, base);
    EXPECT_EQ(bytes2, 1000u);

    struct Bad
    {
        uint32_t offset, bytes;
    };
    // 4294967295 + 4 is 3 in 32-bit arithmetic, so the range has to be checked without trusting
    // that sum.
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
    // Zero means the format's own rate, so it escapes the lower clamp that 1 ran into above.
    AudioBuffer_SetFrequency(b, 0);
    EXPECT_EQ(AudioBuffer_GetFrequency(b), 22050u);
    AudioBuffer_Release(b);
}

TEST(AudioBufferFormat, OnlyEightAndSixteenBitPcmInOneOrTwoChannels)
{
    AudioFormat ok = Pcm(2, 44100);
    AudioBuffer* b = AudioBuffer_Create(&ok, 4);
    EXPECT_NE(b, nullptr);
    AudioBuffer_Release(b);

    AudioFormat notPcm = ok;
    notPcm.formatTag = 2;
    AudioFormat wide = Pcm(2, 44100, 24);
    AudioFormat threeChannels = Pcm(3, 44100);
    // Two 16-bit channels take 4 bytes, so a stated frame size of 3 contradicts the other fields.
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
    // The callback has no captures and gets the vector through its data pointer. The default
    // device comes first as -1, then the numbered ones from 0 without gaps.
    Audio_EnumerateDevices(
        [](int index, const char* description, void* data) {
            EXPECT_NE(description, nullptr);
            static_cast<std::vector<int>*>(data)->push_back(index);
            return 1;
        },
        &indices);
    ASSERT_FALSE(indices.empty());
    EXPECT_EQ(indices[0], -1);
    for (size_t i = 1; i < indices.size(); ++i)
        EXPECT_EQ(indices[i], static_cast<int>(i) - 1);
}

TEST(AudioDevice, OpenDeviceMixesByItself)
{
    // The test environment's silent driver still pulls the mix in real time.
    ASSERT_EQ(Audio_Open(-1), 1);
    // 10 ms of sound, played once, so its end shows that the device has pulled the mix.
    AudioBuffer* b = MakeBuffer(Pcm(2, 44100), std::vector<int16_t>(2 * 441, 100));
    AudioBuffer_Play(b, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls because the voice ends on the device's own time; the deadline bounds the wait if it
    // never does.
    while (AudioBuffer_GetStatus(b) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(AudioBuffer_GetStatus(b), 0u);
    AudioBuffer_Release(b);
    Audio_Close();
    EXPECT_EQ(Audio_IsOpen(), 0);
}

TEST(AudioDevice, MissingDriverIsNoDeviceButBuffersStillWork)
{
    // SDL takes its driver name from this variable, and an unknown name makes the open fail for
    // the length of this scope.
    test::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    EXPECT_EQ(Audio_Open(0), 0);
    EXPECT_EQ(Audio_IsOpen(), 0);
    const AudioFormat format = Pcm(1, 44100);
    AudioBuffer* b = AudioBuffer_Create(&format, 64);
    ASSERT_NE(b, nullptr);
    // Starting and releasing a voice must work even though no device will ever mix it.
    AudioBuffer_Play(b, 1);
    AudioBuffer_Release(b);
}
} // namespace
