/*
 * Tests the jukebox without the menu pages, over music files that each test writes for itself. The
 * files have to be in place before Jukebox_Init, which finds the tracks and links them through
 * earlier and later. Nothing is current until a track is selected, and nothing sounds until
 * Jukebox_Play. RunFrames then moves mixer and sound system on together, and the tests read the
 * outcome from the track's flags, its stream and its sound.
 */
#include "FrontEnd/Jukebox/Jukebox.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Sound/Music.h"
#include "Engine/Sound/Sound.h"
#include "Engine/Sound/WaveBytes.h"
#include "Game/Random/GameRandom.h"
#include "Interface/InterfaceFixture.h"
#include "Interface/KiCallback.h"
#include "Interface/KiElement.h"
#include "Interface/KiPage.h"
#include "Platform/Audio/Audio.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace
{
constexpr uint32_t kFrameSamples = 735; // 1/60 s at 44.1 kHz

// Gives the path without extension, so the wave and its text share it. For n = 12, n / 10 * 10 is
// 10, which makes "Streams/Music/10-19/Track12" in block folders and "Streams/Music/Track12" when
// flat.
std::string TrackPath(int n, bool blockFolders)
{
    char path[64];
    if (blockFolders)
        std::snprintf(path, sizeof path, "Streams/Music/%.2d-%.2d/Track%.2d", n / 10 * 10, n / 10 * 10 + 9, n);
    else
        std::snprintf(path, sizeof path, "Streams/Music/Track%.2d", n);
    return path;
}

class JukeboxTest : public test::InterfaceTest
{
protected:
    void TearDown() override
    {
        // The jukebox goes before the systems that the base fixture takes down. Some tests have
        // already shut it down themselves, so Jukebox_Shutdown has to bear a second call.
        Jukebox_Shutdown();
        InterfaceTest::TearDown();
    }

    // Two seconds of stereo at 44.1 kHz whose samples count up from start.
    static void WriteTrack(int n, bool blockFolders = true, int start = 0)
    {
        // 88200 sample frames are two seconds at 44100 Hz, and two channels make 176400 values.
        std::vector<int16_t> samples(2 * 88200);
        // i / 2 gives left and right the same value in each frame. The count passes 32767 before
        // the end and wraps in the cast to 16 bits.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int16_t(start + int(i / 2));
        const test::Bytes wave = test::WaveFileBytes(test::PcmFormat(2, 44100), test::Samples(samples));
        test::WriteFile(TrackPath(n, blockFolders) + ".wav", std::string(wave.begin(), wave.end()));
    }

    static void WriteText(int n, const std::string& text, bool blockFolders = true)
    {
        test::WriteFile(TrackPath(n, blockFolders) + ".txt", text);
    }

    // Tracks 0 to count - 1, each with its text "ID<n>", "Artist <n>", "Title <n>".
    static void WriteTracks(int count)
    {
        // Tests that need another text for one of these tracks overwrite it afterwards, but still
        // before Jukebox_Init.
        for (int n = 0; n < count; ++n)
        {
            WriteTrack(n);
            WriteText(n, "ID" + std::to_string(n) + "\nArtist " + std::to_string(n) + "\nTitle " +
                             std::to_string(n) + "\n");
        }
    }

    // Each pass mixes 735 sample frames and then updates the sounds by the same 1/60 s, so
    // playback and update time stay in step. Ten frames are about 167 ms of music. The mixed
    // samples are thrown away; mixing is what moves the stream on.
    static void RunFrames(int frames)
    {
        std::vector<int16_t> out(2 * kFrameSamples);
        for (int i = 0; i < frames; ++i)
        {
            Audio_Mix(out.data(), kFrameSamples);
            Sound_Update(1.0f / 60.0f);
        }
    }

    static const Sound* SoundOf(const JukeboxTrack* t) { return t && t->stream ? t->stream->sound : nullptr; }

    // True only if the buffer runs and the sound is not flagged as paused; a null track, stream or
    // sound gives false.
    static bool Playing(const JukeboxTrack* t)
    {
        const Sound* s = SoundOf(t);
        return s && (AudioBuffer_GetStatus(s->buffer) & kAudioStatusPlaying) && !(s->flags & kSoundPaused);
    }

    static std::string Title()
    {
        char title[kJukeboxTextSize];
        Jukebox_GetTrackInfo(nullptr, title);
        return title;
    }

    // Counts the links back to the first track, so disabled tracks count too: with 2 disabled, the
    // step from 1 gives 3. Without a current track it gives -1, which keeps that apart from track
    // 0.
    static int32_t CurrentIndex()
    {
        int32_t i = 0;
        for (const JukeboxTrack* t = Jukebox_GetCurrentTrack(); t && t->earlier; t = t->earlier)
            ++i;
        return Jukebox_GetCurrentTrack() ? i : -1;
    }
};

TEST_F(JukeboxTest, DiscoveryFindsContiguousTracksInBlockFoldersOrFlatNames)
{
    // Discovery starts at track 0 and ends at the first gap, so 6 and 7 are lost when 5 is
    // missing. Where track 0 is found decides the layout for all of them: block folders with 0 and
    // 1 give 2 tracks, even though the flat names reach 2. With no track 0 in either layout the
    // count is 0.
    const struct
    {
        const char* name;
        std::vector<int> block;
        std::vector<int> flat;
        int32_t count;
    } cases[] = {
        {"0 to 4, 5 missing", {0, 1, 2, 3, 4, 6, 7}, {}, 5},
        {"across block folders", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {}, 12},
        {"flat when 0 is not in its block", {1, 2}, {0, 1, 2, 3}, 4},
        {"block folders win", {0, 1}, {0, 1, 2}, 2},
        {"none", {}, {1, 2}, 0},
    };
    for (const auto& c : cases)
    {
        // Removes the last case's files, which would otherwise fill gaps in this one.
        std::filesystem::remove_all("Streams");
        for (int n : c.block)
            WriteTrack(n, true);
        for (int n : c.flat)
            WriteTrack(n, false);
        Jukebox_Init();
        EXPECT_EQ(Jukebox_GetTrackCount(), c.count) << c.name;
        if (c.count > 0)
        {
            // Mirrors the choice of layout: flat names are expected when the block list is empty
            // or does not begin with 0.
            const bool flat = c.block.empty() || c.block[0] != 0;
            // Stream names leave out the "Streams/" folder. For the flat case with 4 tracks this
            // gives "Music/Track03", and "Music\Track03" after the loop below.
            const std::string last = TrackPath(c.count - 1, !flat).substr(std::strlen("Streams/"));
            // Stream names use backslashes.
            std::string name = last;
            for (char& ch : name)
                ch = ch == '/' ? '\\' : ch;
            // These tracks have no text file, so they are found by their stream name.
            const JukeboxTrack* t = Jukebox_FindTrack(name.c_str());
            ASSERT_NE(t, nullptr) << c.name;
            EXPECT_STREQ(t->streamName, name.c_str()) << c.name;
            // The last track counted must also be the end of the list.
            EXPECT_EQ(t->later, nullptr) << c.name;
        }
        Jukebox_Shutdown();
    }
}

TEST_F(JukeboxTest, WithoutTracksEveryCallIsSilent)
{
    Jukebox_Init();
    EXPECT_EQ(Jukebox_GetTrackCount(), 0);
    // The interface callbacks are registered only when there are tracks, so a lookup finds none
    // here.
    EXPECT_EQ(KiCallback_Find("Jukebox_GetTrackName"), nullptr);
    Jukebox_SelectTrack(0);
    Jukebox_SelectTrack(-1);
    Jukebox_Play();
    Jukebox_Pause();
    Jukebox_NextTrack();
    Jukebox_PrevTrack();
    Jukebox_SetVolume(0.5f);
    // There is no track to find, so this also checks that SetTrackEnabled accepts the result of a
    // failed lookup.
    Jukebox_SetTrackEnabled(Jukebox_FindTrack("Music\\Track00"), 0);
    EXPECT_EQ(Jukebox_GetCurrentTrack(), nullptr);
    EXPECT_EQ(Jukebox_AnyTrackEnabled(), 0);
    // The 0.5 set above is not kept: without tracks the volume reads as 0.
    EXPECT_EQ(Jukebox_GetVolume(), 0.0f);
    EXPECT_EQ(Title(), "");
}

TEST_F(JukeboxTest, TextFilesGiveIdArtistAndTitleWithoutLineEnds)
{
    // Lookup ignores case, as the CRLF case shows by asking for "bonus1". The long lines are cut
    // to 127 characters, and the rest of such a line is dropped rather than read as the next
    // field, so the title is still "T". Without a text file the stream name serves as the id.
    const struct
    {
        const char* name;
        std::string text;
        const char* id; // found by this name
        const char* artist;
        const char* title;
    } cases[] = {
        {"plain", "BONUS1\nThe Artist\nThe Title\n", "BONUS1", "The Artist", "The Title"},
        {"CRLF", "BONUS1\r\nThe Artist\r\nThe Title\r\n", "bonus1", "The Artist", "The Title"},
        {"no final newline", "BONUS1\nThe Artist\nThe Title", "BONUS1", "The Artist", "The Title"},
        {"one line, unterminated", "BONUS1", "BONUS1", "", ""},
        {"empty", "", "", "", ""},
        {"long lines", std::string(300, 'I') + "\n" + std::string(200, 'A') + "\nT\n", nullptr,
         nullptr, "T"},
        {"missing", "", "Music\\00-09\\Track00", "", ""},
    };
    for (const auto& c : cases)
    {
        std::filesystem::remove_all("Streams");
        WriteTrack(0);
        if (std::string(c.name) != "missing")
            WriteText(0, c.text);
        Jukebox_Init();
        ASSERT_EQ(Jukebox_GetTrackCount(), 1) << c.name;
        const JukeboxTrack* t = Jukebox_GetCurrentTrack();
        // Finding tracks does not select one; the track can be read only after SelectTrack below.
        EXPECT_EQ(t, nullptr) << c.name;
        Jukebox_SelectTrack(0);
        t = Jukebox_GetCurrentTrack();
        ASSERT_NE(t, nullptr);
        // A null id marks the case of long lines, which is found by the shortened id.
        if (c.id)
            EXPECT_EQ(Jukebox_FindTrack(c.id), t) << c.name;
        else
            EXPECT_EQ(Jukebox_FindTrack(std::string(127, 'I').c_str()), t) << c.name;
        EXPECT_STREQ(t->artist, c.artist ? c.artist : std::string(127, 'A').c_str()) << c.name;
        EXPECT_STREQ(t->title, c.title) << c.name;
        Jukebox_Shutdown();
    }
}

TEST_F(JukeboxTest, CallbacksAreRegisteredInOrderAfterDiscovery)
{
    WriteTracks(1);
    Jukebox_Init();
    int32_t count = 0;
    void** entries = Pool_ToArray(KiInterface_GetCallbackPool(), &count);
    // The indices below reach back to count - 3, so fewer than three entries must end the test
    // here.
    ASSERT_GE(count, 3);
    const std::vector<KiCallbackEntry*> last = {static_cast<KiCallbackEntry*>(entries[count - 3]),
                                                static_cast<KiCallbackEntry*>(entries[count - 2]),
                                                static_cast<KiCallbackEntry*>(entries[count - 1])};
    // Frees only the array that Pool_ToArray made for the caller. The entries belong to the pool,
    // and their pointers have been copied out by now.
    Mem_Free(entries);
    EXPECT_EQ(last, (std::vector<KiCallbackEntry*>{KiCallback_Find("Jukebox_UpdateDisplay"),
                                                   KiCallback_Find("Jukebox_GetArtistName"),
                                                   KiCallback_Find("Jukebox_GetTrackName")}));
    KiCallbackEntry* title = last[2];
    EXPECT_EQ(title->function, Jukebox_GetTrackName);
}

TEST_F(JukeboxTest, StepsSkipDisabledTracksAndStopAtTheEnds)
{
    WriteTracks(4);
    // Replaces the text of track 2 before discovery, so that it can be found and disabled by its
    // new id.
    WriteText(2, "BONUS1\nB\nBonus\n");
    Jukebox_Init();
    Jukebox_SetTrackEnabled(Jukebox_FindTrack("BONUS1"), 0);

    Jukebox_SelectTrack(0);
    Jukebox_Play();
    RunFrames(2);
    ASSERT_TRUE(Playing(Jukebox_GetCurrentTrack()));
    // At the first track Prev does nothing and the music plays on.
    const int32_t before = Music_GetPositionMs(Jukebox_GetCurrentTrack()->stream);
    Jukebox_PrevTrack();
    RunFrames(2);
    EXPECT_EQ(CurrentIndex(), 0);
    EXPECT_TRUE(Playing(Jukebox_GetCurrentTrack()));
    EXPECT_GT(Music_GetPositionMs(Jukebox_GetCurrentTrack()->stream), before);

    // Kept so that the track left behind can be checked after the step; it has to be paused, not
    // merely no longer current.
    const JukeboxTrack* first = Jukebox_GetCurrentTrack();
    Jukebox_NextTrack();
    RunFrames(1);
    EXPECT_EQ(CurrentIndex(), 1);
    EXPECT_TRUE(Playing(Jukebox_GetCurrentTrack()));
    EXPECT_FALSE(Playing(first));
    EXPECT_TRUE(first->paused);

    // The bonus track is walked over.
    Jukebox_NextTrack();
    RunFrames(1);
    EXPECT_EQ(CurrentIndex(), 3);
    EXPECT_EQ(Title(), "Title 3");
    // Track 3 is the last, so this step changes nothing and the music goes on.
    Jukebox_NextTrack();
    RunFrames(1);
    EXPECT_EQ(CurrentIndex(), 3);
    EXPECT_TRUE(Playing(Jukebox_GetCurrentTrack()));
    Jukebox_PrevTrack();
    RunFrames(1);
    EXPECT_EQ(CurrentIndex(), 1);
    // Back on a track started before, it resumes.
    EXPECT_TRUE(Playing(Jukebox_GetCurrentTrack()));
}

// The only later track is disabled, so the search reaches the end of the list without a match. The
// current track must not have been paused by then.
TEST_F(JukeboxTest, StepTowardsOnlyDisabledTracksKeepsTheCurrentOnePlaying)
{
    WriteTracks(3);
    WriteText(2, "BONUS1\n");
    Jukebox_Init();
    Jukebox_SetTrackEnabled(Jukebox_FindTrack("BONUS1"), 0);
    Jukebox_SelectTrack(1);
    Jukebox_Play();
    RunFrames(1);
    Jukebox_NextTrack();
    RunFrames(1);
    EXPECT_EQ(CurrentIndex(), 1);
    EXPECT_TRUE(Playing(Jukebox_GetCurrentTrack()));
    EXPECT_FALSE(Playing(Jukebox_FindTrack("BONUS1")));
}

TEST_F(JukeboxTest, RandomSelectionLandsOnlyOnEnabledTracksAndRepeatsFromItsSeed)
{
    WriteTracks(5);
    Jukebox_Init();
    for (const char* id : {"ID0", "ID2", "ID3"})
        Jukebox_SetTrackEnabled(Jukebox_FindTrack(id), 0);
    std::set<int32_t> seen;
    std::vector<int32_t> firstRun;
    // The second run starts from the same seed and must repeat the first draw for draw. It begins
    // with a track already current, unlike the first, so the draw may not depend on the current
    // track.
    for (int run = 0; run < 2; ++run)
    {
        GameRandom_Seed(1234);
        for (int i = 0; i < 40; ++i)
        {
            Jukebox_SelectTrack(-1);
            const int32_t index = CurrentIndex();
            seen.insert(index);
            if (run == 0)
                firstRun.push_back(index);
            else
                EXPECT_EQ(index, firstRun[size_t(i)]) << i;
        }
    }
    // Tracks 0, 2 and 3 are disabled, which leaves 1 and 4. Both have to turn up within the draws,
    // and nothing else.
    EXPECT_EQ(seen, (std::set<int32_t>{1, 4}));

    // With none enabled nothing changes.
    for (const char* id : {"ID1", "ID4"})
        Jukebox_SetTrackEnabled(Jukebox_FindTrack(id), 0);
    const JukeboxTrack* before = Jukebox_GetCurrentTrack();
    Jukebox_SelectTrack(-1);
    // Asking for a disabled track by number is refused just as the random choice is.
    Jukebox_SelectTrack(0);
    EXPECT_EQ(Jukebox_GetCurrentTrack(), before);
    EXPECT_EQ(Jukebox_AnyTrackEnabled(), 0);
}

TEST_F(JukeboxTest, PlayPauseAndResumeTheCurrentStream)
{
    WriteTracks(2);
    Jukebox_Init();
    Jukebox_Pause(); // nothing current yet
    Jukebox_SelectTrack(1);
    const JukeboxTrack* t = Jukebox_GetCurrentTrack();
    // Frames pass without a call to Play, to show that selecting alone does not start the stream.
    RunFrames(2);
    EXPECT_FALSE(t->started);
    EXPECT_FALSE(Playing(t));
    Jukebox_Pause(); // not started: nothing to pause
    EXPECT_FALSE(t->paused);

    Jukebox_Play();
    RunFrames(10);
    EXPECT_TRUE(t->started);
    EXPECT_TRUE(Playing(t));
    Jukebox_Pause();
    // Taken right after the pause: ten frames later the position must be the same, and after Play
    // it must go on from there.
    const int32_t at = Music_GetPositionMs(t->stream);
    RunFrames(10);
    EXPECT_TRUE(t->paused);
    EXPECT_FALSE(Playing(t));
    EXPECT_EQ(Music_GetPositionMs(t->stream), at);
    Jukebox_Play();
    RunFrames(10);
    EXPECT_FALSE(t->paused);
    EXPECT_GT(Music_GetPositionMs(t->stream), at);

    // A new selection pauses the old track and does not start the new one.
    Jukebox_SelectTrack(0);
    RunFrames(1);
    EXPECT_FALSE(Playing(t));
    EXPECT_FALSE(Playing(Jukebox_GetCurrentTrack()));
}

TEST_F(JukeboxTest, VolumeIsClampedAndAppliedToTheCurrentTrackOnly)
{
    WriteTracks(2);
    Jukebox_Init();
    EXPECT_EQ(Jukebox_GetVolume(), 1.0f);
    Jukebox_SelectTrack(0);
    Jukebox_Play();
    const JukeboxTrack* first = Jukebox_GetCurrentTrack();
    const JukeboxTrack* second = first->later;
    // Values outside 0 to 1 are brought to the nearer end, so 1.5 becomes 1 and -0.2 becomes 0.
    // NaN, which no comparison orders, has to come out as 0 and not reach the sound.
    const struct
    {
        float given;
        float stored;
    } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}, {std::nanf(""), 0.0f}};
    for (const auto& c : cases)
    {
        Jukebox_SetVolume(c.given);
        EXPECT_EQ(Jukebox_GetVolume(), c.stored) << c.given;
        EXPECT_EQ(SoundOf(first)->volume, c.stored) << c.given;
    }
    Jukebox_SetVolume(0.5f);
    // Only the current track's sound takes a new volume; the second receives it in the step below,
    // without a frame having to run.
    EXPECT_NE(SoundOf(second)->volume, 0.5f);
    // The next track gets it when it plays.
    Jukebox_NextTrack();
    EXPECT_EQ(SoundOf(second)->volume, 0.5f);
}

TEST_F(JukeboxTest, DisplayShowsStateSevenAfterAChangeOfTrackThenTwo)
{
    WriteTracks(2);
    Jukebox_Init();
    KiFrontEnd* fe = LoadFrontEnd(R"(
KiFrontEnd {
    Pages {
        Songs {
            Elements {
                Artist {
                    Type = KiElement_Type_DynamicText
                    DefaultData {
                        TextCallback = Jukebox_GetArtistName
                    }
                }
            }
        }
    }
}
)");
    KiPage* page = KiFrontEnd_FindPageByName(fe, "Songs");
    ASSERT_NE(page, nullptr);
    KiElement* e = KiPage_FindElement(page, Hash_String("Artist", 1, 1));
    ASSERT_NE(e, nullptr);
    // Holds the callback's argument, 0.5, which is how long state 7 stays after the change is
    // first shown.
    VariableList* args = VariableList_Create();
    VariableList_ParseArgs(args, "0.5");
    Jukebox_SelectTrack(0);
    // The frames of a process that stays; the callback reads its frame time.
    Process* frames = Process_Create();
    Process_SetUpdate(frames, [](Process* self, float) { return self; });
    // Gives the process a frame time before the first display call.
    Process_Update(0.125f);
    // Each call lets 0.125 s pass and then returns the state that the callback left on the
    // element.
    auto display = [&] {
        Process_Update(0.125f);
        EXPECT_EQ(Jukebox_UpdateDisplay(args, e, fe), 1u);
        return KiElement_GetState(e);
    };
    std::vector<uint32_t> states;
    for (int i = 0; i < 8; ++i)
        states.push_back(display());
    // The first call notices the change and shows 7. Four more calls of 0.125 s make up the 0.5 s,
    // so the sixth is the first to show 2.
    EXPECT_EQ(states, (std::vector<uint32_t>{7, 7, 7, 7, 7, 2, 2, 2}));
    // A new track starts the time again, so the very next call is back at 7.
    Jukebox_NextTrack();
    EXPECT_EQ(display(), 7u);

    // Called directly, the name callbacks need no arguments and write the current track's text
    // into the element.
    Jukebox_GetArtistName(nullptr, e, fe);
    EXPECT_STREQ(KiElement_GetText(e), "Artist 1");
    Jukebox_GetTrackName(nullptr, e, fe);
    EXPECT_STREQ(KiElement_GetText(e), "Title 1");
    VariableList_Destroy(&args);
    KiFrontEnd_Destroy(&fe);
    Process_End(frames);
    Process_Update(0.0f);
}
} // namespace
