/*
 * Tests sound loading, instancing, levels, pausing and streaming by writing small wave files and
 * checking the mixed samples, buffer state and voice count. Sound_Load yields a shared loaded
 * sound or a stream; Sound_Play and Sound_PlayInstance make instances of a loaded sound. The tests
 * move playback on themselves, with Audio_Mix for samples alone or RunFrames for whole game frames
 * with their updates. Finished one-shots, pending starts and master volume changes are settled in
 * Sound_Update, so many checks depend on whether it has run yet.
 */
#include "Engine/Core/App.h"
#include "Engine/Sound/SoundInternal.h"
#include "SoundFixture.h"
#include "Support/TestSupport.h"

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace
{
using test::Bytes;
using test::SoundFixture;
using test::kFrameSamples;

// Loaded sounds, streams and instances share one pool: a loaded sound with ten plays counts as 11.
int32_t Voices()
{
    return Pool_GetCount(Sound_GetModule().voices);
}

// In hundredths of a decibel, read from the buffer and not from the sound's stored volume, which
// can differ until an update.
int32_t BufferVolume(const Sound* sound)
{
    return AudioBuffer_GetVolume(sound->buffer);
}

// Collects the whole list in order, as the test uses its size as the first number out of range.
int ListDevice(int deviceIndex, const char*, void* data)
{
    static_cast<std::vector<int>*>(data)->push_back(deviceIndex);
    return 1;
}

// The option counts the entries of the device list, the default device first.
TEST(SoundOutputChoice, TheSoundDeviceOptionPicksAnEntryOfTheDeviceList)
{
    std::vector<int> listed;
    Audio_EnumerateDevices(ListDevice, &listed);
    ASSERT_GE(listed.size(), 1u);
    // With three entries, 1 gives listed[1], while 3 is one past the last index and falls back to
    // -1, as do a negative number and no option. On a machine that lists a single entry, 1 is
    // already past the end, so -1 is expected there too.
    const struct
    {
        std::string commandLine;
        int output;
    } cases[] = {
        {"", -1},
        {"-SoundDevice 0", -1},
        {"-SoundDevice 1", listed.size() > 1 ? listed[1] : -1},
        {"-SoundDevice " + std::to_string(listed.size()), -1},
        {"-SoundDevice -2", -1},
    };
    for (const auto& c : cases)
    {
        App_SetCommandLine(c.commandLine.c_str());
        EXPECT_EQ(Sound_GetChosenOutput(), c.output) << c.commandLine;
    }
    // The command line is set for the whole program, so the last case's option must not stay for
    // later tests.
    App_SetCommandLine("");
}

TEST(SoundAttenuation, TableRunsInHundredthsOfADecibel)
{
    Sound_Init(); // fills the table even without a device
    // Entries 127 and 128 differ, which lets the half-volume case below tell truncation from
    // rounding.
    const struct
    {
        int index;
        int32_t value;
    } entries[] = {{0, 0}, {1, 0}, {32, 40}, {64, 120}, {127, 586}, {128, 600}, {192, 2520}, {255, 9980}};
    for (const auto& e : entries)
        EXPECT_EQ(Sound_GetAttenuation(e.index), e.value) << e.index;

    // Volumes are mapped as volume - 1, so full volume is 0 and silence is -1; pans are mapped as
    // they are. The sign is kept and the size picks the entry: 0.5 * 255 = 127.5 truncates to 127,
    // giving 586, where rounding up would give 600. Sizes above 1 clamp to entry 255.
    const struct
    {
        float x;
        int32_t value;
    } mapped[] = {
        {0.5f - 1.0f, -586}, // half volume
        {0.0f - 1.0f, -9980},
        {1.0f - 1.0f, 0},
        {-1.0f, -9980}, // pan full left
        {1.0f, 9980},   // pan full right
        {-3.0f, -9980},
        {3.0f, 9980},
    };
    for (const auto& m : mapped)
        EXPECT_EQ(Sound_VolumeToAttenuation(m.x), m.value) << m.x;
    Sound_Shutdown();
}

class SoundTest : public SoundFixture
{
protected:
    // Writes the file under DATA/ but loads it by its bare name. Each frame holds its own index,
    // left as f and right as -f, so a mixed sample shows which frame it came from. A failed load
    // comes back as null, which callers assert on.
    Sound* LoadCounting(const char* name, uint32_t frames, uint32_t flags = 0)
    {
        Write(std::string("DATA/") + name, CountingWave(frames));
        return Sound_Load(name, flags);
    }
};

TEST_F(SoundTest, LoadsAreSharedByNameAndFlags)
{
    Sound* a = LoadCounting("Beep.wav", 100);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->flags, uint32_t(kSoundLoaded));
    EXPECT_FLOAT_EQ(a->volume, 1.0f);
    EXPECT_FLOAT_EQ(a->gain, 1.0f);
    EXPECT_FLOAT_EQ(a->range, 40.0f);
    EXPECT_EQ(Sound_Load("Beep.wav", 0), a);
    // The same name with other flags is a separate sound, so the pool now holds two although three
    // loads were made.
    Sound* looping = Sound_Load("Beep.wav", kSoundLoadLoopingEntry);
    ASSERT_NE(looping, nullptr);
    EXPECT_NE(looping, a);
    EXPECT_EQ(Voices(), 2);

    // Sound_Release clears the pointer it is given, so each of the two holders needs a variable of
    // its own.
    Sound* first = a;
    Sound_Release(&first);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(Voices(), 2); // one holder left
    Sound* second = a;
    Sound_Release(&second);
    EXPECT_EQ(Voices(), 1);
    Sound_Release(&looping);
    EXPECT_EQ(Voices(), 0);
}

TEST_F(SoundTest, DefaultRangeAppliesToLaterLoads)
{
    // Must come before the load, since a sound takes its range when it is loaded. Without it the
    // range is 40, as the test above expects.
    Sound_SetDefaultRange(75.0f);
    Sound* s = LoadCounting("Far.wav", 10);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->range, 75.0f);
}

TEST_F(SoundTest, BadFilesDoNotLoad)
{
    AudioFormat adpcm = test::PcmFormat(2, 44100);
    adpcm.formatTag = 2;
    Bytes truncated = CountingWave(100);
    // 100 stereo 16-bit frames are 400 bytes; the data chunk still declares them all, but only 390
    // are left.
    truncated.resize(truncated.size() - 10);
    Write("DATA/Truncated.wav", truncated);
    Write("DATA/Adpcm.wav", test::Riff(test::Join({test::Chunk("fmt ", test::FormatBody(adpcm, {0, 0})),
                                                    test::Chunk("data", Bytes(64, 1))})));
    Write("DATA/Empty.wav", test::WaveFileBytes(test::PcmFormat(2, 44100), {}));
    for (const char* name : {"Truncated.wav", "Adpcm.wav", "Empty.wav", "Missing.wav"})
    {
        EXPECT_EQ(Sound_Load(name, 0), nullptr) << name;
        EXPECT_EQ(Sound_Load(name, kSoundLoadStreamed), nullptr) << name;
    }
    // A load that fails part way must give its voice back to the pool.
    EXPECT_EQ(Voices(), 0);
}

TEST_F(SoundTest, TenPlaysAreTenInstancesGoneAfterTheirEnd)
{
    Sound* s = LoadCounting("Hit.wav", 1000);
    ASSERT_NE(s, nullptr);
    // Sound_Play returns no pointer to the instance, so the caller cannot release it; Sound_Update
    // does so once it has ended.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(Sound_Play(s, nullptr), 1);
    EXPECT_EQ(Voices(), 11);
    Sound_Update(0.0f);
    EXPECT_EQ(Voices(), 11); // all still playing
    RunFrames(2);            // 1470 frames: past the end of 1000
    EXPECT_EQ(Voices(), 1);
    Sound_Release(&s);
}

TEST_F(SoundTest, InstanceOutlivesItsReleasedLoadedSound)
{
    Sound* s = LoadCounting("Shot.wav", 500);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Sound_Play(s, nullptr), 1);
    Sound_Release(&s); // the last holder: the loaded sound goes
    EXPECT_EQ(Voices(), 1);
    std::vector<int16_t> out(2 * 500);
    Audio_Mix(out.data(), 500);
    // Exact samples show that the instance can still read its data after the loaded sound has
    // gone: frame 3 must give 3 and -3.
    for (int f = 0; f < 500; ++f)
    {
        ASSERT_EQ(out[2 * f], f);
        ASSERT_EQ(out[2 * f + 1], -f);
    }
    // Mixing past the end does not free the instance; the update finds it stopped and releases it.
    Sound_Update(0.0f);
    EXPECT_EQ(Voices(), 0);
}

TEST_F(SoundTest, VolumeReachesTheBufferThroughTheMasterVolume)
{
    Sound* s = LoadCounting("Engine.wav", 1000);
    Sound* instance = Sound_PlayInstance(s, nullptr);
    ASSERT_NE(instance, nullptr);
    // An instance from Sound_PlayInstance loops, so it never ends by itself and the caller must
    // release it.
    EXPECT_EQ(instance->flags, uint32_t(kSoundLooping));

    const struct
    {
        float volume;
        int32_t expected;
    } cases[] = {{0.5f, -586}, {0.0f, -9980}, {0.000005f, -9980}, {1.0f, 0}, {2.0f, 0}};
    for (const auto& c : cases)
    {
        Sound_SetVolume(instance, c.volume);
        EXPECT_EQ(BufferVolume(instance), c.expected) << c.volume;
    }
    // Tiny volumes are stored as exactly 0. Otherwise 0.000005 - 1 would scale to about 254.999
    // and truncate to entry 254 instead of the last one, 255.
    Sound_SetVolume(instance, 0.000005f);
    EXPECT_EQ(instance->volume, 0.0f);

    // The loaded sound only stores its volume; new instances take it.
    Sound_SetVolume(s, 0.5f);
    EXPECT_EQ(BufferVolume(s), 0);
    Sound* second = Sound_PlayInstance(s, nullptr);
    EXPECT_EQ(BufferVolume(second), -586);

    Sound_Release(&instance);
    Sound_Release(&second);
    Sound_Release(&s);
}

TEST_F(SoundTest, MasterVolumeChangesWaitForTheUpdate)
{
    Sound* s = LoadCounting("Horn.wav", 1000);
    Sound* instance = Sound_PlayInstance(s, nullptr);
    Sound_SetVolume(instance, 1.0f);
    EXPECT_EQ(BufferVolume(instance), 0);

    // Two changes before one update: only the second counts, so the update below gives 1.0 * 0.5,
    // which maps to -586.
    Sound_SetMasterVolume(0.25f);
    Sound_SetMasterVolume(0.5f);
    // While a master change is waiting, even a direct volume call leaves the buffer alone.
    Sound_SetVolume(instance, 1.0f);
    EXPECT_EQ(BufferVolume(instance), 0); // stored only
    Sound_Update(0.0f);
    EXPECT_EQ(BufferVolume(instance), -586);

    // Out of range clamps; the same value again changes nothing.
    Sound_SetMasterVolume(7.0f);
    Sound_Update(0.0f);
    EXPECT_EQ(BufferVolume(instance), 0);
    Sound_SetMasterVolume(1.0f);
    // With no master change waiting, the volume reaches the buffer at once, without an update.
    Sound_SetVolume(instance, 0.5f);
    EXPECT_EQ(BufferVolume(instance), -586);
    Sound_Release(&instance);
    Sound_Release(&s);
}

TEST_F(SoundTest, PanFrequencyAndGainAreKeptInTheirLimits)
{
    Sound* s = LoadCounting("Tick.wav", 100);
    Sound* instance = Sound_PlayInstance(s, nullptr);
    // Pan skips the "minus 1" step of volume: 0.5 takes entry 127 directly and stays positive,
    // 586.
    const struct
    {
        float pan;
        int32_t expected;
    } pans[] = {{-1.0f, -9980}, {1.0f, 9980}, {0.0f, 0}, {-5.0f, -9980}, {0.5f, 586}};
    for (const auto& p : pans)
    {
        Sound_SetPan(instance, p.pan);
        EXPECT_EQ(AudioBuffer_GetPan(instance->buffer), p.expected) << p.pan;
    }
    Sound_SetFrequency(instance, 22050);
    EXPECT_EQ(AudioBuffer_GetFrequency(instance->buffer), 22050u);
    // Zero stands for the file's own rate, here 44100, and undoes the change above.
    Sound_SetFrequency(instance, 0);
    EXPECT_EQ(AudioBuffer_GetFrequency(instance->buffer), 44100u);

    // Gain may go above 1 but is capped at 10; negative and tiny values become 0.
    const struct
    {
        float gain, expected;
    } gains[] = {{3.0f, 3.0f}, {25.0f, 10.0f}, {0.000001f, 0.0f}, {-1.0f, 0.0f}};
    for (const auto& g : gains)
    {
        Sound_SetGain(instance, g.gain);
        EXPECT_FLOAT_EQ(Sound_GetGain(instance), g.expected) << g.gain;
    }
    EXPECT_FLOAT_EQ(Sound_GetGain(nullptr), 0.0f);
    Sound_Release(&instance);
    Sound_Release(&s);
}

TEST_F(SoundTest, PauseAllLeavesLoadedSoundsAndStreamsAlone)
{
    Sound* s = LoadCounting("Loop.wav", 1000);
    Write("Streams/Song.wav", CountingWave(44100));
    Sound* song = Sound_Load("Streams\\Song.wav", kSoundLoadStreamed);
    ASSERT_NE(song, nullptr);
    ASSERT_EQ(Sound_Start(song), 1);
    Sound* instance = Sound_PlayInstance(s, nullptr);

    Sound_PauseAll(1);
    // A paused buffer reports status 0, just like one that has ended. The flag is what tells the
    // two apart, so it must be set whenever the buffer is stopped by a pause.
    EXPECT_EQ(instance->flags & kSoundPaused, uint32_t(kSoundPaused));
    EXPECT_EQ(AudioBuffer_GetStatus(instance->buffer), 0u);
    EXPECT_EQ(song->flags & kSoundPaused, 0u);
    EXPECT_NE(AudioBuffer_GetStatus(song->buffer), 0u);
    EXPECT_EQ(s->flags & kSoundPaused, 0u);

    // A paused instance is not taken for a finished one.
    RunFrames(1);
    EXPECT_EQ(Voices(), 3);

    Sound_PauseAll(0);
    EXPECT_EQ(instance->flags & kSoundPaused, 0u);
    // The resumed buffer must loop again, or the instance would end after one pass and be released
    // under its holder.
    EXPECT_EQ(AudioBuffer_GetStatus(instance->buffer), kAudioStatusPlaying | kAudioStatusLooping);
    Sound_Release(&instance);
    Sound_Release(&song);
    Sound_Release(&s);
}

TEST_F(SoundTest, ReleaseAllInstancesKeepsLoopingOnes)
{
    Sound* s = LoadCounting("Mix.wav", 5000);
    Sound_Play(s, nullptr);
    Sound_Play(s, nullptr);
    Sound* looping = Sound_PlayInstance(s, nullptr);
    // One loaded sound, two one-shots and one looping instance; the call below removes just the
    // one-shots.
    EXPECT_EQ(Voices(), 4);
    Sound_ReleaseAllInstances();
    EXPECT_EQ(Voices(), 2);
    RunFrames(1);
    EXPECT_EQ(Voices(), 2);
    Sound_Release(&looping);
    Sound_Release(&s);
}

TEST_F(SoundTest, DwfTwinInTheWorkingFolderReplacesTheName)
{
    // The two files start at different values, 0 and 1000, so the first mixed sample tells which
    // one was opened.
    Write("Streams/Theme.wav", CountingWave(64, 0));
    Write("Streams/Theme.dwf", CountingWave(64, 1000));
    char twin[64];
    struct Case
    {
        const char* name;
        int found;
        const char* twin;
    };
    // The extension is matched without regard to case, both when it is replaced and when the name
    // is already the twin's. "ab" is too short to hold an extension at all.
    const Case cases[] = {
        {"Streams\\Theme.wav", 1, "Streams\\Theme.dwf"},
        {"Streams\\Theme.WAV", 1, "Streams\\Theme.dwf"},
        {"Streams\\Theme.dwf", 0, nullptr}, // already the twin
        {"Streams\\Theme.DwF", 0, nullptr},
        {"Streams\\Other.wav", 0, nullptr},
        {"ab", 0, nullptr},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Sound_FindDwfTwin(c.name, twin, sizeof twin), c.found) << c.name;
        if (c.found)
        {
            EXPECT_STREQ(twin, c.twin);
        }
    }

    Sound* song = Sound_Load("Streams\\Theme.wav", kSoundLoadStreamed);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(Sound_Load("Streams\\Theme.dwf", kSoundLoadStreamed), song); // shared under the twin's name
    Sound_Start(song);
    std::vector<int16_t> out(2);
    Audio_Mix(out.data(), 1);
    EXPECT_EQ(out[0], 1000);
    Sound_Release(&song);
    Sound_Release(&song);
}

TEST_F(SoundTest, TwinThatDoesNotLoadFailsTheLoad)
{
    Write("Streams/Broken.wav", CountingWave(64));
    // Just a chunk id, with no size or body. The twin is chosen because it exists, and when it
    // then fails to load there is no falling back to the good .wav beside it.
    Write("Streams/Broken.dwf", Bytes{'R', 'I', 'F', 'F'});
    EXPECT_EQ(Sound_Load("Streams\\Broken.wav", kSoundLoadStreamed), nullptr);
}

TEST_F(SoundTest, LongStreamPlaysItsDataThroughTheRefills)
{
    // 10 s: more than the 8 s ring, so both halves are refilled more than once.
    const uint32_t frames = 10 * 44100;
    Write("Streams/Long.wav", CountingWave(frames));
    Sound* song = Sound_Load("Streams\\Long.wav", kSoundLoadStreamed);
    ASSERT_NE(song, nullptr);
    // The length counts the RIFF size, not the data alone: 36 bytes for "WAVE", the format chunk
    // and the data header. 176400 bytes a second are cut to 176 a millisecond, so 1764036 / 176
    // gives 10022 ms for 10 s of sound.
    EXPECT_EQ(Sound_GetLengthMs(song), (1764000u + 36u) / 176u);
    ASSERT_EQ(Sound_Start(song), 1);

    const int gameFrames = 11 * 60;
    // 660 game frames are 11 s, one more than the data, to catch the stop as well. The sample
    // values wrap at 16 bits, hence the cast: frame 65536 reads 0 again.
    const std::vector<int16_t> out = RunFrames(gameFrames);
    for (uint32_t f = 0; f < frames; ++f)
        ASSERT_EQ(out[2 * f], static_cast<int16_t>(f)) << "frame " << f;
    EXPECT_EQ(AudioBuffer_GetStatus(song->buffer), 0u);
    // Stopped at the end: the rest is silence and the position stays put.
    for (size_t i = 2 * (frames + kFrameSamples * 2); i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << i;
    const int32_t end = Sound_GetPositionMs(song);
    EXPECT_GE(end, 9990);
    EXPECT_LE(end, static_cast<int32_t>(Sound_GetLengthMs(song)));
    RunFrames(30);
    EXPECT_EQ(Sound_GetPositionMs(song), end);
    Sound_Release(&song);
}

TEST_F(SoundTest, ShortStreamEndsInsideItsFirstHalf)
{
    Write("Streams/Jingle.wav", CountingWave(44100));
    Sound* song = Sound_Load("Streams\\Jingle.wav", kSoundLoadStreamed);
    ASSERT_NE(song, nullptr);
    ASSERT_EQ(Sound_Start(song), 1);
    // One second fits in the first 4 s half of the ring, so the fill done by Sound_Start already
    // meets the end of the data and notes where it lies, at byte 176400.
    EXPECT_EQ(song->flags & kSoundStreamEnding, uint32_t(kSoundStreamEnding));
    EXPECT_EQ(song->stream->endOffset, 44100u * 4);

    std::vector<int16_t> out = RunFrames(30);
    // Whole milliseconds of 176 bytes each (44.1 kHz 16-bit stereo).
    EXPECT_EQ(Sound_GetPositionMs(song), static_cast<int32_t>(30 * kFrameSamples * 4 / 176));
    out = RunFrames(60);
    EXPECT_EQ(AudioBuffer_GetStatus(song->buffer), 0u);
    uint32_t play = 0;
    AudioBuffer_GetCursors(song->buffer, &play, nullptr);
    // The end is noticed in an update, not by the mixer, so the cursor may run past it by less
    // than two game frames, 1470 samples.
    EXPECT_GE(play, 44100u * 4);
    EXPECT_LT(play, (44100u + 2 * kFrameSamples) * 4);

    // Started again, it plays from its beginning.
    ASSERT_EQ(Sound_Start(song), 1);
    EXPECT_EQ(Sound_GetPositionMs(song), 0);
    out = RunFrames(1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2 * 100], 100);
    Sound_Release(&song);
}

TEST_F(SoundTest, LoopingStreamGoesRoundItsDataAndItsPosition)
{
    // Half a second of data repeats to fill each half of the ring.
    const uint32_t frames = 22050;
    Write("Streams/Loop.wav", CountingWave(frames));
    Sound* song = Sound_Load("Streams\\Loop.wav", kSoundLoadStreamed | kSoundLoadStreamLoops);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->flags & kSoundStreamLoops, uint32_t(kSoundStreamLoops));
    ASSERT_EQ(Sound_Start(song), 1);

    // Half a second of data goes round 20 times in these 10 s, across several refills. Frame 22050
    // must read 0 straight after 22049, with no gap at a loop or at the joins of the ring.
    const std::vector<int16_t> out = RunFrames(10 * 60);
    for (uint32_t f = 0; f < 10 * 44100; ++f)
        ASSERT_EQ(out[2 * f], static_cast<int16_t>(f % frames)) << "frame " << f;
    EXPECT_NE(AudioBuffer_GetStatus(song->buffer), 0u);

    // The position stays within the length and grows again after each loop.
    int32_t last = Sound_GetPositionMs(song);
    // 120 game frames are 2 s, or four loops of half a second. One more or less is allowed for
    // where the count begins and ends within a loop.
    int wraps = 0;
    for (int i = 0; i < 120; ++i)
    {
        RunFrames(1);
        const int32_t now = Sound_GetPositionMs(song);
        EXPECT_LE(now, static_cast<int32_t>(Sound_GetLengthMs(song)));
        if (now < last)
            ++wraps;
        last = now;
    }
    EXPECT_GE(wraps, 3);
    EXPECT_LE(wraps, 5);
    Sound_Release(&song);
}

TEST_F(SoundTest, DeferredStartHappensInTheUpdate)
{
    Write("Streams/Later.wav", CountingWave(44100));
    Sound* song = Sound_Load("Streams\\Later.wav", kSoundLoadStreamed);
    ASSERT_NE(song, nullptr);
    // With 1 as its second argument the call just marks the song; the buffer stays stopped until
    // the next update starts it and clears the mark.
    Sound_StartOrDefer(song, 1);
    EXPECT_EQ(song->flags & kSoundStartPending, uint32_t(kSoundStartPending));
    EXPECT_EQ(AudioBuffer_GetStatus(song->buffer), 0u);
    Sound_Update(0.0f);
    EXPECT_EQ(song->flags & kSoundStartPending, 0u);
    EXPECT_NE(AudioBuffer_GetStatus(song->buffer), 0u);
    Sound_Release(&song);
}

TEST_F(SoundTest, ResumingDoesNotRestartAFinishedInstance)
{
    Sound* s = LoadCounting("Blip.wav", 100);
    ASSERT_EQ(Sound_Play(s, nullptr), 1);
    // Sound_Play gives no pointer, so the instance is taken from the module's list. It may be used
    // only until the Sound_Update below, which releases it.
    Sound* instance = Sound_GetModule().playing;
    std::vector<int16_t> out(2 * 200);
    Audio_Mix(out.data(), 200); // it ends before the update sees it
    // Nothing was paused, so there is nothing to resume: playing every stopped buffer here would
    // sound the finished one again.
    Sound_PauseAll(0);
    EXPECT_EQ(AudioBuffer_GetStatus(instance->buffer), 0u);
    Sound_Update(0.0f);
    EXPECT_EQ(Voices(), 1);
    Sound_Release(&s);
}

TEST_F(SoundTest, PausingAndResumingWhatHasStoppedLeavesItStopped)
{
    // A one-shot that ended just before the pause: resuming would replay it.
    Sound* s = LoadCounting("Blip.wav", 100);
    ASSERT_EQ(Sound_Play(s, nullptr), 1);
    Sound* instance = Sound_GetModule().playing;
    std::vector<int16_t> out(2 * 200);
    Audio_Mix(out.data(), 200);
    Sound_PauseAll(1);
    Sound_PauseAll(0);
    EXPECT_EQ(AudioBuffer_GetStatus(instance->buffer), 0u);
    Sound_Update(0.0f);
    EXPECT_EQ(Voices(), 1); // released as finished, not kept as paused

    // A song that played to its end, and one that never started: resuming
    // would loop the ring's stale or empty halves.
    Write("Streams/Jingle.wav", CountingWave(4410));
    Sound* ended = Sound_Load("Streams\\Jingle.wav", kSoundLoadStreamed);
    Write("Streams/Unplayed.wav", CountingWave(4410));
    Sound* unplayed = Sound_Load("Streams\\Unplayed.wav", kSoundLoadStreamed);
    ASSERT_NE(ended, nullptr);
    ASSERT_NE(unplayed, nullptr);
    ASSERT_EQ(Sound_Start(ended), 1);
    // 14700 samples, well past the 4410 of the file, with updates that stop the stream at its end.
    RunFrames(20);
    ASSERT_EQ(AudioBuffer_GetStatus(ended->buffer), 0u);
    for (Sound* song : {ended, unplayed})
    {
        // Paused one by one, because Sound_PauseAll passes streams by.
        Sound_Pause(song, 1);
        Sound_Pause(song, 0);
        EXPECT_EQ(AudioBuffer_GetStatus(song->buffer), 0u);
        EXPECT_EQ(song->flags & kSoundPaused, 0u);
    }
    Sound_Release(&ended);
    Sound_Release(&unplayed);
    Sound_Release(&s);
}

TEST_F(SoundTest, SlowFormatsStillGiveMilliseconds)
{
    // 8-bit mono at 500 Hz: fewer than 1,000 bytes a second.
    Write("Streams/Slow.wav", test::WaveFileBytes(test::PcmFormat(1, 500, 8), Bytes(1000, 0x80)));
    Sound* song = Sound_Load("Streams\\Slow.wav", kSoundLoadStreamed);
    ASSERT_NE(song, nullptr);
    // At 500 bytes a second, whole bytes per millisecond would be 0 and could not be divided by.
    // Multiplying first avoids that: 1036 * 1000 / 500 = 2072 ms.
    EXPECT_EQ(Sound_GetLengthMs(song), (1000u + 36u) * 1000u / 500u);
    ASSERT_EQ(Sound_Start(song), 1);
    EXPECT_EQ(Sound_GetPositionMs(song), 0);
    Sound_Release(&song);
}

TEST(SoundWithoutDevice, EverythingIsANoOp)
{
    // Set before Sound_Init, so that no audio device can be opened, and kept until the end of the
    // test.
    test::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    Sound_Init();
    EXPECT_EQ(Sound_Load("Anything.wav", 0), nullptr);
    EXPECT_EQ(Sound_Play(nullptr, nullptr), 0);
    EXPECT_EQ(Sound_PlayInstance(nullptr, nullptr), nullptr);
    // Null gives values that cannot be taken for real ones: -1 for the position, since 0 is a
    // valid start, and the largest number for the length.
    EXPECT_EQ(Sound_GetPositionMs(nullptr), -1);
    EXPECT_EQ(Sound_GetLengthMs(nullptr), std::numeric_limits<uint32_t>::max());
    Sound_SetMasterVolume(0.5f);
    Sound_PauseAll(1);
    Sound_ReleaseAllInstances();
    Sound_Update(0.1f);
    Sound* none = nullptr;
    Sound_Release(&none);
    Sound_Shutdown();
}
} // namespace
