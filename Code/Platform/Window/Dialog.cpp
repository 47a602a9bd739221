/*
 * Runs modal dialogs drawn with ImGui in their owner window and driven by a procedure that
 * receives commands. Dialog_Box puts a dialog on the stack in g_runner and loops: draw a frame,
 * apply what the player did, wait, pump messages. Drawing and key handling only queue actions;
 * ApplyActions later turns them into Dialog_Click, Dialog_Select or a cancel command, which change
 * the control and call the procedure. Nested dialogs run their own loop inside that call but share
 * the runner, which the outermost dialog starts and stops. A dialog from Dialog_Create never
 * enters the stack and is driven by direct calls alone.
 */
#include "Platform/Window/Dialog.h"

#include "Platform/Window/OpenGL.h"
#include "Platform/Window/PlatformEvents.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
struct ListItem
{
    std::string text;
    intptr_t data;
};

// A control's definition from the template together with its live state. The items and selection
// are used only by drop-down lists.
struct Control
{
    DialogControl def;
    std::string label; // the text without its "&" marks
    char mnemonic;     // lower-case letter after "&", or 0
    bool checked;
    bool enabled;
    std::vector<ListItem> items;
    // Index into items, or CB_ERR when nothing is selected.
    int selection;
};
} // namespace

struct PlatformDialog
{
    HWND owner;
    DLGPROC proc;
    std::string title;
    std::vector<Control> controls;
    bool ended;
    intptr_t result;
    // The id last given to Dialog_SetFocus, IDC_STATIC before that. focusPending asks the next
    // drawn frame to apply it once.
    int focus;
    bool focusPending;
};

namespace
{
constexpr float kTextWidth = 460.0f; // the widest a dialog's text runs
// Timeout of the wait between two frames of the dialog loop.
constexpr uint32_t kIdleWaitMs = 50;

enum class ActionKind
{
    Click,
    Select,
    Cancel,
};

// Something the player did, kept until ApplyActions runs it. The index matters only for Select.
struct Action
{
    HDLG dialog;
    ActionKind kind;
    int id;
    int index;
};

// The drawing state shared by every dialog on screen: one GL context and
// one ImGui context on the owner window, for as long as a dialog runs.
struct Runner
{
    HWND owner = nullptr;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // What was current before the first dialog; StopRunner makes it current again.
    SDL_Window* previousWindow = nullptr;
    SDL_GLContext previousContext = nullptr;
    // Not null only while the runner is up; OnEvent and PopupOpen test it for that.
    ImGuiContext* imgui = nullptr;
    // The outermost dialog comes first; only the last one takes input.
    std::vector<HDLG> stack;
    std::vector<Action> actions;
    // A quit or close met by an inner loop is remembered here until the outermost dialog has
    // ended, then posted again.
    bool quit = false;
    uintptr_t quitCode = 0;
    bool closeOwner = false;
};

Runner g_runner;

// The first control with the id wins. IDC_STATIC finds nothing, because any number of texts may
// share it. The pointer stays good for the dialog's life, as no control is added after MakeDialog.
Control* FindControl(HDLG dialog, int id)
{
    if (!dialog || id == IDC_STATIC)
        return nullptr;
    for (Control& c : dialog->controls)
        if (c.def.id == id)
            return &c;
    return nullptr;
}

// Gives null for a control that is no drop-down list, which is how the list calls below come to
// return CB_ERR for it.
Control* FindList(HDLG dialog, int id)
{
    Control* c = FindControl(dialog, id);
    return c && c->def.type == DLGC_DROPDOWN ? c : nullptr;
}

// Packs the notification above the id: id 1001 (0x3E9) with CBN_SELCHANGE (1) gives 0x103E9. Once
// a dialog has ended its procedure gets no more commands.
void SendCommand(HDLG dialog, int id, int code)
{
    if (!dialog->proc || dialog->ended)
        return;
    const uintptr_t wParam = (static_cast<uintptr_t>(code & 0xFFFF) << 16) | static_cast<uintptr_t>(id & 0xFFFF);
    dialog->proc(dialog, WM_COMMAND, wParam, 0);
}

// Splits the template text into label and Alt key. "Save && E&xit" becomes the label "Save & Exit"
// with the key 'x': the pair yields one "&", and the single mark is dropped while the letter after
// it stays.
Control MakeControl(const DialogControl& def)
{
    Control c{def, {}, 0, false, true, {}, CB_ERR};
    for (const char* p = def.text ? def.text : ""; *p; ++p)
    {
        // Only the first mark counts; a later single "&", or one at the end of the text, stays in
        // the label.
        if (*p == '&' && p[1] && p[1] != '&' && !c.mnemonic)
        {
            c.mnemonic = static_cast<char>(std::tolower(static_cast<unsigned char>(p[1])));
            continue;
        }
        if (*p == '&' && p[1] == '&')
            ++p;
        c.label += *p;
    }
    return c;
}

// Copies the title and the controls, and does not call the procedure. The caller owns the result.
HDLG MakeDialog(HWND owner, const DialogTemplate* dialogTemplate, DLGPROC proc)
{
    if (!dialogTemplate)
        return nullptr;
    HDLG dialog = new PlatformDialog{owner, proc, dialogTemplate->title ? dialogTemplate->title : "", {}, false, 0,
                                     IDC_STATIC, false};
    for (int i = 0; i < dialogTemplate->controlCount; ++i)
        dialog->controls.push_back(MakeControl(dialogTemplate->controls[i]));
    return dialog;
}

// Null for an unknown list or an index out of range. The pointer holds only until the list is next
// added to or cleared.
ListItem* FindItem(HDLG dialog, int id, int index)
{
    Control* c = FindList(dialog, id);
    if (!c || index < 0 || index >= static_cast<int>(c->items.size()))
        return nullptr;
    return &c->items[static_cast<size_t>(index)];
}

HDLG TopDialog()
{
    return g_runner.stack.empty() ? nullptr : g_runner.stack.back();
}

Control* DefaultButton(HDLG dialog)
{
    for (Control& c : dialog->controls)
        if (c.def.type == DLGC_DEFAULTBUTTON)
            return &c;
    return nullptr;
}

// An open drop-down list is an ImGui popup, so while one is open OnKey leaves Return and Escape to
// it.
bool PopupOpen()
{
    return g_runner.imgui && ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

// Queues what a key press means for the top dialog. Repeats are dropped, so a held Return or
// Escape does not go on to act on the next dialog.
void OnKey(const SDL_KeyboardEvent& key)
{
    HDLG top = TopDialog();
    if (!top || key.repeat || PopupOpen())
        return;
    const SDL_Keycode code = key.keysym.sym;
    if (code == SDLK_RETURN || code == SDLK_KP_ENTER)
    {
        if (Control* button = DefaultButton(top))
            g_runner.actions.push_back(Action{top, ActionKind::Click, button->def.id, 0});
    }
    else if (code == SDLK_ESCAPE)
    {
        g_runner.actions.push_back(Action{top, ActionKind::Cancel, IDCANCEL, 0});
    }
    else if ((key.keysym.mod & KMOD_ALT) && code >= 0 && code < 128 && std::isalnum(code))
    {
        for (Control& c : top->controls)
            if (c.mnemonic && c.mnemonic == std::tolower(code) && c.def.type != DLGC_TEXT)
                g_runner.actions.push_back(Action{top, ActionKind::Click, c.def.id, 0});
    }
}

// Gets events while messages are pumped. ImGui sees each forwarded event first; a key press may
// then also queue an action, which Dialog_Box applies right after the pump.
void OnEvent(const SDL_Event& event, void*)
{
    if (!g_runner.imgui)
        return;
    const bool ours = (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT ||
                       event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN ||
                       event.type == SDL_MOUSEBUTTONUP || event.type == SDL_MOUSEWHEEL ||
                       event.type == SDL_WINDOWEVENT);
    if (!ours)
        return;
    ImGui_ImplSDL2_ProcessEvent(&event);
    if (event.type == SDL_KEYDOWN)
        OnKey(event.key);
}

// Sets up the GL and ImGui contexts on the owner window. On failure the owner, window, context and
// imgui fields stay null, so StopRunner must not be called.
bool StartRunner(HWND owner)
{
    SDL_Window* window = static_cast<SDL_Window*>(Window_GetNativeHandle(owner));
    if (!window)
        return false;
    // Read before the new context is made, since making one can change what is current.
    g_runner.previousWindow = SDL_GL_GetCurrentWindow();
    g_runner.previousContext = SDL_GL_GetCurrentContext();
    SDL_GLContext context = OpenGL_CreateContext(window);
    if (!context)
        return false;
    g_runner.owner = owner;
    g_runner.window = window;
    g_runner.context = context;
    g_runner.imgui = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Without file names ImGui neither loads nor saves window layout and writes no log file.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowRounding = 0.0f;
    // Set after StyleColorsDark, which would overwrite it. An opaque background keeps a lower
    // dialog from showing through the one above.
    ImGui::GetStyle().Colors[ImGuiCol_WindowBg].w = 1.0f;
    ImGui_ImplSDL2_InitForOpenGL(window, context);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    platform::SetEventHook(OnEvent, nullptr);
    Window_Show(owner, SW_SHOW);
    SDL_RaiseWindow(window);
    return true;
}

// Undoes StartRunner. The event hook goes first so that no event reaches ImGui while it is torn
// down, and the GL backend is shut down before the context that holds its objects is deleted.
void StopRunner()
{
    platform::SetEventHook(nullptr, nullptr);
    // The owner may have been destroyed while the dialog ran; its window is then neither made
    // current nor drawn to.
    const bool alive = Window_IsWindow(g_runner.owner);
    if (alive)
        SDL_GL_MakeCurrent(g_runner.window, g_runner.context);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(g_runner.imgui);
    if (alive)
    {
        // Leave the window black rather than showing the last dialog.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(g_runner.window);
    }
    SDL_GL_MakeCurrent(g_runner.previousWindow, g_runner.previousContext);
    OpenGL_DeleteContext(g_runner.context);
    g_runner.owner = nullptr;
    g_runner.window = nullptr;
    g_runner.context = nullptr;
    g_runner.imgui = nullptr;
    // Leftover actions point at dialogs that are already deleted.
    g_runner.actions.clear();
}

// ImGui shows only what precedes "##" but derives the widget's identity from the whole string, so
// two controls that both read "Yes" stay apart as "Yes##6" and "Yes##7".
std::string ItemLabel(const Control& c)
{
    return c.label + "##" + std::to_string(c.def.id);
}

// Draws one control from its state and queues what the player does with it. It leaves the state
// alone, so the change and the procedure's call happen together in ApplyActions.
void DrawControl(HDLG dialog, Control& c, float textWidth)
{
    switch (c.def.type)
    {
    case DLGC_TEXT:
        if (c.def.flags & DLGF_HEADING)
        {
            ImGui::Spacing();
            ImGui::TextUnformatted(c.label.c_str());
            ImGui::Separator();
        }
        else
        {
            // The label goes through "%s" so that a percent sign in it is not read as a format.
            ImGui::TextWrapped("%s", c.label.c_str());
        }
        break;
    case DLGC_BUTTON:
    case DLGC_DEFAULTBUTTON:
    {
        const bool isDefault = c.def.type == DLGC_DEFAULTBUTTON;
        if (isDefault)
            ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonHovered));
        if (ImGui::Button(ItemLabel(c).c_str()))
            g_runner.actions.push_back(Action{dialog, ActionKind::Click, c.def.id, 0});
        if (isDefault)
            ImGui::PopStyleColor();
        break;
    }
    case DLGC_CHECKBOX:
    {
        // ImGui toggles this copy. If it were given c.checked itself, Dialog_Click would toggle
        // the box back.
        bool checked = c.checked;
        if (ImGui::Checkbox(ItemLabel(c).c_str(), &checked))
            g_runner.actions.push_back(Action{dialog, ActionKind::Click, c.def.id, 0});
        break;
    }
    case DLGC_RADIOBUTTON:
        if (ImGui::RadioButton(ItemLabel(c).c_str(), c.checked))
            g_runner.actions.push_back(Action{dialog, ActionKind::Click, c.def.id, 0});
        break;
    case DLGC_DROPDOWN:
    {
        const bool valid = c.selection >= 0 && c.selection < static_cast<int>(c.items.size());
        // Ends the list at the same right edge wherever it starts. With textWidth 460 and padding
        // 8, a start at 8 gives width 460 and a start at 100 gives 368; both end at 468.
        ImGui::SetNextItemWidth(textWidth - ImGui::GetCursorPosX() + ImGui::GetStyle().WindowPadding.x);
        if (ImGui::BeginCombo(ItemLabel(c).c_str(), valid ? c.items[static_cast<size_t>(c.selection)].text.c_str() : "",
                              ImGuiComboFlags_HeightLarge))
        {
            for (size_t i = 0; i < c.items.size(); ++i)
            {
                const bool selected = static_cast<int>(i) == c.selection;
                // Items may have equal texts, so the index tells them apart.
                ImGui::PushID(static_cast<int>(i));
                if (ImGui::Selectable(c.items[i].text.c_str(), selected))
                    g_runner.actions.push_back(Action{dialog, ActionKind::Select, c.def.id, static_cast<int>(i)});
                if (selected)
                    ImGui::SetItemDefaultFocus();
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
        break;
    }
    }
}

// Draws one dialog as a centred window that fits its content. A dialog under another one is drawn
// disabled.
void DrawDialog(HDLG dialog, bool active)
{
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // A window smaller than the dialog scrolls it.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), viewport->Size);
    if (active)
        ImGui::SetNextWindowFocus();
    char title[160];
    // The dialog's address after "##" gives two open dialogs with the same title separate ImGui
    // windows.
    std::snprintf(title, sizeof title, "%s##%p", dialog->title.c_str(), static_cast<void*>(dialog));
    ImGui::Begin(title, nullptr,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::BeginDisabled(!active);
    const ImGuiStyle& style = ImGui::GetStyle();
    // Leaves room for padding and a scroll bar in narrow windows, but never goes below 100. With
    // padding 8 and a scroll bar of 14, a 320 wide viewport gives 298, while a 1024 wide one gives
    // the full 460.
    const float textWidth =
        std::max(100.0f, std::min(kTextWidth, viewport->Size.x - style.WindowPadding.x - style.ScrollbarSize));
    ImGui::PushTextWrapPos(textWidth);
    // An empty item of this width keeps the self-sizing window from shrinking around short texts.
    ImGui::Dummy(ImVec2(textWidth - style.WindowPadding.x, 0.0f));
    for (Control& c : dialog->controls)
    {
        if (c.def.flags & DLGF_SAMELINE)
            ImGui::SameLine();
        ImGui::BeginDisabled(!c.enabled);
        DrawControl(dialog, c, textWidth);
        ImGui::EndDisabled();
        // SetItemDefaultFocus applies to the item drawn last, so it has to follow its control
        // directly.
        if (dialog->focusPending && c.def.id == dialog->focus)
            ImGui::SetItemDefaultFocus();
    }
    dialog->focusPending = false;
    ImGui::PopTextWrapPos();
    ImGui::EndDisabled();
    ImGui::End();
}

// Draws the whole stack, lowest dialog first. The context is made current each time because a
// procedure may have switched to another since the last frame.
void DrawFrame()
{
    SDL_GL_MakeCurrent(g_runner.window, g_runner.context);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    for (HDLG dialog : g_runner.stack)
        DrawDialog(dialog, dialog == TopDialog());
    ImGui::Render();
    int width = 0, height = 0;
    // The viewport needs pixels, which can differ from the window's size on high-density displays.
    SDL_GL_GetDrawableSize(g_runner.window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(g_runner.window);
}

// Actions run after the frame, since one may open a dialog of its own.
void ApplyActions()
{
    // The queue is emptied before anything runs: an action may open a dialog whose own loop fills
    // and applies g_runner.actions, which would upset a loop over that same vector.
    std::vector<Action> actions;
    actions.swap(g_runner.actions);
    for (const Action& a : actions)
    {
        // Drops actions overtaken by an earlier one, such as a second click after the first ended
        // the dialog. The pointer is compared before it is followed, since the dialog may be
        // deleted by now.
        if (a.dialog != TopDialog() || a.dialog->ended)
            continue;
        if (a.kind == ActionKind::Click)
            Dialog_Click(a.dialog, a.id);
        else if (a.kind == ActionKind::Select)
            Dialog_Select(a.dialog, a.id, a.index);
        else
            SendCommand(a.dialog, IDCANCEL, BN_CLICKED);
    }
}

// Only marks the dialogs; each nested Dialog_Box then leaves its own loop, innermost first. A
// dialog that had already ended keeps its result.
void EndAll(intptr_t result)
{
    for (HDLG dialog : g_runner.stack)
        Dialog_End(dialog, result);
}

// Dispatches waiting messages, but holds back a quit or the owner's close and returns at once,
// leaving later messages in the queue.
void PumpMessages()
{
    MSG message{};
    while (Message_Peek(&message))
    {
        if (message.message == WM_QUIT)
        {
            g_runner.quit = true;
            g_runner.quitCode = message.wParam;
            EndAll(0);
            return;
        }
        if (message.message == WM_CLOSE && message.hwnd == g_runner.owner)
        {
            // Closing the window under a dialog leaves the dialogs, then the window.
            g_runner.closeOwner = true;
            EndAll(0);
            return;
        }
        Message_Dispatch(&message);
    }
}
} // namespace

intptr_t Dialog_Box(HWND owner, const DialogTemplate* dialogTemplate, DLGPROC proc, intptr_t param)
{
    const bool outermost = g_runner.stack.empty();
    // The first dialog needs a living window and a display; a nested one must name the same owner,
    // because the runner draws to one window only.
    if (outermost ? !Window_IsWindow(owner) || !Display_IsAvailable() : owner != g_runner.owner)
        return -1;
    HDLG dialog = MakeDialog(owner, dialogTemplate, proc);
    if (!dialog)
        return -1;
    if (outermost && !StartRunner(owner))
    {
        delete dialog;
        return -1;
    }
    // Pushed before WM_INITDIALOG, so a dialog opened from that message counts as nested. If the
    // procedure ends the dialog there, the loop is skipped and nothing is drawn.
    g_runner.stack.push_back(dialog);
    if (proc)
        proc(dialog, WM_INITDIALOG, 0, param);
    while (!dialog->ended)
    {
        // A message dispatched in the last round may have destroyed the window.
        if (!Window_IsWindow(owner))
        {
            EndAll(0);
            break;
        }
        DrawFrame();
        ApplyActions();
        // Leaves before the wait, so an ended dialog does not linger until the next message or
        // timeout.
        if (dialog->ended)
            break;
        Message_WaitTimeout(kIdleWaitMs);
        PumpMessages();
        // Runs the keys that OnEvent queued during the pump before the next frame is drawn.
        ApplyActions();
    }
    // Any nested dialog has returned and popped itself by now, so the last entry is this one.
    g_runner.stack.pop_back();
    const intptr_t result = dialog->result;
    delete dialog;
    if (outermost)
    {
        StopRunner();
        // Posted only after the runner is gone, so the owner handles its close with no dialog left
        // in the way.
        if (g_runner.closeOwner)
            Message_Post(owner, WM_CLOSE, 0, 0);
        if (g_runner.quit)
            Message_PostQuit(static_cast<int>(g_runner.quitCode));
        g_runner.closeOwner = false;
        g_runner.quit = false;
    }
    return result;
}

// The caller owns the dialog and frees it with Dialog_Destroy; Dialog_GetResult tells whether and
// how it ended.
HDLG Dialog_Create(HWND owner, const DialogTemplate* dialogTemplate, DLGPROC proc, intptr_t param)
{
    HDLG dialog = MakeDialog(owner, dialogTemplate, proc);
    if (dialog && proc)
        proc(dialog, WM_INITDIALOG, 0, param);
    return dialog;
}

void Dialog_Destroy(HDLG dialog)
{
    delete dialog;
}

// The first result stands and later calls are ignored. The dialog is not freed here, so a
// procedure may go on using it after ending it.
void Dialog_End(HDLG dialog, intptr_t result)
{
    if (!dialog || dialog->ended)
        return;
    dialog->ended = true;
    dialog->result = result;
}

// Leaves *result untouched while the dialog is still running.
int Dialog_GetResult(HDLG dialog, intptr_t* result)
{
    if (!dialog || !dialog->ended)
        return 0;
    if (result)
        *result = dialog->result;
    return 1;
}

HWND Dialog_GetOwner(HDLG dialog)
{
    return dialog ? dialog->owner : nullptr;
}

void Dialog_BringToFront(HDLG dialog)
{
    if (!dialog)
        return;
    if (SDL_Window* window = static_cast<SDL_Window*>(Window_GetNativeHandle(dialog->owner)))
        SDL_RaiseWindow(window);
}

// Changes the state before sending the command, so the procedure already reads the new check mark.
// Texts and drop-down lists ignore clicks, even when reached by their Alt key.
void Dialog_Click(HDLG dialog, int id)
{
    Control* c = FindControl(dialog, id);
    if (!c || !c->enabled || c->def.type == DLGC_TEXT || c->def.type == DLGC_DROPDOWN)
        return;
    if (c->def.type == DLGC_CHECKBOX)
    {
        c->checked = !c->checked;
    }
    else if (c->def.type == DLGC_RADIOBUTTON)
    {
        // The group is the run of radio buttons around this one.
        auto& all = dialog->controls;
        // For the controls text, radio, radio, button, radio, a click on the one at index 2 gives
        // first 1 and last 2; the radio button at 4 belongs to another group and keeps its state.
        size_t at = static_cast<size_t>(c - all.data());
        size_t first = at, last = at;
        while (first > 0 && all[first - 1].def.type == DLGC_RADIOBUTTON)
            --first;
        while (last + 1 < all.size() && all[last + 1].def.type == DLGC_RADIOBUTTON)
            ++last;
        for (size_t i = first; i <= last; ++i)
            all[i].checked = i == at;
    }
    SendCommand(dialog, id, BN_CLICKED);
}

// Choosing the item that is already selected still sends CBN_SELCHANGE.
void Dialog_Select(HDLG dialog, int id, int index)
{
    Control* c = FindList(dialog, id);
    if (!c || !c->enabled || !FindItem(dialog, id, index))
        return;
    c->selection = index;
    SendCommand(dialog, id, CBN_SELCHANGE);
}

// Appends a copy of the text, with null taken as empty and the data word 0, and returns its index.
// The selection does not move.
int Dialog_AddString(HDLG dialog, int id, const char* text)
{
    Control* c = FindList(dialog, id);
    if (!c)
        return CB_ERR;
    c->items.push_back(ListItem{text ? text : "", 0});
    return static_cast<int>(c->items.size()) - 1;
}

int Dialog_SetItemData(HDLG dialog, int id, int index, intptr_t data)
{
    ListItem* item = FindItem(dialog, id, index);
    if (!item)
        return CB_ERR;
    item->data = data;
    return 1;
}

intptr_t Dialog_GetItemData(HDLG dialog, int id, int index)
{
    ListItem* item = FindItem(dialog, id, index);
    return item ? item->data : intptr_t(CB_ERR);
}

// The text belongs to the list; the pointer is good only until the list is added to, cleared or
// destroyed.
const char* Dialog_GetItemText(HDLG dialog, int id, int index)
{
    ListItem* item = FindItem(dialog, id, index);
    return item ? item->text.c_str() : nullptr;
}

void Dialog_ResetContent(HDLG dialog, int id)
{
    if (Control* c = FindList(dialog, id))
    {
        c->items.clear();
        c->selection = CB_ERR;
    }
}

int Dialog_GetCount(HDLG dialog, int id)
{
    Control* c = FindList(dialog, id);
    return c ? static_cast<int>(c->items.size()) : CB_ERR;
}

// Unlike Dialog_Select, this works on a disabled list and sends the procedure nothing.
int Dialog_SetCurSel(HDLG dialog, int id, int index)
{
    Control* c = FindList(dialog, id);
    if (!c)
        return CB_ERR;
    if (index < 0 || index >= static_cast<int>(c->items.size()))
    {
        c->selection = CB_ERR;
        return CB_ERR;
    }
    c->selection = index;
    return index;
}

int Dialog_GetCurSel(HDLG dialog, int id)
{
    Control* c = FindList(dialog, id);
    return c ? c->selection : CB_ERR;
}

// Sets this one mark without a command. Neighbouring radio buttons keep theirs, so a caller
// changing a group has to clear the old choice itself.
void Dialog_CheckButton(HDLG dialog, int id, int checked)
{
    if (Control* c = FindControl(dialog, id))
        c->checked = checked != 0;
}

int Dialog_IsButtonChecked(HDLG dialog, int id)
{
    Control* c = FindControl(dialog, id);
    return c && c->checked ? 1 : 0;
}

// Disabling blocks Dialog_Click and Dialog_Select; the calls that set marks, items or selections
// still work.
void Dialog_EnableItem(HDLG dialog, int id, int enable)
{
    if (Control* c = FindControl(dialog, id))
        c->enabled = enable != 0;
}

int Dialog_IsItemEnabled(HDLG dialog, int id)
{
    Control* c = FindControl(dialog, id);
    return c && c->enabled ? 1 : 0;
}

// Takes effect when the dialog is next drawn. The id is not checked, and one that matches no
// control moves nothing.
void Dialog_SetFocus(HDLG dialog, int id)
{
    if (!dialog)
        return;
    dialog->focus = id;
    dialog->focusPending = true;
}

// Reports the id last requested, not where the player has since moved the keyboard focus.
int Dialog_GetFocus(HDLG dialog)
{
    return dialog ? dialog->focus : IDC_STATIC;
}
