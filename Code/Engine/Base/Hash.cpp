/*
 * Turns text or raw bytes into a 32-bit hash in one pass, weighting each character by its position
 * and a growing power of the multiplier, so order matters; sums wrap modulo 2^32.
 */
#include "Engine/Base/Hash.h"

namespace
{
bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

uint32_t Hash_String(const char* text, int skipWhiteSpace, int upperCase)
{
    // Null hashes to 0, the same as an empty string.
    if (!text)
        return 0;
    uint32_t hash = 0;
    uint32_t position = 1;
    uint32_t factor = kHashMultiplier;
    for (const char* p = text; *p; ++p)
    {
        char c = *p;
        if (skipWhiteSpace && IsWhiteSpace(c))
            continue;
        if (upperCase && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        const int32_t value = static_cast<signed char>(c);
        hash += static_cast<uint32_t>(value) * position * factor;
        factor *= kHashMultiplier;
        ++position;
    }
    return hash;
}

uint32_t Hash_Buffer(const void* bytes, size_t length)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    uint32_t hash = 0;
    uint32_t position = 1;
    uint32_t factor = kHashMultiplier;
    for (size_t i = 0; i < length; ++i)
    {
        // The added one makes zero bytes count: a single zero byte gives kHashMultiplier, an empty
        // buffer 0.
        hash += (static_cast<uint32_t>(p[i]) + 1u) * position * factor;
        factor *= kHashMultiplier;
        ++position;
    }
    return hash;
}
