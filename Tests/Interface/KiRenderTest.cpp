#include "Engine/Base/Hash.h"
#include "Engine/Core/Process.h"
#include "Interface/KiController.h"
#include "Interface/KiElement.h"
#include "Interface/KiFrontEnd.h"
#include "Interface/KiInterface.h"
#include "Interface/KiPage.h"
#include "InterfaceRenderFixture.h"

#include <filesystem>
#include <memory>

namespace
{
using test::Near;

// The engine started on a 640 by 480 window in a copy of the game's data.
using KiRenderTest = test::InterfaceRenderTest;

// How many pixels of the box are near the colour.
int CountNear(const std::vector<RwRGBA>& frame, int x0, int y0, int x1, int y1, int r, int g, int b)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const RwRGBA& p = frame[size_t(y) * 640 + size_t(x)];
            n += std::abs(p.red - r) <= 8 && std::abs(p.green - g) <= 8 && std::abs(p.blue - b) <= 8;
        }
    return n;
}

TEST_F(KiRenderTest, TheSampleMainPageDrawsItsButtonsAndTextsWhereTheDataPlacesThem)
{
    fe_ = KiFrontEnd_Create();
    ASSERT_EQ(KiFrontEnd_Load(fe_, "Configs\\Interface\\Sample.cfg"), 1);
    KiPage* main = KiFrontEnd_FindPageByName(fe_, "Main");
    const auto settled = [&] {
        return KiFrontEnd_GetCurrentPage(fe_) == main && main->focus &&
               !(main->flags & (KI_PAGE_TRANSITION_IN | KI_PAGE_TRANSITION_OUT));
    };
    for (int i = 0; i < 60 && !settled(); ++i)
    {
        Process_Update(1.0f / 60.0f);
        KiFrontEnd_Tick(fe_, 1.0f / 60.0f);
        KiFrontEnd_Render(fe_); // outside a camera update: the layouts of the frame end, nothing is drawn
    }
    ASSERT_TRUE(settled());
    // Half a second more, so the focus's change of colour has run its course.
    for (int i = 0; i < 30; ++i)
    {
        Process_Update(1.0f / 60.0f);
        KiFrontEnd_Tick(fe_, 1.0f / 60.0f);
        KiFrontEnd_Render(fe_);
    }

    Camera_MainUpdate(1);
    const RwRGBA black{0, 0, 0, 255};
    RwCameraClear(Camera_GetMainCamera(), const_cast<RwRGBA*>(&black), rwCAMERACLEARIMAGE);
    KiFrontEnd_Render(fe_);
    Camera_MainUpdate(0);
    const std::vector<RwRGBA> frame = Frame();

    // The panels behind the four buttons, 220 by 40 around their centres at x 320.
    for (const int y : {200, 260, 320, 380})
    {
        EXPECT_TRUE(Near(Pixel(215, y), 50, 50, 80)) << "panel at y " << y;
        EXPECT_TRUE(Near(Pixel(205, y), 0, 0, 0)) << "left of the panel at y " << y;
    }
    // The focused Play button's text in its highlighted colour, the others' in the plain one; each
    // text within its button's width and above the next button.
    EXPECT_GT(CountNear(frame, 212, 180, 428, 240, 255, 230, 120), 20);
    EXPECT_EQ(CountNear(frame, 212, 240, 428, 300, 255, 230, 120), 0);
    EXPECT_GT(CountNear(frame, 212, 240, 428, 300, 200, 200, 220), 20);
    // The title above and the footer below, with nothing in the empty band between.
    EXPECT_GT(CountNear(frame, 120, 56, 520, 140, 255, 220, 120), 20);
    EXPECT_GT(CountNear(frame, 20, 440, 620, 480, 150, 150, 150), 10);
    EXPECT_EQ(CountNear(frame, 0, 120, 640, 170, 255, 255, 255), 0);
}
} // namespace
