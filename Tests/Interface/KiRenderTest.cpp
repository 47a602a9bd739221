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
class KiRenderTest : public test::InterfaceRenderTest
{
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    KiPage* Load(const char* path, const char* page)
    {
        fe_ = KiFrontEnd_Create();
        EXPECT_EQ(KiFrontEnd_Load(fe_, path), 1);
        return KiFrontEnd_FindPageByName(fe_, page);
    }

    // One frame of the front end ticked and drawn over black.
    std::vector<RwRGBA> Step()
    {
        Process_Update(kFrame);
        KiFrontEnd_Tick(fe_, kFrame);
        Camera_MainUpdate(1);
        const RwRGBA black{0, 0, 0, 255};
        RwCameraClear(Camera_GetMainCamera(), const_cast<RwRGBA*>(&black), rwCAMERACLEARIMAGE);
        KiFrontEnd_Render(fe_);
        Camera_MainUpdate(0);
        return Frame();
    }

    void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kFrame)
            Step();
    }

    // Fires the element's press as its page's input would.
    void Press(KiPage* page, const char* element)
    {
        KiElement* e = KiPage_FindElement(page, Hash_String(element, 1, 1));
        ASSERT_NE(e, nullptr) << element;
        KiElement_FireEvent(e, KI_EVENT_PRESS_IN);
    }
};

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

namespace
{
// The main page's texts that no part of the options page covers: the title,
// the Quit button and the footer.
void ExpectMainTexts(const std::vector<RwRGBA>& frame, const char* when)
{
    EXPECT_GT(CountNear(frame, 120, 56, 520, 106, 255, 220, 120), 20) << "title " << when;
    EXPECT_GT(CountNear(frame, 212, 366, 428, 394, 200, 200, 220), 20) << "Quit " << when;
    EXPECT_GT(CountNear(frame, 20, 440, 620, 462, 150, 150, 150), 10) << "footer " << when;
}

TEST_F(KiRenderTest, TheMainPageKeepsItsTextsBeneathItsOptionsSubPage)
{
    KiPage* main = Load("Configs\\Interface\\Sample.cfg", "Main");
    KiPage* options = KiFrontEnd_FindPageByName(fe_, "Options");
    ASSERT_TRUE(main && options);
    Run(1.0f);
    ASSERT_EQ(KiFrontEnd_GetCurrentPage(fe_), main);
    ExpectMainTexts(Step(), "alone");

    // Every frame of the options page coming in and standing, then of its closing.
    Press(main, "Options");
    for (int frame = 0; frame < 45; ++frame)
        ExpectMainTexts(Step(), ("opening, frame " + std::to_string(frame)).c_str());
    ASSERT_EQ(KiFrontEnd_GetCurrentPage(fe_), options);
    ASSERT_EQ(KiPage_GetParent(options), main);
    // The options page's own heading lies over the main page.
    const std::vector<RwRGBA> over = Step();
    EXPECT_GT(CountNear(over, 140, 150, 500, 190, 255, 220, 120), 20);
    Press(options, "Close");
    for (int frame = 0; frame < 45; ++frame)
        ExpectMainTexts(Step(), ("closing, frame " + std::to_string(frame)).c_str());
    EXPECT_EQ(KiFrontEnd_GetCurrentPage(fe_), main);
    EXPECT_NE(KiPage_GetFocus(main), nullptr);
}

// In a box of the frame: how many pixels are near the text colour, and how
// many near the back colour.
struct Look
{
    int text, back;
};
Look LookOf(const std::vector<RwRGBA>& frame, KiElement* e, RwRGBA text, RwRGBA back)
{
    float r[4];
    KiElement_GetBounds(e, r, 1);
    const int x0 = int(r[0]), y0 = int(r[1]);
    return {CountNear(frame, x0, y0, x0 + int(r[2]), y0 + int(r[3]), text.red, text.green, text.blue),
            CountNear(frame, x0, y0, x0 + int(r[2]), y0 + int(r[3]), back.red, back.green, back.blue)};
}

TEST_F(KiRenderTest, TheSaveFlowsButtonsAreReadableAndItsOpenerShowsBeneathIt)
{
    KiPage* menu = Load("Configs\\Interface\\Serialisation.cfg", "SaveMenu");
    ASSERT_NE(menu, nullptr);
    Run(1.0f);
    ASSERT_EQ(KiFrontEnd_GetCurrentPage(fe_), menu);
    KiElement* save = KiPage_FindElement(menu, Hash_String("Save", 1, 1));
    KiElement* load = KiPage_FindElement(menu, Hash_String("Load", 1, 1));
    ASSERT_EQ(KiPage_GetFocus(menu), save);

    // The focused button's white text on its pulsing back, the other's pale text on its plain back.
    const RwRGBA white{255, 255, 255, 255}, pale{200, 200, 230, 255}, plain{60, 60, 90, 255};
    const std::vector<RwRGBA> frame = Step();
    const Look focused = LookOf(frame, save, white, plain);
    EXPECT_GT(focused.text, 20);
    const Look other = LookOf(frame, load, pale, plain);
    EXPECT_GT(other.text, 20);
    EXPECT_GT(other.back, 240 * 32 / 2);

    // Under the flow's page that the menu opens and the one that replaces it,
    // the menu's buttons show unfocused.
    const auto over = [&](const char* name) {
        Run(0.5f);
        KiPage* page = KiFrontEnd_GetCurrentPage(fe_);
        EXPECT_EQ(page, KiFrontEnd_FindPageByName(fe_, name));
        EXPECT_EQ(KiPage_GetParent(page), menu) << name;
        const std::vector<RwRGBA> under = Step();
        for (KiElement* e : {save, load})
        {
            const Look look = LookOf(under, e, pale, plain);
            EXPECT_GT(look.text, 20) << name;
            EXPECT_GT(look.back, 240 * 32 / 2) << name;
        }
        return page;
    };
    Press(menu, "Save");
    KiPage* card = over("Serialisation_SelectCard");
    Run(2.5f);
    Press(card, "DriveA");
    over("Serialisation_ScanDrive");
}
} // namespace
