// The memory-card screens as the player sees them, in a 640 by 480 window:
// each frame is kept as a PNG beside the test binary and checked where the
// panel, the icons, the summary and the bar lie.
#include "MemCardFixture.h"

#include "Support/Png.h"


namespace
{
using test::KEY_RIGHT;
using test::KEY_SELECT;

class MemCardLookTest : public test::MemCardShellTest
{
protected:
    MemCardLookTest()
    {
        width_ = 640;
        height_ = 480;
    }

    void SetUp() override
    {
        MemCardShellTest::SetUp();
        StartShell();
        Frame();
    }

    // The frame on screen now, kept as NAME.png.
    std::vector<RwRGBA> Look(const std::string& name)
    {
        const std::vector<RwRGBA> frame = SceneTest::Frame();
        std::vector<uint8_t> rgba;
        for (const RwRGBA& p : frame)
            rgba.insert(rgba.end(), {p.red, p.green, p.blue, 255});
        EXPECT_TRUE(test::WritePng(std::string(KILN_FRONTEND_LOOK_DIR) + "/" + name + ".png", width_, height_, rgba));
        return frame;
    }

    static RwRGBA At(const std::vector<RwRGBA>& frame, int x, int y) { return frame[size_t(y) * 640 + size_t(x)]; }

    // Pixels of a rectangle brighter than the level on every channel's sum.
    static int Bright(const std::vector<RwRGBA>& frame, int x0, int y0, int x1, int y1, int level)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const RwRGBA p = At(frame, x, y);
                n += p.red + p.green + p.blue > level;
            }
        return n;
    }
};

TEST_F(MemCardLookTest, TheCardGridShowsEightCardsTheChosenOneLarger)
{
    char text[64];
    MemCardUi_GetSlotText(0, text, sizeof text);
    ASSERT_EQ(MemCardUi_WriteSave('B', text, 0), 1);
    ASSERT_TRUE(RunUntilMessage(81));
    Press(KEY_RIGHT); // card 2, blue
    Frames(30);
    const std::vector<RwRGBA> frame = Look("memcard-cards");

    const RwRGBA corner = At(frame, 10, 10);
    EXPECT_LT(corner.red, 60); // the backdrop's red, dimmed
    EXPECT_GT(corner.red, corner.blue);
    const RwRGBA panel = At(frame, 100, 140);
    EXPECT_GT(panel.blue, panel.red); // slate
    EXPECT_GT(panel.blue, 30);

    // The chosen card's blue face at its full size and strength; card 1 at
    // half strength, card 5 below it.
    const RwRGBA chosen = At(frame, 240 + 40, 162 + 66);
    EXPECT_GT(chosen.blue, 150);
    EXPECT_GT(chosen.blue, chosen.red + 60);
    const RwRGBA first = At(frame, 140 + 32, 170 + 50);
    EXPECT_GT(first.red, first.blue);
    EXPECT_LT(first.red, 170);
    const RwRGBA fifth = At(frame, 140 + 32, 250 + 50);
    EXPECT_GT(fifth.blue, fifth.green + 20); // purple
    EXPECT_GT(fifth.red, fifth.green + 20);
    // The title, the message and the card's name are written.
    EXPECT_GT(Bright(frame, 200, 70, 440, 100, 600), 40);
    EXPECT_GT(Bright(frame, 90, 110, 550, 160, 600), 80);
    EXPECT_GT(Bright(frame, 240, 350, 400, 380, 600), 20);
}

TEST_F(MemCardLookTest, TheSlotGridShowsTheSummaryOfTheSlotUnderTheCursor)
{
    char text[64];
    MemCardUi_GetSlotText(1, text, sizeof text);
    ASSERT_EQ(MemCardUi_WriteSave('A', text, 0), 1);
    ASSERT_TRUE(RunUntilMessage(81));
    Press(KEY_SELECT);
    ASSERT_TRUE(RunUntilMessage(82));
    Frames(5);
    const std::vector<RwRGBA> empty = Look("memcard-slots-empty");
    Press(KEY_RIGHT);
    Frames(5);
    const std::vector<RwRGBA> used = Look("memcard-slots");

    // The used slot's sheet is white, the empty ones grey.
    const RwRGBA sheet = At(used, 255 + 40, 160 + 40);
    EXPECT_GT(sheet.red + sheet.green + sheet.blue, 600);
    const RwRGBA grey = At(used, 180 + 27, 160 + 45);
    EXPECT_LT(grey.red + grey.green + grey.blue, 600);
    EXPECT_GT(grey.red + grey.green + grey.blue, 300);
    // The summary below the slots only for a used slot.
    EXPECT_GT(Bright(used, 90, 310, 540, 370, 500), 150);
    EXPECT_LT(Bright(empty, 90, 310, 540, 370, 500), 10);
}

TEST_F(MemCardLookTest, TheSlotCheckFillsItsBarAsItReads)
{
    ASSERT_TRUE(RunUntilMessage(76, 3));
    Press(KEY_SELECT);
    Press(KEY_SELECT);
    ASSERT_EQ(State().messageId, 85u);
    ASSERT_TRUE(RunUntil([&] { return State().cursor >= 4; }, 100));
    const uint32_t checked = State().cursor;
    const std::vector<RwRGBA> frame = Look("memcard-check");
    const int end = 112 + int(float(checked) / 8.0f * 416.0f);
    const RwRGBA filled = At(frame, end - 6, 290);
    const RwRGBA trough = At(frame, end + 6, 290);
    EXPECT_GT(filled.red, 180);
    EXPECT_LT(trough.red, 100);
    EXPECT_GT(Bright(frame, 100, 270, 540, 305, 120), 2000); // the trough itself
}
} // namespace
