// The sample front end as the player sees it, frames written beside the test
// binary (loading.png, title.png, main-fade.png, main.png, hybrid.png,
// credits.png) and checked by colour where the data places things.
#include "FrontEnd/FrontEndFixture.h"

#include "FrontEnd/Loading/LoadingScreen.h"

#include <functional>

namespace
{
class FrontEndLookTest : public test::FrontEndTest
{
protected:
    // The pixels of a rectangle of the last frame that pass a test.
    int Count(int x0, int y0, int x1, int y1, const std::function<bool(const RwRGBA&)>& test)
    {
        const std::vector<RwRGBA> frame = Frame();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(frame[static_cast<size_t>(y) * width_ + x]) ? 1 : 0;
        return n;
    }

    double MeanLight()
    {
        double sum = 0;
        for (const RwRGBA& p : Frame())
            sum += p.red + p.green + p.blue;
        return sum / (3.0 * width_ * height_);
    }

    static bool Orange(const RwRGBA& p) { return p.red > 200 && p.green > 90 && p.green < 200 && p.blue < 100; }
    static bool White(const RwRGBA& p) { return p.red > 225 && p.green > 225 && p.blue > 225; }
};

TEST_F(FrontEndLookTest, TheLoadingScreenShowsItsPictureFrameAndIndicator)
{
    LoadingScreen_End();
    LoadingScreen_Begin(0);
    LoadingScreen_End();
    LoadingScreen_Progress(400, 0.0f, nullptr); // 33 ms of travel: blocks at 224 and 244
    SaveFrame("loading");
    // The sample's main picture: a glowing kiln mouth at the middle.
    EXPECT_GT(Count(260, 150, 380, 270, [](const RwRGBA& p) { return p.red > 240 && p.green > 200; }), 10000);
    // Inside the frame's dark ground, the two glowing blocks with a gap between them.
    const int y = 431;
    auto glowing = [](const RwRGBA& p) { return p.red > 150 && p.blue < 90; };
    EXPECT_TRUE(glowing(Pixel(226, y)));
    EXPECT_TRUE(glowing(Pixel(238, y)));
    EXPECT_FALSE(glowing(Pixel(242, y)));
    EXPECT_TRUE(glowing(Pixel(246, y)));
    EXPECT_TRUE(glowing(Pixel(258, y)));
    EXPECT_FALSE(glowing(Pixel(262, y)));
    EXPECT_EQ(Count(264, 425, 414, 438, glowing), 0);
}

TEST_F(FrontEndLookTest, TheTitleThenTheMainPageThroughAWhiteFade)
{
    StartFrontEnd();
    Run(1.0f);
    SaveFrame("title");
    EXPECT_GT(Count(80, 60, 560, 180, Orange), 3000);         // the logo
    EXPECT_GT(Count(180, 330, 460, 372, White), 400);         // "Press Enter to start"
    EXPECT_GT(Count(55, 432, 160, 456, White), 60);           // the info line
    auto sum = [this](int x, int y) { return Pixel(x, y).red + Pixel(x, y).green + Pixel(x, y).blue; };
    EXPECT_LT(sum(620, 425) * 10, sum(620, 395) * 6); // the bar darkens what is beneath it
    EXPECT_EQ(Count(500, 0, 640, 60, Orange), 0);             // no star count on the title
    const double settled = MeanLight();

    PressKey(test::kKeyReturn);
    Step();
    Run(0.15f);
    SaveFrame("main-fade");
    EXPECT_GT(MeanLight(), settled + 60.0);

    Run(1.0f);
    PressKey(test::kKeyDown);
    Step();
    Run(0.5f);
    SaveFrame("main");
    ASSERT_EQ(data_->currentPage, FRONTEND_PAGE_MAIN);
    EXPECT_GT(Count(200, 10, 440, 85, Orange), 1000); // the logo, smaller
    // The amber bar behind the focused second entry, none behind the third.
    EXPECT_GT(Count(236, 160, 458, 192, Orange), 2000);
    EXPECT_EQ(Count(400, 200, 458, 224, Orange), 0);
    // The entries' icons are white, no lock over any. The star beside the count.
    EXPECT_GT(Count(198, 126, 226, 154, White), 100);
    EXPECT_GT(Count(198, 162, 226, 190, White), 100);
    EXPECT_GT(Count(500, 0, 640, 60, [](const RwRGBA& p) { return p.red > 200 && p.green > 150 && p.blue < 120; }),
              300);
}

TEST_F(FrontEndLookTest, TheSongListAndTheCredits)
{
    StartFrontEnd();
    Show(FRONTEND_PAGE_MAIN);
    FrontEnd_GotoPage(FRONTEND_PAGE_HYBRID1, 1, 0);
    Run(1.0f);
    SaveFrame("hybrid");
    EXPECT_GT(Count(180, 200, 460, 226, Orange), 300);                            // the focused song
    EXPECT_EQ(Count(180, 252, 460, 278, Orange), 0);                              // the next one
    EXPECT_GT(Count(220, 105, 420, 140, [](const RwRGBA& p) { return p.red > 220 && p.green > 200; }), 300);

    Show(FRONTEND_PAGE_MAIN);
    FrontEnd_GotoPage(FRONTEND_PAGE_CREDITS, 1, 0);
    Run(1.5f);
    SaveFrame("credits");
    EXPECT_GT(Count(220, 30, 420, 75, White), 400);    // the page's title
    EXPECT_GT(Count(220, 165, 420, 215, Orange), 800); // the first slide's heading
}
} // namespace
