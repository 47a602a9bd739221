/*
 * Turns a group name into a hashed archive path and swaps the open archive for that one. Mounting
 * by file name takes the unforced route, so the single-archive switch stops it as well.
 */
#include "Game/Setup/Archive.h"

#include "Engine/Base/Hash.h"
#include "Engine/Data/Wad.h"

#include <cstdio>
#include <cstring>

namespace
{
uint32_t g_singleWad = 0;
}

void Game_MakeWadPath(const char* group, char* out, uint32_t size)
{
    char digits[9];
    // Padded to eight digits, so a small hash still has its leading folder digit: 0xab12cd gives
    // Resource\0\00ab12cd.wad.
    std::snprintf(digits, sizeof digits, "%.8x", group ? Hash_String(group, 1, 1) : 0u);
    std::snprintf(out, size, "Resource\\%c\\%s.wad", digits[0], digits);
}

uint32_t Game_MountWad(const char* group, uint32_t force)
{
    if (!force && g_singleWad)
        return 0;
    Wad_Close();
    char path[32];
    Game_MakeWadPath(group, path, sizeof path);
    return Wad_Open(path, 1) ? 1 : 0;
}

uint32_t Game_MountWadOfFile(const char* path)
{
    const char* name = path ? std::strrchr(path, '\\') : nullptr;
    name = name ? name + 1 : path ? path : "";
    char group[260];
    std::snprintf(group, sizeof group, "%s", name);
    const size_t length = std::strlen(group);
    if (length > 4)
        group[length - 4] = '\0';
    return Game_MountWad(group, 0);
}

void Game_SetSingleWad(uint32_t on)
{
    g_singleWad = on ? 1 : 0;
}

uint32_t Game_IsSingleWad()
{
    return g_singleWad;
}
