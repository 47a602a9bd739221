#include "../SceneFixture.h"

#include "Engine/Data/FileSys.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Input.h"
#include "Scene/Sprite/Splash.h"
#include "Scene/Sprite/Sprite.h"
#include "Support/TestSupport.h"
#include "Support/VirtualInput.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
const int kEscape = Keyboard_ScancodeFromCode(1);
const int kReturn = Keyboard_ScancodeFromCode(28);
constexpr uint32_t kStepMs = 20;

// A clock that moves on 20 ms at each reading and, at each reading, notes the
// frame last shown and presses or releases a key when the script says so.
struct ScriptedClock
{
    uint32_t now = 1000;
    int readings = 0;
    std::vector<int> brightness;
    int keyAt = -1;
    int key = 0;
    int x = 0; // the pixel watched
    int y = 0;
};
ScriptedClock* g_clock = nullptr;

uint32_t ScriptedNow()
{
    ScriptedClock& c = *g_clock;
    if (c.readings == c.keyAt)
        test::PushKey(c.key, true);
    ++c.readings;
    RwRGBA p{};
    RwRasterReadPixels(Camera_GetColourBuffer(), c.x, c.y, 1, 1, &p);
    c.brightness.push_back(p.red);
    c.now += kStepMs;
    return c.now;
}

// The engine in the game's working folder, whose start-up list names the logo.
class SplashTest : public test::SceneTest
{
protected:
    void SetUp() override
    {
        test::VirtualInput_Init();
        SceneTest::SetUp();
        void* list = File_Open("Configs\\Logos.cfg", "r");
        ASSERT_NE(list, nullptr);
        char line[1024] = {};
        ASSERT_NE(File_GetLine(line, sizeof line, list), nullptr);
        File_Close(list);
        logo = std::string(line).substr(0, std::string(line).find(','));
        clock.x = kWidth / 2;
        clock.y = kHeight / 2;
        g_clock = &clock;
        Clock_SetSource(ScriptedNow);
    }
    void TearDown() override
    {
        Clock_SetSource(nullptr);
        g_clock = nullptr;
        if (clock.keyAt >= 0)
        {
            test::PushKey(clock.key, false);
            test::PumpMessages();
        }
        Splash_SetSkipAll(0);
        SceneTest::TearDown();
    }
    // Shows the logo; the frames it showed, one a reading.
    std::vector<int> Show(float seconds, int fadeOut, int skippable)
    {
        clock.brightness.clear();
        clock.readings = 0;
        Splash_Show(logo.c_str(), seconds, fadeOut, skippable);
        return clock.brightness;
    }

    test::ScopedWorkingDir inGame{KILN_GAME_DIR};
    ScriptedClock clock;
    std::string logo;
};

// First in its binary: the input devices are built only once in a process.
TEST_F(SplashTest, ReturnSkipsOneLogoAndEscapeEveryLaterSkippableOne)
{
    clock.key = kReturn;
    clock.keyAt = 5;
    EXPECT_LT(Show(2.0f, 1, 1).size(), 12u);
    EXPECT_EQ(Splash_GetSkipAll(), 0);
    test::PushKey(kReturn, false);

    clock.key = kEscape;
    EXPECT_LT(Show(2.0f, 1, 1).size(), 12u);
    EXPECT_EQ(Splash_GetSkipAll(), 1);
    EXPECT_EQ(Show(2.0f, 1, 1).size(), 0u);
    // A logo that cannot be skipped plays whole, Escape held or not.
    EXPECT_GE(Show(0.5f, 1, 0).size(), 25u);
}

TEST_F(SplashTest, TheLogoFadesInHoldsAndFadesOutToBlack)
{
    const std::vector<int> frames = Show(1.0f, 1, 1);
    // One reading before the loop and one a frame: 1 s in 20 ms steps.
    ASSERT_GE(frames.size(), 50u);
    ASSERT_LE(frames.size(), 53u);
    const int peak = *std::max_element(frames.begin(), frames.end());
    EXPECT_GT(peak, 150); // the arch's glow at the centre
    // In over the first 0.25 s, out over the last.
    EXPECT_LT(frames[2], peak / 4);
    for (size_t i = 2; i < 13; ++i)
        EXPECT_GE(frames[i], frames[i - 1]) << i;
    for (size_t i = 14; i < frames.size() - 14; ++i)
        EXPECT_GE(frames[i], peak * 9 / 10) << i;
    for (size_t i = frames.size() - 12; i < frames.size(); ++i)
        EXPECT_LE(frames[i], frames[i - 1]) << i;
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2).red, 0); // the black frame after it
    EXPECT_EQ(Pool_GetCount(Sprite_GetPool()), 0);
}

TEST_F(SplashTest, ShortTimesShowAQuarterSecondAndMissingImagesOnlyBlack)
{
    EXPECT_NEAR(static_cast<double>(Show(0.1f, 0, 0).size()), 14.0, 1.0);
    // Without a fade-out the picture stays on the screen.
    EXPECT_GT(Pixel(kWidth / 2, kHeight / 2).red, 0);
    clock.brightness.clear();
    Splash_Show("Logos\\missing.bmp", 1.0f, 1, 1);
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2).red, 0);
}
} // namespace
