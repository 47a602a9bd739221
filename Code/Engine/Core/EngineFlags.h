// Feature flags: optional rendering features, each a bit that is available or
// not and on or off. A feature counts only when it is both.
#pragma once

#include <cstdint>

enum : uint32_t
{
    RWKILN_FLAGS_VIEWPORTEFFECTS = 1,
    RWKILN_FLAGS_MATERIALEFFECTS = 2,
    RWKILN_FLAGS_ANTIALIASING = 4,
    RWKILN_FLAGS_ANISOTROPIC = 8,
    RWKILN_FLAGS_HDRBLOOM = 16,
    RWKILN_FLAGS_FULLREFLECT = 32,
    RWKILN_FLAGS_DYNAMICCONTENT = 64,
    RWKILN_FLAGS_CHANGEDYNAMICCONTENT = 128,
};

void EngineFlags_SetAvailable(uint32_t bit, int on);
int EngineFlags_IsAvailable(uint32_t bit);
// Turns the bit on only while it is available and on is non-zero; otherwise off.
void EngineFlags_SetEnabled(uint32_t bit, int on);
int EngineFlags_IsEnabled(uint32_t bit);

// The defaults (1 to 32 available, only material effects on), then the lines
// of "Streams\Flags.txt" in the working folder when it exists: "*" makes the
// named flag available, "/" unavailable, "+" turns it on, "-" off.
void EngineFlags_Load();
