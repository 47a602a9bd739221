/*
 * Sends simulated keyboard and mouse input through two controllers to pages and checks which
 * element has the focus, what state it is in and who pressed it. The configuration is put together
 * from strings, with a small page layout for each kind of question. A test usually shows a page,
 * sets keys or the pointer and passes a frame of input, then looks at the elements. Rendering is
 * observed through a callback that counts draws for each element.
 */
#include "Engine/Base/Hash.h"
#include "Engine/Data/VariableList.h"
#include "Interface/KiCallback.h"
#include "Interface/KiController.h"
#include "Interface/KiElement.h"
#include "Interface/KiFrontEnd.h"
#include "Interface/KiPage.h"
#include "InterfaceFixture.h"

#include <cmath>
#include <map>

namespace
{
// The same codes serve the bindings made in SetUp and the simulated key presses. kSpace and kG
// belong to the second controller, the others to the first.
constexpr uint32_t kUp = 200, kDown = 208, kLeft = 203, kRight = 205, kReturn = 28, kSpace = 57, kF = 33,
                   kG = 34;

// Keyed by element address, so it is cleared in SetUp; otherwise a new element at an old address
// would inherit a count.
std::map<const void*, int> g_renders;

// The owner passed in is the element being drawn, which lets a test look up its count by the
// pointer from Find.
uint32_t CountRender(VariableList*, void* owner, KiFrontEnd*)
{
    ++g_renders[owner];
    return 0;
}

// Builds the text of one 60 by 30 button with the counting callback. A depth of 0 leaves Z-Depth
// out, so the depth then follows from the load order.
std::string Button(const char* name, float x, float y, int depth = 0, const char* type = "PushButton")
{
    std::string s = std::string(name) + " {\n Type = KiElement_Type_" + type + "\n" +
                    " Callbacks {\n CallbackRender = Test_Render\n }\n DefaultData {\n Offset = " +
                    std::to_string(x) + "," + std::to_string(y) + "\n Size = 60,30\n";
    if (depth)
        s += " Z-Depth = " + std::to_string(depth) + "\n";
    return s + " }\n}\n";
}

// Keeps the elements in the order given, which decides the default element, the automatic depths
// and the winner of a tie.
std::string Page(const char* name, const std::string& elements)
{
    return std::string(name) + " {\n Elements {\n" + elements + " }\n}\n";
}

class KiPageTest : public test::InterfaceTest
{
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        g_renders.clear();
        KiCallback_Register("Test_Render", CountRender);
        KiCallback_Register("Test_Event", test::RecordEvent);
        test::Events().clear();
        // Grid is a cross around Centre. Ties puts two buttons at equal distances above and below
        // the line to the right. The two Angles pages place a button 100 away at 84 and at 86
        // degrees, one on each side of the 85 degree limit; y grows downwards, so the sine is
        // subtracted to place it above. Stack has two overlapping buttons with set depths.
        const std::string pages =
            Page("Grid", Button("Centre", 320, 240) + Button("Right", 500, 240) + Button("Left", 140, 240) +
                             Button("Above", 320, 100) + Button("Below", 320, 400, 0, "ToggleButton")) +
            Page("Ties", Button("Origin", 100, 240) + Button("Upper", 200, 190) + Button("Lower", 200, 290)) +
            Page("Angles", Button("From", 100, 100) + Button("At84", 100 + 100 * std::cos(84 * kRad),
                                                              100 - 100 * std::sin(84 * kRad))) +
            Page("Angles86", Button("From", 100, 100) + Button("At86", 100 + 100 * std::cos(86 * kRad),
                                                                100 - 100 * std::sin(86 * kRad))) +
            Page("Weights", Button("Start", 100, 240) + Button("Ahead", 400, 240) + Button("Near", 150, 200)) +
            Page("Stack", Button("Low", 300, 200, 5) + Button("High", 310, 205, 10) + Button("Lone", 50, 50) +
                              "Fire {\n Type = KiElement_Type_Action\n Action = FeFire\n}\n") +
            // An action whose Pressed look moves it over 0.2 s.
            Page("Held", "Horn {\n Type = KiElement_Type_Action\n Action = FeFire\n DefaultData {\n"
                         " Size = 20,20\n }\n StateData {\n KiElement_State_Pressed {\n Offset = 40,0\n"
                         " CallbackStateIn = Test_Event,Pressed\n }\n }\n}\n");
        fe_ = LoadFrontEnd("KiFrontEnd {\n Pages {\n" + pages + " }\n}\n");

        one_ = KiController_Create();
        two_ = KiController_Create();
        KiController_BindDevices(one_, 0);
        KiController_BindDevices(two_, 1);
        InputDevice* k = Keyboard();
        const struct
        {
            const char* name;
            uint32_t code;
        } keys[] = {{"FeUp", kUp}, {"FeDown", kDown}, {"FeLeft", kLeft}, {"FeRight", kRight}, {"FeAction", kReturn},
                    {"FeFire", kF}};
        for (const auto& key : keys)
            KiController_AddBindingByName(one_, key.name, 1, k, int32_t(key.code), 0, 0.0f);
        // Only the first controller has the mouse and the directions; the second can just confirm
        // and fire.
        KiController_AddBindingByName(one_, "FeMouseX", 1, Mouse(), MOUSE_X, 0, 0.0f);
        KiController_AddBindingByName(one_, "FeMouseY", 1, Mouse(), MOUSE_Y, 0, 0.0f);
        KiController_AddBindingByName(two_, "FeAction", 1, k, int32_t(kSpace), 0, 0.0f);
        KiController_AddBindingByName(two_, "FeFire", 1, k, int32_t(kG), 0, 0.0f);
    }

    void TearDown() override
    {
        KiController_Destroy(&one_);
        KiController_Destroy(&two_);
        KiFrontEnd_Destroy(&fe_);
        InterfaceTest::TearDown();
    }

    // One frame of input on the page.
    void Pass(KiPage* page)
    {
        // A key set beforehand stays down through any number of passes until it is released with
        // Key.
        Frame();
        KiPage_UpdateInput(page);
    }

    // Makes the page current at once, with its default element focused.
    KiPage* Show(const char* name)
    {
        KiPage* page = KiFrontEnd_FindPageByName(fe_, name);
        // A non-fatal check, because the fatal ones cannot be used in a function that returns a
        // value.
        EXPECT_NE(page, nullptr) << name;
        KiFrontEnd_SwitchPage(fe_, page, 0, 0);
        // The focus is set by hand, so that a test need not tick through the page's transition to
        // get one.
        KiPage_SetFocus(page, page->defaultElement);
        Pass(page); // the latch of the switch ends with nothing held
        return page;
    }

    KiElement* Find(KiPage* page, const char* name) { return KiPage_FindElement(page, Hash_String(name, 1, 1)); }

    // Down for one frame and up in the next.
    void Tap(KiPage* page, uint32_t key)
    {
        Frame();
        Key(key, true);
        KiPage_UpdateInput(page);
        Frame();
        Key(key, false);
        KiPage_UpdateInput(page);
    }

    static constexpr float kRad = 3.14159265358979f / 180.0f;
    KiFrontEnd* fe_ = nullptr;
    KiController* one_ = nullptr;
    KiController* two_ = nullptr;
};

// Without a set depth an element gets minus its place in the load order: Centre is first with -1,
// Left third with -3.
TEST_F(KiPageTest, TheFirstButtonIsTheDefaultAndDepthsFollowLoadOrder)
{
    KiPage* grid = KiFrontEnd_FindPageByName(fe_, "Grid");
    EXPECT_EQ(grid->defaultElement, Find(grid, "Centre"));
    EXPECT_EQ(KiElement_GetCurrentState(Find(grid, "Centre"))->zDepth, -1);
    EXPECT_EQ(KiElement_GetCurrentState(Find(grid, "Left"))->zDepth, -3);
    KiPage* stack = KiFrontEnd_FindPageByName(fe_, "Stack");
    EXPECT_EQ(Find(stack, "Fire")->state, uint32_t(KI_STATE_UNHIGHLIGHTED));
}

TEST_F(KiPageTest, DirectionsMoveTheFocusToTheButtonThatWay)
{
    KiPage* page = Show("Grid");
    const struct
    {
        uint32_t key;
        const char* from;
        const char* to;
    } moves[] = {{kRight, "Centre", "Right"}, {kLeft, "Right", "Centre"}, {kLeft, "Centre", "Left"},
                 {kRight, "Left", "Centre"},  {kUp, "Centre", "Above"},   {kDown, "Above", "Centre"},
                 {kDown, "Centre", "Below"}};
    // Each move starts where the one before ended. The fatal check on the starting button stops
    // the chain at the first wrong move.
    for (const auto& m : moves)
    {
        ASSERT_EQ(page->focus, Find(page, m.from));
        Tap(page, m.key);
        EXPECT_EQ(page->focus, Find(page, m.to)) << m.from << " to " << m.to;
        EXPECT_EQ(Find(page, m.from)->state, uint32_t(KI_STATE_UNHIGHLIGHTED));
        EXPECT_EQ(page->focus->state, uint32_t(KI_STATE_HIGHLIGHTED));
    }
}

// The higher score wins, so in Weights Near takes it with 178 against 140 although Ahead lies
// exactly in the direction. In Ties both buttons score the same and Upper, loaded first, is
// chosen.
TEST_F(KiPageTest, NavigationScoresTiesInPoolOrderAndAnglesUnder85Degrees)
{
    KiPage* ties = Show("Ties");
    const float right[2] = {1.0f, 0.0f};
    EXPECT_EQ(KiPage_Navigate(ties, nullptr, right), 1);
    EXPECT_EQ(ties->focus, Find(ties, "Upper"));

    // Near: 64 away at 38.7 degrees scores 88 + 90; Ahead: 300 away at 0 degrees 40 + 100.
    KiPage* weights = Show("Weights");
    EXPECT_EQ(KiPage_Navigate(weights, nullptr, right), 1);
    EXPECT_EQ(weights->focus, Find(weights, "Near"));

    KiPage* at84 = Show("Angles");
    EXPECT_EQ(KiPage_Navigate(at84, nullptr, right), 1);
    EXPECT_EQ(at84->focus, Find(at84, "At84"));
    KiPage* at86 = Show("Angles86");
    // The only other button lies outside the limit, so the call returns 0 and the focus stays.
    EXPECT_EQ(KiPage_Navigate(at86, nullptr, right), 0);
    EXPECT_EQ(at86->focus, Find(at86, "From"));
}

TEST_F(KiPageTest, PointerFocusesTheTopmostButtonAndLeavingAllDropsTheFocus)
{
    KiPage* page = Show("Stack");
    // Offsets are centres, so the point is inside both buttons: Low spans 270 to 330 across and
    // High 280 to 340. High wins with depth 10 over 5.
    Mouse()->current[MOUSE_X] = 305;
    Mouse()->current[MOUSE_Y] = 205;
    Pass(page);
    EXPECT_EQ(page->focus, Find(page, "High"));
    // Held still: nothing changes, even after the focus moved by keys.
    KiPage_SetFocus(page, Find(page, "Lone"));
    Pass(page);
    EXPECT_EQ(page->focus, Find(page, "Lone"));
    // Off every button: the focus goes, a Pressed one returning to Unhighlighted.
    Key(kReturn, true);
    Pass(page);
    EXPECT_EQ(Find(page, "Lone")->state, uint32_t(KI_STATE_PRESSED));
    Key(kReturn, false);
    Pass(page);
    Mouse()->current[MOUSE_X] = 600;
    Pass(page);
    EXPECT_EQ(page->focus, nullptr);
    EXPECT_EQ(Find(page, "Lone")->state, uint32_t(KI_STATE_UNHIGHLIGHTED));
    // The position is remembered even where no button is under the pointer.
    EXPECT_FLOAT_EQ(fe_->lastMouse[0], 600.0f);
}

// Two moves over empty ground end differently: the first, to 600,20, leaves the focus on Lone, and
// the second, to 610, drops it.
TEST_F(KiPageTest, APointerFirstReadOverNothingLeavesTheFocus)
{
    KiPage* page = Show("Stack");
    KiPage_SetFocus(page, Find(page, "Lone"));
    Mouse()->current[MOUSE_X] = 600;
    Mouse()->current[MOUSE_Y] = 20;
    Pass(page);
    EXPECT_EQ(page->focus, Find(page, "Lone"));
    // Once it has been read, moving it off every button drops the focus.
    Mouse()->current[MOUSE_X] = 610;
    Pass(page);
    EXPECT_EQ(page->focus, nullptr);
}

// The owner is set with the press and kept until the release, after which it is null again.
TEST_F(KiPageTest, APressBelongsToTheControllerThatMadeIt)
{
    KiPage* page = Show("Grid");
    KiElement* centre = Find(page, "Centre");
    Key(kReturn, true);
    Pass(page);
    EXPECT_EQ(centre->state, uint32_t(KI_STATE_PRESSED));
    EXPECT_EQ(centre->pressOwner, one_);
    // The second controller's idle button leaves it alone; its own press does not take it.
    Key(kSpace, true);
    Pass(page);
    EXPECT_EQ(centre->pressOwner, one_);
    Key(kReturn, false);
    Key(kSpace, false);
    Pass(page);
    Pass(page);
    EXPECT_EQ(centre->state, uint32_t(KI_STATE_HIGHLIGHTED));
    EXPECT_EQ(centre->pressOwner, nullptr);
    // While Pressed, directions do not move the focus.
    Key(kReturn, true);
    Pass(page);
    // Return is still down during the tap, so Centre stays Pressed and keeps the focus.
    Tap(page, kRight);
    EXPECT_EQ(page->focus, centre);
}

// A tap flips the button, and Toggled survives the loss of the focus, where a push button would go
// back to Unhighlighted. The second tap ends in Highlighted, because the button has the focus by
// then.
TEST_F(KiPageTest, ToggleButtonsFlipOnRelease)
{
    KiPage* page = Show("Grid");
    KiElement* below = Find(page, "Below");
    KiPage_SetFocus(page, below);
    Tap(page, kReturn);
    EXPECT_EQ(below->state, uint32_t(KI_STATE_TOGGLED));
    KiPage_SetFocus(page, Find(page, "Centre"));
    EXPECT_EQ(below->state, uint32_t(KI_STATE_TOGGLED));
    KiPage_SetFocus(page, below);
    Tap(page, kReturn);
    EXPECT_EQ(below->state, uint32_t(KI_STATE_HIGHLIGHTED));
}

// The action answers to its binding, without being given the focus. In the frame where F is let
// go, G is already down, so Fire stays Pressed until G is released too.
TEST_F(KiPageTest, AnActionIsTakenByTheFirstControllerThatPressesIt)
{
    KiPage* page = Show("Stack");
    KiElement* fire = Find(page, "Fire");
    Key(kF, true);
    Pass(page);
    EXPECT_EQ(fire->state, uint32_t(KI_STATE_PRESSED));
    Key(kF, false);
    Key(kG, true);
    Pass(page);
    Pass(page);
    EXPECT_EQ(fire->state, uint32_t(KI_STATE_PRESSED));
    Key(kG, false);
    Pass(page);
    Pass(page);
    EXPECT_EQ(fire->state, uint32_t(KI_STATE_HIGHLIGHTED));
}

// Uses whole ticks and renders, so that the 0.2 s move of the Pressed look runs along with the
// input. If the idle first controller released the action and it was pressed again, its state
// callback would record a second Pressed.
TEST_F(KiPageTest, AnActionHeldOnTheSecondControllerStaysPressedWhileTheFirstIsIdle)
{
    KiPage* page = Show("Held");
    KiElement* horn = Find(page, "Horn");
    Key(kG, true);
    for (int frame = 0; frame < 30; ++frame)
    {
        Frame();
        KiFrontEnd_Tick(fe_, kFrame);
        KiFrontEnd_Render(fe_); // ends the frame's layout
        ASSERT_EQ(horn->state, uint32_t(KI_STATE_PRESSED)) << "frame " << frame;
    }
    EXPECT_EQ(test::Events(), std::vector<std::string>{"Pressed"});
    EXPECT_EQ(horn->pressOwner, two_);
    EXPECT_EQ(horn->inPosition, 1u) << "the Pressed look has come in";
    // Let go, the second controller releases its own press.
    Key(kG, false);
    Frame();
    KiFrontEnd_Tick(fe_, kFrame);
    EXPECT_EQ(horn->state, uint32_t(KI_STATE_HIGHLIGHTED));
    EXPECT_EQ(horn->pressOwner, nullptr);
}

// Refusal covers both ways in: by name through the callback, and by direction. Above and Below lie
// at 90 degrees to the move, beyond the limit, so with Right disabled nothing is left to go to.
// The callback also has to cope with null arguments.
TEST_F(KiPageTest, ADisabledElementIsRefusedTheFocus)
{
    KiPage* page = Show("Grid");
    KiElement* right = Find(page, "Right");
    KiElement_SetState(right, KI_STATE_DISABLED);
    KiCallback_Call(KiCallback_Find("KiCallback_SetActiveElement"), nullptr, page, fe_);
    VariableList* args = VariableList_Create();
    VariableList_ParseArgs(args, "Right");
    KiCallback_Call(KiCallback_Find("KiCallback_SetActiveElement"), args, page, fe_);
    VariableList_Destroy(&args);
    EXPECT_EQ(page->focus, Find(page, "Centre"));
    EXPECT_EQ(page->focus->state, uint32_t(KI_STATE_HIGHLIGHTED));
    Tap(page, kRight);
    EXPECT_EQ(page->focus, Find(page, "Centre"));
}

TEST_F(KiPageTest, SubPagesDrawTheirParentsOnceEvenInACycle)
{
    KiPage* grid = KiFrontEnd_FindPageByName(fe_, "Grid");
    KiPage* ties = KiFrontEnd_FindPageByName(fe_, "Ties");
    KiFrontEnd_SwitchPage(fe_, grid, 1, 0);
    // Opening Ties over Grid and then Grid over Ties makes each the parent of the other, so a walk
    // up the parents that did not stop would never end.
    KiFrontEnd_SwitchPage(fe_, ties, 1, 1);
    KiFrontEnd_SwitchPage(fe_, grid, 1, 1);
    ASSERT_EQ(grid->parent, ties);
    ASSERT_EQ(ties->parent, grid);
    KiFrontEnd_Render(fe_);
    EXPECT_EQ(g_renders[Find(grid, "Centre")], 1);
    EXPECT_EQ(g_renders[Find(ties, "Upper")], 1);
    KiElement_SetState(Find(grid, "Left"), KI_STATE_DISABLED);
    KiFrontEnd_Render(fe_);
    EXPECT_EQ(g_renders[Find(grid, "Centre")], 2);
    // Counts add up over both renders: Centre reaches 2, while the disabled Left is skipped and
    // stays at 1.
    EXPECT_EQ(g_renders[Find(grid, "Left")], 1);
}
} // namespace
