/*
 * Plays small logo lists through Game_PlayLogos and judges them by the pixel at the centre of the
 * screen, sampled at each clock reading. The cards are flat primary colours, so a reading becomes
 * one letter in a string: letters tell how long a card was visible, and the number of readings
 * tells how long the list took. Escape is pushed from inside the clock's callback, because the
 * playing call returns only when the list is over.
 */
#include "../ShellFixture.h"

#include "Game/App/Logos.h"
#include "Kits/Graphics/Image/RwImage.h"
#include "Platform/System/Input.h"

#include <algorithm>
#include <string>

namespace
{
const int kEscape = Keyboard_ScancodeFromCode(1);

// Logo lists of plain red, green and blue cards, and which card each clock
// reading saw at the centre of the screen ('.' for none).
class LogosTest : public test::ShellTest
{
protected:
    void SetUp() override
    {
        test::ShellTest::SetUp();
        std::filesystem::create_directories("DATA/Logos");
        const struct
        {
            const char* file;
            RwUInt8 rgb[3];
        } cards[] = {{"DATA/Logos/Red.png", {255, 0, 0}}, {"DATA/Logos/Green.png", {0, 255, 0}},
                     {"DATA/Logos/Blue.png", {0, 0, 255}}};
        for (const auto& card : cards)
        {
            RwImage* image = RwImageCreate(8, 8, 32);
            ASSERT_TRUE(RwImageAllocatePixels(image));
            for (int i = 0; i < 64; ++i)
            {
                // Writes the 64 pixels as one run, which relies on rows of exactly 8 * 4 = 32
                // bytes without padding.
                RwUInt8* p = RwImageGetPixels(image) + i * 4;
                p[0] = card.rgb[0];
                p[1] = card.rgb[1];
                p[2] = card.rgb[2];
                p[3] = 255;
            }
            ASSERT_NE(RwImageWrite(image, card.file), nullptr);
            RwImageDestroy(image);
        }
        clock_.onReading = [this](int reading) {
            if (reading == escapeAt)
                test::PushKey(kEscape, true);
            const uint32_t rgb = test::BufferPixel(kWidth / 2, kHeight / 2);
            const int r = rgb >> 16, g = (rgb >> 8) & 255, b = rgb & 255;
            // A fading card still counts while its channel is above 20: (30, 0, 0) adds 'R', (15,
            // 0, 0) adds '.'.
            seen += r > 20 && g < 10 && b < 10 ? 'R' : g > 20 && r < 10 && b < 10 ? 'G' : b > 20 && r < 10 && g < 10 ? 'B' : '.';
        };
    }
    void TearDown() override
    {
        if (escapeAt >= 0)
        {
            // Released and pumped before the base tear-down, so a held Escape does not reach the
            // next test.
            test::PushKey(kEscape, false);
            test::PumpMessages();
        }
        test::ShellTest::TearDown();
    }

    // The readings the list took.
    int Play(const std::string& list)
    {
        test::WriteFile("DATA/Configs/Test.cfg", list);
        seen.clear();
        const int before = clock_.readings;
        Game_PlayLogos("Configs\\Test.cfg");
        return clock_.readings - before;
    }

    static int Count(const std::string& text, char c) { return static_cast<int>(std::count(text.begin(), text.end(), c)); }

    std::string seen;
    // An absolute clock reading, so tests add to clock_.readings; -1 means no key press and
    // nothing to release.
    int escapeAt = -1;
};

TEST_F(LogosTest, EscapeSkipsTheSkippableCardsAndTheNextListShowsThemAgain)
{
    escapeAt = clock_.readings + 5;
    Play("Logos\\Red.png,1.0,TRUE,TRUE\nLogos\\Green.png,0.5,TRUE,FALSE\nLogos\\Blue.png,1.0,TRUE,TRUE\n");
    EXPECT_LT(Count(seen, 'R'), 10) << seen;  // cut short
    EXPECT_GE(Count(seen, 'G'), 20) << seen;  // shown whole with Escape held
    EXPECT_EQ(Count(seen, 'B'), 0) << seen;   // skipped
    // The skip ends with its list, or the blue card played next would be skipped too.
    EXPECT_EQ(Splash_GetSkipAll(), 0);
    test::PushKey(kEscape, false);
    test::PumpMessages();
    escapeAt = -1;
    Play("Logos\\Blue.png,0.5,TRUE,TRUE\n");
    EXPECT_GE(Count(seen, 'B'), 20) << seen;
}

TEST_F(LogosTest, ShortAndMissingTimesShowAQuarterSecond)
{
    const int quarter = Play("Logos\\Red.png,0.25,FALSE\n");
    // A card takes about one reading per 20 ms and one more: 1.0 second gives 51, 0.5 gives 26 and
    // 0.25 about 14.
    EXPECT_NEAR(quarter, 14, 1);
    EXPECT_EQ(Play("Logos\\Red.png,0.1,FALSE\n"), quarter);
    EXPECT_EQ(Play("Logos\\Red.png\n"), quarter); // no time given: 0, raised
    EXPECT_NEAR(Play("Logos\\Red.png,1.0\n"), 51, 2);
    // Cards follow one another; a line without an image and a missing list show nothing.
    EXPECT_NEAR(Play("Logos\\Red.png,0.5\n\n,3.0\nLogos\\Green.png,0.5\n"), 2 * 26, 4);
    // Green comes after the lines without an image, so they did not end the list.
    EXPECT_GT(Count(seen, 'G'), 10);
    std::filesystem::remove("DATA/Configs/Test.cfg");
    seen.clear();
    const int before = clock_.readings;
    // Called directly, since Play would write the list again.
    Game_PlayLogos("Configs\\Test.cfg");
    EXPECT_EQ(clock_.readings, before);
}

TEST_F(LogosTest, ByDefaultACardFadesToBlackAndCannotBeSkipped)
{
    escapeAt = clock_.readings + 3;
    const int readings = Play("Logos\\Red.png,0.5\n");
    EXPECT_NEAR(readings, 26, 2); // not cut short
    EXPECT_EQ(test::BufferPixel(kWidth / 2, kHeight / 2), 0u); // the black frame after it
    EXPECT_EQ(Splash_GetSkipAll(), 0);
}
} // namespace
