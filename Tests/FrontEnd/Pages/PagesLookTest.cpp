// The sound and controller pages as the player sees them, kept as PNG files
// beside the test binary and checked where their 3D parts lie.
#include "PagesFixture.h"

#include <functional>

namespace
{
class PagesLookTest : public test::PagesTest
{
protected:
    // Pixels of the frame on screen in the rectangle that pass the test.
    int Count(int x0, int y0, int x1, int y1, const std::function<bool(const RwRGBA&)>& is)
    {
        const std::vector<RwRGBA> frame = Frame();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += is(frame[size_t(y) * size_t(width_) + size_t(x)]);
        return n;
    }

    static bool Amber(const RwRGBA& p) { return p.red > 200 && p.green > 130 && p.green < 220 && p.blue < 70; }
    static bool Cyan(const RwRGBA& p) { return p.blue > 180 && p.green > 130 && p.red < 150; }
    static bool Yellow(const RwRGBA& p) { return p.red > 180 && p.green > 160 && p.blue < 90; }
};

TEST_F(PagesLookTest, TheSoundPagesSlidersLightTheChosenVolume)
{
    StartAtMain();
    Enter(FRONTEND_PAGE_OPTIONS);
    Enter(FRONTEND_PAGE_SOUND_OPTIONS);
    Run(0.3f);
    SaveFrame("sound-options");
    // The music's knob lit amber beside its name; the effects' knob dimmed.
    EXPECT_GT(Count(320, 130, 500, 200, Amber), 150);
    EXPECT_LT(Count(320, 200, 500, 270, Cyan), 20);
    PressKey(test::kKeyDown);
    Run(0.3f);
    SaveFrame("sound-options-effects");
    EXPECT_GT(Count(320, 200, 500, 270, Cyan), 150);
    EXPECT_LT(Count(320, 130, 500, 200, Amber), 20);
}

TEST_F(PagesLookTest, TheControllerPageJoinsTheEntryToItsButton)
{
    StartAtMain();
    Enter(FRONTEND_PAGE_OPTIONS);
    Enter(FRONTEND_PAGE_CONTROLLER_OPTIONS);
    Tap(test::kKeyDown);
    Tap(test::kKeyDown);
    Run(0.8f);
    SaveFrame("controller-options");
    // The lines cross the space between the list and the pad.
    EXPECT_GT(Count(300, 100, 380, 220, Yellow), 15);
    // The pad's face plate, slate, on the right half.
    EXPECT_GT(Count(360, 120, 620, 320, [](const RwRGBA& p) { return p.blue > p.red + 15 && p.blue > 70; }), 2000);
}

TEST_F(PagesLookTest, TheTourJoinsEveryEntryToItsButton)
{
    StartAtMain();
    Enter(FRONTEND_PAGE_OPTIONS);
    Enter(FRONTEND_PAGE_CONTROLLER_OPTIONS2);
    Run(1.6f);
    SaveFrame("controller-tour");
    EXPECT_GT(Count(60, 240, 280, 340, [](const RwRGBA& p) { return p.red > 120 && p.red < 200 && p.green > 110; }),
              40); // the faint lines from the lower entries
}
} // namespace
