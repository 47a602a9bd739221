// The jukebox over the sample game: found at start-up with its bonus track
// disabled, started by the front end, paused by the launch page and the quit
// key, and given the music volume wherever it changes.
#include "FrontEnd/Pages/PagesFixture.h"

#include "Engine/Sound/Music.h"
#include "Engine/Sound/Sound.h"
#include "FrontEnd/Jukebox/Jukebox.h"
#include "FrontEnd/SaveRecord/SaveRecord.h"
#include "Game/App/GameProcess.h"
#include "Platform/Audio/Audio.h"

namespace
{
using test::kKeyEscape;
using test::kKeyRight;

// Runs the jukebox through the front end's own pages and keys, with helpers that read the result
// from the current track.
class JukeboxFrontEndTest : public test::PagesTest
{
protected:
    // A paused sound is told by its flag as well as by the buffer's status, so both are checked. A
    // missing track, stream or sound counts as not playing.
    static bool Playing()
    {
        const JukeboxTrack* t = Jukebox_GetCurrentTrack();
        const Sound* s = t && t->stream ? t->stream->sound : nullptr;
        return s && (AudioBuffer_GetStatus(s->buffer) & kAudioStatusPlaying) && !(s->flags & kSoundPaused);
    }

    static std::string Title()
    {
        char title[kJukeboxTextSize];
        Jukebox_GetTrackInfo(nullptr, title);
        return title;
    }
};

TEST_F(JukeboxFrontEndTest, TheSampleTracksAreFoundAndTheBonusTrackIsDisabled)
{
    ASSERT_EQ(Jukebox_GetTrackCount(), 3);
    const JukeboxTrack* bonus = Jukebox_FindTrack("BONUS1");
    ASSERT_NE(bonus, nullptr);
    EXPECT_STREQ(bonus->streamName, "Music\\00-09\\Track02");
    EXPECT_EQ(bonus->enabled, 0);
    for (const char* id : {"TRACK00", "track01"})
    {
        const JukeboxTrack* t = Jukebox_FindTrack(id);
        ASSERT_NE(t, nullptr) << id;
        EXPECT_EQ(t->enabled, 1) << id;
        EXPECT_NE(t->artist[0], '\0') << id;
        EXPECT_NE(t->title[0], '\0') << id;
    }
    EXPECT_EQ(Jukebox_GetVolume(), FrontEnd_GetData()->musicVolume);
}

TEST_F(JukeboxFrontEndTest, TheStartUpDisablesEveryNumberedBonusTrack)
{
    // The start-up has already found the tracks, so the jukebox is shut down for Game_Init to read
    // the new texts. With three tracks, the ids BONUS1 to BONUS3 are disabled wherever they stand
    // in the list, here on tracks 1 and 0, while BONUS4 stays enabled.
    Jukebox_Shutdown();
    test::WriteFile("Streams/Music/00-09/Track00.txt", "BONUS3\nA\nOne\n");
    test::WriteFile("Streams/Music/00-09/Track01.txt", "BONUS1\r\nB\r\nTwo");
    test::WriteFile("Streams/Music/00-09/Track02.txt", "BONUS4\nC\nThree\n");
    Game_Init(app_);
    EXPECT_EQ(Jukebox_FindTrack("BONUS3")->enabled, 0);
    EXPECT_EQ(Jukebox_FindTrack("BONUS1")->enabled, 0);
    EXPECT_EQ(Jukebox_FindTrack("BONUS4")->enabled, 1); // above the track count
}

TEST_F(JukeboxFrontEndTest, TheFrontEndPlaysTrackZeroAndEscapeOnTheMainPagePausesIt)
{
    StartFrontEnd();
    EXPECT_EQ(Title(), "Sunrise Grid");
    // Track 0 is already the current one here, but its music only starts in the steps that follow.
    EXPECT_FALSE(Playing());
    Step();
    Step();
    EXPECT_TRUE(Playing());
    data_->titleSeen = 1;
    FrontEnd_GotoPage(FRONTEND_PAGE_MAIN, 0, 0);
    RunUntilIn(FRONTEND_PAGE_MAIN);
    EXPECT_TRUE(Playing());
    Tap(kKeyEscape);
    Step();
    EXPECT_FALSE(Playing());
    EXPECT_EQ(Jukebox_GetCurrentTrack()->paused, 1);
}

TEST_F(JukeboxFrontEndTest, TheLaunchPagePausesTheMusic)
{
    StartFrontEnd();
    Step();
    ASSERT_TRUE(Playing());
    FrontEnd_GotoPage(FRONTEND_PAGE_LAUNCH, 0, 0);
    // Stops as soon as the launch page is current, and gives up after 60 steps so that a page that
    // never comes fails the assertion below instead of hanging.
    for (int i = 0; i < 60 && data_->currentPage != FRONTEND_PAGE_LAUNCH; ++i)
        Step();
    ASSERT_EQ(data_->currentPage, FRONTEND_PAGE_LAUNCH);
    Step();
    EXPECT_FALSE(Playing());
}

TEST_F(JukeboxFrontEndTest, TheSoundPageAndALoadedSaveSetTheMusicVolume)
{
    StartAtMain();
    // Starting at half leaves room for the Right key to raise the volume, and gives Back a known
    // value to restore.
    data_->musicVolume = 0.5f;
    Enter(FRONTEND_PAGE_OPTIONS);
    Enter(FRONTEND_PAGE_SOUND_OPTIONS);
    HoldFor({kKeyRight}, 0.25f);
    EXPECT_GT(data_->musicVolume, 0.5f);
    EXPECT_EQ(Jukebox_GetVolume(), data_->musicVolume);
    EXPECT_EQ(Jukebox_GetCurrentTrack()->stream->sound->volume, data_->musicVolume);
    Tap(test::kKeyBackspace);
    RunUntilIn(FRONTEND_PAGE_OPTIONS);
    EXPECT_EQ(Jukebox_GetVolume(), 0.5f); // going back undoes it

    SaveHeader header{};
    SaveProgress progress{};
    SaveSettings settings{};
    // Packs the present state first, so that the music volume is the one setting changed before
    // unpacking.
    Progress_Pack(&header, &progress, &settings);
    // The saved volume is a whole number with 255 as full: 51 / 255 = 0.2.
    settings.musicVolume = 51;
    Progress_Unpack(&progress, &settings);
    EXPECT_FLOAT_EQ(Jukebox_GetVolume(), 0.2f);
}
} // namespace
