// The movie's sound output: sound queued by its time stamps on a looping
// buffer of the mixer, pulled here by the test.
#include "Platform/Audio/Audio.h"
#include "Platform/Media/MediaGraphInternal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kRate = 44100;
constexpr uint32_t kPart = 1152; // one decoded MPEG sound frame

class MediaSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Audio_SetPulledByCaller(1);
        ASSERT_EQ(Audio_Open(-1), 1);
        ASSERT_TRUE(media::OpenSoundOutput(out, kRate, 1));
    }
    void TearDown() override
    {
        media::CloseSoundOutput(out);
        Audio_Close();
        Audio_SetPulledByCaller(0);
    }

    void Write(double time, int16_t value, uint32_t frames = kPart)
    {
        const std::vector<int16_t> samples(frames, value);
        media::WriteSound(out, time, samples.data(), frames);
    }

    // Mixes that many frames in steps of 10 ms, following the mixer after
    // each, and keeps the left channel.
    void Mix(uint32_t frames)
    {
        constexpr uint32_t kStep = kRate / 100;
        int16_t block[kStep * 2];
        for (uint32_t done = 0; done < frames; done += kStep)
        {
            Audio_Mix(block, kStep);
            for (uint32_t i = 0; i < kStep; ++i)
                left.push_back(block[2 * i]);
            media::UpdateSoundOutput(out);
        }
    }

    // The output around that second, away from the edges of a part.
    int16_t At(double seconds) const { return left.at(static_cast<size_t>(std::lround(seconds * kRate))); }

    media::SoundOutput out;
    std::vector<int16_t> left;
};

TEST_F(MediaSoundTest, SoundPlaysAtItsTimeStamps)
{
    const double part = static_cast<double>(kPart) / kRate;
    Write(0.0, 1000);
    Write(part + 0.0004, 2000);     // a stamp a little off follows on without a gap
    Write(2 * part - 0.0004, 3000);
    Write(0.5, 4000);               // a jump in the stamps leaves silence
    Write(0.5 - part / 2, 5000);    // a stamp that goes back does not overwrite what is queued
    media::StartSoundOutput(out);
    Mix(kRate);
    struct Case
    {
        double seconds;
        int16_t value;
    } cases[] = {
        {part / 2, 1000}, {1.5 * part, 2000}, {2.5 * part, 3000}, {3 * part + 0.005, 0},
        {0.3, 0},         {0.5 + part / 2, 4000}, {0.5 + 1.5 * part, 5000}, {0.5 + 2 * part + 0.005, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(At(c.seconds), c.value, 20) << c.seconds;
}

TEST_F(MediaSoundTest, LateSoundIsCutAndSoundTooFarAheadStillFits)
{
    media::StartSoundOutput(out);
    Mix(kRate / 10);
    // Stamped 0.05 s, with the mixer at 0.1 s: what it has passed is dropped
    // and the rest plays at its time.
    Write(0.05, 1000, kRate / 10);
    EXPECT_NEAR(media::QueuedSeconds(out), 0.05, 0.001);
    // A stamp far beyond the buffer (here beyond any count of frames) cannot
    // go there; it is queued where it fits.
    Write(1e300, 2000);
    Mix(3 * kRate);
    EXPECT_NEAR(At(0.14), 1000, 20);
    size_t loud = 0;
    for (int16_t v : left)
        loud += v > 1980 ? 1 : 0;
    EXPECT_EQ(loud, kPart);
    EXPECT_TRUE(media::SoundPlayedOut(out));
}

TEST_F(MediaSoundTest, TheClockFollowsTheMixerRoundTheBufferAndKeepsItSilentAhead)
{
    // Four seconds of a steady level, kept 0.2 s ahead: twice round the buffer.
    double written = 0.0;
    for (int pass = 0; pass < 400; ++pass)
    {
        while (written < media::SoundClock(out) + 0.2)
        {
            Write(written, 1500);
            written += static_cast<double>(kPart) / kRate;
        }
        media::StartSoundOutput(out);
        Mix(kRate / 100);
        EXPECT_NEAR(media::SoundClock(out), (pass + 1) / 100.0, 0.051) << pass;
    }
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_NEAR(left[i], 1500, 20) << i;
    // Past the end of what was queued the buffer plays silence, not its old data.
    Mix(kRate);
    for (size_t i = left.size() - kRate / 2; i < left.size(); ++i)
        ASSERT_EQ(left[i], 0) << i;
}
} // namespace
