/*
 * Holds the program-wide state, such as command-line arguments, screen size, language and quit
 * flag, and runs the main window and a black backdrop window. App_InitGlobals zeroes the size and
 * App_InitRecord then sets the default, so they run in that order, and both the command line and
 * the record must be ready before App_CreateWindow. The window procedure turns messages into flags
 * that the getters report. The System functions at the end forward to their App counterparts or
 * the timer.
 */
#include "Engine/Core/App.h"

#include "Engine/Base/Strings.h"
#include "Engine/Core/CmdLine.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/VideoMode.h"
#include "Engine/Input/DInput.h"
#include "Kits/Graphics/Core/RwCore.h"
#include "Platform/System/Shell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace
{
constexpr int kMaxArgs = 10;
constexpr const char* kClassName = "ZoltAppClass";
constexpr const char* kTitle = "RwKILN Application";
constexpr const char* kBackdropClass = "Blank";

struct AppGlobals
{
    const char* title;
    int width;
    int height;
    int quit;
    int leftButton;
    int rightButton;
    int language;
    int active;
    char commandLine[1024];
    // These point into commandLine above, so they change whenever that buffer is filled again.
    char* args[kMaxArgs];
    int argCount;
    int32_t pal;
    int desktopWidth;
    int desktopHeight;
    HWND backdrop;
};

AppRecord g_record;
AppRecord* g_app = nullptr;
AppGlobals g_globals;
} // namespace

void App_SetCommandLine(const char* commandLine)
{
    // Text beyond 1023 characters is cut off, and a null command line becomes an empty one with no
    // arguments.
    std::snprintf(g_globals.commandLine, sizeof g_globals.commandLine, "%s", commandLine ? commandLine : "");
    // Quotes are on, so a quoted path with spaces stays one argument. The count found can pass
    // kMaxArgs, hence the clamp on the next line.
    const int found = String_TokeniseWhitespace(g_globals.commandLine, g_globals.args, kMaxArgs, 1);
    g_globals.argCount = found < kMaxArgs ? found : kMaxArgs;
}

// The arguments, desktop size and PAL flag are left alone, so values set earlier survive this
// call.
int App_InitGlobals()
{
    g_globals.title = kTitle;
    g_globals.width = 0;
    g_globals.height = 0;
    g_globals.quit = 0;
    g_globals.language = 0;
    return 1;
}

int App_InitRecord()
{
    App_ResetVideoModeChoice();
    g_record.fullscreen = 0;
    g_globals.active = 1;
    // Until this is set, App_GetRecord and App_GetWindow return null and App_DestroyWindow does
    // nothing.
    g_app = &g_record;
    g_globals.width = 640;
    g_globals.height = 480;
    return 1;
}

int App_RegisterClass(void* instance)
{
    return Window_RegisterClass(kClassName, App_WndProc);
}

void App_UnregisterClass()
{
    Window_UnregisterClass(kClassName);
}

// Returns the window without storing it in the record, which is where App_GetWindow and
// App_DestroyWindow look for it.
HWND App_CreateWindow(void* instance)
{
    // Arguments can replace the default 640 by 480, so this has to come before the window is made.
    CmdLine_GetInts(g_globals.argCount, g_globals.args, 0,
                    {{"Width", &g_globals.width}, {"Height", &g_globals.height}});
    HWND window = Window_Create(kClassName, g_globals.title, WS_POPUP | WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT,
                                g_globals.width, g_globals.height);
    if (window)
        Display_EnableScreenSaver(0);
    return window;
}

intptr_t App_WndProc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message)
    {
    case WM_CLOSE:
        // The system asks the game to end: the main loop stops, and the window
        // stays until the engine drawing into it has stopped.
        Message_PostQuit(0);
        return 0;
    case WM_DESTROY:
        // Posted here as well, so the main loop also ends when the window is destroyed without a
        // WM_CLOSE. The screen saver that App_CreateWindow turned off comes back on.
        Message_PostQuit(0);
        App_LockSystemKeys(1);
        Display_EnableScreenSaver(1);
        return 0;
    // Answered here so that default handling does not run, such as the menu and Alt key actions of
    // WM_SYSKEYDOWN.
    case WM_SIZE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_MOUSEMOVE:
    case WM_HOTKEY:
        return 0;
    case WM_ACTIVATE:
        g_globals.active = wParam != 0;
        return 0;
    case WM_ACTIVATEAPP:
        // Input follows the activation of the whole program, while the active flag above follows
        // this window.
        DInput_SetActive(wParam != 0);
        return Window_DefaultProc(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
        // Swallowing the command keeps the screen saver from starting.
        if (wParam == SC_SCREENSAVE)
            return 0;
        return Window_DefaultProc(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
        // Only the current state is kept, so a press and release between two reads goes unseen.
        g_globals.leftButton = 1;
        return 0;
    case WM_LBUTTONUP:
        g_globals.leftButton = 0;
        return 0;
    case WM_RBUTTONDOWN:
        g_globals.rightButton = 1;
        return 0;
    case WM_RBUTTONUP:
        g_globals.rightButton = 0;
        return 0;
    default:
        return Window_DefaultProc(window, message, wParam, lParam);
    }
}

void App_LockSystemKeys(int unlock)
{
    // The system keys stay with the desktop on this platform.
}

// App_SetDesktopSize has to run first, because the backdrop takes its size from there and an
// existing one is not resized later.
int App_CreateBackdrop(void* instance)
{
    if (!Window_RegisterClass(kBackdropClass, App_BackdropWndProc))
        return 0;
    g_globals.backdrop = Window_Create(kBackdropClass, kBackdropClass, WS_POPUP | WS_VISIBLE, 0, 0,
                                       g_globals.desktopWidth, g_globals.desktopHeight);
    if (g_globals.backdrop)
        Window_SetTopMost(g_globals.backdrop, 1);
    return g_globals.backdrop != nullptr;
}

intptr_t App_BackdropWndProc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_ERASEBKGND)
    {
        Window_FillBlack(window);
        return 0;
    }
    return Window_DefaultProc(window, message, wParam, lParam);
}

void App_ShowBackdrop()
{
    RwEngineSetFocus(0);
    // A second call keeps the backdrop that is already up.
    if (!g_globals.backdrop)
        App_CreateBackdrop(g_app ? g_app->instance : nullptr);
}

void App_HideBackdrop()
{
    RwEngineSetFocus(1);
    if (g_globals.backdrop)
        Window_Destroy(g_globals.backdrop);
    // Cleared so that the next App_ShowBackdrop makes a new window. The class is unregistered
    // after the window is gone, since a class with a live window cannot be removed, and
    // App_CreateBackdrop registers it again.
    g_globals.backdrop = nullptr;
    Window_UnregisterClass(kBackdropClass);
}

void App_PumpBackdrop()
{
    if (!g_globals.backdrop)
        return;
    Window_Show(g_globals.backdrop, SW_SHOW);
    Window_Update(g_globals.backdrop);
    MSG message{};
    // Only the backdrop's messages are taken, so those for the main window stay queued for its own
    // loop.
    while (Message_PeekWindow(&message, g_globals.backdrop))
        Message_Dispatch(&message);
}

HWND App_GetBackdrop() { return g_globals.backdrop; }

void App_SetDesktopSize(int width, int height)
{
    g_globals.desktopWidth = width;
    g_globals.desktopHeight = height;
}

void App_DestroyWindow()
{
    if (g_app)
        Window_Destroy(g_app->window);
}

// _Exit skips destructors and atexit handlers and need not write out buffered output, so the
// streams are flushed first.
void App_Terminate()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

// The buffer needs 26 bytes: 24 characters of date and time, the line break and the terminator. %e
// pads the day with a space, which keeps the length fixed.
void App_GetTimeString(char* buffer)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(buffer, 26, "%a %b %e %H:%M:%S %Y\n", &local);
}

int App_OpenAddress(const char* address)
{
    return Shell_OpenAddress(App_GetWindow(), address);
}

AppRecord* App_GetRecord() { return g_app; }
int App_GetWidth() { return g_globals.width; }
int App_GetHeight() { return g_globals.height; }

// Changes only the stored numbers; an open window keeps its size.
void App_SetScreenSize(int width, int height)
{
    g_globals.width = width;
    g_globals.height = height;
}

HWND App_GetWindow() { return g_app ? g_app->window : nullptr; }
int App_IsPAL() { return g_globals.pal; }
void App_SetPAL(int pal) { g_globals.pal = pal; }
void App_SetLanguage(int language) { g_globals.language = language; }
int App_GetLanguage() { return g_globals.language; }

// The array belongs to this module and must not be freed. Entries at or past *count may be stale
// or null.
char** App_GetArgs(int* count)
{
    if (count)
        *count = g_globals.argCount;
    return g_globals.args;
}

// This flag is separate from the posted quit message: closing the window does not set it.
void App_SetQuit(int quit) { g_globals.quit = quit; }
int App_GetQuit() { return g_globals.quit; }
int App_IsActive() { return g_globals.active; }
int App_GetLeftButton() { return g_globals.leftButton; }
int App_GetRightButton() { return g_globals.rightButton; }

uint32_t System_GetTimeMs() { return Timer_GetMs(); }
int System_IsPAL() { return App_IsPAL(); }
void System_SetLanguage(int language) { App_SetLanguage(language); }
int System_GetLanguage() { return App_GetLanguage(); }
void System_Terminate() { App_Terminate(); }
char** System_GetArgs(int* count) { return App_GetArgs(count); }
