/*
 * Shows a one-button SDL box, or prints the same text to standard error when told to or when SDL
 * cannot show it, and answers IDOK on every path, so the result never tells a caller that a box
 * failed.
 */
#include "Platform/Window/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
bool ToStandardError()
{
    const char* sink = std::getenv("KILN_MESSAGEBOX");
    return sink && std::strcmp(sink, "stderr") == 0;
}

void Print(const char* text, const char* caption)
{
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
}
} // namespace

int MessageBox_Show(HWND owner, const char* text, const char* caption, uint32_t type)
{
    if (ToStandardError())
    {
        Print(text, caption);
        return IDOK;
    }
    uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
    // The icon sits in bits 4 to 7, so the other bits are masked off first: 0x1030 (system-modal,
    // warning) gives 0x30.
    if ((type & 0xF0) == MB_ICONERROR)
        flags = SDL_MESSAGEBOX_ERROR;
    else if ((type & 0xF0) == MB_ICONWARNING)
        flags = SDL_MESSAGEBOX_WARNING;
    SDL_Window* parent = static_cast<SDL_Window*>(Window_GetNativeHandle(owner));
    if (SDL_ShowSimpleMessageBox(flags, caption ? caption : "", text ? text : "", parent) != 0)
        Print(text, caption); // no display to show it on
    return IDOK;
}
