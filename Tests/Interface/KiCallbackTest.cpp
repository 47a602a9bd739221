/*
 * Drives the interface callbacks by name, as a page's configuration lines do, and checks their
 * effect on a page, its elements and the front end. A text such as "Name,arg|arg" is split into a
 * registered entry and an argument list, and the entry is then called with an owner. The owner is
 * the element or page acted on, unless the arguments name another element by hash. Each test loads
 * the same small page with a label and a button. Two recording functions stand in where a test has
 * to see what was passed on.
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
// What one call of Record received. The text is copied, because the argument list it came from is
// destroyed soon after the call.
struct Call
{
    void* owner;
    int32_t args;
    std::string first;
};
// Global, because a callback is a plain function that is handed no place of the test's own. SetUp
// empties it for each test.
std::vector<Call> g_calls;

uint32_t Record(VariableList* args, void* owner, KiFrontEnd*)
{
    Variable* v = VariableList_GetAt(args, 0);
    const char* text = v ? Variable_GetString(v) : nullptr;
    // A missing list is recorded as -1, which keeps it apart from an empty list with 0 arguments.
    g_calls.push_back({owner, args ? args->count : -1, text ? text : ""});
    // Differs from the 9 of Other and from the 0 that a call without an entry gives, so the result
    // shows which function ran.
    return 7;
}

uint32_t Other(VariableList*, void*, KiFrontEnd*)
{
    return 9;
}

// The label's default offset, its inactive offset and the one set by CallbackUpdate all differ, so
// its bounds tell which one is in force. Its Snap transition makes a change show at once.
// CallbackLeave names a callback that is not registered.
const char* const kPage = R"(
KiFrontEnd {
    Pages {
        Main {
            Callbacks {
                CallbackEnter = KiCallback_StaticText,Page owner
                CallbackUpdate = KiCallback_OverrideElementOffset,(HASH)Label|5|6
                CallbackLeave = NoSuchCallback,1
            }
            Elements {
                Label {
                    Type = KiElement_Type_DynamicText
                    DefaultData {
                        Offset = 100,50
                        Size = 40,20
                        Transition = Snap
                    }
                    StateData {
                        KiElement_State_Inactive {
                            Offset = 10,10
                        }
                    }
                }
                Button {
                    Type = KiElement_Type_PushButton
                    DefaultData {
                        Offset = 320,240
                        Size = 100,40
                    }
                }
            }
        }
    }
})";

class KiCallbackTest : public test::InterfaceTest
{
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        g_calls.clear();
        fe_ = LoadFrontEnd(kPage);
        page_ = KiFrontEnd_FindPageByName(fe_, "Main");
        ASSERT_NE(page_, nullptr);
        label_ = KiPage_FindElement(page_, Hash_String("Label", 1, 1));
        button_ = KiPage_FindElement(page_, Hash_String("Button", 1, 1));
        ASSERT_NE(label_, nullptr);
        ASSERT_NE(button_, nullptr);
    }

    void TearDown() override
    {
        KiFrontEnd_Destroy(&fe_);
        InterfaceTest::TearDown();
    }

    // Calls a registered callback with an argument text.
    uint32_t CallWith(const char* text, void* owner)
    {
        // The list is created by KiCallback_FindText and belongs to the caller, so it is destroyed
        // here after the call. An unknown name fails the test but does not crash it, because
        // KiCallback_Call accepts a null entry and returns 0.
        VariableList* args = nullptr;
        KiCallbackEntry* entry = KiCallback_FindText(text, &args);
        EXPECT_NE(entry, nullptr) << text;
        const uint32_t result = KiCallback_Call(entry, args, owner, fe_);
        VariableList_Destroy(&args);
        return result;
    }

    KiFrontEnd* fe_ = nullptr;
    KiPage* page_ = nullptr;
    KiElement* label_ = nullptr;
    KiElement* button_ = nullptr;
};

TEST_F(KiCallbackTest, FirstRegistrationWinsWhateverTheCaseAndSpaces)
{
    KiCallback_Register("Test_Record", Record);
    // The same name in another case counts as taken, so this second registration must leave Record
    // in place.
    KiCallback_Register("TEST_RECORD", Other);
    KiCallbackEntry* entry = KiCallback_Find(" test_ Record ");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->function, Record);
    EXPECT_EQ(KiCallback_Find("Test_Missing"), nullptr);
    EXPECT_EQ(KiCallback_Find(nullptr), nullptr);
    EXPECT_EQ(KiCallback_Call(nullptr, nullptr, nullptr, nullptr), 0u);
    // A built-in callback, found without the test registering it.
    ASSERT_NE(KiCallback_Find("KiCallback_CallCallbackOnElement"), nullptr);
}

TEST_F(KiCallbackTest, CallbackTextsSplitTheNameFromTheArguments)
{
    KiCallback_Register("Test_Record", Record);
    VariableList* args = nullptr;
    // The three arguments are a plain text, a typed integer and a named value. The name before the
    // comma is not counted.
    KiCallbackEntry* entry = KiCallback_FindText("Test_Record,Hello|(S32)3|Speed=2.5", &args);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(args, nullptr);
    EXPECT_EQ(args->count, 3);
    EXPECT_EQ(Variable_GetS32(VariableList_GetAt(args, 1)), 3);
    EXPECT_EQ(KiCallback_Call(entry, args, page_, fe_), 7u);
    VariableList_Destroy(&args);
    EXPECT_EQ(KiCallback_FindText("Unregistered,1", &args), nullptr);
    // An unknown name leaves no list behind, so the caller has nothing to free.
    EXPECT_EQ(args, nullptr);
    entry = KiCallback_FindText("Test_Record", &args);
    ASSERT_NE(args, nullptr);
    // A name without arguments still gives a list, an empty one, which the caller must destroy.
    EXPECT_EQ(args->count, 0);
    VariableList_Destroy(&args);
}

TEST_F(KiCallbackTest, PageCallbackLinesSkipUnregisteredNamesAndElementCallbacksIgnorePageOwners)
{
    // Enter and update name element callbacks with the page as owner: nothing happens to the page.
    KiFrontEnd_Tick(fe_, 0.01f);
    EXPECT_EQ(KiFrontEnd_GetCurrentPage(fe_), page_);
    // CallbackEnter ran KiCallback_StaticText with the page as owner, and the text must not have
    // reached an element either.
    EXPECT_EQ(KiElement_GetText(label_), nullptr);
    // The update line names the label by hash through its page owner.
    float r[4];
    KiElement_GetBounds(label_, r, 0);
    // Bounds start half a size before the offset, so the label of 40 by 20 at 5,6 begins at
    // -15,-4. The override wins over both the default 100,50 and the inactive state's 10,10.
    EXPECT_FLOAT_EQ(r[0], 5.0f - 20.0f);
    EXPECT_FLOAT_EQ(r[1], 6.0f - 10.0f);
    // Of the page's three callback lines the unregistered one is dropped at load.
    EXPECT_EQ(Pool_GetCount(page_->callbacks), 2);
}

TEST_F(KiCallbackTest, TextCallbacksKeepDataTextAsTextAndBounded)
{
    // The percent signs must come out unchanged: text from data is copied and not used as a
    // format.
    EXPECT_EQ(CallWith("KiCallback_StaticText,100%s %n %d", label_), 1u);
    EXPECT_STREQ(KiElement_GetText(label_), "100%s %n %d");
    const std::string big(2000, 'x');
    VariableList* args = VariableList_Create();
    Variable_Parse(args, nullptr, big.c_str());
    KiCallback_Call(KiCallback_Find("KiCallback_StaticText"), args, label_, fe_);
    VariableList_Destroy(&args);
    // Cut to the buffer size less one character for the end mark.
    EXPECT_EQ(std::strlen(KiElement_GetText(label_)), kKiElementTextSize - 1);
    // Without an argument the call still returns 1 but leaves the text alone.
    EXPECT_EQ(CallWith("KiCallback_LocalText", label_), 1u);
    EXPECT_EQ(std::strlen(KiElement_GetText(label_)), kKiElementTextSize - 1);
}

TEST_F(KiCallbackTest, OffsetOverrideByHashAloneIsZeroInEveryState)
{
    // The hash names the label, so the label is changed and not the button that owns the call.
    // With no numbers after the hash the offset becomes 0,0.
    CallWith("KiCallback_OverrideElementOffset,(HASH)Label", button_);
    for (uint32_t s = 0; s < kKiElementStateCount; ++s)
    {
        const KiElementState* block = label_->states[s];
        ASSERT_NE(block, nullptr);
        ASSERT_NE(block->override, nullptr) << s;
        // The mask marks which fields of the override count. Without this bit the zero offset
        // would have no effect.
        EXPECT_TRUE(block->override->fieldMask & KI_FIELD_OFFSET);
        EXPECT_EQ(block->override->offset[0], 0.0f);
    }
    // Fewer than two numbers for the owner itself change nothing.
    CallWith("KiCallback_OverrideElementOffset,3", button_);
    // Also shows that the first call, made with the button as owner, left the button itself alone.
    EXPECT_EQ(button_->states[0]->override, nullptr);
    CallWith("KiCallback_SetMovableOffset,7|8", button_);
    EXPECT_EQ(button_->movableOffset[0], 7.0f);
    EXPECT_EQ(button_->movableOffset[1], 8.0f);
}

TEST_F(KiCallbackTest, CallCallbackOnElementPassesTheRestAndTheNamedOwner)
{
    KiCallback_Register("Test_Record", Record);
    // The hash chooses the new owner and the next argument the callback. Both are taken off the
    // list, so Record sees only One and Two, and its result of 7 is handed back.
    EXPECT_EQ(CallWith("KiCallback_CallCallbackOnElement,(HASH)Button|Test_Record|One|Two", label_), 7u);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].owner, button_);
    EXPECT_EQ(g_calls[0].args, 2);
    EXPECT_EQ(g_calls[0].first, "One");
    EXPECT_EQ(CallWith("KiCallback_CallCallbackOnElement,(HASH)Button|Test_Missing", label_), 0u);
    EXPECT_EQ(CallWith("KiCallback_CallCallbackOnElement,(HASH)Nobody|Test_Record", label_), 0u);
    // Neither an unknown callback nor an unknown element led to a call.
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(KiCallbackTest, StatesAndVariablesGoToTheOwner)
{
    CallWith("KiCallback_SetState,KiElement_State_Disabled", button_);
    EXPECT_EQ(button_->state, uint32_t(KI_STATE_DISABLED));
    // Refused straight after a state change. The same request succeeds further down, once the
    // clock has moved on and the element has been updated.
    CallWith("KiCallback_SetStateInPosition,KiElement_State_Highlighted", button_);
    EXPECT_EQ(button_->state, uint32_t(KI_STATE_DISABLED));
    // State names need their full prefix; a short one changes nothing.
    CallWith("KiCallback_SetState,Highlighted", button_);
    EXPECT_EQ(button_->state, uint32_t(KI_STATE_DISABLED));
    CallWith("KiCallback_SetState,KiElement_State_Unhighlighted", button_);
    fe_->clock += 0.25f; // past the state's transition
    KiElement_Update(button_);
    CallWith("KiCallback_SetStateInPosition,KiElement_State_Highlighted", button_);
    EXPECT_EQ(button_->state, uint32_t(KI_STATE_HIGHLIGHTED));

    CallWith("KiCallback_RegisterVariable,Speed=2.5", page_);
    CallWith("KiCallback_RegisterVariable,Lives=3", button_);
    // The owner decides where a variable is kept: with the page or the element if one is given,
    // and with the front end when there is none.
    CallWith("KiCallback_RegisterVariable,transitionInTime=0.5", nullptr);
    EXPECT_FLOAT_EQ(Variable_GetFloat(VariableList_Find(page_->variables, "Speed")), 2.5f);
    EXPECT_EQ(Variable_GetS32(VariableList_Find(button_->variables, "Lives")), 3);
    EXPECT_FLOAT_EQ(Variable_GetFloat(VariableList_Find(fe_->variables, "transitionInTime")), 0.5f);
}

TEST_F(KiCallbackTest, SetStateOnElementBoundsChoosesByContainment)
{
    // The label (80..120 x 40..60) lies inside the button (270..370 x 220..260) only once moved.
    CallWith("KiCallback_SetStateOnElementBounds,(HASH)Button|KiElement_State_Custom", label_);
    // The named state is used while the label is not inside the button; inside it the label
    // becomes inactive.
    EXPECT_EQ(label_->state, uint32_t(KI_STATE_CUSTOM));
    // Moves the label to 300..340 by 230..250, which lies within the button on all sides.
    KiElement_SetMovableOffset(label_, 220.0f, 190.0f);
    CallWith("KiCallback_SetStateOnElementBounds,(HASH)Button|KiElement_State_Custom", label_);
    EXPECT_EQ(label_->state, uint32_t(KI_STATE_INACTIVE));
    CallWith("KiCallback_SetStateOnElementBounds,(HASH)Button", label_);
    EXPECT_EQ(label_->state, uint32_t(KI_STATE_INACTIVE));
}

TEST_F(KiCallbackTest, PreviousPageWithoutOneDoesNothing)
{
    KiFrontEnd_Tick(fe_, 0.01f);
    CallWith("KiCallback_PreviousPage", page_);
    // No page was shown before this one, so there is none to go back to and no change may be left
    // pending. An unknown page name below behaves the same.
    EXPECT_EQ(fe_->pendingPage, nullptr);
    CallWith("KiCallback_SetNewPage,NoSuchPage", page_);
    EXPECT_EQ(fe_->pendingPage, nullptr);
    // This callback takes the element's plain name, where the others here use a (HASH) argument.
    CallWith("KiCallback_SetActiveElement,Button", page_);
    EXPECT_EQ(page_->focus, button_);
    CallWith("KiCallback_QuitRequest", page_);
    // The request is kept by the interface layer and not by the page, for the program to read.
    EXPECT_EQ(KiInterface_GetQuitRequest(), 1u);
}
} // namespace
