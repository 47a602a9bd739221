// The extras gallery: entries opened by stars, their price under their third
// picture, and a movie played with Select.
#include "PagesFixture.h"

#include "Game/Data/Progress.h"

#include <chrono>

namespace
{
using test::kKeyReturn;

class InformationPagesTest : public test::PagesTest
{
protected:
    void EnterGallery()
    {
        StartAtMain();
        Enter(FRONTEND_PAGE_OPTIONS);
        Enter(FRONTEND_PAGE_INFORMATION_MAIN);
    }

    // Bright pixels in the rectangle of the frame just drawn.
    int Bright(int x0, int y0, int x1, int y1)
    {
        const std::vector<RwRGBA> frame = Frame();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const RwRGBA& p = frame[size_t(y) * size_t(width_) + size_t(x)];
                n += p.red + p.green + p.blue > 600;
            }
        return n;
    }
};

TEST_F(InformationPagesTest, AnEntryOpensAtItsStarPriceWhichShowsUnderItsThirdPicture)
{
    StartAtMain();
    Enter(FRONTEND_PAGE_OPTIONS);
    for (const uint32_t stars : {120u, 150u})
    {
        SCOPED_TRACE(stars);
        Progress_SetStars(stars);
        Enter(FRONTEND_PAGE_INFORMATION_MAIN);
        const FrontEndPage& page = Current();
        ASSERT_GE(page.itemCount, 4);
        ASSERT_STREQ(page.items[2].userData[1], "150");
        EXPECT_EQ(page.items[0].disabled, 0); // no price
        EXPECT_EQ(page.items[1].disabled, 0);
        EXPECT_EQ(page.items[2].disabled, stars < 150 ? 1 : 0);
        EXPECT_EQ(page.items[3].disabled, 1); // 500

        // The price is printed in the box below the third picture.
        const float* pos = page.items[2].secondaryPos[2];
        const float* size = page.items[2].secondarySize[2];
        const int x0 = int(pos[0] - 20), y0 = int(pos[1] + size[1]), x1 = int(pos[0] + size[0] + 20),
                  y1 = int(pos[1] + 2 * size[1]);
        Current().selectedItem = 0; // the karts: no price
        Step();
        const int without = Bright(x0, y0, x1, y1);
        Current().selectedItem = 2;
        Step();
        EXPECT_GT(Bright(x0, y0, x1, y1), without + 30);
        SaveFrame(stars < 150 ? "extras-locked" : "extras-open");
        Tap(test::kKeyBackspace);
        RunUntilIn(FRONTEND_PAGE_OPTIONS);
    }
}

TEST_F(InformationPagesTest, SelectPlaysTheEntrysMovieAndTheFocusStays)
{
    Progress_SetStars(0);
    EnterGallery();
    FrontEndPage& page = Current();
    page.selectedItem = 1; // a movie without a price
    PressKey(kKeyReturn);
    const auto start = std::chrono::steady_clock::now();
    FrontEnd_Update(process_, kFrame);
    const double played = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ClearInput();
    EXPECT_GE(played, 0.8); // the two-second movie, shown
    EXPECT_EQ(page.staticFocus, 1);
    EXPECT_EQ(page.selectedItem, 1);
    EXPECT_EQ(page.textFile.currentSection, 1);
    Step();
    EXPECT_EQ(page.staticFocus, 0);

    // A locked entry's movie does not play.
    page.selectedItem = 3;
    PressKey(kKeyReturn);
    const auto again = std::chrono::steady_clock::now();
    FrontEnd_Update(process_, kFrame);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - again).count(), 0.3);
    ClearInput();
    EXPECT_EQ(page.staticFocus, 0);
}
} // namespace
