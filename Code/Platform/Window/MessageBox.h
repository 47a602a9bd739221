// Message boxes. With KILN_MESSAGEBOX=stderr a box prints "CAPTION: TEXT" to
// standard error and returns at once, as if OK were pressed.
#pragma once

#include "Platform/Window/Window.h"

enum : uint32_t
{
    MB_OK = 0x00000000u,
    MB_OKCANCEL = 0x00000001u,
    MB_ICONERROR = 0x00000010u,
    MB_ICONWARNING = 0x00000030u,
    MB_ICONINFORMATION = 0x00000040u,
    MB_SYSTEMMODAL = 0x00001000u,
};

enum : int
{
    IDOK = 1,
    IDCANCEL = 2,
};

int MessageBox_Show(HWND owner, const char* text, const char* caption, uint32_t type);
