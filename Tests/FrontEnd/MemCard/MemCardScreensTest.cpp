// The memory-card screens' own rules: the panel's fade, the grid cursor, the
// pace and space rule of the slot check and the frame a save is written in.
#include "MemCardFixture.h"

#include "Engine/Data/LocalText.h"

#include <filesystem>

namespace
{
using test::KEY_BACK;
using test::KEY_DOWN;
using test::KEY_LEFT;
using test::KEY_RIGHT;
using test::KEY_SELECT;
using test::KEY_UP;

uint32_t g_freeBytes = 0;

uint32_t FreeBytes(char)
{
    return g_freeBytes;
}

class MemCardScreensTest : public test::MemCardShellTest
{
protected:
    void SetUp() override
    {
        MemCardShellTest::SetUp();
        StartShell();
        Frame();
    }

    static void MakeSaves(char card, int slots)
    {
        for (int slot = 1; slot <= slots; ++slot)
        {
            char text[64];
            MemCardUi_GetSlotText(uint32_t(slot - 1), text, sizeof text);
            ASSERT_EQ(MemCardUi_WriteSave(card, text, 0), 1);
        }
    }

    // The boot's card selection (a save is on card H).
    void ToCardGrid()
    {
        MakeSaves('H', 1);
        ASSERT_TRUE(RunUntilMessage(81));
    }

    // Out of the boot's screens without autosaves.
    void CloseBoot()
    {
        Press(KEY_BACK);
        Press(KEY_LEFT);
        Press(KEY_SELECT);
        ASSERT_FALSE(ScreensUp());
    }
};

TEST_F(MemCardScreensTest, ThePanelFadesInOnceAndAPressBringsItAtOnce)
{
    ASSERT_TRUE(RunUntilMessage(76, 3));
    std::vector<float> fades;
    for (int i = 0; i < 8; ++i)
    {
        Frame();
        fades.push_back(State().panelFade);
    }
    EXPECT_GT(fades.front(), 0.0f);
    EXPECT_LT(fades.back(), 0.8f);
    EXPECT_TRUE(std::is_sorted(fades.begin(), fades.end()));
    Hold(KEY_DOWN, true); // any press, whatever it means here
    Frame();
    EXPECT_EQ(State().panelFade, 0.8f);
    Hold(KEY_DOWN, false);
    EXPECT_EQ(State().messageId, 76u);
    CloseBoot();

    MemCardUi_RequestMode(MEMCARD_MODE_LOAD);
    ASSERT_TRUE(RunUntil([&] { return ScreensUp(); }, 3));
    EXPECT_EQ(State().panelFade, 0.8f); // the second opening of the run
    Frame();
    EXPECT_EQ(State().panelFade, 0.8f);
}

TEST_F(MemCardScreensTest, TheGridCursorMovesOncePerPressAndStopsAtTheEdges)
{
    ToCardGrid();
    struct Step
    {
        int key;
        uint32_t cell;
    };
    const Step steps[] = {{KEY_RIGHT, 1}, {KEY_RIGHT, 2}, {KEY_RIGHT, 3}, {KEY_RIGHT, 3}, {KEY_DOWN, 7},
                          {KEY_DOWN, 7},  {KEY_RIGHT, 7}, {KEY_LEFT, 6},  {KEY_UP, 2},    {KEY_UP, 2},
                          {KEY_LEFT, 1},  {KEY_LEFT, 0},  {KEY_LEFT, 0},  {KEY_DOWN, 4},  {KEY_LEFT, 4},
                          {KEY_UP, 0}};
    for (const Step& step : steps)
    {
        Press(step.key);
        EXPECT_EQ(State().cursor, step.cell) << step.key;
        EXPECT_EQ(State().chosenCard, char('A' + step.cell)) << step.key;
    }

    // Held, it moves once; let go and pressed again, once more.
    Hold(KEY_RIGHT, true);
    Frames(12);
    EXPECT_EQ(State().cursor, 1u);
    Hold(KEY_DOWN, true); // a second direction while the first is held
    Frames(3);
    EXPECT_EQ(State().cursor, 1u);
    Hold(KEY_RIGHT, false);
    Frames(3);
    EXPECT_EQ(State().cursor, 1u); // still one held
    Hold(KEY_DOWN, false);
    Frame();
    Press(KEY_RIGHT);
    EXPECT_EQ(State().cursor, 2u);
}

TEST_F(MemCardScreensTest, TheSlotCheckReadsASlotEverySixteenthOfASecond)
{
    MakeSaves('A', 8);
    ASSERT_TRUE(RunUntilMessage(81));
    Press(KEY_SELECT);
    ASSERT_EQ(State().messageId, 85u);
    uint32_t checked = State().cursor;
    int frames = 0;
    while (State().messageId == 85u && frames++ < 200)
    {
        Frame();
        if (State().messageId != 85u)
            break;
        EXPECT_LE(State().cursor, checked + 1);
        // Slot k is read only once k sixteenths of a second have passed.
        if (State().cursor > 0)
        {
            EXPECT_LT(float(State().cursor - 1) * 0.0625f, State().messageTimer);
        }
        checked = State().cursor;
    }
    EXPECT_EQ(State().messageId, 82u);
    EXPECT_EQ(State().slotUsed, 0xFFu);
    EXPECT_GT(ShownFor(85), 1.0f);
}

TEST_F(MemCardScreensTest, ACardWithoutSavesOrRoomIsReportedExceptWhenLoading)
{
    MakeSaves('A', 7);
    SaveDevice_SetFreeSpaceFn(FreeBytes);
    g_freeBytes = 1023;
    ASSERT_TRUE(RunUntilMessage(81));

    // Seven of eight used: a save can still go over one of them.
    Press(KEY_SELECT);
    ASSERT_TRUE(RunUntilMessage(82));
    EXPECT_EQ(State().slotUsed, 0x7Fu);

    // An empty card in each mode.
    Press(KEY_BACK);
    Press(KEY_RIGHT);
    Press(KEY_SELECT);
    ASSERT_TRUE(RunUntilMessage(111)); // the boot's
    EXPECT_GE(ShownFor(85), 0.25f);
    EXPECT_EQ(State().slotUsed, 0u);
    Press(KEY_SELECT);
    EXPECT_EQ(State().messageId, 81u);
    CloseBoot();

    MemCardUi_RequestMode(MEMCARD_MODE_SAVE);
    ASSERT_TRUE(RunUntilMessage(99, 5));
    Press(KEY_RIGHT);
    Press(KEY_SELECT);
    ASSERT_TRUE(RunUntilMessage(104));
    Press(KEY_SELECT);
    EXPECT_EQ(State().messageId, 99u);
    Press(KEY_BACK);
    ASSERT_FALSE(ScreensUp());

    MemCardUi_RequestMode(MEMCARD_MODE_LOAD);
    ASSERT_TRUE(RunUntilMessage(90, 5));
    Press(KEY_RIGHT);
    Press(KEY_SELECT);
    ASSERT_TRUE(RunUntilMessage(91));
    EXPECT_EQ(State().lastResult, MEMCARD_RESULT_DONE);
}

TEST_F(MemCardScreensTest, ASaveIsWrittenOnItsMessagesThirdFrame)
{
    ASSERT_TRUE(RunUntilMessage(76, 3));
    Press(KEY_SELECT);
    Press(KEY_SELECT);
    ASSERT_TRUE(RunUntilMessage(82));
    Hold(KEY_SELECT, true);
    Frame();
    Hold(KEY_SELECT, false);
    ASSERT_EQ(State().messageId, 101u);
    const auto written = [] { return std::filesystem::exists("SaveGame"); };
    Frame(); // the message's second frame: drawn again, nothing done
    EXPECT_FALSE(written());
    EXPECT_EQ(State().cursor, 0u);
    Frame();
    EXPECT_FALSE(written());
    EXPECT_EQ(State().cursor, 1u);
    Frame();
    EXPECT_TRUE(written());
    EXPECT_EQ(State().cursor, 2u);
    Frame();
    EXPECT_EQ(State().cursor, 2u);
}
} // namespace
