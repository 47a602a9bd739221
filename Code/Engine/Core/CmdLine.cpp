/*
 * Options are found by scanning the whole token list once for each requested name, and values are
 * written through the pointers the caller supplies. The three readers share one walk and differ in
 * how they treat the token after the option. A value is written only on a match, so callers preset
 * their defaults. With remove set, matched slots become null and later readers pass over them,
 * while the count and the positions of the other tokens stay the same.
 */
#include "Engine/Core/CmdLine.h"

#include <cstdlib>
#include <strings.h>

namespace
{
bool IsOption(const char* token)
{
    return token && token[0] == '-';
}

bool Matches(const char* token, const char* name)
{
    return IsOption(token) && name && strcasecmp(token + 1, name) == 0;
}

// Calls found(i) for each token that names the option; found returns how many
// tokens after it were consumed.
template <typename Found>
void Walk(int count, char** tokens, const char* name, Found found)
{
    // The skip keeps a consumed value from being tested as an option itself. The walk goes on to
    // the end, so the last of several equal options wins.
    for (int i = 0; i < count; ++i)
        if (Matches(tokens[i], name))
            i += found(i);
}

void Remove(char** tokens, int index, int consumed, int remove)
{
    if (!remove)
        return;
    // consumed is 0 or 1, and 1 only when a following token exists, so index + consumed stays
    // inside the list.
    for (int k = 0; k <= consumed; ++k)
        tokens[index + k] = nullptr;
}
} // namespace

void CmdLine_GetFlags(int count, char** tokens, int remove, std::initializer_list<CmdLineOption<int32_t>> options)
{
    if (!tokens)
        return;
    for (const CmdLineOption<int32_t>& option : options)
    {
        Walk(count, tokens, option.name, [&](int i) {
            const char* next = i + 1 < count ? tokens[i + 1] : nullptr;
            int consumed = 0;
            // A null slot, left by an earlier removal, counts like the end of the list. In "-quiet
            // -Width 640" the token after -quiet is an option, so the flag becomes 1 and nothing
            // is consumed.
            if (!next || IsOption(next))
            {
                *option.value = 1;
            }
            else
            {
                if (!strcasecmp(next, "TRUE") || !strcasecmp(next, "YES") || !strcasecmp(next, "ON"))
                    *option.value = 1;
                else if (!strcasecmp(next, "FALSE") || !strcasecmp(next, "NO") || !strcasecmp(next, "OFF"))
                    *option.value = 0;
                consumed = 1;
            }
            Remove(tokens, i, consumed, remove);
            return consumed;
        });
    }
}

void CmdLine_GetInts(int count, char** tokens, int remove, std::initializer_list<CmdLineOption<int32_t>> options)
{
    if (!tokens)
        return;
    for (const CmdLineOption<int32_t>& option : options)
    {
        Walk(count, tokens, option.name, [&](int i) {
            const char* next = i + 1 < count ? tokens[i + 1] : nullptr;
            // A leading "-" does not end the search for a value here: "-Width -5" stores -5.
            if (!next)
                return 0;
            *option.value = static_cast<int32_t>(std::strtol(next, nullptr, 10));
            Remove(tokens, i, 1, remove);
            return 1;
        });
    }
}

void CmdLine_GetStrings(int count, char** tokens, int remove, std::initializer_list<CmdLineOption<char*>> options)
{
    if (!tokens)
        return;
    for (const CmdLineOption<char*>& option : options)
    {
        Walk(count, tokens, option.name, [&](int i) {
            char* next = i + 1 < count ? tokens[i + 1] : nullptr;
            // The token's own pointer is stored, without a copy; removal clears the list slot and
            // leaves the text alone.
            if (!next)
                return 0;
            *option.value = next;
            Remove(tokens, i, 1, remove);
            return 1;
        });
    }
}
