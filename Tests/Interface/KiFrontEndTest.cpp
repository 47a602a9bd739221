/*
 * Runs a front end built from one small text configuration through ticks, page requests and
 * immediate switches. Configured callbacks append names to a shared event list, so a test can
 * check which pages were entered or left and in what order. The fixture loads the configuration
 * and keeps pointers to the pages it needs. A request made with KiFrontEnd_SetActivePage needs
 * ticks to run out a transition, while KiFrontEnd_SwitchPage takes effect within the call. Tests
 * then compare the current page, the transition flags and the previous and parent links.
 */
#include "Engine/Base/Hash.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/VariableList.h"
#include "Interface/KiCallback.h"
#include "Interface/KiElement.h"
#include "Interface/KiFrontEnd.h"
#include "Interface/KiPage.h"
#include "InterfaceFixture.h"

namespace
{
// Refers to the list that RecordEvent fills, which outlives a single test, so SetUp has to empty
// it.
std::vector<std::string>& g_events = test::Events();
constexpr KiCallbackFn Event = test::RecordEvent;

// A comes first and becomes the default page, and it alone has an element, so it alone can gain a
// focus. C has no callbacks, so entering or leaving it records nothing. Ping and Pong each ask for
// the other on entry, and Fork asks for two pages in one entry.
const char* const kPages = R"(
KiFrontEnd {
    Pages {
        A {
            Callbacks {
                CallbackInitialise = Test_Event,InitA
                CallbackEnter = Test_Event,EnterA
                CallbackLeave = Test_Event,LeaveA
            }
            Elements {
                Go {
                    Type = KiElement_Type_PushButton
                    DefaultData {
                        Offset = 100,100
                        Size = 50,20
                        Colour = 10:20:30:200
                    }
                }
            }
        }
        B {
            Callbacks {
                CallbackEnter = Test_Event,EnterB
                CallbackLeave = Test_Event,LeaveB
            }
        }
        C {
        }
        Sub {
            Callbacks {
                CallbackEnter = Test_Event,EnterSub
                CallbackLeave = Test_Event,LeaveSub
            }
        }
        Ping {
            Callbacks {
                CallbackEnter = Test_Event,EnterPing
                CallbackEnter = KiCallback_SetNewImmediatePage,Pong
            }
        }
        Pong {
            Callbacks {
                CallbackEnter = Test_Event,EnterPong
                CallbackEnter = KiCallback_SetNewImmediatePage,Ping
            }
        }
        Fork {
            Callbacks {
                CallbackEnter = KiCallback_SetNewImmediatePage,B
                CallbackEnter = KiCallback_SetNewImmediatePage,C
                CallbackEnter = Test_Event,EnterFork
            }
        }
    }
})";

class KiFrontEndTest : public test::InterfaceTest
{
protected:
    // The order matters: loading already runs A's CallbackInitialise, so the list must be empty
    // and Test_Event registered before LoadFrontEnd, or InitA would be lost.
    void SetUp() override
    {
        InterfaceTest::SetUp();
        g_events.clear();
        KiCallback_Register("Test_Event", Event);
        fe_ = LoadFrontEnd(kPages);
        a_ = KiFrontEnd_FindPageByName(fe_, "A");
        // The lower-case name finds page B, as the lookup ignores case.
        b_ = KiFrontEnd_FindPageByName(fe_, "b");
        c_ = KiFrontEnd_FindPageByName(fe_, "C");
        sub_ = KiFrontEnd_FindPageByName(fe_, "Sub");
        // A fatal failure here keeps the test body from running with null pages.
        ASSERT_TRUE(a_ && b_ && c_ && sub_);
        go_ = KiPage_FindElement(a_, Hash_String("Go", 1, 1));
        ASSERT_NE(go_, nullptr);
    }

    // The front end goes before the base fixture is torn down. Destroy takes the pointer's address
    // and sets it to null.
    void TearDown() override
    {
        KiFrontEnd_Destroy(&fe_);
        EXPECT_EQ(fe_, nullptr);
        InterfaceTest::TearDown();
    }

    // Ticks of 0.1 s until the page is current; the number taken.
    int TicksUntilCurrent(KiPage* page, int limit = 20)
    {
        // The tick comes before the check, so the count starts at 1 even if the page is current
        // already.
        for (int i = 1; i <= limit; ++i)
        {
            KiFrontEnd_Tick(fe_, 0.1f);
            if (KiFrontEnd_GetCurrentPage(fe_) == page)
                return i;
        }
        // A negative result marks a page that did not arrive, which the callers' checks for a
        // count above 0 catch.
        return -1;
    }

    // Counts the same way up to the first tick that leaves the page with a focus. A page without
    // an element to focus gives -1.
    int TicksUntilFocus(KiPage* page, int limit = 20)
    {
        for (int i = 1; i <= limit; ++i)
        {
            KiFrontEnd_Tick(fe_, 0.1f);
            if (page->focus)
                return i;
        }
        return -1;
    }

    // The fixture owns the front end; the page and element pointers below are borrowed from it and
    // are not destroyed separately.
    KiFrontEnd* fe_ = nullptr;
    KiPage *a_ = nullptr, *b_ = nullptr, *c_ = nullptr, *sub_ = nullptr;
    KiElement* go_ = nullptr;
};

TEST_F(KiFrontEndTest, FirstTickEntersTheDefaultPageAndFocusComesAfterItsTransition)
{
    EXPECT_EQ(fe_->defaultPage, a_);
    EXPECT_TRUE(KiFrontEnd_IsActive(fe_));
    EXPECT_EQ((std::vector<std::string>{"InitA"}), g_events);
    // No page is entered by loading; the first tick makes the default page current and starts its
    // transition.
    EXPECT_EQ(TicksUntilCurrent(a_), 1);
    EXPECT_TRUE(a_->flags & KI_PAGE_TRANSITION_IN);
    EXPECT_EQ(a_->previous, nullptr);
    EXPECT_EQ(a_->focus, nullptr);
    // 0.25 s reached on the third tick, done on the fourth, the focus on the fifth.
    EXPECT_EQ(TicksUntilFocus(a_), 4);
    EXPECT_EQ(a_->focus, go_);
    EXPECT_EQ(go_->state, uint32_t(KI_STATE_HIGHLIGHTED));
    EXPECT_EQ((std::vector<std::string>{"InitA", "EnterA"}), g_events);
}

// The entering tick counts towards the transition: two ticks make 0.2 s of 0.25 s, a progress of
// 0.8, and an alpha of 200 becomes 200 * 0.8 = 160. Once the transition is over the full 200 is
// shown.
TEST_F(KiFrontEndTest, FadingElementsTakeTheirAlphaFromTheTransition)
{
    KiFrontEnd_Tick(fe_, 0.1f);
    KiFrontEnd_Tick(fe_, 0.1f);
    ASSERT_TRUE(a_->flags & KI_PAGE_TRANSITION_IN);
    KiElementState* s = KiElement_GetCurrentState(go_);
    s->colour[3] = 200;
    KiElement_ComputeLayout(go_, go_->state, 0);
    EXPECT_FLOAT_EQ(KiPage_GetTransitionProgress(a_), 0.8f);
    EXPECT_EQ(s->currentColour[3], 160);
    TicksUntilFocus(a_);
    // The state is fetched again because gaining the focus has moved Go from Unhighlighted to
    // Highlighted, and each look carries its own colour.
    s = KiElement_GetCurrentState(go_);
    s->colour[3] = 200;
    KiElement_ComputeLayout(go_, go_->state, 0);
    EXPECT_EQ(s->currentColour[3], 200);
}

TEST_F(KiFrontEndTest, RequestRunsOutTransitionThenSwitchesWithHistory)
{
    TicksUntilFocus(a_);
    KiFrontEnd_SetActivePage(fe_, b_, 1, 0);
    // Asking again for the page already requested changes nothing: the progress of A still starts
    // from 1, from where it runs down to 0.
    KiFrontEnd_SetActivePage(fe_, b_, 1, 0);
    EXPECT_TRUE(a_->flags & KI_PAGE_TRANSITION_OUT);
    EXPECT_FLOAT_EQ(KiPage_GetTransitionProgress(a_), 1.0f);
    EXPECT_EQ(TicksUntilCurrent(b_), 5);
    EXPECT_EQ(b_->previous, a_);
    EXPECT_EQ(a_->focus, nullptr);
    EXPECT_EQ(go_->state, uint32_t(KI_STATE_UNHIGHLIGHTED));
    EXPECT_TRUE(b_->flags & KI_PAGE_TRANSITION_IN);
    EXPECT_EQ(g_events.back(), "EnterB");

    // A later request replaces an earlier one.
    KiFrontEnd_SetActivePage(fe_, sub_, 1, 0);
    KiFrontEnd_SetActivePage(fe_, c_, 1, 0);
    // The replaced request leaves no trace: the wait is still five ticks, and the history leads to
    // B, not to Sub.
    EXPECT_EQ(TicksUntilCurrent(c_), 5);
    EXPECT_EQ(c_->previous, b_);

    // Back without history: the page left no longer points back.
    KiCallback_Call(KiCallback_Find("KiCallback_PreviousPage"), nullptr, c_, fe_);
    EXPECT_EQ(c_->previous, nullptr);
    EXPECT_GT(TicksUntilCurrent(b_), 0);
    // Going back writes no history. Had B been given C as its previous page, going back again
    // would return to C instead of A.
    EXPECT_EQ(b_->previous, a_);
}

// The last argument of 1 opens Sub as a sub page with A as its parent. The event list is emptied
// once Sub is current, so a second EnterA on closing would show up beside LeaveSub.
TEST_F(KiFrontEndTest, ClosingASubPageLeavesItWithoutEnteringTheParentAgain)
{
    TicksUntilFocus(a_);
    KiFrontEnd_SetActivePage(fe_, sub_, 1, 1);
    ASSERT_GT(TicksUntilCurrent(sub_), 0);
    EXPECT_TRUE(sub_->flags & KI_PAGE_SUB);
    EXPECT_EQ(sub_->parent, a_);
    g_events.clear();
    KiCallback_Call(KiCallback_Find("KiCallback_PreviousPage"), nullptr, sub_, fe_);
    ASSERT_GT(TicksUntilCurrent(a_), 0);
    EXPECT_EQ((std::vector<std::string>{"LeaveSub"}), g_events);
    EXPECT_FALSE(a_->flags & KI_PAGE_SUB);
}

// Follows A's button through three changes above it, sampling after every tick so that a dip
// lasting one frame is caught as well.
TEST_F(KiFrontEndTest, APageStaysShownBeneathItsSubPageAndWhenItCloses)
{
    TicksUntilFocus(a_);
    for (int i = 0; i < 5; ++i) // the focus's own change of look runs its course
        KiFrontEnd_Tick(fe_, 0.1f);
    // The alpha of A's fading button as A draws this frame.
    const auto shown = [&] {
        // The frame is rendered before the alpha is read; the bounds written to r are not used.
        KiFrontEnd_Render(fe_);
        float r[4];
        KiElement_GetBounds(go_, r, 1);
        return int(KiElement_GetCurrentState(go_)->currentColour[3]);
    };
    // Twelve ticks of 0.05 s cover 0.6 s, enough for the change to finish, and the expected page
    // must be current by then.
    const auto tickShown = [&](KiPage* until) {
        for (int i = 0; i < 12; ++i)
        {
            KiFrontEnd_Tick(fe_, 0.05f);
            EXPECT_EQ(shown(), 200) << "tick " << i;
        }
        EXPECT_EQ(KiFrontEnd_GetCurrentPage(fe_), until);
    };
    ASSERT_EQ(shown(), 200);

    // A sub page comes in over A, which neither fades nor takes its focus back meanwhile.
    KiFrontEnd_SetActivePage(fe_, sub_, 1, 1);
    // An ordinary request would have set the out flag on A at once.
    EXPECT_FALSE(a_->flags & (KI_PAGE_TRANSITION_IN | KI_PAGE_TRANSITION_OUT));
    tickShown(sub_);
    EXPECT_EQ(sub_->parent, a_);
    EXPECT_EQ(a_->focus, nullptr);

    // One that replaces the sub page (page flag 8) fades the sub page out and stays over A.
    c_->flags |= KI_PAGE_PARENT_OF_CURRENT;
    KiFrontEnd_SetActivePage(fe_, c_, 0, 1);
    EXPECT_TRUE(sub_->flags & KI_PAGE_TRANSITION_OUT);
    tickShown(c_);
    // C takes over the parent of the page it replaces, so its parent is A and not Sub.
    EXPECT_EQ(c_->parent, a_);

    // Closed back onto A: A was on the screen all along, so it does not fade in
    // again, and its focus comes back.
    KiFrontEnd_SetActivePage(fe_, a_, 0, 0);
    EXPECT_TRUE(c_->flags & KI_PAGE_TRANSITION_OUT);
    tickShown(a_);
    EXPECT_EQ(a_->focus, go_);
}

TEST_F(KiFrontEndTest, ImmediateSwitchesFromEntryCallbacksFollowTheSwitchAndAreBounded)
{
    TicksUntilFocus(a_);
    KiPage* fork = KiFrontEnd_FindPageByName(fe_, "Fork");
    KiPage* ping = KiFrontEnd_FindPageByName(fe_, "Ping");
    KiPage* pong = KiFrontEnd_FindPageByName(fe_, "Pong");
    ASSERT_TRUE(fork && ping && pong);

    // Two asked for in one entry: the fork's own callbacks all run, and the
    // last request stands.
    g_events.clear();
    KiFrontEnd_SwitchPage(fe_, fork, 1, 0);
    // No tick is needed. B was asked for first but is not entered at all, since the list below
    // holds no EnterB.
    EXPECT_EQ(KiFrontEnd_GetCurrentPage(fe_), c_);
    EXPECT_EQ(c_->previous, fork);
    EXPECT_EQ((std::vector<std::string>{"LeaveA", "EnterFork"}), g_events);

    // Two pages that switch to each other: a bounded number of switches a
    // tick, the one asked for last waiting for the next tick.
    KiFrontEnd_Tick(fe_, 0.1f);
    // The first round starts the chain with a switch, and the later rounds resume it from the
    // deferred page. Ping and Pong record one event on entry and none on leaving, so the number of
    // events equals the number of switches.
    for (int tick = 0; tick < 3; ++tick)
    {
        g_events.clear();
        if (tick == 0)
            KiFrontEnd_SwitchPage(fe_, ping, 0, 0);
        else
            KiFrontEnd_Tick(fe_, 0.1f);
        EXPECT_EQ(g_events.size(), size_t(kKiMaxSwitchesPerTick)) << "tick " << tick;
        KiPage* current = KiFrontEnd_GetCurrentPage(fe_);
        ASSERT_TRUE(current == ping || current == pong);
        EXPECT_EQ(fe_->deferredPage, current == ping ? pong : ping);
    }
    // A switch from outside is the last request: the waiting one goes.
    KiFrontEnd_SwitchPage(fe_, b_, 0, 0);
    KiFrontEnd_Tick(fe_, 0.1f);
    EXPECT_EQ(KiFrontEnd_GetCurrentPage(fe_), b_);
}

// A page name that exists already is extended instead of duplicated: A ends with two elements, and
// the seven pages become eight through Extra alone. Extra comes first in the second file, yet A
// stays the default. A missing file returns 0.
TEST_F(KiFrontEndTest, ASecondFileAddsToThePagesOfTheSameName)
{
    WriteConfig("Configs\\Interface\\More.cfg", R"(
        KiFrontEnd {
            Pages {
                Extra {
                }
                A {
                    Elements {
                        Second {
                            Type = KiElement_Type_DynamicText
                        }
                    }
                }
            }
        })");
    EXPECT_EQ(KiFrontEnd_Load(fe_, "Configs\\Interface\\More.cfg"), 1);
    EXPECT_EQ(KiFrontEnd_Load(fe_, "Configs\\Interface\\Missing.cfg"), 0);
    EXPECT_EQ(Pool_GetCount(a_->elements), 2);
    EXPECT_NE(KiPage_FindElement(a_, Hash_String("Second", 1, 1)), nullptr);
    EXPECT_NE(KiFrontEnd_FindPageByName(fe_, "Extra"), nullptr);
    EXPECT_EQ(fe_->defaultPage, a_);
    EXPECT_EQ(Pool_GetCount(fe_->pages), 8);
}

TEST_F(KiFrontEndTest, AnInactiveFrontEndNeitherTicksNorRenders)
{
    KiFrontEnd_SetActive(fe_, 0);
    KiFrontEnd_Tick(fe_, 0.5f);
    EXPECT_EQ(KiFrontEnd_GetClock(fe_), 0.0f);
    EXPECT_EQ(KiFrontEnd_GetCurrentPage(fe_), nullptr);
    // Activation enters the default page by itself, without a tick.
    KiFrontEnd_SetActive(fe_, 1);
    EXPECT_EQ(KiFrontEnd_GetCurrentPage(fe_), a_);
    EXPECT_EQ(g_events.back(), "EnterA");
    // A switch to a null page is ignored and leaves A current.
    KiFrontEnd_SwitchPage(fe_, nullptr, 1, 0);
    EXPECT_EQ(KiFrontEnd_GetCurrentPage(fe_), a_);
}

// The out time is set on the front end and applies to A, while the in time is set on B itself.
// Zero and negative lengths both count as finished: progress reads 0 at the end of going out and 1
// at the end of coming in. The switch then takes two ticks instead of five.
TEST_F(KiFrontEndTest, ATransitionOfNoLengthIsAlreadyOver)
{
    TicksUntilFocus(a_);
    Variable_Parse(fe_->variables, "transitionOutTime", "0.0");
    Variable_Parse(b_->variables, "transitionInTime", "-1.0");
    KiFrontEnd_SetActivePage(fe_, b_, 1, 0);
    EXPECT_EQ(KiPage_GetTransitionProgress(a_), 0.0f);
    EXPECT_EQ(TicksUntilCurrent(b_), 2);
    EXPECT_EQ(KiPage_GetTransitionProgress(b_), 1.0f);
}
} // namespace

namespace
{
// Calls the page callbacks directly with an argument list naming the target; the caller creates
// and destroys that list. The immediate one switches inside the call, keeps history and leaves B
// without a transition. The other only files a request, so C is pending until ticks bring it in,
// and it gets no previous page.
TEST_F(KiFrontEndTest, PageCallbacksRequestOrSwitchAtOnce)
{
    TicksUntilFocus(a_);
    VariableList* args = VariableList_Create();
    VariableList_ParseArgs(args, "B");
    KiCallback_Call(KiCallback_Find("KiCallback_SetNewImmediatePage"), args, a_, fe_);
    EXPECT_EQ(KiFrontEnd_GetCurrentPage(fe_), b_);
    EXPECT_EQ(b_->previous, a_);
    EXPECT_FALSE(b_->flags & (KI_PAGE_TRANSITION_IN | KI_PAGE_TRANSITION_OUT));
    VariableList_Destroy(&args);

    args = VariableList_Create();
    VariableList_ParseArgs(args, "C");
    KiCallback_Call(KiCallback_Find("KiCallback_SetPageNoHistory"), args, b_, fe_);
    EXPECT_EQ(fe_->pendingPage, c_);
    EXPECT_TRUE(b_->flags & KI_PAGE_TRANSITION_OUT);
    EXPECT_GT(TicksUntilCurrent(c_), 0);
    EXPECT_EQ(c_->previous, nullptr);
    VariableList_Destroy(&args);
}
} // namespace
