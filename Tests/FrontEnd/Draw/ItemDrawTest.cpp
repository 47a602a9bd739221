// Where and how the current page's item pictures and texts are drawn, on a
// page without a scene (the screen clears to black) at 640 by 480, one screen
// pixel to a unit of the virtual screen.
#include "FrontEnd/FrontEndFixture.h"

#include "Scene/Sprite/Font.h"
#include "Scene/Sprite/Sprite.h"

#include <algorithm>

namespace
{
class ItemDrawTest : public test::FrontEndTest
{
protected:
    void ShowOptions()
    {
        FrontEnd_GotoPage(FRONTEND_PAGE_OPTIONS, 0, 0);
        Step();
        ASSERT_EQ(data_->currentPage, FRONTEND_PAGE_OPTIONS);
    }

    bool IsRed(int x, int y)
    {
        const RwRGBA p = Pixel(x, y);
        return p.red > 150 && p.green < 80 && p.blue < 80;
    }

    // The brightest red of a rectangle of the screen.
    int PeakRed(int x0, int y0, int x1, int y1)
    {
        const std::vector<RwRGBA> frame = Frame();
        int peak = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                peak = std::max(peak, int(frame[static_cast<size_t>(y) * width_ + x].red));
        return peak;
    }
};

TEST_F(ItemDrawTest, PicturesFillTheirOwnSizeTheirGivenSizeOrTheirScaledSize)
{
    WriteSolidPng("Test/Red.png", 40, 20, 220, 30, 30);
    WriteFrontEndConfig(R"(FrontEnd_Options {
    NoScene = TRUE
    Item0 {
        Image = Test\Red.png
        ImagePos = 100, 100
    }
    Item1 {
        Style = ScaleIcon
        Image = Test\Red.png
        ImagePos = 300, 100
        ImageSize = 80, 40
        ScaleLo = 1.2
        ScaleHi = 1.2
    }
    Item2 {
        Image = Test\Red.png
        ImagePos = 300, 300
        ImageSize = 80, 40
    }
}
)");
    StartFrontEnd();
    ShowOptions();
    const struct
    {
        int x, y;
        bool red;
    } probes[] = {
        // Its own 40 by 20 pixels.
        {101, 101, true}, {138, 118, true}, {142, 110, false}, {120, 122, false}, {98, 110, false},
        // 80 by 40 grown by a fifth about its centre: 292..388 by 96..144.
        {294, 98, true}, {386, 142, true}, {290, 120, false}, {340, 94, false}, {390, 120, false}, {340, 146, false},
        // The same without the style: 300..380 by 300..340.
        {302, 302, true}, {378, 338, true}, {297, 320, false}, {383, 320, false}, {340, 343, false},
    };
    for (const auto& p : probes)
        EXPECT_EQ(IsRed(p.x, p.y), p.red) << p.x << ", " << p.y;
}

TEST_F(ItemDrawTest, ADisabledPictureIsDimmedUnderTheLock)
{
    WriteSolidPng("Test/Red.png", 8, 8, 200, 40, 40);
    WriteSolidPng("Test/Lock.png", 8, 8, 0, 255, 0);
    WriteFrontEndConfig(R"(Settings {
    LockGraphic = Test\Lock.png
}
FrontEnd_Options {
    NoScene = TRUE
    Item0 {
        Style = Disabled
        Image = Test\Red.png
        ImagePos = 100, 100
        ImageSize = 60, 30
    }
    Item1 {
        Image = Test\Red.png
        ImagePos = 300, 100
        ImageSize = 60, 30
    }
}
)");
    StartFrontEnd();
    ShowOptions();
    // At 45 % over black, then the lock at 155 of 255 over that.
    const float below[3] = {200 * 0.45f, 40 * 0.45f, 40 * 0.45f};
    const float lock[3] = {0, 255, 0};
    const float a = 155.0f / 255.0f;
    EXPECT_TRUE(test::Near(Pixel(130, 115), int(lock[0] * a + below[0] * (1 - a) + 0.5f),
                           int(lock[1] * a + below[1] * (1 - a) + 0.5f), int(lock[2] * a + below[2] * (1 - a) + 0.5f)))
        << int(Pixel(130, 115).red) << " " << int(Pixel(130, 115).green) << " " << int(Pixel(130, 115).blue);
    // The enabled one as it is, and its sprite white again for the next user.
    EXPECT_TRUE(test::Near(Pixel(330, 115), 200, 40, 40));
    float rgba[4];
    Sprite_GetColour(data_->pages[5].items[0].imageSprite, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
    EXPECT_EQ(rgba[3], 255.0f);
}

TEST_F(ItemDrawTest, PageTextsFadeInOverTheirFirstHalfSecond)
{
    WriteFrontEndConfig(R"(FrontEnd_Options {
    NoScene = TRUE
    TextColour = 255:40:40
    Item0 {
        Text = LS_FE_MAIN_QUIT
        Pos = 100, 200
    }
}
)");
    StartFrontEnd();
    FrontEnd_GotoPage(FRONTEND_PAGE_OPTIONS, 0, 0);
    FrontEnd_Update(process_, kFrame);
    ASSERT_EQ(data_->currentPage, FRONTEND_PAGE_OPTIONS);
    const struct
    {
        float after; // seconds on the page
        int low, high; // the text's brightest red
    } cases[] = {{0.0f, 0, 0}, {0.25f, 110, 145}, {0.5f, 250, 255}, {1.0f, 250, 255}};
    float shown = 0.0f;
    for (const auto& c : cases)
    {
        Run(c.after - shown, 1.0f / 64.0f);
        shown = c.after;
        Draw();
        const int peak = PeakRed(90, 190, 260, 260);
        EXPECT_GE(peak, c.low) << c.after;
        EXPECT_LE(peak, c.high) << c.after;
    }
}

TEST_F(ItemDrawTest, AFormatInADataTextIsPrintedAsItStands)
{
    const char* tricky = "%s%n%x%s";
    WriteFrontEndConfig(R"(FrontEnd_Options {
    NoScene = TRUE
    TextFile = Test\Tricky.cfg
    StaticText = TRUE
}
)");
    test::WriteConfigFile("Test\\Tricky.cfg", std::string("Section0 {\n Item0 = 100, 200, 1\n Item0Text = ") + tricky +
                                            "\n Item1 = 100, 300, 1\n Item1Text = " + tricky +
                                            "\n Item1Box = 400, 100\n}\n");
    StartFrontEnd();
    ShowOptions();
    Run(1.0f);
    const FrontEndTextFile& file = data_->pages[5].textFile;
    ASSERT_EQ(file.sectionCount, 1);
    EXPECT_STREQ(file.sections[0].items[0].text, tricky);
    // Each is inked across as much of the line as the text itself is wide.
    Font* font = data_->primaryFont;
    Font_SetSize(font, 1.0f);
    const float width = Font_GetTextWidth(font, tricky);
    const std::vector<RwRGBA> frame = Frame();
    for (int top : {200, 300})
    {
        int left = width_, right = -1;
        for (int y = top; y < top + 40; ++y)
            for (int x = 0; x < width_; ++x)
                if (frame[static_cast<size_t>(y) * width_ + x].green > 128)
                    left = std::min(left, x), right = std::max(right, x);
        EXPECT_NEAR(left, 100, 4) << top;
        EXPECT_NEAR(right - left, width, 8) << top;
    }
}
} // namespace
