/*
 * Two bit masks, available and enabled, decide whether a feature counts as on. Loading sets the
 * defaults, then applies the file's lines in order through the public setters. Order matters,
 * because enabling a bit that is not available clears it: a "*" line has to come before the "+"
 * line of the same flag.
 */
#include "Engine/Core/EngineFlags.h"

#include "Platform/System/Files.h"

#include <cstring>
#include <strings.h>

namespace
{
struct FlagName
{
    const char* name;
    uint32_t bit;
};

constexpr FlagName kNames[] = {
    {"RWKILN_FLAGS_VIEWPORTEFFECTS", RWKILN_FLAGS_VIEWPORTEFFECTS},
    {"RWKILN_FLAGS_MATERIALEFFECTS", RWKILN_FLAGS_MATERIALEFFECTS},
    {"RWKILN_FLAGS_ANTIALIASING", RWKILN_FLAGS_ANTIALIASING},
    {"RWKILN_FLAGS_ANISOTROPIC", RWKILN_FLAGS_ANISOTROPIC},
    {"RWKILN_FLAGS_HDRBLOOM", RWKILN_FLAGS_HDRBLOOM},
    {"RWKILN_FLAGS_FULLREFLECT", RWKILN_FLAGS_FULLREFLECT},
    {"RWKILN_FLAGS_DYNAMICCONTENT", RWKILN_FLAGS_DYNAMICCONTENT},
    {"RWKILN_FLAGS_CHANGEDYNAMICCONTENT", RWKILN_FLAGS_CHANGEDYNAMICCONTENT},
};

struct Flags
{
    uint32_t available;
    uint32_t enabled;
};

Flags g_flags;

void ApplyLine(char* line)
{
    // A line ending in CR LF reads the same as one ending in LF.
    line[std::strcspn(line, "\r\n")] = '\0';
    if (!line[0])
        return;
    const char command = line[0];
    for (const FlagName& flag : kNames)
    {
        // The name has to fill the rest of the line, so a trailing blank makes the line match
        // nothing. "+rwkiln_flags_hdrbloom" matches despite its case and passes 16 to
        // EngineFlags_SetEnabled.
        if (strcasecmp(line + 1, flag.name) != 0)
            continue;
        switch (command)
        {
        case '+':
            EngineFlags_SetEnabled(flag.bit, 1);
            break;
        case '-':
            EngineFlags_SetEnabled(flag.bit, 0);
            break;
        case '*':
            EngineFlags_SetAvailable(flag.bit, 1);
            break;
        case '/':
            EngineFlags_SetAvailable(flag.bit, 0);
            break;
        default:
            break;
        }
    }
}
} // namespace

// The enabled mask is left alone: a feature that is on reads as off while unavailable and as on
// again once it is made available.
void EngineFlags_SetAvailable(uint32_t bit, int on)
{
    if (on)
        g_flags.available |= bit;
    else
        g_flags.available &= ~bit;
}

int EngineFlags_IsAvailable(uint32_t bit)
{
    return (g_flags.available & bit) ? 1 : 0;
}

void EngineFlags_SetEnabled(uint32_t bit, int on)
{
    if (on && EngineFlags_IsAvailable(bit))
        g_flags.enabled |= bit;
    else
        g_flags.enabled &= ~bit;
}

int EngineFlags_IsEnabled(uint32_t bit)
{
    // For a mask of several bits, one bit that is both available and enabled is enough to give 1.
    return (g_flags.available & g_flags.enabled & bit) ? 1 : 0;
}

void EngineFlags_Load()
{
    // Availability comes first because EngineFlags_SetEnabled tests it. The six bits add up to 63,
    // leaving 64 and 128 for the file to make available.
    g_flags.available = RWKILN_FLAGS_VIEWPORTEFFECTS | RWKILN_FLAGS_MATERIALEFFECTS | RWKILN_FLAGS_ANTIALIASING |
                        RWKILN_FLAGS_ANISOTROPIC | RWKILN_FLAGS_HDRBLOOM | RWKILN_FLAGS_FULLREFLECT;
    g_flags.enabled = 0;
    EngineFlags_SetEnabled(RWKILN_FLAGS_MATERIALEFFECTS, 1);
    EngineFlags_SetEnabled(RWKILN_FLAGS_DYNAMICCONTENT, 1);

    // Read from the working folder, never through the engine's file functions.
    FsFile* file = FsFile_Open("Streams\\Flags.txt", "r");
    // With no file the defaults stand.
    if (!file)
        return;
    char line[1024];
    while (FsFile_GetString(line, sizeof line, file))
        ApplyLine(line);
    FsFile_Close(file);
}
