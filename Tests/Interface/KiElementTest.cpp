/*
 * Loads small pages from config text and checks how elements inherit their state blocks, lay
 * themselves out, dock, animate and call back. A test finds an element by the hash of its name,
 * changes its state, sets the front end's clock by hand and reads the bounds, so time passes only
 * as the test says. Bounds are cached until a render or a cleared layoutValid, which is why the
 * layout helper clears that flag first. Callbacks write to one shared event list, which is cleared
 * just before the change under test. The sample tests at the end run the game's own page with full
 * ticks and renders instead.
 */
#include "Engine/Base/Hash.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/VariableList.h"
#include "Interface/KiCallback.h"
#include "Interface/KiController.h"
#include "Interface/KiElement.h"
#include "Interface/KiPage.h"
#include "InterfaceFixture.h"
#include "Scene/Sprite/Font.h"
#include "Scene/Sprite/Sprite.h"

#include <array>
#include <cmath>

namespace
{
// A reference to the fixture's list, so that RecordEvent and Ask write to the same place and the
// order of their calls can be compared.
std::vector<std::string>& g_events = test::Events();
constexpr KiCallbackFn Event = test::RecordEvent;

// The order of the elements is part of the tests. Item is third in Main and is expected at depth
// -3, Target at -4 and Docked at -5, and Item takes the focus as the first button. An element
// inserted ahead of them would shift the depths, and a button there would take the focus.
const char* const kPage = R"(
KiFrontEnd {
    Pages {
        Main {
            Elements {
                Label {
                    Type = KiElement_Type_DynamicText
                }
                Base {
                    Type = KiElement_Type_Visual
                    DefaultData {
                        Offset = 10,20
                        Colour = 1:2:3:4
                        Transition = Linear
                        Z-Depth = 5
                    }
                    StateData {
                        KiElement_State_Highlighted {
                            Colour = 50,60,70,80
                        }
                        KiElement_State_Pressed {
                            Area = 1
                        }
                    }
                }
                Item {
                    Type = KiElement_Type_PushButton
                    Template = Base
                    Callbacks {
                        CallbackFocusIn = Test_Event,FocusIn
                        CallbackFocusOut = Test_Event,FocusOut
                        CallbackPressIn = Test_Event,PressIn
                        CallbackPressOut = Test_Event,PressOut
                    }
                    DefaultData {
                        Size = 30,40
                        Colour = 9:9:9:9
                        Transition = curve,1.5
                    }
                    StateData {
                        KiElement_State_Highlighted {
                            Size = 31,41
                        }
                        KiElement_State_Toggled {
                            Offset = 7,7
                            Colour = 1:1:1:255|2,2,2,255
                        }
                    }
                }
                Target {
                    Type = KiElement_Type_Visual
                    DefaultData {
                        Area = 1
                        Offset = 200,100
                        Size = 100,50
                        Transition = Snap
                    }
                }
                Docked {
                    Type = KiElement_Type_Visual
                    Dock = Target,Right,Centre
                    DefaultData {
                        Size = 20,10
                        Transition = Snap
                    }
                }
                Mover {
                    Type = KiElement_Type_ToggleButton
                    DefaultData {
                        Size = 10,10
                    }
                    StateData {
                        KiElement_State_Highlighted {
                            Offset = 100,0
                        }
                        KiElement_State_Pressed {
                            Offset = 100,0
                            Transition = Linear,0.4
                        }
                        KiElement_State_Toggled {
                            Offset = 100,0
                            Transition = Snap
                        }
                    }
                }
                Pulser {
                    Type = KiElement_Type_Visual
                    DefaultData {
                        Offset = 0,0|100,0
                        PulseTime = 0.5
                        Visual = 9,8,7,6
                    }
                }
                PairA {
                    Type = KiElement_Type_PushButton
                    Group = Pair
                    StateData {
                        KiElement_State_Unhighlighted {
                            CallbackStateOut = Test_Event,OutA
                        }
                        KiElement_State_Highlighted {
                            CallbackStateIn = Test_Event,InA
                        }
                    }
                }
                PairB {
                    Type = KiElement_Type_Visual
                    Group = Pair
                    StateData {
                        KiElement_State_Inactive {
                            CallbackStateOut = Test_Event,OutB
                        }
                        KiElement_State_Highlighted {
                            CallbackStateIn = Test_Event,InB
                        }
                    }
                }
                Broken {
                    Type = KiElement_Type_Nonsense
                    Template = NoSuchElement
                    DefaultData {
                        TextFont = Fonts\NoSuchFont.met
                        Visual = Textures\NoSuchImage.png
                        PulseTime = 0
                        Size = 4,4|8,8
                    }
                }
            }
        }
        States {
            Elements {
                # Leaving any state asks for Custom.
                Leaver {
                    Type = KiElement_Type_PushButton
                    DefaultData {
                        CallbackStateOut = Test_Ask,Out|KiElement_State_Custom
                    }
                }
                # Coming into Highlighted asks for Highlighted again.
                Stayer {
                    Type = KiElement_Type_PushButton
                    StateData {
                        KiElement_State_Highlighted {
                            CallbackStateIn = Test_Ask,InHighlighted|KiElement_State_Highlighted
                        }
                    }
                }
                # Highlighted and Pressed each ask for the other.
                Swapper {
                    Type = KiElement_Type_PushButton
                    StateData {
                        KiElement_State_Highlighted {
                            CallbackStateIn = Test_Ask,InHighlighted|KiElement_State_Pressed
                        }
                        KiElement_State_Pressed {
                            CallbackStateIn = Test_Ask,InPressed|KiElement_State_Highlighted
                        }
                    }
                }
                # A group whose first member moves on from Highlighted to Toggled.
                Lead {
                    Type = KiElement_Type_ToggleButton
                    Group = Band
                    StateData {
                        KiElement_State_Highlighted {
                            CallbackStateIn = Test_Ask,LeadHighlighted|KiElement_State_Toggled
                        }
                        KiElement_State_Toggled {
                            CallbackStateIn = Test_Event,LeadToggled
                        }
                    }
                }
                Follower {
                    Type = KiElement_Type_Visual
                    Group = Band
                    StateData {
                        KiElement_State_Toggled {
                            CallbackStateIn = Test_Event,FollowerToggled
                        }
                    }
                }
            }
        }
        Ring {
            Elements {
                # Docked in a ring, each 10 to the right of the next; Tail hangs on to it.
                RingA {
                    Type = KiElement_Type_Visual
                    Dock = RingB,Right,Centre
                    DefaultData {
                        Offset = 10,0
                        Size = 20,10
                    }
                }
                RingB {
                    Type = KiElement_Type_Visual
                    Dock = RingC,Right,Centre
                    DefaultData {
                        Offset = 10,20
                        Size = 20,10
                    }
                }
                RingC {
                    Type = KiElement_Type_Visual
                    Dock = RingA,Right,Centre
                    DefaultData {
                        Offset = 10,40
                        Size = 20,10
                    }
                }
                Tail {
                    Type = KiElement_Type_Visual
                    Dock = RingA,Right,Centre
                    DefaultData {
                        Offset = 5,0
                        Size = 20,10
                    }
                }
            }
        }
    }
})";

// Records its first argument and asks, through the standard callback, for
// the owner's state named by the second.
uint32_t Ask(VariableList* args, void* owner, KiFrontEnd* context)
{
    // A missing label is recorded as "?", because a std::string must not be built from a null
    // pointer.
    const char* label = Variable_GetString(VariableList_GetAt(args, 0));
    g_events.push_back(label ? label : "?");
    // The copy starts at the second argument, so KiCallback_SetState finds the state's name where
    // it expects its first one. The copy belongs to this function and is destroyed after the call.
    VariableList* state = VariableList_Copy(args, 1);
    KiCallback_Call(KiCallback_Find("KiCallback_SetState"), state, owner, context);
    VariableList_Destroy(&state);
    return 0;
}

// Pages of elements with fonts and sprites at hand (without a graphics device).
class ElementPageTest : public test::InterfaceTest
{
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        Font_Init(640, 480);
        Sprite_Init(640, 480);
    }

    // The front end goes first, because its state blocks hold references to fonts and sprites that
    // have to be given back while both systems are still up.
    void TearDown() override
    {
        KiFrontEnd_Destroy(&fe_);
        Sprite_Shutdown();
        Font_Shutdown();
        InterfaceTest::TearDown();
    }

    KiElement* Find(const char* name) const { return KiPage_FindElement(page_, Hash_String(name, 1, 1)); }

    KiFrontEnd* fe_ = nullptr;
    KiPage* page_ = nullptr;
};

class KiElementTest : public ElementPageTest
{
protected:
    void SetUp() override
    {
        ElementPageTest::SetUp();
        g_events.clear();
        // Both names appear in the page's config, so they are registered before it is loaded. The
        // event list outlives a single test and is emptied for the same reason of a known start.
        KiCallback_Register("Test_Event", Event);
        KiCallback_Register("Test_Ask", Ask);
        fe_ = LoadFrontEnd(kPage);
        page_ = KiFrontEnd_FindPageByName(fe_, "Main");
        ASSERT_NE(page_, nullptr);
    }

    // The bounds at the given front-end time, laid out afresh.
    std::array<float, 4> BoundsAt(KiElement* e, float clock)
    {
        fe_->clock = clock;
        // Without this the element would hand back the layout cached for an earlier time, and the
        // new clock would have no effect. The four numbers are left, top, width and height.
        e->layoutValid = 0;
        std::array<float, 4> r{};
        KiElement_GetBounds(e, r.data(), 1);
        return r;
    }

    static uint32_t H(const char* name) { return Hash_String(name, 1, 1); }
};

TEST_F(KiElementTest, BlocksInheritFromTheTemplateThenTheirOwnDefault)
{
    KiElement* item = Find("Item");
    ASSERT_NE(item, nullptr);
    const KiElementState* def = item->states[KI_STATE_DEFAULT];
    const KiElementState* hi = item->states[KI_STATE_HIGHLIGHTED];
    const KiElementState* pressed = item->states[KI_STATE_PRESSED];
    const KiElementState* toggled = item->states[KI_STATE_TOGGLED];
    const KiElementState* custom = item->states[KI_STATE_CUSTOM];
    struct Case
    {
        const char* what;
        float got;
        float want;
    };
    // Item shows the order of inheritance. Its Highlighted block sets just a size, so the colour
    // is 60 from Base's Highlighted and not 9 from Item's own default. Pressed has no block in
    // Item: Area comes from Base's Pressed, which has no colour, so that falls back to Item's 9.
    // Z-Depth is the exception, as Base's 5 is not passed on.
    const Case cases[] = {
        // State 0 takes what it lacks from the template's default block.
        {"default offset from the template", def->offset[1], 20.0f},
        {"default colour its own", float(def->colour[0]), 9.0f},
        {"default transition its own, any case", float(def->transition), float(KI_TRANSITION_CURVE)},
        {"default transition time", def->transitionTime, 1.5f},
        {"a configured block has its own Z-Depth", float(def->zDepth), -3.0f},
        // A state takes the template's same state first, then its own default.
        {"highlighted colour from the template's highlighted", float(hi->colour[1]), 60.0f},
        {"highlighted size its own", hi->size[0], 31.0f},
        {"pressed area from the template's pressed", float(pressed->area), 1.0f},
        {"pressed colour from the own default", float(pressed->colour[2]), 9.0f},
        {"pressed size from the own default", pressed->size[1], 40.0f},
        {"toggled offset its own", toggled->offset[0], 7.0f},
        {"toggled pulse colour, either separator", float(toggled->pulseColour[1]), 2.0f},
        {"custom colour from the own default", float(custom->colour[3]), 9.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.got, c.want) << c.what;

    // The field masks: what was configured, and what a state without its own block takes.
    EXPECT_TRUE(hi->loadedMask & KI_FIELD_SIZE);
    // loadedMask tells what the block itself configured, while fieldMask also counts what it
    // inherited. Highlighted therefore has the colour bit in the second mask but not in the first.
    // A state without a block of its own, like Pressed, takes over the template's loadedMask.
    EXPECT_FALSE(hi->loadedMask & KI_FIELD_COLOUR);
    EXPECT_TRUE(hi->fieldMask & KI_FIELD_COLOUR);
    EXPECT_EQ(pressed->loadedMask, Find("Base")->states[KI_STATE_PRESSED]->loadedMask);
    EXPECT_TRUE(toggled->fieldMask & KI_FIELD_PULSE_COLOUR);
    EXPECT_FALSE(hi->fieldMask & KI_FIELD_PULSE_COLOUR);
    EXPECT_TRUE(def->fieldMask & KI_FIELD_PAGE_FADE);
    EXPECT_EQ(def->pageFade, 1u) << "on for buttons";
    EXPECT_EQ(Find("Base")->states[KI_STATE_DEFAULT]->pageFade, 0u) << "off for visuals";
    EXPECT_EQ(Find("Base")->states[KI_STATE_DEFAULT]->transitionTime, 0.2f) << "\"Linear\" alone";
}

TEST_F(KiElementTest, DepthsFollowTheLoadOrderAndTheFirstButtonTakesTheFocus)
{
    EXPECT_EQ(Find("Item")->states[KI_STATE_DEFAULT]->zDepth, -3);
    EXPECT_EQ(Find("Target")->states[KI_STATE_DEFAULT]->zDepth, -4);
    EXPECT_EQ(Find("Docked")->states[KI_STATE_DEFAULT]->zDepth, -5);
    // Label and Base come earlier but are text and a visual, which do not take the focus by
    // default.
    EXPECT_EQ(KiPage_GetDefaultElement(page_), Find("Item"));
    EXPECT_EQ(page_->focus, Find("Item"));
    // An element with no blocks configured has eight empty ones.
    for (KiElementState* s : Find("Label")->states)
    {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->size[0], 0.0f);
        EXPECT_EQ(s->sprite, nullptr);
    }
}

TEST_F(KiElementTest, ColourVisualsAndMissingParts)
{
    const KiElementState* pulser = Find("Pulser")->states[KI_STATE_DEFAULT];
    const uint8_t want[4] = {9, 8, 7, 6};
    EXPECT_EQ(std::memcmp(pulser->colour, want, 4), 0) << "a colour visual gives the colour";
    EXPECT_TRUE(pulser->fieldMask & KI_FIELD_COLOUR);
    EXPECT_TRUE(pulser->fieldMask & KI_FIELD_SPRITE);
    // A colour given as the visual yields a sprite as well, and this works here without a graphics
    // device.
    EXPECT_NE(pulser->sprite, nullptr);

    KiElement* broken = Find("Broken");
    ASSERT_NE(broken, nullptr);
    // An unknown type and an unknown template do not stop the element from loading. It stays on
    // the page with type -1, and its missing font and image leave null pointers with their mask
    // bits clear.
    EXPECT_EQ(broken->type, -1);
    const KiElementState* s = broken->states[KI_STATE_DEFAULT];
    EXPECT_EQ(s->textFont, nullptr);
    EXPECT_EQ(s->sprite, nullptr);
    EXPECT_FALSE(s->fieldMask & (KI_FIELD_SPRITE | KI_FIELD_TEXT_FONT));
    // A pulse time of 0 swings with the default 0.1 s instead of dividing by it.
    std::array<float, 4> r = BoundsAt(broken, 2.0f);
    // The phase of a pulse is the clock plus 1, here 3 s. sin(30) is about -0.988, so p is about
    // 0.006 and the width lies just above the lower size: 4 + 4 * 0.006 = 4.024.
    const float p = std::sin(3.0f / 0.1f) / 2.0f + 0.5f;
    EXPECT_NEAR(r[2], 4.0f + 4.0f * p, 1e-3f);
    // These calls have nothing to compare; they must simply cope with an element that lacks a
    // valid type, font and sprite.
    KiElement_Update(broken);
    KiElement_Render(broken);
}

TEST_F(KiElementTest, DockPositionsWithAndWithoutArea)
{
    // The target is 100 by 50 at (200, 100); the element is 20 by 10.
    struct Case
    {
        const char* horizontal;
        const char* vertical;
        int area;
        float x, y; // top-left corner
    };
    // Without Area the element's centre is put on the chosen point: Right and Centre mean (300,
    // 125), less half of 20 by 10, so (290, 120). With Area the outer names place it beside the
    // target, as Left gives 200 - 20 = 180, and the names ending in In keep it within, as RightIn
    // gives 300 - 20 = 280. Without Area both kinds give the same result.
    const Case cases[] = {
        {"Right", "Centre", 0, 290, 120}, // the centre on (300, 125)
        {"Left", "Top", 0, 190, 95},
        {"LeftIn", "TopIn", 0, 190, 95},
        {"RightIn", "BottomIn", 0, 290, 145},
        {"Centre", "Bottom", 0, 240, 145},
        {"Left", "Top", 1, 180, 90},
        {"LeftIn", "TopIn", 1, 200, 100}, // the corners coincide
        {"Right", "Bottom", 1, 300, 150},
        {"RightIn", "BottomIn", 1, 280, 140},
        {"Centre", "Centre", 1, 240, 120},
        {"Middle", "Centre", 1, 200, 120}, // an unknown name stays at the corner
        {"Middle", "Nowhere", 0, 190, 95},
    };
    KiElement* docked = Find("Docked");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.horizontal) + " " + c.vertical + (c.area ? " Area" : ""));
        KiElement_SetDock(docked, H("Target"), H(c.horizontal), H(c.vertical));
        // Area is set in all blocks, so the result does not depend on the state the element is in.
        for (KiElementState* s : docked->states)
            s->area = uint32_t(c.area);
        const std::array<float, 4> r = BoundsAt(docked, 1.0f);
        EXPECT_FLOAT_EQ(r[0], c.x);
        EXPECT_FLOAT_EQ(r[1], c.y);
        EXPECT_FLOAT_EQ(r[2], 20.0f);
    }
}

TEST_F(KiElementTest, TheLayoutIsComputedOncePerFrameAndFollowsAMovedTarget)
{
    KiElement* docked = Find("Docked");
    KiElement* target = Find("Target");
    std::array<float, 4> r = BoundsAt(docked, 1.0f);
    EXPECT_FLOAT_EQ(r[0], 290.0f);
    // Within the frame the cached layout stands, whatever changed in the block.
    docked->states[docked->state]->offset[0] = 5.0f;
    KiElement_GetBounds(docked, r.data(), 1);
    EXPECT_FLOAT_EQ(r[0], 290.0f);
    // A target laid out afresh takes its docked element with it.
    KiElement_SetMovableOffset(target, 10.0f, 0.0f);
    KiElement_GetBounds(docked, r.data(), 1);
    // The move of the target adds 10, and the block's offset of 5 written earlier takes effect now
    // too: 290 + 10 + 5 = 305.
    EXPECT_FLOAT_EQ(r[0], 305.0f);
    // Drawing ends the frame's layout.
    KiElement_Render(docked);
    EXPECT_EQ(docked->layoutValid, 0u);

    // Two elements docked to each other end the chain instead of recursing.
    KiElement_SetDock(target, H("Docked"), H("Left"), H("Top"));
    // The positions are not checked. What counts is that both calls return although each layout
    // asks for the other's.
    BoundsAt(docked, 2.0f);
    BoundsAt(target, 2.0f);
}

TEST_F(KiElementTest, TransitionsSnapLinearAndCurve)
{
    KiElement* mover = Find("Mover");
    struct Case
    {
        uint32_t state;
        float length;
        bool curve;
    };
    // Highlighted has no "Transition": a 0.2 s curve. Pressed is linear over
    // 0.4 s, Toggled a snap.
    const Case cases[] = {{KI_STATE_HIGHLIGHTED, 0.2f, true}, {KI_STATE_PRESSED, 0.4f, false},
                          {KI_STATE_TOGGLED, 0.0f, false}};
    float start = 10.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(KiElement_GetStateName(c.state));
        // Each case starts from offset 0. The previous one left the clock 0.575 s after its
        // change, and start is 1 s after it, so the way back has 0.425 s, longer than the default
        // 0.2 s curve. Laying out at start then settles the element before the next change.
        KiElement_SetState(mover, KI_STATE_UNHIGHLIGHTED);
        BoundsAt(mover, start);
        start += 1.0f;
        fe_->clock = start;
        KiElement_SetState(mover, c.state);
        for (float t = 0.025f; t < 0.6f; t += 0.05f)
        {
            const std::array<float, 4> r = BoundsAt(mover, start + t);
            // The offset places the centre, while the bounds give the left edge; half of the width
            // of 10 makes up the difference.
            const float x = r[0] + 5.0f; // the centre
            // A snap has length 0, so it counts as finished at once and is not divided by.
            const float progress = c.length > 0.0f ? t / c.length : 1.0f;
            if (progress >= 1.0f)
            {
                EXPECT_FLOAT_EQ(x, 100.0f) << t;
                EXPECT_EQ(mover->inPosition, 1u) << t;
            }
            else
            {
                // At t = 0.125 the curve has progress 0.625 and sin(0.9375), about 0.806, so x is
                // near 80.6, while the linear one over 0.4 s is at 31.25. The sine reaches 0.997
                // at the end, and the finished transition then takes the exact target.
                const float k = c.curve ? std::sin(1.5f * progress) : progress;
                EXPECT_NEAR(x, 100.0f * k, 1e-3f) << t;
                EXPECT_EQ(mover->inPosition, 0u) << t;
            }
        }
        start += 1.0f;
    }
}

TEST_F(KiElementTest, APulseFiresOncePerSwingAtItsLowPoint)
{
    KiElement* pulser = Find("Pulser");
    std::vector<float> fired;
    for (float clock = 0.0f; clock < 10.0f; clock += 0.01f)
    {
        const std::array<float, 4> r = BoundsAt(pulser, clock);
        if (pulser->pulseFired)
        {
            fired.push_back(clock);
            EXPECT_LT(r[0], 0.1f) << "at the low point the offset is near its configured value";
        }
        const float p = std::sin((clock + 1.0f) / 0.5f) / 2.0f + 0.5f;
        // The default transition takes 0.2 s. Until it is over, the offset is still a blend and
        // does not follow the pulse formula.
        if (clock > 0.25f) // after the transition into the first state
        {
            EXPECT_NEAR(r[0], 100.0f * p, 1e-2f);
        }
        EXPECT_NEAR(pulser->states[0]->currentColour[0], 9.0f, 0.5f) << "a colour without a pulse stays";
    }
    // The low point comes when (clock + 1) / 0.5 is 3/2 pi plus a multiple of 2 pi, that is at
    // about 1.36, 4.50 and 7.64 s. The next would be at 10.78 s, after the loop ends.
    ASSERT_EQ(fired.size(), 3u);
    // The clock moves in steps of 0.01 s, so a firing can be seen up to one step late and the
    // distance between two is off by no more than that.
    for (size_t i = 1; i < fired.size(); ++i)
        EXPECT_NEAR(fired[i] - fired[i - 1], 2.0f * 3.14159265f * 0.5f, 0.02f);
}

TEST_F(KiElementTest, TextSizesAnElementWithoutSize)
{
    KiElement* label = Find("Label");
    for (KiElementState* s : label->states)
    {
        s->textFont = Font_LoadFile(nullptr); // measures 10 a character at height 10
        s->textHeight = 20.0f;
    }
    KiElement_SetText(label, "%s", "abc");
    std::array<float, 4> r = BoundsAt(label, 5.0f);
    Font* font = label->states[label->state]->textFont;
    // The comma operator sets the size to 1 first and then reads the height at that size. The
    // outer call gets 20 divided by it, the size at which a line is 20 high, so the width measured
    // next can be compared with the element's.
    Font_SetSize(font, 20.0f / (Font_SetSize(font, 1.0f), Font_GetHeight(font)));
    const float wide = Font_GetTextWidth(font, "abc");
    EXPECT_GT(wide, 0.0f);
    EXPECT_FLOAT_EQ(r[2], wide);
    EXPECT_FLOAT_EQ(r[3], 20.0f);
    // A state change animates the size, but never below the text.
    KiElement_SetState(label, KI_STATE_CUSTOM);
    KiElement_SetText(label, "%s", "abcdefgh");
    // The clock has not moved since the state change, so the animation is still at its start with
    // the width of "abc". The full width of the longer text is expected all the same.
    r = BoundsAt(label, 5.0f);
    EXPECT_FLOAT_EQ(r[2], Font_GetTextWidth(font, "abcdefgh"));
}

TEST_F(KiElementTest, EventsFromStatePairs)
{
    KiElement* item = Find("Item");
    struct Case
    {
        uint32_t from, to;
        std::vector<std::string> events;
    };
    // An event depends on both ends of the change. Going between Highlighted and either Pressed or
    // Toggled counts as a press in or out, but leaving Pressed for Unhighlighted gives neither
    // PressOut nor FocusOut.
    const Case cases[] = {
        {KI_STATE_UNHIGHLIGHTED, KI_STATE_HIGHLIGHTED, {"FocusIn"}},
        {KI_STATE_HIGHLIGHTED, KI_STATE_UNHIGHLIGHTED, {"FocusOut"}},
        {KI_STATE_HIGHLIGHTED, KI_STATE_PRESSED, {"PressIn"}},
        {KI_STATE_PRESSED, KI_STATE_HIGHLIGHTED, {"PressOut"}},
        {KI_STATE_PRESSED, KI_STATE_UNHIGHLIGHTED, {}},
        {KI_STATE_TOGGLED, KI_STATE_HIGHLIGHTED, {"PressOut"}},
        {KI_STATE_HIGHLIGHTED, KI_STATE_TOGGLED, {"PressIn"}},
        {KI_STATE_INACTIVE, KI_STATE_CUSTOM, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(KiElement_GetStateName(c.from)) + " to " + KiElement_GetStateName(c.to));
        KiElement_SetState(item, c.from);
        // This update lets the element take note of the starting state. What it calls on the way
        // there is cleared, so the list holds the events of the tested pair alone.
        KiElement_Update(item);
        g_events.clear();
        KiElement_SetState(item, c.to);
        KiElement_Update(item);
        EXPECT_EQ(g_events, c.events);
    }
}

TEST_F(KiElementTest, AGroupChangesTogetherAndEachMemberCallsOnce)
{
    KiElement* a = Find("PairA");
    KiElement* b = Find("PairB");
    EXPECT_EQ(KiElement_GetState(b), uint32_t(KI_STATE_INACTIVE));
    g_events.clear();
    KiElement_SetState(a, KI_STATE_HIGHLIGHTED);
    EXPECT_EQ(KiElement_GetState(b), uint32_t(KI_STATE_HIGHLIGHTED));
    // No update is needed here, as the state callbacks run inside KiElement_SetState. The group
    // goes member by member, out and then in, and not through all the outs first.
    EXPECT_EQ(g_events, (std::vector<std::string>{"OutA", "InA", "OutB", "InB"}));

    // State 0 is Unhighlighted for a button and Inactive for a visual.
    KiElement* pulser = Find("Pulser");
    g_events.clear();
    KiElement_SetState(pulser, KI_STATE_DEFAULT);
    EXPECT_EQ(KiElement_GetState(pulser), uint32_t(KI_STATE_INACTIVE));
    KiElement_SetState(a, KI_STATE_DEFAULT);
    EXPECT_EQ(KiElement_GetState(a), uint32_t(KI_STATE_UNHIGHLIGHTED));
}

TEST_F(KiElementTest, AStateAskedForByAStateCallbackFollowsTheChangeOnce)
{
    page_ = KiFrontEnd_FindPageByName(fe_, "States");
    struct Case
    {
        const char* element;
        uint32_t to;
        uint32_t ends; // the state of the element, and of its group
        std::vector<std::string> events;
    };
    // The rows depend on each other, because an element stays where the row before left it: the
    // second Leaver row starts from Custom and the second Swapper row from Pressed. One call
    // follows a single request, which is what keeps Swapper from going back and forth without end.
    const Case cases[] = {
        // Out asks for Custom: it follows Highlighted, whose own Out then asks in vain.
        {"Leaver", KI_STATE_HIGHLIGHTED, KI_STATE_CUSTOM, {"Out", "Out"}},
        {"Leaver", KI_STATE_UNHIGHLIGHTED, KI_STATE_CUSTOM, {"Out", "Out"}},
        // In asks for the state it comes into: nothing more.
        {"Stayer", KI_STATE_HIGHLIGHTED, KI_STATE_HIGHLIGHTED, {"InHighlighted"}},
        // In asks for another state: that one stands, and asks in vain in turn.
        {"Swapper", KI_STATE_HIGHLIGHTED, KI_STATE_PRESSED, {"InHighlighted", "InPressed"}},
        {"Swapper", KI_STATE_HIGHLIGHTED, KI_STATE_PRESSED, {"InHighlighted", "InPressed"}},
        // In a group, the member's request moves the whole group on, each member once.
        {"Lead", KI_STATE_HIGHLIGHTED, KI_STATE_TOGGLED, {"LeadHighlighted", "LeadToggled", "FollowerToggled"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.element) + " to " + KiElement_GetStateName(c.to));
        KiElement* e = Find(c.element);
        ASSERT_NE(e, nullptr);
        g_events.clear();
        KiElement_SetState(e, c.to);
        EXPECT_EQ(KiElement_GetState(e), c.ends);
        EXPECT_EQ(g_events, c.events);
        // Of the elements listed only Lead has a group, and Follower must have ended in the same
        // state.
        if (e->groupMembers)
        {
            EXPECT_EQ(KiElement_GetState(Find("Follower")), c.ends);
        }
        // No request may be left waiting and the change must be marked as over, or the next row
        // would start with leftovers.
        EXPECT_EQ(e->requestedState, 0u);
        EXPECT_EQ(e->changing, 0u);
    }
}

TEST_F(KiElementTest, ARingOfDocksIsIgnoredAndStaysPut)
{
    page_ = KiFrontEnd_FindPageByName(fe_, "Ring");
    // Each element of the ring at its own offset, the tail to the right of its target.
    const struct
    {
        const char* name;
        float x, y; // centre
    } places[] = {{"RingA", 10, 0}, {"RingB", 10, 20}, {"RingC", 10, 40}, {"Tail", 25, 0}};
    // A ring that did follow its docks would add offsets of 10 again and again, so many frames are
    // run to make any drift show. Tail is not part of the ring and still docks: RingA's right edge
    // is 10 + 20 / 2 = 20, plus its own offset of 5 gives 25.
    for (int frame = 0; frame < 60; ++frame)
    {
        fe_->clock = 1.0f + float(frame) * kFrame;
        // All layouts are dropped before any is read, so each frame is worked out anew and not
        // answered from the cache.
        KiPage_ForEachElement(page_, [](KiElement* e, void*) { e->layoutValid = 0; }, nullptr);
        for (const auto& p : places)
        {
            float r[4];
            KiElement_GetBounds(Find(p.name), r, 1);
            ASSERT_FLOAT_EQ(r[0] + r[2] / 2.0f, p.x) << p.name << " at frame " << frame;
            ASSERT_FLOAT_EQ(r[1] + r[3] / 2.0f, p.y) << p.name << " at frame " << frame;
        }
    }
}

TEST_F(KiElementTest, AStateChangeStartsFromWhatIsOnTheScreen)
{
    KiElement* mover = Find("Mover");
    BoundsAt(mover, 1.0f);
    KiElement_SetState(mover, KI_STATE_HIGHLIGHTED);
    // The state changed at 1.0 s, so this is halfway through the 0.2 s curve: 100 * sin(0.75) is
    // about 68, less half the width of 10 gives a left edge near 63. The clock stays at 1.1 s for
    // the change back.
    const float halfway = BoundsAt(mover, 1.1f)[0];
    EXPECT_GT(halfway, 10.0f);
    EXPECT_LT(halfway, 90.0f);
    // Back before the transition ends: no jump, then on to the old place.
    KiElement_SetState(mover, KI_STATE_UNHIGHLIGHTED);
    EXPECT_FLOAT_EQ(BoundsAt(mover, 1.1f)[0], halfway);
    EXPECT_LT(BoundsAt(mover, 1.2f)[0], halfway);
    EXPECT_FLOAT_EQ(BoundsAt(mover, 1.5f)[0], -5.0f);
}

TEST_F(KiElementTest, OverridesHoldAcrossStates)
{
    KiElement* mover = Find("Mover");
    const float offset[2] = {50.0f, 60.0f};
    const float size[2] = {2.0f, 4.0f};
    KiElement_OverrideOffset(mover, offset, 1);
    KiElement_OverrideSize(mover, size, 1);
    // The overrides were made in another state, and Toggled configures its own offset of 100, so
    // the values below show that the override wins. The centre (50, 60) less half of 2 by 4 gives
    // (49, 58).
    KiElement_SetState(mover, KI_STATE_TOGGLED);
    std::array<float, 4> r = BoundsAt(mover, 1.0f);
    EXPECT_FLOAT_EQ(r[0], 49.0f);
    EXPECT_FLOAT_EQ(r[1], 58.0f);
    const uint8_t colour[4] = {1, 2, 3, 4};
    const uint8_t* configured = KiElement_OverrideColour(mover, colour);
    ASSERT_NE(configured, nullptr);
    // The override reaches currentColour when the element is laid out, so a fresh layout has to
    // come before the comparison.
    BoundsAt(mover, 2.0f);
    EXPECT_EQ(std::memcmp(mover->states[KI_STATE_TOGGLED]->currentColour, colour, 4), 0);
}
} // namespace

namespace
{
// The game's sample page of every kind of element.
class KiElementSampleTest : public ElementPageTest
{
protected:
    void SetUp() override
    {
        // Assigned ahead of the base SetUp, so that the path is already in place when that runs.
        // The texts are loaded before the page that shows them.
        gameData_ = KILN_GAME_DIR;
        ElementPageTest::SetUp();
        LocalText_LoadFile("language\\Elements.txt");
        fe_ = KiFrontEnd_Create();
        ASSERT_EQ(KiFrontEnd_Load(fe_, "Configs\\Interface\\Elements.cfg"), 1);
        page_ = KiFrontEnd_FindPageByName(fe_, "Elements");
        ASSERT_NE(page_, nullptr);
    }

    void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kFrame)
        {
            // Each pass needs both calls: the render ends the frame's layout, and without it the
            // next tick would find the old one still valid.
            KiFrontEnd_Tick(fe_, kFrame);
            KiFrontEnd_Render(fe_);
        }
    }
};

TEST_F(KiElementSampleTest, EveryKindOfElementLoadsAndRuns)
{
    Run(0.5f);
    EXPECT_STREQ(KiElement_GetText(Find("Title")), "Elements");
    EXPECT_STREQ(KiElement_GetText(Find("Start")), "Start");
    EXPECT_EQ(Find("Start")->type, KI_TYPE_PUSH_BUTTON);
    EXPECT_EQ(Find("Sound")->type, KI_TYPE_TOGGLE_BUTTON);
    EXPECT_EQ(Find("Back")->type, KI_TYPE_ACTION);
    // Without a graphics device the image cannot load; the colour visuals can.
    EXPECT_TRUE(Find("Shade")->states[KI_STATE_INACTIVE]->fieldMask & KI_FIELD_SPRITE);
    EXPECT_EQ(Find("Panel")->states[KI_STATE_INACTIVE]->blendMode, 2u);
    // The template's blocks reach both buttons.
    EXPECT_EQ(Find("Sound")->states[KI_STATE_HIGHLIGHTED]->size[0], 210.0f);
    EXPECT_EQ(KiPage_GetFocus(page_), Find("Start"));

    // The marker docks outside the start button's left edge, and follows its group.
    float start[4], marker[4];
    KiElement_GetBounds(Find("Start"), start, 1);
    KiElement_GetBounds(Find("Marker"), marker, 1);
    EXPECT_NEAR(marker[0] + marker[2] / 2.0f, start[0] - 12.0f, 0.5f);
    EXPECT_NEAR(marker[1] + marker[3] / 2.0f, start[1] + start[3] / 2.0f, 0.5f);
    EXPECT_EQ(KiElement_GetState(Find("Marker")), KiElement_GetState(Find("Start")));


    // The beacon pulses about every 2 pi x 0.25 seconds.
    int fired = 0;
    // One swing takes about 1.57 s. The count may be 6 or 7 depending on where in the swing the
    // beacon is when counting starts.
    for (int frame = 0; frame < 600; ++frame)
    {
        KiFrontEnd_Tick(fe_, kFrame);
        fired += Find("Beacon")->pulseFired ? 1 : 0;
        KiFrontEnd_Render(fe_);
    }
    EXPECT_GE(fired, 6);
    EXPECT_LE(fired, 7);
}

TEST_F(KiElementSampleTest, TheSliderIsDraggedIntoItsBoxAndOutAgain)
{
    Run(0.5f);
    KiController* player = KiController_Create();
    KiController_BindDevices(player, 0);
    ASSERT_EQ(KiController_Load(player, "Configs\\Controller\\ControllerPC_1.cfg"), 1);
    KiElement* slider = Find("Slider");
    KiElement* box = Find("SliderBox");
    // Input has to advance first, so that the tick sees the mouse values just written and the
    // render then shows their result.
    const auto step = [&] {
        Frame();
        KiFrontEnd_Tick(fe_, kFrame);
        KiFrontEnd_Render(fe_);
    };
    const auto pointer = [&](float x, float y, bool down) {
        Mouse()->current[MOUSE_X] = x;
        Mouse()->current[MOUSE_Y] = y;
        Mouse()->current[MOUSE_LEFT_BUTTON] = down ? 1.0f : 0.0f;
        step();
    };
    const auto inside = [&] {
        float s[4], b[4];
        KiElement_GetBounds(slider, s, 1);
        KiElement_GetBounds(box, b, 1);
        return b[0] <= s[0] && s[0] + s[2] <= b[0] + b[2] && b[1] <= s[1] && s[1] + s[3] <= b[1] + b[3];
    };
    ASSERT_FALSE(inside());
    EXPECT_EQ(KiElement_GetState(slider), uint32_t(KI_STATE_CUSTOM));

    // Pointed at, it takes the focus; held, it follows the pointer into the box.
    float r[4];
    KiElement_GetBounds(slider, r, 1);
    const float x = r[0] + r[2] / 2.0f, y = r[1] + r[3] / 2.0f;
    // The pointer arrives with the button up, so that the focus is gained before the press; the
    // next call presses at the same place and can be told apart as a new edge.
    pointer(x, y, false);
    EXPECT_EQ(KiPage_GetFocus(page_), slider);
    pointer(x, y, true);
    EXPECT_EQ(KiElement_GetState(slider), uint32_t(KI_STATE_PRESSED));
    // Ten moves of 6 pixels make 60, and the slider is expected to have moved by exactly as much
    // as the pointer.
    for (int i = 1; i <= 10; ++i)
        pointer(x + 6.0f * float(i), y, true);
    EXPECT_FLOAT_EQ(slider->movableOffset[0], 60.0f);
    EXPECT_TRUE(inside());
    // Let go inside its box it is a focused button; dragged back out as far
    // as it goes, it turns Custom.
    pointer(x + 60.0f, y, false);
    // The pointer call has already run the frame of the release; this second one lets the state
    // settle before it is checked.
    step();
    EXPECT_EQ(KiElement_GetState(slider), uint32_t(KI_STATE_HIGHLIGHTED));
    pointer(x + 60.0f, y, true);
    // The pointer goes back 200 pixels, which would take the offset from 60 to -140. The slider
    // stops at -70, so the pointer ends well away from it and the release happens there.
    for (int i = 1; i <= 20; ++i)
        pointer(x + 60.0f - 10.0f * float(i), y, true);
    EXPECT_FLOAT_EQ(slider->movableOffset[0], -70.0f) << "its range";
    pointer(x - 140.0f, y, false);
    step();
    EXPECT_FALSE(inside());
    EXPECT_EQ(KiElement_GetState(slider), uint32_t(KI_STATE_CUSTOM));
    // The test made this controller itself and gives it back, since the fixture's TearDown does
    // not know of it.
    KiController_Destroy(&player);
}
} // namespace
