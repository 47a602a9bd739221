// The short test song played through on the music game's process: a
// scripted player who reads the notes a frame ahead, frets and strums them
// on time and holds every sustain hits every note; one who never strums
// misses them all.
#include "../MusicGameFixture.h"

#include "Interface/KiController.h"

#include <filesystem>

namespace
{
// SetUp leaves the song already started past the level-start screen, so each test only has to call
// PlayThrough and read the flags left on the notes.
class ScriptedPlayerTest : public test::MusicGameTest
{
protected:
    void SetUp() override
    {
        MusicGameTest::SetUp();
        const std::filesystem::path song(KILN_TEST_SONG);
        std::filesystem::create_directories("Streams/Songs");
        std::filesystem::create_directories("DATA/MusicGame");
        // The song and its notes must be in place before Start; copy_file with no options fails if
        // the target already exists.
        std::filesystem::copy_file(song, "Streams/Songs/Riff.wav");
        std::filesystem::copy_file(song.parent_path() / "Riff.txt", "DATA/MusicGame/Riff.txt");
        WriteLevel("musicFilename = Songs\\Riff\nnotesFile = MusicGame\\Riff.txt");
        Start();
        PressPlay();
        ASSERT_NE(state_->song, nullptr);
        // Without this check an empty note list would let the per-note loops pass with nothing
        // tested.
        ASSERT_GT(Player().noteCount, 10u);
    }

    // Plays frames until the results show; the frames it took.
    int PlayThrough(bool strums)
    {
        MusicPlayer& p = Player();
        const int32_t frameMs = 17;
        std::vector<bool> played(p.noteCount, false);
        // Frame calls this after mixing the sound and before the update, so the position is
        // current and the forced input is judged in the same frame.
        beforeUpdate = [&, strums] {
            const int32_t pos = Position();
            uint32_t frets = 0;
            bool strum = false;
            for (uint32_t i = 0; i < p.noteCount; ++i)
            {
                const MusicNote& n = p.notes[i];
                // Half a frame is 8 in whole numbers, so a note at 1000 is played on the first
                // frame at 993 or later. Notes of a chord share a time, fall due together and get
                // one strum.
                if (!played[i] && n.time < pos + frameMs / 2)
                {
                    played[i] = true;
                    frets |= 1u << n.string;
                    strum = true;
                }
                else if (played[i] && pos < n.time + n.duration - p.pressWindow)
                    frets |= 1u << n.string; // a sustain held
            }
            // Every string is written each frame, so a fret no longer wanted is let go; frets of 5
            // press strings 0 and 2.
            for (int32_t s = 0; s < kMusicStrings; ++s)
                KiController_ForceActionValue(p.stringActions[s], (strums && (frets >> s & 1)) ? 1.0f : 0.0f);
            KiController_ForceActionValue(p.strumAction, strums && strum ? 1.0f : 0.0f);
        };
        int frames = 0;
        // The cap of 1200 frames ends the loop if the results never show; the tests then fail on
        // the flag.
        while (!(state_->flags & kMusicResultsShown) && frames < 60 * 20)
        {
            Frame();
            ++frames;
        }
        // The lambda refers to locals of this method, so it must not outlive the call.
        beforeUpdate = nullptr;
        return frames;
    }
};

TEST_F(ScriptedPlayerTest, PlayingEveryNoteOnTimeHitsThemAll)
{
    const int frames = PlayThrough(true);
    EXPECT_GT(frames, 7 * 60);
    ASSERT_TRUE(state_->flags & kMusicResultsShown);
    uint32_t sustains = 0, slurs = 0, chordNotes = 0;
    for (uint32_t i = 0; i < Player().noteCount; ++i)
    {
        const MusicNote& n = Player().notes[i];
        // Masking both flags demands a hit and also the absence of a miss.
        EXPECT_EQ(n.flags & (kNoteHit | kNoteMissed), kNoteHit) << "note " << i << " at " << n.time;
        if (n.duration)
        {
            ++sustains;
            EXPECT_EQ(n.flags & (kNoteSustainHeld | kNoteSustainBroken), kNoteSustainHeld) << "note " << i;
        }
        slurs += n.value != 0;
        // Counts notes sharing the time of the one before, so a chord of three adds two.
        chordNotes += i > 0 && Player().notes[i - 1].time == n.time;
    }
    EXPECT_GE(sustains, 3u);
    EXPECT_GE(slurs, 2u);
    EXPECT_GE(chordNotes, 2u);
}

TEST_F(ScriptedPlayerTest, NeverStrummingMissesEveryNote)
{
    PlayThrough(false);
    ASSERT_TRUE(state_->flags & kMusicResultsShown);
    for (uint32_t i = 0; i < Player().noteCount; ++i)
    {
        const MusicNote& n = Player().notes[i];
        EXPECT_EQ(n.flags & (kNoteHit | kNoteMissed), kNoteMissed) << "note " << i;
        if (n.duration)
        {
            EXPECT_TRUE(n.flags & kNoteSustainBroken) << "note " << i;
        }
    }
    // With no hit in the whole song, the last hit string is still -1.
    EXPECT_EQ(Player().lastHitString, -1);
}
} // namespace
