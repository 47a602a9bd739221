// Windows and window messages, made from the system's events.
#pragma once

#include <cstdint>

struct PlatformWindow;
typedef PlatformWindow* HWND;

typedef intptr_t (*WNDPROC)(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);

struct MSG
{
    HWND hwnd;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

enum : uint32_t
{
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_ACTIVATEAPP = 0x001C,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCOMMAND = 0x0112,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_HOTKEY = 0x0312,
};

enum : uintptr_t
{
    WA_INACTIVE = 0,
    WA_ACTIVE = 1,
    SC_CLOSE = 0xF060,
    SC_SCREENSAVE = 0xF140,
};

// Window styles; a popup without a caption has no border.
enum : uint32_t
{
    WS_POPUP = 0x80000000u,
    WS_VISIBLE = 0x10000000u,
    WS_CAPTION = 0x00C00000u,
};

enum : int
{
    CW_USEDEFAULT = INT32_MIN,
};

// Keys of WM_KEYDOWN and WM_KEYUP: the keyboard's USB usage numbers.
enum : uintptr_t
{
    KEY_RETURN = 0x28,
    KEY_ESCAPE = 0x29,
    KEY_SPACE = 0x2C,
};

enum : int
{
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOW = 5,
};

// Window classes: a name and the procedure that gets its windows' messages.
int Window_RegisterClass(const char* className, WNDPROC proc);
int Window_UnregisterClass(const char* className);

// A window whose client area is width by height. A full-screen flag in the
// style is not used; see Window_SetFullscreen. Windows start hidden.
HWND Window_Create(const char* className, const char* title, uint32_t style, int x, int y, int width, int height);

// Sends WM_DESTROY to the window's procedure, then closes it. A stale handle returns 0.
int Window_Destroy(HWND window);
int Window_IsWindow(HWND window);
void Window_Show(HWND window, int showCommand);
void Window_SetStyle(HWND window, uint32_t style);
uint32_t Window_GetStyle(HWND window);
void Window_GetClientSize(HWND window, int* width, int* height);
void Window_SetClientSize(HWND window, int width, int height);
// Exclusive full-screen at the display mode of that size; 0 returns to a window.
int Window_SetFullscreen(HWND window, int fullscreen, int width, int height, int refreshRate);
int Window_HasFocus(HWND window);
// Keeps the window above every window that is not top-most.
void Window_SetTopMost(HWND window, int topMost);
// Gives the window a WM_ERASEBKGND (wParam: the window) when it was shown or
// uncovered since the last update.
void Window_Update(HWND window);
// Paints the client area black, without the graphics kit.
void Window_FillBlack(HWND window);
// Key and mouse messages of the window go to the drain instead; none ends it.
void Window_SetMessageDrain(HWND window, HWND drain);
HWND Window_GetMessageDrain(HWND window);

// The system's handle of the window, for the graphics kit.
void* Window_GetNativeHandle(HWND window);

intptr_t Window_DefaultProc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Message queue of the thread. Peek removes one message and never blocks.
int Message_Peek(MSG* message);
// Blocks until a message is waiting.
void Message_Wait();
// Waits at most that long for a new message; 1 when one arrived.
int Message_WaitTimeout(uint32_t milliseconds);
// Removes the first waiting message of that window only.
int Message_PeekWindow(MSG* message, HWND window);
intptr_t Message_Dispatch(const MSG* message);
void Message_PostQuit(int exitCode);
// Safe from any thread.
int Message_Post(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);

void Display_GetDesktopSize(int* width, int* height);
// 0 when the system found no display and fell back to drawing offscreen: no one
// could see a dialog. A run that asks for the offscreen driver has a display.
int Display_IsAvailable();
void Display_EnableScreenSaver(int enable);
void Display_ShowCursor(int show);
