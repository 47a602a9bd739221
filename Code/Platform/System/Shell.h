// The desktop's opener for web addresses. An address reaches it as one
// argument of a fixed program (xdg-open), never through a shell.
#pragma once

#include "Platform/Window/Window.h"

// 1 for an "http://" or "https://" address (the scheme in any case) with
// something after it and nothing but visible ASCII characters: no blank, no
// control character.
int Shell_IsWebAddress(const char* address);

// Opens a web address for the owner window (the desktop places the browser
// itself). 0 when the address is refused or the opener could not be started.
int Shell_OpenAddress(HWND owner, const char* address);

// For tests: fn gets each address that would be opened, in place of the
// opener, and its result is returned (none: the opener again).
typedef int (*ShellOpenFn)(const char* address);
void Shell_SetOpener(ShellOpenFn fn);
