/*
 * Reads truth values, numbers and substrings out of C strings and cuts strings into tokens in
 * place. Null text reads as false, zero or not found. The tokeniser writes terminators into the
 * caller's buffer and stores pointers into it, so the buffer must be writable and must outlive the
 * tokens. The float conversions test the range before casting, because C++ leaves an out-of-range
 * cast undefined.
 */
#include "Engine/Base/Strings.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char Lower(char c)
{
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
} // namespace

int String_ParseBool(const char* text)
{
    if (!text)
        return 0;
    return strcasecmp(text, "TRUE") == 0 || strcasecmp(text, "YES") == 0 || strcasecmp(text, "ON") == 0 ||
           std::strcmp(text, "1") == 0;
}

// An empty pattern matches at the start of the text, but empty text gives none even then.
const char* String_FindNoCase(const char* text, const char* pattern)
{
    if (!text || !pattern || !*text)
        return nullptr;
    for (const char* start = text; *start; ++start)
    {
        const char* t = start;
        const char* p = pattern;
        while (*p && *t && Lower(*t) == Lower(*p))
            ++t, ++p;
        if (!*p)
            return start;
    }
    return nullptr;
}

char* String_FindNoCase(char* text, const char* pattern)
{
    return const_cast<char*>(String_FindNoCase(static_cast<const char*>(text), pattern));
}

int String_Tokenise(char* text, char** tokens, int maximum, const char* delimiter, int quotes)
{
    if (!text || !*text)
        return 0;
    // An empty delimiter would match with length 0 and never split anything, so it is taken as
    // white space.
    if (delimiter && !*delimiter)
        delimiter = nullptr;
    const size_t delimiterLength = delimiter ? std::strlen(delimiter) : 0;
    int count = 1;
    if (tokens && maximum > 0)
        tokens[0] = text;
    // The slot of the token being read, or null when that token is not stored.
    char** current = tokens && maximum > 0 ? &tokens[0] : nullptr;
    bool quoted = false;
    char* p = text;
    while (*p)
    {
        if (quotes && *p == '"')
        {
            if (!quoted)
            {
                quoted = true;
                // For "a b" c with quotes on, the start moves past the opening quote and the
                // closing one becomes the terminator, giving a b and c.
                if (current && *current == p)
                    *current = p + 1;
            }
            else
            {
                quoted = false;
                *p = '\0';
            }
            ++p;
            continue;
        }
        if (quoted)
        {
            ++p;
            continue;
        }
        size_t separator = 0;
        if (delimiter)
        {
            if (std::strncmp(p, delimiter, delimiterLength) == 0)
                separator = delimiterLength;
        }
        else
        {
            while (IsWhiteSpace(p[separator]))
                ++separator;
        }
        if (separator == 0)
        {
            ++p;
            continue;
        }
        *p = '\0';
        // Delimiters are taken one at a time, so a,,b split at commas gives a, an empty token and
        // b. A white space run counts once, but a leading run still leaves an empty first token.
        p += separator;
        current = nullptr;
        if (tokens && count < maximum)
        {
            tokens[count] = p;
            current = &tokens[count];
        }
        ++count;
    }
    return count;
}

int String_TokeniseWhitespace(char* text, char** tokens, int maximum, int quotes)
{
    return String_Tokenise(text, tokens, maximum, nullptr, quotes);
}

uint32_t String_ParseHex(const char* text, const char** end)
{
    uint32_t value = 0;
    const char* p = text;
    if (p)
    {
        for (; *p; ++p)
        {
            int digit;
            if (*p >= '0' && *p <= '9')
                digit = *p - '0';
            else if (*p >= 'A' && *p <= 'F')
                digit = *p - 'A' + 10;
            else if (*p >= 'a' && *p <= 'f')
                digit = *p - 'a' + 10;
            else
                break;
            // One more digit would overflow 32 bits. Reading 123456789 stops with 0x12345678 and
            // *end at the 9.
            if (value > 0x0FFFFFFFu)
                break;
            value = value * 16u + static_cast<uint32_t>(digit);
        }
    }
    if (end)
        *end = p;
    return value;
}

float String_ReadFloat(const char* text)
{
    return text ? static_cast<float>(std::strtod(text, nullptr)) : 0.0f;
}

int32_t String_ReadInt(const char* text)
{
    // Text 4294967295 fits in 64 bits and comes out as -1.
    return text ? static_cast<int32_t>(static_cast<uint32_t>(std::strtoll(text, nullptr, 10))) : 0;
}

int32_t Float_ToInt32(float value)
{
    // Written as a negated test so that not-a-number fails it too. The lower literal rounds to
    // -2147483648.0f, and that exact value gets the same INT32_MIN here.
    if (!(value > -2147483649.0f && value < 2147483648.0f))
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

uint32_t Float_ToUInt32(float value)
{
    if (!(value > -9223372036854775808.0f && value < 9223372036854775808.0f))
        return 0; // the low word of 0x8000000000000000
    // Going through 64 bits makes -1.0f into 0xFFFFFFFF and wraps 5000000000.0f to 705032704.
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

uint32_t Flags_Set(uint32_t word, uint32_t bits, int on)
{
    return on ? (word | bits) : (word & ~bits);
}
