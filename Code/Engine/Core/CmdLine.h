// Readers of command-line options over the shared token list. An option is
// "-" and its name, compared without case. A reader that removes what it
// matched sets those token pointers to none; every reader skips none.
#pragma once

#include <cstdint>
#include <initializer_list>

template <typename T>
struct CmdLineOption
{
    const char* name;
    T* value;
};

// A flag, optionally followed by TRUE, YES, ON, FALSE, NO or OFF (any other
// following word is consumed and leaves the flag alone).
void CmdLine_GetFlags(int count, char** tokens, int remove, std::initializer_list<CmdLineOption<int32_t>> options);
// A number after the option; the option as the last token changes nothing.
void CmdLine_GetInts(int count, char** tokens, int remove, std::initializer_list<CmdLineOption<int32_t>> options);
// The text of the token after the option.
void CmdLine_GetStrings(int count, char** tokens, int remove, std::initializer_list<CmdLineOption<char*>> options);
