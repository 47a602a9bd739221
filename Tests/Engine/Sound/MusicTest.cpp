/*
 * Loads songs by name from the Streams folders, plays them on a mixer that the test pulls, and
 * checks position, length, volume and voice count. Since time moves on just when RunFrames or
 * Audio_Mix is called, positions can be worked out exactly. Most songs are counting waves, whose
 * samples tell which file and which frame is heard. Music_Init follows the sound system's start,
 * and each handle from Music_Load is given back with Music_Release.
 */
#include "Engine/Sound/Music.h"
#include "Engine/Sound/SoundInternal.h"
#include "SoundFixture.h"
#include "Support/TestSupport.h"

#include <cstdlib>
#include <limits>

namespace
{
class MusicTest : public test::SoundFixture
{
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        Music_Init();
    }

    void TearDown() override
    {
        // The sound system stops before the music does. The base class shuts it down once more, so
        // Sound_Shutdown must accept a second call.
        Sound_Shutdown();
        Music_Shutdown();
        SoundFixture::TearDown();
    }

    // The first left sample the song plays.
    int16_t FirstSample(MusicStream* song)
    {
        Music_Play(song);
        int16_t out[2] = {};
        Audio_Mix(out, 1);
        return out[0];
    }
};

TEST_F(MusicTest, SongsAreFoundDwfFirstThenInTheParentFolder)
{
    // Each file starts at its own value: 200 shows that the .dwf wins over the .wav, and 500 that
    // the working folder wins over its parent.
    Write("Streams/Both.wav", CountingWave(100, 100));
    Write("Streams/Both.dwf", CountingWave(100, 200));
    Write("../Streams/Parent.wav", CountingWave(100, 300));
    Write("../Streams/Shadowed.wav", CountingWave(100, 400));
    Write("Streams/Shadowed.wav", CountingWave(100, 500));

    const struct
    {
        const char* name;
        int16_t first;
    } cases[] = {{"Both", 200}, {"Parent", 300}, {"Shadowed", 500}};
    for (const auto& c : cases)
    {
        MusicStream* song = Music_Load(c.name, 0);
        ASSERT_NE(song, nullptr) << c.name;
        EXPECT_EQ(FirstSample(song), c.first) << c.name;
        // Released before the next song starts, as the mixer would otherwise add the two together
        // and spoil the sample.
        Music_Release(song);
    }
    EXPECT_EQ(Music_Load("Nowhere", 0), nullptr);
}

TEST_F(MusicTest, PlayPauseAndVolume)
{
    Write("Streams/Theme.wav", CountingWave(10 * 44100));
    MusicStream* song = Music_Load("Theme", 1);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->sound->flags & kSoundStreamLoops, uint32_t(kSoundStreamLoops));
    // The length counts 36 header bytes along with the data and divides by 176 bytes per
    // millisecond: 1764036 / 176 gives 10022.
    EXPECT_EQ(Music_GetLengthMs(song), (1764000u + 36u) / 176u);
    Music_Play(song);
    RunFrames(60);
    const int32_t playing = Music_GetPositionMs(song);
    // 60 frames of 735 samples are 176400 bytes, and dividing by 176 gives 1002 ms, a little over
    // the true second.
    EXPECT_EQ(playing, static_cast<int32_t>(60 * test::kFrameSamples * 4 / 176));

    Music_Pause(song, 1);
    // Pausing twice does not stack: the single resume below is enough to set the song going again.
    Music_Pause(song, 1);
    RunFrames(30);
    EXPECT_EQ(Music_GetPositionMs(song), playing);
    Music_Pause(song, 0);
    RunFrames(30);
    EXPECT_GT(Music_GetPositionMs(song), playing);

    // The master volume is for sound effects only.
    Sound_SetMasterVolume(0.25f);
    Music_SetVolume(song, 0.5f);
    RunFrames(1);
    // The sound list tests get the same -586 for a volume of 0.5 with no master volume set, so the
    // 0.25 has had no effect here.
    EXPECT_EQ(AudioBuffer_GetVolume(song->sound->buffer), -586);
    Music_SetVolume(nullptr, 0.5f);

    // Played again while paused, it starts from the beginning and can be
    // paused again.
    Music_Pause(song, 1);
    Music_Play(song);
    EXPECT_EQ(Music_GetPositionMs(song), 0);
    EXPECT_NE(AudioBuffer_GetStatus(song->sound->buffer), 0u);
    Music_Pause(song, 1);
    EXPECT_EQ(AudioBuffer_GetStatus(song->sound->buffer), 0u);
    Music_Release(song);
}

TEST_F(MusicTest, TwoHandlesOfOneSongShareItsSound)
{
    Write("Streams/Menu.wav", CountingWave(44100));
    MusicStream* a = Music_Load("Menu", 0);
    MusicStream* b = Music_Load("Menu", 0);
    // The looping flag is part of what makes a song the same, so this handle gets a sound of its
    // own.
    MusicStream* looping = Music_Load("Menu", 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->sound, b->sound);
    EXPECT_NE(looping->sound, a->sound);
    Music_Release(a);
    // The shared sound stays while the second handle holds it; the other voice is the looping one.
    EXPECT_EQ(Pool_GetCount(Sound_GetModule().voices), 2);
    Music_Release(b);
    Music_Release(looping);
    EXPECT_EQ(Pool_GetCount(Sound_GetModule().voices), 0);
}

TEST_F(MusicTest, SongStopsAtItsEnd)
{
    Write("Streams/Short.wav", CountingWave(44100));
    MusicStream* song = Music_Load("Short", 0);
    Music_Play(song);
    // 90 frames are 1.5 s, well past the end of the one-second song.
    RunFrames(90);
    const int32_t end = Music_GetPositionMs(song);
    EXPECT_GE(end, 1000);
    EXPECT_LE(end, static_cast<int32_t>(Music_GetLengthMs(song)));
    RunFrames(30);
    EXPECT_EQ(Music_GetPositionMs(song), end);
    EXPECT_EQ(AudioBuffer_GetStatus(song->sound->buffer), 0u);
    Music_Release(song);
}

TEST_F(MusicTest, PositionOfAFinishedSongStaysAtItsEnd)
{
    // Lengths that end inside a mix block, in the first lap of the ring and
    // in a later one (10.002 s).
    for (const uint32_t frames : {44100u + 13u, 441088u})
    {
        Write("Streams/Odd.wav", CountingWave(frames));
        MusicStream* song = Music_Load("Odd", 0);
        ASSERT_NE(song, nullptr);
        // The end comes from the data bytes alone: 44113 * 4 / 176 gives 1002 ms, and 441088 * 4 /
        // 176 gives 10024 ms.
        const int32_t end = static_cast<int32_t>(frames * 4 / 176);
        Music_Play(song);
        int32_t last = 0;
        // The 30 extra game frames keep asking after the end, where the position must neither fall
        // back nor run on.
        const int gameFrames = static_cast<int>(frames / test::kFrameSamples) + 30;
        for (int i = 0; i < gameFrames; ++i)
        {
            RunFrames(1);
            const int32_t now = Music_GetPositionMs(song);
            ASSERT_GE(now, last) << frames << " frames, game frame " << i;
            ASSERT_LE(now, end) << frames << " frames, game frame " << i;
            last = now;
        }
        EXPECT_EQ(last, end) << frames;
        EXPECT_EQ(AudioBuffer_GetStatus(song->sound->buffer), 0u);
        Music_Release(song);
    }
}

// Does without the fixture, which would pull the mixer itself and so need no device. Here the
// driver name matches none, and both loading and calls with a null handle must still return.
TEST(MusicWithoutDevice, LoadsNothing)
{
    test::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    Sound_Init();
    Music_Init();
    EXPECT_EQ(Music_Load("Anything", 1), nullptr);
    EXPECT_EQ(Music_GetPositionMs(nullptr), -1);
    EXPECT_EQ(Music_GetLengthMs(nullptr), std::numeric_limits<uint32_t>::max());
    Music_Play(nullptr);
    Music_Pause(nullptr, 1);
    Music_Release(nullptr);
    Music_Shutdown();
    Sound_Shutdown();
}
} // namespace
