// The memory-card flows played as a player would: keys pressed on scripted
// frames, the messages each step shows, the saves left on disk.
#include "MemCardFixture.h"

#include "Engine/Data/LocalText.h"
#include "Game/Data/Progress.h"

#include <filesystem>

namespace
{
using test::KEY_ACTION6;
using test::KEY_BACK;
using test::KEY_DOWN;
using test::KEY_LEFT;
using test::KEY_RIGHT;
using test::KEY_SELECT;

// Plays whole flows through the shell: a helper sets up saves or opens a screen, key presses move
// it on, and State(), Messages() and the files on disk are checked afterwards. The helpers count
// slots from 1, as a player does, while State() counts cells from 0 and keeps used slots as bits,
// so slot 3 is rememberedSlot 2 and bit 1 << 2. StartGame comes first in each flow, before saves
// are made.
class MemCardFlowsTest : public test::MemCardShellTest
{
protected:
    // The shell's first frame has loaded the game; saves made now are there
    // when the boot screens look.
    void StartGame()
    {
        StartShell();
        Frame();
    }

    // Takes the player's slot number, from 1; the call below wants it from 0, so a slot of 0 would
    // wrap to a huge index.
    static std::string SlotText(int slot)
    {
        char text[256];
        MemCardUi_GetSlotText(uint32_t(slot - 1), text, sizeof text);
        return text;
    }

    // A save of the given stars in a slot (1 to 8) of a card.
    static void MakeSave(char card, int slot, uint32_t stars)
    {
        // The save takes its stars from the current progress, so they are swapped in for the write
        // and put back afterwards. Making a save therefore leaves the running game's stars as they
        // were.
        const uint32_t before = Progress_GetStars();
        Progress_SetStars(stars);
        ASSERT_EQ(MemCardUi_WriteSave(card, SlotText(slot).c_str(), 0), 1);
        Progress_SetStars(before);
    }

    // The file's name is the card's letter followed by the slot's text, and its folder is derived
    // from that name. The path is relative to the working folder.
    static std::string SavePath(char card, int slot)
    {
        const std::string name = card + SlotText(slot);
        char folder[kSaveDevicePathSize];
        SaveDevice_FolderName(name.c_str(), folder);
        return std::string("SaveGame/") + folder + "/" + name;
    }

    // Reads the header without loading the save, so the running progress is untouched. A missing
    // or unreadable save also gives 0, which is why the tests store star counts other than 0.
    static uint32_t StarsIn(char card, int slot)
    {
        SaveHeader header{};
        return MemCardUi_ReadSaveHeader(card, SlotText(slot).c_str(), &header) ? header.stars : 0;
    }

    // Yes to "go without autosaves?" from the boot's first message.
    void DeclineTheBootSave()
    {
        // Works only while no card holds a save: with one present the boot opens on the card
        // choice, 81, instead of 76.
        ASSERT_TRUE(RunUntilMessage(76));
        Press(KEY_BACK);
        ASSERT_EQ(State().messageId, 108u);
        // The question opens with the cursor on no, cell 1; left moves it to yes, cell 0.
        Press(KEY_LEFT);
        Press(KEY_SELECT);
        ASSERT_TRUE(RunUntil([&] { return !ScreensUp(); }, 5));
    }

    // A mode requested from the menus: the screens come up at its first message.
    void Open(int32_t mode, uint32_t firstMessage)
    {
        MemCardUi_RequestMode(mode);
        ASSERT_TRUE(RunUntilMessage(firstMessage, 5)) << mode;
    }

    // Select on the card under the cursor, then the slot check to its end.
    void CheckCard(uint32_t slotList)
    {
        // The card choice must be on screen. slotList is the message the check ends on, which
        // depends on the mode: 82 at the boot, 91 when loading, 100 when saving.
        Press(KEY_SELECT);
        ASSERT_EQ(State().messageId, 85u);
        ASSERT_TRUE(RunUntilMessage(slotList));
        EXPECT_GT(ShownFor(85), 1.0f);
    }
};

TEST_F(MemCardFlowsTest, AStartWithoutSavesStartsOneThatBecomesTheAutosave)
{
    StartGame();
    ASSERT_TRUE(RunUntilMessage(76));
    EXPECT_EQ(State().titleId, 105u);
    Press(KEY_SELECT);
    EXPECT_EQ(State().messageId, 81u);
    EXPECT_EQ(State().chosenCard, 'A');
    CheckCard(82);
    EXPECT_EQ(State().slotUsed, 0u);
    Press(KEY_SELECT);
    EXPECT_EQ(State().messageId, 101u);
    ASSERT_TRUE(RunUntilMessage(106));
    EXPECT_GE(ShownFor(101), 1.0f);
    Press(KEY_SELECT);
    EXPECT_FALSE(ScreensUp());
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{76, 81, 85, 82, 101, 106}));

    // The full size of a save; a shorter file would mean a partial write.
    EXPECT_EQ(std::filesystem::file_size(SavePath('A', 1)), 828u);
    EXPECT_EQ(State().remembered, 1u);
    EXPECT_EQ(State().rememberedCard, 'A');
    EXPECT_EQ(State().rememberedSlot, 0u);

    // The autosave goes straight to it, overwriting without a question.
    Progress_SetStars(4321);
    Open(MEMCARD_MODE_IN_GAME, 101);
    ASSERT_TRUE(RunUntilMessage(106));
    EXPECT_EQ(StarsIn('A', 1), 4321u);
}

TEST_F(MemCardFlowsTest, TheBootLoadsTheSaveItFindsOnItsCard)
{
    StartGame();
    MakeSave('B', 3, 777);
    // A count unlike the 777 in the save, so the checks below can tell the moment the load
    // replaces the progress.
    Progress_SetStars(5);
    ASSERT_TRUE(RunUntilMessage(81));

    CheckCard(82); // card A: nothing there
    EXPECT_EQ(State().slotUsed, 0u);
    Press(KEY_BACK);
    EXPECT_EQ(State().messageId, 81u);
    Press(KEY_RIGHT);
    EXPECT_EQ(State().chosenCard, 'B');
    CheckCard(82);
    // Slot 3 is bit 2, and two presses to the right take the cursor from cell 0 to it.
    EXPECT_EQ(State().slotUsed, 1u << 2);
    Press(KEY_RIGHT);
    Press(KEY_RIGHT);
    Press(KEY_SELECT);
    EXPECT_EQ(State().messageId, 92u);
    EXPECT_EQ(State().titleId, 87u);
    // Message 92 is up before the save is read: the progress still holds 5 here and 777 once 88
    // appears.
    EXPECT_EQ(Progress_GetStars(), 5u);
    ASSERT_TRUE(RunUntilMessage(88));
    EXPECT_GE(ShownFor(92), 1.0f);
    EXPECT_EQ(Progress_GetStars(), 777u);
    Press(KEY_SELECT);
    EXPECT_FALSE(ScreensUp());
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{81, 85, 82, 81, 85, 82, 92, 88}));
    EXPECT_EQ(State().rememberedCard, 'B');
    EXPECT_EQ(State().rememberedSlot, 2u);
}

TEST_F(MemCardFlowsTest, LoadingIgnoresAnEmptySlotAndBackLeavesWithoutAMessage)
{
    StartGame();
    // This save makes the boot open on the card choice, and leaves slot 1 empty for the load
    // below.
    MakeSave('A', 2, 300);
    ASSERT_TRUE(RunUntilMessage(81));
    Press(KEY_BACK);
    Press(KEY_LEFT);
    Press(KEY_SELECT); // no autosaves
    ASSERT_FALSE(ScreensUp());

    Open(MEMCARD_MODE_LOAD, 90);
    EXPECT_EQ(State().titleId, 87u);
    CheckCard(91);
    Press(KEY_SELECT); // slot 1 is empty
    // Time for a wrong reaction to show; a check right after the press could miss a late one.
    Frames(10);
    EXPECT_EQ(State().messageId, 91u);
    Press(KEY_RIGHT);
    Press(KEY_SELECT);
    EXPECT_EQ(State().messageId, 89u);
    EXPECT_EQ(State().cursor, 1u); // the question opens on no
    Press(KEY_SELECT);
    EXPECT_EQ(State().messageId, 91u);
    Press(KEY_BACK);
    EXPECT_EQ(State().messageId, 90u);
    Press(KEY_BACK);
    EXPECT_FALSE(ScreensUp());
    EXPECT_EQ(MemCardUi_GetRequestedMode(), MEMCARD_MODE_NONE);
}

TEST_F(MemCardFlowsTest, SavingOverASaveAsksFirstAndNoGoesBackToTheSlots)
{
    StartGame();
    DeclineTheBootSave();
    // Made after the boot screens have closed, since a save found earlier would have kept message
    // 76 from appearing.
    MakeSave('A', 1, 10);
    Progress_SetStars(20);

    Open(MEMCARD_MODE_SAVE, 99);
    EXPECT_EQ(State().titleId, 96u);
    CheckCard(100);
    EXPECT_EQ(State().infoNumber, 10u);
    Press(KEY_SELECT);
    EXPECT_EQ(State().messageId, 98u);
    EXPECT_EQ(State().cursor, 1u);
    // Select on no: the slots come back and the old 10 stars must still be on disk.
    Press(KEY_SELECT);
    EXPECT_EQ(State().messageId, 100u);
    EXPECT_EQ(StarsIn('A', 1), 10u);

    Press(KEY_SELECT);
    Press(KEY_LEFT);
    EXPECT_EQ(State().cursor, 0u);
    Press(KEY_SELECT);
    EXPECT_EQ(State().messageId, 114u);
    ASSERT_TRUE(RunUntilMessage(113));
    EXPECT_GE(ShownFor(114), 1.0f);
    EXPECT_EQ(StarsIn('A', 1), 20u);
    Press(KEY_SELECT);
    EXPECT_FALSE(ScreensUp());
    EXPECT_EQ(State().rememberedCard, 'A');
}

TEST_F(MemCardFlowsTest, DecliningAutosavesStopsEveryLaterOne)
{
    StartGame();
    ASSERT_TRUE(RunUntilMessage(76));
    Press(KEY_BACK);
    EXPECT_EQ(State().messageId, 108u);
    EXPECT_EQ(State().cursor, 1u);
    Press(KEY_SELECT); // no: the boot check again
    EXPECT_EQ(State().messageId, 76u);
    Press(KEY_BACK);
    Press(KEY_LEFT);
    Press(KEY_SELECT);
    EXPECT_FALSE(ScreensUp());
    EXPECT_EQ(State().remembered, 0u);

    // After declining, the autosave request is dropped at once and no process is made for it.
    // Loading and saving from the menus still open after the same answer, as the tests above show.
    MemCardUi_RequestMode(MEMCARD_MODE_IN_GAME);
    EXPECT_EQ(MemCardUi_GetRequestedMode(), MEMCARD_MODE_NONE);
    EXPECT_EQ(MemCardUi_CreateProcess(), nullptr);
    Frames(3);
    EXPECT_FALSE(ScreensUp());
    EXPECT_FALSE(std::filesystem::exists("SaveGame"));
}

// Starts each test with a save in use, so an autosave has a slot to go to without asking. The
// second save in slot 2 is there to be deleted or to survive.
class MemCardAutosaveTest : public MemCardFlowsTest
{
protected:
    // The boot has loaded slot 1 of card A; card A slot 2 holds another save.
    void SetUp() override
    {
        MemCardFlowsTest::SetUp();
        StartGame();
        MakeSave('A', 1, 100);
        MakeSave('A', 2, 200);
        ASSERT_TRUE(RunUntilMessage(81));
        CheckCard(82);
        Press(KEY_SELECT);
        ASSERT_TRUE(RunUntilMessage(88));
        Press(KEY_SELECT);
        ASSERT_FALSE(ScreensUp());
        // Forgets the boot's messages, so the lists the tests compare begin with the autosave's
        // 101.
        log_.clear();
    }

    // An autosave whose write fails, then the card chosen again and its slots checked.
    void FailAnAutosave()
    {
        // Differs from the 100 on disk, so a write that got through despite the failure would be
        // seen.
        Progress_SetStars(150);
        SaveDevice_SetFailures(kSaveDeviceFailWrite);
        Open(MEMCARD_MODE_IN_GAME, 101);
        ASSERT_TRUE(RunUntilMessage(102)); // the slot in use is written over without a question
        // Cleared as soon as the failure is reported, so the slot check and later steps run on a
        // working device.
        SaveDevice_SetFailures(0);
        EXPECT_GE(ShownFor(101), 0.25f);
        Press(KEY_SELECT);
        EXPECT_EQ(State().messageId, 99u);
        CheckCard(100);
        // Slots 1 and 2 are bits 0 and 1: the failed write has not cost slot 1 its place in the
        // list.
        EXPECT_EQ(State().slotUsed, 0b11u);
    }
};

TEST_F(MemCardAutosaveTest, AFailedWriteKeepsTheOldSave)
{
    FailAnAutosave();
    EXPECT_EQ(StarsIn('A', 1), 100u);
    EXPECT_EQ(std::filesystem::file_size(SavePath('A', 1)), 828u);
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{101, 102, 99, 85, 100}));
}

TEST_F(MemCardAutosaveTest, ADeletedSaveStaysGoneAtTheNextCheck)
{
    FailAnAutosave();
    // From slot 1 to slot 2, the save not in use; the next key asks whether to delete it.
    Press(KEY_RIGHT);
    Press(KEY_ACTION6);
    EXPECT_EQ(State().messageId, 126u);
    EXPECT_EQ(State().cursor, 1u);
    Press(KEY_LEFT);
    Press(KEY_SELECT);
    EXPECT_EQ(State().messageId, 127u);
    ASSERT_TRUE(RunUntilMessage(125));
    EXPECT_GE(ShownFor(127), 1.0f);
    EXPECT_EQ(State().slotUsed, 0b01u);
    EXPECT_FALSE(std::filesystem::exists(SavePath('A', 2)));
    // The save's own folder must go with the file.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(SavePath('A', 2)).parent_path()));
    Press(KEY_SELECT);
    EXPECT_EQ(State().messageId, 100u);
    Press(KEY_BACK);
    EXPECT_EQ(State().messageId, 99u);
    // A new check reads the card again, so a bit that stays clear shows the save is gone from the
    // device and not just from the screen's list.
    CheckCard(100);
    EXPECT_EQ(State().slotUsed, 0b01u);
    EXPECT_EQ(StarsIn('A', 1), 100u);
}

TEST_F(MemCardAutosaveTest, ASaveTheDeviceCannotRemoveStaysListed)
{
    FailAnAutosave();
    // Set after the autosave has failed, so that just the removal is refused.
    SaveDevice_SetFailures(kSaveDeviceFailDelete);
    Press(KEY_RIGHT);
    Press(KEY_ACTION6);
    Press(KEY_LEFT);
    Press(KEY_SELECT);
    // Straight back to the slots, without the 125 that follows a successful deletion. The cursor
    // returns to cell 0 although slot 2 had been chosen.
    ASSERT_TRUE(RunUntilMessage(100));
    EXPECT_GE(ShownFor(127), 0.25f);
    EXPECT_EQ(State().slotUsed, 0b11u);
    EXPECT_EQ(State().cursor, 0u);
    EXPECT_EQ(StarsIn('A', 2), 200u);
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{101, 102, 99, 85, 100, 126, 127, 100}));
}

TEST_F(MemCardAutosaveTest, BackFromTheAutosavesCardsAsksWhetherToGoWithout)
{
    FailAnAutosave();
    Press(KEY_BACK);
    EXPECT_EQ(State().messageId, 99u);
    Press(KEY_BACK);
    EXPECT_EQ(State().messageId, 108u);
    Press(KEY_SELECT); // no: the cards again
    EXPECT_EQ(State().messageId, 99u);
    EXPECT_EQ(State().rescan, 0u); // read at once by the grid
    Press(KEY_BACK);
    Press(KEY_LEFT);
    Press(KEY_SELECT);
    EXPECT_FALSE(ScreensUp());
    // Declining here also drops the save the boot had loaded as the autosave's place.
    EXPECT_EQ(State().remembered, 0u);
}
} // namespace
