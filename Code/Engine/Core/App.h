// The application shell: command line, main window and its procedure, the
// movie backdrop and the global accessors. Its start and main loop (WinMain)
// sit in the layer above (Main/Main.h).
#pragma once

#include "Platform/Window/Window.h"

#include <cstdint>

struct AppRecord
{
    HWND window;
    void* instance;
    int showCommand;
    int32_t fullscreen; // 1 when the video mode is exclusive full-screen
};

// Makes the shared token list from the command-line text: at most ten
// tokens, a double-quoted run being one.
void App_SetCommandLine(const char* commandLine);
int App_InitGlobals();
int App_InitRecord();
int App_RegisterClass(void* instance);
void App_UnregisterClass();
HWND App_CreateWindow(void* instance);
intptr_t App_WndProc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void App_LockSystemKeys(int unlock);
// The black top-most window over the whole desktop while movies play.
int App_CreateBackdrop(void* instance);
void App_ShowBackdrop();
void App_HideBackdrop();
void App_PumpBackdrop();
intptr_t App_BackdropWndProc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);
HWND App_GetBackdrop();
// Measured once at start, for the backdrop.
void App_SetDesktopSize(int width, int height);
void App_DestroyWindow();
[[noreturn]] void App_Terminate();
// The local date and time in the C library's calendar form: 24 characters and
// a line feed. The buffer holds at least 26 bytes.
void App_GetTimeString(char* buffer);
// Opens a web address ("http://" or "https://", no blanks or control
// characters) with the desktop's opener, the main window its owner; 0 when
// refused or the opener could not start.
int App_OpenAddress(const char* address);

AppRecord* App_GetRecord();
int App_GetWidth();
int App_GetHeight();
void App_SetScreenSize(int width, int height);
HWND App_GetWindow();
int App_IsPAL();
void App_SetPAL(int pal);
void App_SetLanguage(int language);
int App_GetLanguage();
// The shared token list of the command line; *count gets the token count.
char** App_GetArgs(int* count);
void App_SetQuit(int quit);
int App_GetQuit();
int App_IsActive();
int App_GetLeftButton();
int App_GetRightButton();

// The engine modules' view of the system.
uint32_t System_GetTimeMs();
int System_IsPAL();
void System_SetLanguage(int language);
int System_GetLanguage();
[[noreturn]] void System_Terminate();
char** System_GetArgs(int* count);
