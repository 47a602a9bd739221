// The engine's 32-bit name hash: h = c1*1*M + c2*2*M^2 + ... with M = 0x600937.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kHashMultiplier = 0x600937u;

// Characters count as signed bytes. skipWhiteSpace drops white space (it takes
// no position); upperCase maps a-z onto A-Z.
uint32_t Hash_String(const char* text, int skipWhiteSpace, int upperCase);
// Each byte counts as its unsigned value plus one.
uint32_t Hash_Buffer(const void* bytes, size_t length);
