// Dialogs drawn inside a window: a template of controls in reading order, a
// procedure that gets WM_INITDIALOG and WM_COMMAND, and the calls with which
// the procedure fills and reads its controls.
#pragma once

#include "Platform/Window/MessageBox.h"
#include "Platform/Window/Window.h"

#include <cstdint>

struct PlatformDialog;
typedef PlatformDialog* HDLG;

typedef intptr_t (*DLGPROC)(HDLG dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

enum : uint32_t
{
    WM_INITDIALOG = 0x0110,
    // wParam: the control id in the low word, the notification in the high word.
    WM_COMMAND = 0x0111,
};

// Notifications.
enum : int
{
    BN_CLICKED = 0,
    CBN_SELCHANGE = 1,
};

enum : int
{
    CB_ERR = -1,
    IDC_STATIC = -1,
};

enum DialogControlType : int
{
    DLGC_TEXT,
    DLGC_BUTTON,
    DLGC_DEFAULTBUTTON, // Return presses it
    DLGC_CHECKBOX,      // checks and unchecks itself when clicked
    DLGC_RADIOBUTTON,   // checks itself and unchecks the radio buttons next to it
    DLGC_DROPDOWN,      // a list of texts, each with a data word, one selected
};

enum : uint32_t
{
    DLGF_SAMELINE = 0x1, // beside the control before it
    DLGF_HEADING = 0x2,  // a text drawn as a section heading
};

// "&" in a text marks the next letter as the control's Alt key ("&&" is an "&").
struct DialogControl
{
    DialogControlType type;
    int id;
    const char* text;
    uint32_t flags;
};

struct DialogTemplate
{
    const char* title;
    const DialogControl* controls;
    int controlCount;
};

inline int Dialog_CommandId(uintptr_t wParam)
{
    return static_cast<int>(wParam & 0xFFFF);
}

inline int Dialog_CommandCode(uintptr_t wParam)
{
    return static_cast<int>((wParam >> 16) & 0xFFFF);
}

// Runs the dialog over the owner window until the procedure ends it, and
// returns the value it ended with; -1 when the dialog cannot be shown. A
// dialog opened from another's procedure is drawn over it. Escape sends
// IDCANCEL; a quit message ends every dialog with 0 and is posted again.
intptr_t Dialog_Box(HWND owner, const DialogTemplate* dialogTemplate, DLGPROC proc, intptr_t param);

// A dialog that is not drawn: the procedure gets WM_INITDIALOG at once, and
// Dialog_Click and Dialog_Select act as the player would.
HDLG Dialog_Create(HWND owner, const DialogTemplate* dialogTemplate, DLGPROC proc, intptr_t param);
void Dialog_Destroy(HDLG dialog);

void Dialog_End(HDLG dialog, intptr_t result);
// 1 once the dialog was ended, with the value in *result.
int Dialog_GetResult(HDLG dialog, intptr_t* result);
HWND Dialog_GetOwner(HDLG dialog);
void Dialog_BringToFront(HDLG dialog);

// What a click does: a check box toggles and a radio button checks itself,
// then the procedure gets BN_CLICKED. Disabled controls ignore it.
void Dialog_Click(HDLG dialog, int id);
// What choosing a list item does: it becomes the selection and the procedure
// gets CBN_SELCHANGE.
void Dialog_Select(HDLG dialog, int id, int index);

// Drop-down lists. Indexes count from 0; CB_ERR for none.
int Dialog_AddString(HDLG dialog, int id, const char* text);
int Dialog_SetItemData(HDLG dialog, int id, int index, intptr_t data);
intptr_t Dialog_GetItemData(HDLG dialog, int id, int index);
const char* Dialog_GetItemText(HDLG dialog, int id, int index);
void Dialog_ResetContent(HDLG dialog, int id);
int Dialog_GetCount(HDLG dialog, int id);
// An index outside the list selects nothing and returns CB_ERR.
int Dialog_SetCurSel(HDLG dialog, int id, int index);
int Dialog_GetCurSel(HDLG dialog, int id);

// Check boxes and radio buttons.
void Dialog_CheckButton(HDLG dialog, int id, int checked);
int Dialog_IsButtonChecked(HDLG dialog, int id);

void Dialog_EnableItem(HDLG dialog, int id, int enable);
int Dialog_IsItemEnabled(HDLG dialog, int id);
void Dialog_SetFocus(HDLG dialog, int id);
int Dialog_GetFocus(HDLG dialog);
