/*
 * Runs one small dialog through its life and checks selections, notifications and results. Proc
 * receives what the dialog sends, keeps the commands in g_commands and ends the dialog for two of
 * the buttons. Some tests create the dialog and operate it by calls; others queue input first and
 * then enter Dialog_Box, which returns only when the dialog is over.
 */
#include "Platform/Window/Dialog.h"

#include "Support/VirtualInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
enum
{
    kList = 100,
    kCheck = 101,
    kRadioA = 102,
    kRadioB = 103,
    kExit = 104,
};

// The letter after & is the one that Alt picks, so "E&xit" answers to X. The two radio buttons
// stand next to each other and act as one group.
const DialogControl kControls[] = {
    {DLGC_TEXT, IDC_STATIC, "Pick one:", 0},
    {DLGC_DROPDOWN, kList, "", 0},
    {DLGC_CHECKBOX, kCheck, "Show &all", 0},
    {DLGC_RADIOBUTTON, kRadioA, "A", 0},
    {DLGC_RADIOBUTTON, kRadioB, "B", 0},
    {DLGC_DEFAULTBUTTON, IDOK, "&Play", 0},
    {DLGC_BUTTON, kExit, "E&xit", DLGF_SAMELINE},
};
const DialogTemplate kTemplate = {"Test", kControls, static_cast<int>(sizeof kControls / sizeof kControls[0])};

struct Command
{
    int id;
    int code;
};
// Kept global because Proc is a plain function with no fixture to reach. Both are reset before
// each fixture test.
std::vector<Command> g_commands;
int g_inits = 0;

// Play ends the dialog with 1 and Exit with 0. Any other command, IDCANCEL included, is only
// recorded, so the dialog stays open.
intptr_t Proc(HDLG dialog, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_INITDIALOG)
    {
        ++g_inits;
        Dialog_AddString(dialog, kList, "first");
        return 1;
    }
    if (message != WM_COMMAND)
        return 0;
    const int id = Dialog_CommandId(wParam);
    g_commands.push_back(Command{id, Dialog_CommandCode(wParam)});
    if (id == IDOK)
        Dialog_End(dialog, 1);
    else if (id == kExit)
        Dialog_End(dialog, 0);
    return 1;
}

intptr_t Record(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return Window_DefaultProc(window, message, wParam, lParam);
}

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_commands.clear();
        g_inits = 0;
        Window_RegisterClass("DialogOwner", Record);
        owner = Window_Create("DialogOwner", "owner", WS_POPUP | WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT, 640, 480);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override
    {
        Window_Destroy(owner);
        Window_UnregisterClass("DialogOwner");
    }

    HWND owner = nullptr;
};

TEST_F(DialogTest, ListsSelectAndHoldData)
{
    HDLG dialog = Dialog_Create(owner, &kTemplate, Proc, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(g_inits, 1);
    // The one item was added by Proc on WM_INITDIALOG, so that message has been handled by the
    // time Dialog_Create returns.
    EXPECT_EQ(Dialog_GetCount(dialog, kList), 1);
    EXPECT_EQ(Dialog_GetCurSel(dialog, kList), CB_ERR);
    EXPECT_EQ(Dialog_AddString(dialog, kList, "second"), 1);
    EXPECT_EQ(Dialog_SetItemData(dialog, kList, 1, 42), 1);
    EXPECT_EQ(Dialog_GetItemData(dialog, kList, 1), 42);
    EXPECT_STREQ(Dialog_GetItemText(dialog, kList, 1), "second");

    // With two items, 2 is just past the end. An index outside the list is an error and also
    // clears the selection, so the row before each bad index selects something that can be lost.
    struct Case
    {
        int index;
        int result;
        int selection;
    } cases[] = {{1, 1, 1}, {2, CB_ERR, CB_ERR}, {0, 0, 0}, {-1, CB_ERR, CB_ERR}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(Dialog_SetCurSel(dialog, kList, c.index), c.result) << c.index;
        EXPECT_EQ(Dialog_GetCurSel(dialog, kList), c.selection) << c.index;
    }
    EXPECT_EQ(Dialog_GetItemData(dialog, kList, CB_ERR), CB_ERR);
    EXPECT_EQ(Dialog_GetItemData(dialog, kCheck, 0), CB_ERR); // not a list

    // Choosing an item notifies; choosing outside the list does nothing.
    Dialog_Select(dialog, kList, 1);
    // Unlike Dialog_SetCurSel, a bad index here keeps the selection at 1.
    Dialog_Select(dialog, kList, 5);
    // One command in all: the calls to Dialog_SetCurSel above sent none.
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].id, kList);
    EXPECT_EQ(g_commands[0].code, CBN_SELCHANGE);
    EXPECT_EQ(Dialog_GetCurSel(dialog, kList), 1);

    Dialog_ResetContent(dialog, kList);
    EXPECT_EQ(Dialog_GetCount(dialog, kList), 0);
    EXPECT_EQ(Dialog_GetCurSel(dialog, kList), CB_ERR);
    Dialog_Destroy(dialog);
}

TEST_F(DialogTest, ClicksCheckBoxesRadioGroupsAndSkipDisabledControls)
{
    HDLG dialog = Dialog_Create(owner, &kTemplate, Proc, 0);
    // Proc does nothing to the box, so the dialog itself must flip it on each click.
    Dialog_Click(dialog, kCheck);
    EXPECT_EQ(Dialog_IsButtonChecked(dialog, kCheck), 1);
    Dialog_Click(dialog, kCheck);
    EXPECT_EQ(Dialog_IsButtonChecked(dialog, kCheck), 0);

    Dialog_Click(dialog, kRadioA);
    EXPECT_EQ(Dialog_IsButtonChecked(dialog, kRadioA), 1);
    Dialog_Click(dialog, kRadioB);
    EXPECT_EQ(Dialog_IsButtonChecked(dialog, kRadioA), 0);
    EXPECT_EQ(Dialog_IsButtonChecked(dialog, kRadioB), 1);

    Dialog_EnableItem(dialog, kRadioA, 0);
    EXPECT_EQ(Dialog_IsItemEnabled(dialog, kRadioA), 0);
    Dialog_Click(dialog, kRadioA);
    EXPECT_EQ(Dialog_IsButtonChecked(dialog, kRadioB), 1);
    EXPECT_EQ(g_commands.size(), 4u); // the disabled click sent nothing

    // Zero is a valid result, so the return value, not the result, tells whether the dialog has
    // ended.
    intptr_t result = 7;
    EXPECT_EQ(Dialog_GetResult(dialog, &result), 0);
    Dialog_Click(dialog, kExit);
    EXPECT_EQ(Dialog_GetResult(dialog, &result), 1);
    EXPECT_EQ(result, 0);
    // Ending a dialog made with Dialog_Create does not free the caller from destroying it.
    Dialog_Destroy(dialog);
}

TEST_F(DialogTest, ReturnPressesTheDefaultButtonAndEscapeOnlyCancels)
{
    // Queued beforehand because Dialog_Box blocks. Escape sends IDCANCEL, which Proc does not act
    // on, so the dialog must live on to take Return and end with 1.
    test::PushKeyPress("Escape", false, owner);
    test::PushKeyPress("Return", false, owner);
    EXPECT_EQ(Dialog_Box(owner, &kTemplate, Proc, 0), 1);
    EXPECT_EQ(g_inits, 1);
    ASSERT_EQ(g_commands.size(), 2u);
    EXPECT_EQ(g_commands[0].id, IDCANCEL);
    EXPECT_EQ(g_commands[1].id, IDOK);
    EXPECT_EQ(g_commands[1].code, BN_CLICKED);
}

TEST_F(DialogTest, AltAndTheMarkedLetterClickTheControl)
{
    test::PushKeyPress("X", true, owner);
    // The 0 comes from Proc's answer to Exit, and the recorded command below rules out other ways
    // of ending.
    EXPECT_EQ(Dialog_Box(owner, &kTemplate, Proc, 0), 0);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].id, kExit);
}

TEST_F(DialogTest, ClosingTheOwnerEndsTheDialogAndThenClosesTheWindow)
{
    Message_Post(owner, WM_CLOSE, 0, 0);
    EXPECT_EQ(Dialog_Box(owner, &kTemplate, Proc, 0), 0);
    // The dialog takes the close as its own end but must not swallow it: the window still exists,
    // and WM_CLOSE is waiting for the caller's message loop.
    EXPECT_EQ(Window_IsWindow(owner), 1);
    MSG message{};
    ASSERT_TRUE(Message_WaitTimeout(1000));
    ASSERT_EQ(Message_Peek(&message), 1);
    EXPECT_EQ(message.message, WM_CLOSE);
    EXPECT_EQ(message.hwnd, owner);
}

TEST(Dialog, WithoutAnOwnerWindowItCannotBeShown)
{
    // This test does not use the fixture, so it resets the counter itself.
    g_inits = 0;
    // A failure is -1, which neither button gives, and Proc is never called.
    EXPECT_EQ(Dialog_Box(nullptr, &kTemplate, Proc, 0), -1);
    EXPECT_EQ(g_inits, 0);
}
} // namespace
