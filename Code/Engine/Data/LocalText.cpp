/*
 * Loads a language's "key=text" files into one shared table and answers look-ups by key hash and
 * variant number. Choosing a language sets the system language and loads two files, the platform's
 * own first. Each line either defines a macro or stores a text whose macros are expanded there and
 * then, so a macro must be defined before the texts that use it. The table must be set up before
 * anything is loaded; without it loads do nothing and look-ups give an empty text.
 */
#include "Engine/Data/LocalText.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Core/App.h"
#include "Engine/Data/FileSys.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
constexpr size_t kLanguagePrefixLength = 16; // "SkeletonLanguage"
constexpr const char* kPlatformTag = "PC";

const char* const kLanguageNames[kLanguageCount] = {
    "SkeletonLanguageEnglish",   "SkeletonLanguageJapanese",  "SkeletonLanguageGerman",
    "SkeletonLanguageFrench",    "SkeletonLanguageSpanish",   "SkeletonLanguageItalian",
    "SkeletonLanguageDutch",     "SkeletonLanguagePortuguese", "SkeletonLanguageFinnish",
    "SkeletonLanguageNorwegian", "SkeletonLanguageSwedish",   "SkeletonLanguagePolish",
    "SkeletonLanguageDanish",    "SkeletonLanguageRussian",   "SkeletonLanguageCzech",
    "SkeletonLanguageHungarian", "SkeletonLanguageSlovak",
};

// One text, owned by the entry. Entries with the same hash are told apart by variant, numbered
// from 0 in the order they were loaded.
struct TextEntry
{
    uint32_t keyHash;
    char* text;
    int32_t variant;
};

struct MacroEntry
{
    uint32_t nameHash; // white space skipped, case kept
    char* name;        // with its angle brackets
    char* value;
};

struct TextTable
{
    char* languages[kLanguageCount];
    Pool* texts;
    char defaultText[kLocalTextSize];
    Pool* macros;
};

TextTable* g_table = nullptr;

void AddLanguageName(int index, const char* fullName)
{
    // The slot must still be empty, or its old copy would be lost. "SkeletonLanguageGerman" is
    // kept as "German", the form used in file names and in language.txt.
    if (!g_table->languages[index] && std::strlen(fullName) > kLanguagePrefixLength)
        g_table->languages[index] = String_Duplicate(fullName + kLanguagePrefixLength);
}

struct VariantQuery
{
    uint32_t hash;
    int32_t variant;
};

// A nonzero result ends the pool walk, which then returns this entry; callbacks that must see the
// whole pool return 0.
int MatchVariant(void* entry, void* data)
{
    const TextEntry* e = static_cast<const TextEntry*>(entry);
    const VariantQuery* q = static_cast<const VariantQuery*>(data);
    return e->keyHash == q->hash && e->variant == q->variant;
}

struct Counter
{
    uint32_t hash;
    int count;
};

int CountHash(void* entry, void* data)
{
    Counter* counter = static_cast<Counter*>(data);
    if (static_cast<const TextEntry*>(entry)->keyHash == counter->hash)
        ++counter->count;
    return 0;
}

int FreeText(void* entry, void* data)
{
    Mem_Free(static_cast<TextEntry*>(entry)->text);
    return 0;
}

int FreeMacro(void* entry, void* data)
{
    MacroEntry* macro = static_cast<MacroEntry*>(entry);
    Mem_Free(macro->name);
    Mem_Free(macro->value);
    return 0;
}

struct Expansion
{
    char text[kLocalTextSize];
};

// Replaces every occurrence of one macro, searching on after each value.
int ExpandOne(void* entry, void* data)
{
    const MacroEntry* macro = static_cast<const MacroEntry*>(entry);
    Expansion* expansion = static_cast<Expansion*>(data);
    const size_t nameLength = std::strlen(macro->name);
    const size_t valueLength = std::strlen(macro->value);
    // An empty name would match at p without moving it on, so the loop below could run forever.
    if (nameLength == 0 || !std::strstr(expansion->text, macro->name))
        return 0;
    char result[kLocalTextSize];
    size_t length = 0;
    const char* p = expansion->text;
    // One byte is held back for the terminator; both copies below are cut to what is left, so a
    // long expansion is truncated.
    const size_t room = sizeof result - 1;
    while (*p && length < room)
    {
        const char* found = std::strstr(p, macro->name);
        const size_t plain = found ? size_t(found - p) : std::strlen(p);
        const size_t copied = plain < room - length ? plain : room - length;
        std::memcpy(result + length, p, copied);
        length += copied;
        if (!found)
            break;
        const size_t inserted = valueLength < room - length ? valueLength : room - length;
        std::memcpy(result + length, macro->value, inserted);
        length += inserted;
        // Going on behind the name in the source, not in the result, keeps a value that contains
        // its own macro from expanding again: with "<A>" as "x<A>", "<A>!" becomes "x<A>!".
        p = found + nameLength;
    }
    result[length] = '\0';
    std::memcpy(expansion->text, result, length + 1);
    return 0;
}

struct MacroQuery
{
    uint32_t hash;
};

int MatchMacro(void* entry, void* data)
{
    return static_cast<const MacroEntry*>(entry)->nameHash == static_cast<const MacroQuery*>(data)->hash;
}

// Cuts the text to the buffer; with a size of 0 nothing is written, but the buffer is still
// returned.
char* CopyOut(const char* text, char* buffer, size_t size)
{
    if (!buffer)
        return nullptr;
    if (size > 0)
        std::snprintf(buffer, size, "%s", text);
    return buffer;
}

// The key and its surrounding white space trimmed, in place.
char* Trim(char* text)
{
    // The cast matters: isspace is undefined for negative values, which bytes above 127 become
    // where char is signed.
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    size_t length = std::strlen(text);
    while (length > 0 && std::isspace(static_cast<unsigned char>(text[length - 1])))
        text[--length] = '\0';
    return text;
}
} // namespace

void LocalText_Init()
{
    if (g_table)
        return;
    // Zeroed memory is relied on: AddLanguageName fills only empty slots, and the default text
    // starts empty.
    g_table = static_cast<TextTable*>(Mem_Calloc(sizeof(TextTable), alignof(TextTable)));
    g_table->texts = Pool_Create(sizeof(TextEntry), alignof(TextEntry));
    g_table->macros = Pool_Create(sizeof(MacroEntry), alignof(MacroEntry));
    for (int i = 0; i < kLanguageCount; ++i)
        AddLanguageName(i, kLanguageNames[i]);
}

void LocalText_Shutdown()
{
    if (!g_table)
        return;
    // The strings go before their pools, since the entries hold the only pointers to them.
    Pool_ForEach(g_table->texts, FreeText, nullptr);
    Pool_ForEach(g_table->macros, FreeMacro, nullptr);
    Pool_Release(&g_table->texts);
    Pool_Release(&g_table->macros);
    for (char* name : g_table->languages)
        Mem_Free(name);
    Mem_Free(g_table);
    g_table = nullptr;
}

void LocalText_LoadLanguage(const char* folder, int language)
{
    if (!g_table || !folder)
        return;
    int index = System_GetLanguage();
    char path[kLocalTextSize];
    // -1 takes the language from the first line of language.txt. A missing file gives index 0,
    // English; a first line that matches no name keeps the current system language.
    if (language == -1)
    {
        std::snprintf(path, sizeof path, "%s\\language.txt", folder);
        void* file = File_Open(path, "r");
        if (!file)
        {
            index = 0;
        }
        else
        {
            char line[kLocalTextSize];
            if (File_GetLine(line, sizeof line, file))
            {
                for (int i = 0; i < kLanguageCount; ++i)
                {
                    if (g_table->languages[i] && strcasecmp(line, g_table->languages[i]) == 0)
                    {
                        index = i;
                        break;
                    }
                }
            }
            File_Close(file);
        }
    }
    else
    {
        index = language;
    }
    System_SetLanguage(index);
    const char* name = LocalText_GetLanguageName(index);
    if (!name)
        return;
    // Index 2 loads "German_PC.txt", then "German.txt". A key found once in each has the
    // platform's text as variant 0 and the general one as variant 1.
    std::snprintf(path, sizeof path, "%s\\%s_%s.txt", folder, name, kPlatformTag);
    LocalText_LoadFile(path);
    std::snprintf(path, sizeof path, "%s\\%s.txt", folder, name);
    LocalText_LoadFile(path);
}

void LocalText_LoadFile(const char* path)
{
    if (!g_table)
        return;
    void* file = File_Open(path, "r");
    if (!file)
        return;
    char line[kLocalTextSize];
    while (File_GetLine(line, sizeof line, file))
    {
        const size_t length = std::strlen(line);
        if (length > 0 && line[length - 1] == '\r')
            line[length - 1] = '\0';
        // Only the first "=" splits, so a text may hold more of them. The key is trimmed but the
        // text is not: "A = B=C" gives the key "A" and the text " B=C".
        char* equals = std::strchr(line, '=');
        if (!equals)
            continue;
        *equals = '\0';
        const char* text = equals + 1;
        char* key = Trim(line);
        if (key[0] == '<')
        {
            LocalText_DefineMacro(key, text);
            continue;
        }
        const uint32_t hash = LocalText_HashKey(key);
        char expanded[kLocalTextSize];
        // The expanded text is what gets stored, so redefining a macro later does not change texts
        // already loaded.
        LocalText_ExpandMacros(expanded, sizeof expanded, text);
        // Skipped lines use up no variant number. Hash 0 stands for no key in the look-ups, so it
        // must not be stored.
        if (hash == 0 || expanded[0] == '\0')
            continue;
        // Counted before the new entry joins the pool: the first text of a key gets 0, the second
        // 1.
        const int variant = LocalText_CountVariants(hash);
        TextEntry* entry = static_cast<TextEntry*>(Pool_Alloc(g_table->texts));
        if (!entry)
            break;
        entry->keyHash = hash;
        entry->variant = variant;
        entry->text = String_Duplicate(expanded);
    }
    File_Close(file);
}

char* LocalText_Get(const char* key, int variant, char* buffer, size_t size)
{
    if (!key || !buffer)
        return nullptr;
    return LocalText_GetByHash(LocalText_HashKey(key), variant, buffer, size);
}

char* LocalText_GetByHash(uint32_t keyHash, int variant, char* buffer, size_t size)
{
    if (!buffer)
        return nullptr;
    // Stays the answer when the key or that exact variant is not found; there is no fall-back to
    // variant 0.
    const char* text = g_table ? g_table->defaultText : "";
    if (g_table && keyHash != 0)
    {
        VariantQuery query{keyHash, variant};
        if (const TextEntry* entry = static_cast<const TextEntry*>(Pool_ForEach(g_table->texts, MatchVariant, &query)))
            text = entry->text;
    }
    return CopyOut(text, buffer, size);
}

uint32_t LocalText_HashKey(const char* key)
{
    // White space is skipped as for macro names, but case is not kept, so keys differing only in
    // case share their variants.
    return key ? Hash_String(key, 1, 1) : 0;
}

int LocalText_Exists(const char* key, int variant)
{
    if (!key || !g_table)
        return 0;
    VariantQuery query{LocalText_HashKey(key), variant};
    return query.hash != 0 && Pool_ForEach(g_table->texts, MatchVariant, &query) != nullptr;
}

int LocalText_CountVariants(uint32_t keyHash)
{
    if (!g_table)
        return 0;
    // Walks the whole pool. Variants run from 0 to one less than this count, so a caller can pick
    // any number below it.
    Counter counter{keyHash, 0};
    Pool_ForEach(g_table->texts, CountHash, &counter);
    return counter.count;
}

void LocalText_DefineMacro(const char* name, const char* value)
{
    if (!g_table || !name || !*name)
        return;
    MacroQuery query{Hash_String(name, 1, 0)};
    MacroEntry* macro = static_cast<MacroEntry*>(Pool_ForEach(g_table->macros, MatchMacro, &query));
    // A redefinition reuses the entry. The name is replaced too, because spellings that differ
    // only in white space share a hash while ExpandOne searches for the exact characters.
    if (macro)
    {
        Mem_Free(macro->name);
        Mem_Free(macro->value);
    }
    else
    {
        macro = static_cast<MacroEntry*>(Pool_Alloc(g_table->macros));
        if (!macro)
            return;
    }
    macro->nameHash = query.hash;
    macro->name = String_Duplicate(name);
    macro->value = String_Duplicate(value ? value : "");
}

char* LocalText_ExpandMacros(char* out, size_t size, const char* text)
{
    // Working on a copy lets out and text be the same buffer. Each macro gets one pass in pool
    // order, so a macro named inside another's value expands only if its turn comes later.
    Expansion expansion;
    std::snprintf(expansion.text, sizeof expansion.text, "%s", text ? text : "");
    if (g_table)
        Pool_ForEach(g_table->macros, ExpandOne, &expansion);
    return CopyOut(expansion.text, out, size);
}

const char* LocalText_GetLanguageName(int index)
{
    if (!g_table || index < 0 || index >= kLanguageCount)
        return nullptr;
    // The table owns this string; it is valid until LocalText_Shutdown.
    return g_table->languages[index];
}
