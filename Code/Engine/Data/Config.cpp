/*
 * Turns a compiled configuration file into a doubly linked list of entries and answers typed
 * queries on it. A load hashes the source name to a cache path, then clones a list already in
 * memory or reads the stream; both ways end in a file record that ties the list's first entry to
 * its counted text block and two prefixes. That first entry is the handle, and lookups find the
 * record by walking back to it. The typed getters go through Config_FindEntry, then cut and
 * convert the text found. Config_Init must run before a load, since the entries and records come
 * from its pools.
 */
#include "Engine/Data/Config.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Base/Strings.h"
#include "Engine/Data/FileSys.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr int kMaxKeyParts = 100;
// Limits the items kept from one value, whatever room the caller offers: ten items read into ten
// slots fill eight, and the last two slots copy the first.
constexpr int kMaxListItems = 8;
constexpr size_t kPathBufferSize = 1024;

struct ConfigState
{
    Pool* entries;
    Pool* files;
    char path[kPathBufferSize];
};

ConfigState g_config;

// Serves both key names and cache paths. The files carry key hashes computed beforehand, so other
// flags here would make lookups in existing files miss.
uint32_t KeyHash(const char* text)
{
    return Hash_String(text, 1, 1);
}

// Appends after previous, or starts a list when there is none; on failure the list stays as it
// was. Nothing here sets next, so the walks that stop at a null next count on the pool handing out
// cleared memory.
ConfigEntry* NewEntry(ConfigEntry* previous)
{
    ConfigEntry* entry = static_cast<ConfigEntry*>(Pool_Alloc(g_config.entries));
    if (!entry)
        return nullptr;
    entry->previous = previous;
    if (previous)
        previous->next = entry;
    return entry;
}

// Takes over the block with a count of 1, which belongs to the file record about to be made. On
// failure the block is still the caller's.
ConfigText* NewText(char* block)
{
    ConfigText* text = static_cast<ConfigText*>(Mem_Alloc(sizeof(ConfigText), 4));
    if (text)
        *text = ConfigText{block, 1};
    return text;
}

void AddRefText(ConfigText* text)
{
    ++text->refCount;
}

// The last reference takes the characters with it, so key and value pointers must not be kept past
// the release of their handle.
void ReleaseText(ConfigText* text)
{
    if (text && --text->refCount <= 0)
    {
        Mem_Free(text->block);
        Mem_Free(text);
    }
}

// Takes over one reference to text without raising the count: a first read passes on the initial
// 1, and a clone adds its own afterwards.
ConfigFile* NewFile(ConfigEntry* first, ConfigText* text, uint32_t pathHash)
{
    ConfigFile* file = static_cast<ConfigFile*>(Pool_Alloc(g_config.files));
    if (file)
    {
        file->first = first;
        file->text = text;
        file->pathHash = pathHash;
    }
    return file;
}

void FreeEntries(ConfigEntry* entry)
{
    while (entry)
    {
        // Fetched before the free, because the entry must not be read after it.
        ConfigEntry* next = entry->next;
        Pool_Free(g_config.entries, entry);
        entry = next;
    }
}

void FreeFile(ConfigFile* file)
{
    ReleaseText(file->text);
    Pool_Free(g_config.files, file);
}

// Compares addresses, not contents: a file record is found by the very entry that heads its list.
int MatchFirstEntry(void* entry, void* data)
{
    return static_cast<ConfigFile*>(entry)->first == data;
}

int MatchPathHash(void* entry, void* data)
{
    return static_cast<ConfigFile*>(entry)->pathHash == *static_cast<uint32_t*>(data);
}

// None becomes the empty prefix, which lookups skip; longer text is cut to 1,023 characters.
void SetPrefix(char* prefix, const char* text)
{
    std::snprintf(prefix, kConfigPrefixSize, "%s", text ? text : "");
}

// The value split at the separator in a private copy; at most kMaxListItems
// items are kept, the returned count is the whole count.
struct Items
{
    // The item pointers lead into this string's own buffer, so an Items object must stay where it
    // was built: the pointers in a copy would still lead into the first one.
    std::string copy;
    char* item[kMaxListItems];
    // Can exceed the array size, so an exact test such as count != 3 also rejects longer values,
    // while loops over the items must go by Kept().
    int count;

    Items(const char* value, const char* separator) : copy(value)
    {
        count = String_Tokenise(copy.data(), item, kMaxListItems, separator, 0);
    }
    int Kept() const { return count < kMaxListItems ? count : kMaxListItems; }
};

// Splits one item (already a private piece) in place.
int SplitItem(char* text, const char* separator, char** parts, int maximum)
{
    return String_Tokenise(text, parts, maximum, separator, 0);
}

// Needs slot 0 filled and from at least 1, otherwise memcpy would copy a slot onto itself. With
// width 2, from 2 and n 4, elements 0 and 1 go to 4 and 5, then to 6 and 7.
template <typename T>
void CopyFirst(T* slots, uint32_t from, uint32_t n, uint32_t width)
{
    for (uint32_t i = from; i < n; ++i)
        std::memcpy(slots + i * width, slots, sizeof(T) * width);
}

// Wraps instead of clamping: 300 gives 44 and -1 gives 255.
uint8_t LowByte(const char* text)
{
    return static_cast<uint8_t>(String_ReadInt(text));
}

// A single value read through convert; out may be none to test for the key.
template <typename T, typename Convert>
int ReadValue(const ConfigEntry* handle, const char* key, T* out, Convert convert)
{
    const char* value = Config_GetValue(handle, key);
    if (!value)
        return 0;
    // With no out the text is not converted at all, so a malformed value still counts as present.
    if (out)
        *out = convert(value);
    return 1;
}

// The outputs are written only once the count matches, so a value of another shape changes none of
// them. The integers are not scaled: "255:128:0" gives 255.0, 128.0 and 0.0.
template <int N>
int ReadColour(const ConfigEntry* handle, const char* key, float* const (&out)[N])
{
    const char* value = Config_GetValue(handle, key);
    if (!value)
        return 0;
    Items items(value, ":");
    if (items.count != N)
        return 0;
    for (int i = 0; i < N; ++i)
        *out[i] = static_cast<float>(String_ReadInt(items.item[i]));
    return 1;
}

// Splits twice, into items and then into numbers. With width 2 and n 4, "1,2|3,4" returns 2 and
// slots 2 and 3 both become 1,2.
uint32_t ReadVectorList(const ConfigEntry* handle, const char* key, float* slots, uint32_t n, int width)
{
    const char* value = Config_GetValue(handle, key);
    if (!value)
        return 0;
    Items items(value, "|");
    const uint32_t read = static_cast<uint32_t>(items.Kept()) < n ? static_cast<uint32_t>(items.Kept()) : n;
    for (uint32_t i = 0; i < read; ++i)
    {
        char* parts[3];
        // The count is the whole one, so a fourth number in an item of width 3 fails here too. A
        // skipped item still counts in read, and if it is the first, whatever the caller left in
        // slot 0 is copied onwards.
        if (SplitItem(items.item[i], ",", parts, 3) != width)
            continue;
        for (int c = 0; c < width; ++c)
            slots[i * width + c] = String_ReadFloat(parts[c]);
    }
    if (read > 0)
        CopyFirst(slots, read, n, static_cast<uint32_t>(width));
    return read;
}
} // namespace

// Can run again: both pools are dropped first, which ends the handles given out before.
void Config_Init()
{
    if (g_config.entries)
        Pool_Release(&g_config.entries);
    if (g_config.files)
        Pool_Release(&g_config.files);
    g_config.entries = Pool_Create(sizeof(ConfigEntry), alignof(ConfigEntry));
    g_config.files = Pool_Create(sizeof(ConfigFile), alignof(ConfigFile));
}

Pool* Config_GetEntryPool()
{
    return g_config.entries;
}

Pool* Config_GetFilePool()
{
    return g_config.files;
}

// The path is made without the data folder, because the file functions put that in front
// themselves.
ConfigEntry* Config_Load(const char* source)
{
    char path[64];
    Cache_PathForName(path, sizeof path, source, 0, "cfb");
    return Config_ReadCompiled(path);
}

ConfigEntry* Config_ReadCompiled(const char* cachePath)
{
    // A clone has its own entries and prefixes, so a section set through one handle does not
    // affect another handle of the same file.
    if (ConfigFile* loaded = Config_FindLoaded(cachePath))
        return Config_Clone(loaded);
    // The reader needs the size to bound its block and its lengths. A missing file gives 0 here
    // and is then caught by the stream test.
    const uint32_t size = File_GetSize(cachePath, 1);
    RwStream* stream = File_OpenStream(cachePath, "rb");
    if (!stream)
        return nullptr;
    ConfigEntry* handle = Config_ReadStream(stream, size, KeyHash(cachePath));
    Stream_Close(stream);
    return handle;
}

// A record is key length, padded key, key hash, value length, padded value and depth, each number
// taking four bytes. The block is as large as the file, which is more than the texts need. The
// stream stays open for the caller to close.
ConfigEntry* Config_ReadStream(RwStream* stream, uint32_t fileSize, uint32_t pathHash)
{
    if (!g_config.entries || fileSize < 4)
        return nullptr;
    // The zero fill supplies the terminators, as Stream_ReadString stores the characters alone.
    char* block = static_cast<char*>(Mem_Calloc(fileSize, 4));
    if (!block)
        return nullptr;
    // Each length is bounded by the bytes left, so the texts stay inside the
    // block: a record takes at least two bytes more of the file than of it.
    uint64_t left = fileSize;
    uint32_t offset = 0;
    ConfigEntry* first = nullptr;
    ConfigEntry* last = nullptr;
    uint32_t keyLength;
    while (left >= 4 && Stream_ReadU32(stream, &keyLength))
    {
        left -= 4;
        ConfigEntry* entry = NewEntry(last);
        if (!entry)
            break;
        if (!first)
            first = entry;
        last = entry;
        char* key = block + offset;
        // Set at once, so that a record broken off midway still has valid text pointers when it
        // stays in the list.
        entry->key = entry->value = key;
        const uint64_t keyField = Stream_PaddedLength(keyLength);
        // The padded length is tested before the key is stored and before the value's address is
        // worked out from it.
        if (keyField > left || !Stream_ReadString(stream, key, keyLength))
            break;
        left -= keyField;
        char* value = key + keyLength + 1;
        entry->value = value;
        if (left < 4 || !Stream_ReadU32(stream, &entry->keyHash))
            break;
        left -= 4;
        uint32_t valueLength;
        if (left < 4 || !Stream_ReadU32(stream, &valueLength))
            break;
        left -= 4;
        const uint64_t valueField = Stream_PaddedLength(valueLength);
        if (valueField > left || !Stream_ReadString(stream, value, valueLength))
            break;
        left -= valueField;
        if (left < 4 || !Stream_ReadU32(stream, &entry->depth))
            break;
        left -= 4;
        // The texts are packed without padding: a key of 3 and a value of 5 characters take 4 + 6
        // = 10 bytes here, but 8 + 8 in the file.
        offset += keyLength + 1 + valueLength + 1;
    }
    // No entries, no text or no file record all lead to the clean-up below, where the block is
    // freed directly only if no ConfigText owns it.
    ConfigText* text = first ? NewText(block) : nullptr;
    ConfigFile* file = text ? NewFile(first, text, pathHash) : nullptr;
    if (!file)
    {
        FreeEntries(first);
        if (text)
            ReleaseText(text);
        else
            Mem_Free(block);
        return nullptr;
    }
    return first;
}

// Duplicates the entries but points them at the source's texts, so no characters are copied. The
// source's section and sub-section are not carried over.
ConfigEntry* Config_Clone(ConfigFile* source)
{
    if (!source)
        return nullptr;
    ConfigEntry* first = nullptr;
    ConfigEntry* last = nullptr;
    for (const ConfigEntry* e = source->first; e; e = e->next)
    {
        ConfigEntry* entry = NewEntry(last);
        if (!entry)
            break;
        entry->key = e->key;
        entry->value = e->value;
        entry->depth = e->depth;
        entry->keyHash = e->keyHash;
        if (!first)
            first = entry;
        last = entry;
    }
    ConfigFile* file = first ? NewFile(first, source->text, source->pathHash) : nullptr;
    if (!file)
    {
        FreeEntries(first);
        return nullptr;
    }
    // Counted last, so the failure path above has no reference to give back.
    AddRefText(source->text);
    return first;
}

void Config_Release(ConfigEntry* handle)
{
    if (!handle)
        return;
    // Looked up while the links are whole, since the search walks back through them to the head.
    if (ConfigFile* file = Config_GetFile(handle))
        FreeFile(file);
    if (handle->previous)
        handle->previous->next = nullptr;
    FreeEntries(handle);
}

// Accepts an entry anywhere in the list, because the walk back ends at the head that the file
// record stores. Its cost grows with the distance from the head, and each keyed lookup pays it.
ConfigFile* Config_GetFile(const ConfigEntry* entry)
{
    if (!entry || !g_config.files)
        return nullptr;
    while (entry->previous)
        entry = entry->previous;
    return static_cast<ConfigFile*>(Pool_ForEach(g_config.files, MatchFirstEntry, const_cast<ConfigEntry*>(entry)));
}

ConfigFile* Config_FindLoaded(const char* cachePath)
{
    if (!g_config.files)
        return nullptr;
    // Has to be the same hash that Config_ReadCompiled stores in the record. Only the hash is
    // compared, so paths that share one count as the same file.
    uint32_t hash = KeyHash(cachePath);
    return static_cast<ConfigFile*>(Pool_ForEach(g_config.files, MatchPathHash, &hash));
}

void Config_SetSection(ConfigEntry* handle, const char* text)
{
    if (ConfigFile* file = Config_GetFile(handle))
        SetPrefix(file->section, text);
}

void Config_SetSubSection(ConfigEntry* handle, const char* text)
{
    if (ConfigFile* file = Config_GetFile(handle))
        SetPrefix(file->subSection, text);
}

// The pointer leads into the file record itself: its text changes with the next Config_SetSection,
// and it ends with the handle.
const char* Config_GetSection(const ConfigEntry* handle)
{
    const ConfigFile* file = Config_GetFile(handle);
    return file && file->section[0] ? file->section : nullptr;
}

const char* Config_GetSubSection(const ConfigEntry* handle)
{
    const ConfigFile* file = Config_GetFile(handle);
    return file && file->subSection[0] ? file->subSection : nullptr;
}

// The old prefixes are copied out first, because the getters return the very buffers that the
// setters then overwrite. Scopes on one handle must end in reverse order, and the handle must
// outlive them.
ConfigScope::ConfigScope(ConfigEntry* handle, const char* section, const char* subSection) : handle_(handle)
{
    const char* oldSection = Config_GetSection(handle);
    const char* oldSubSection = Config_GetSubSection(handle);
    std::snprintf(section_, sizeof section_, "%s", oldSection ? oldSection : "");
    std::snprintf(subSection_, sizeof subSection_, "%s", oldSubSection ? oldSubSection : "");
    Config_SetSection(handle, section);
    Config_SetSubSection(handle, subSection);
}

ConfigScope::~ConfigScope()
{
    Config_SetSection(handle_, section_[0] ? section_ : nullptr);
    Config_SetSubSection(handle_, subSection_[0] ? subSection_ : nullptr);
}

// A null part ends the list early. The buffer is emptied first, so no part may be the result of an
// earlier call. "Car" and "Wheel" give length 3, then 3 + 2 + 5 = 10 for "Car::Wheel".
const char* Config_Path(std::initializer_list<const char*> parts)
{
    size_t length = 0;
    g_config.path[0] = '\0';
    for (const char* part : parts)
    {
        if (!part)
            break;
        const int written = std::snprintf(g_config.path + length, sizeof g_config.path - length, "%s%s",
                                          length ? "::" : "", part);
        // snprintf reports the length it wanted, not what fitted, so the sum can pass the end of
        // the buffer. It is pulled back before the remaining size could wrap below zero.
        length += static_cast<size_t>(written);
        if (length >= sizeof g_config.path - 1)
        {
            length = sizeof g_config.path - 1;
            break;
        }
    }
    return g_config.path;
}

// Matches by depth and hash, not by text. With section "Car" and key "Wheel::Size" there are three
// parts, so candidates lie at depth 2 and need "Wheel" at depth 1 and "Car" at depth 0 before
// them. Entries before start are no candidates but still serve as ancestors.
ConfigEntry* Config_FindEntry(const ConfigEntry* start, const char* key)
{
    if (!start || !key)
        return nullptr;
    std::string path;
    if (const ConfigFile* file = Config_GetFile(start))
    {
        for (const char* prefix : {file->section, file->subSection})
        {
            if (prefix[0])
                path.append(prefix).append("::");
        }
    }
    path += key;

    char* parts[kMaxKeyParts];
    // Cuts path in place and leaves parts pointing into it, so path must not change until the
    // hashes are made.
    const int count = String_Tokenise(path.data(), parts, kMaxKeyParts, "::", 1);
    if (count <= 0 || count > kMaxKeyParts)
        return nullptr;
    uint32_t hashes[kMaxKeyParts];
    for (int i = 0; i < count; ++i)
        hashes[i] = KeyHash(parts[i]);
    const uint32_t depth = static_cast<uint32_t>(count - 1);
    const uint32_t last = hashes[count - 1];
    if (last == 0)
        return nullptr;

    for (const ConfigEntry* entry = start; entry; entry = entry->next)
    {
        if (entry->depth != depth || entry->keyHash != last)
            continue;
        // Each ancestor is the nearest earlier entry one level up.
        const ConfigEntry* ancestor = entry->previous;
        int level = count - 2;
        // Level falls below 0 only when the whole chain matched. A one-part key starts at -1 and
        // passes at once; a mismatch rejects this candidate alone, and the scan goes on.
        for (; level >= 0; --level, ancestor = ancestor->previous)
        {
            while (ancestor && ancestor->depth != static_cast<uint32_t>(level))
                ancestor = ancestor->previous;
            if (!ancestor || ancestor->keyHash != hashes[level])
                break;
        }
        if (level < 0)
            return const_cast<ConfigEntry*>(entry);
    }
    return nullptr;
}

// Relies on the depth-first order: a child directly follows its parent, so a next entry that is
// not deeper means there is none. Config_NextSibling then steps through the rest.
ConfigEntry* Config_FirstChild(const ConfigEntry* handle, const char* key)
{
    const ConfigEntry* entry = Config_FindEntry(handle, key);
    if (!entry || !entry->next || entry->next->depth <= entry->depth)
        return nullptr;
    return entry->next;
}

ConfigEntry* Config_NextSibling(const ConfigEntry* entry)
{
    if (!entry)
        return nullptr;
    // Deeper entries are descendants of this one and are passed over: from the first of depths 1,
    // 2, 2, 1 the walk lands on the fourth.
    for (ConfigEntry* next = entry->next; next; next = next->next)
    {
        if (next->depth == entry->depth)
            return next;
        if (next->depth < entry->depth)
            return nullptr;
    }
    return nullptr;
}

const char* Config_GetEntryValue(const ConfigEntry* entry)
{
    return entry ? entry->value : nullptr;
}

const char* Config_GetValue(const ConfigEntry* handle, const char* key)
{
    return Config_GetEntryValue(Config_FindEntry(handle, key));
}

char* Config_GetStringCopy(const ConfigEntry* handle, const char* key)
{
    const char* value = Config_GetValue(handle, key);
    return value ? String_Duplicate(value) : nullptr;
}

// The result tells whether the key exists, even if its text was cut; with no buffer the call is a
// plain test.
int Config_GetString(const ConfigEntry* handle, const char* key, char* buffer, size_t size)
{
    const char* value = Config_GetValue(handle, key);
    if (buffer && size > 0)
        std::snprintf(buffer, size, "%s", value ? value : "");
    return value != nullptr;
}

int Config_GetFloat(const ConfigEntry* handle, const char* key, float* out)
{
    return ReadValue(handle, key, out, String_ReadFloat);
}

int Config_GetInt(const ConfigEntry* handle, const char* key, int32_t* out)
{
    return ReadValue(handle, key, out, [](const char* value) { return Float_ToInt32(String_ReadFloat(value)); });
}

int Config_GetUInt(const ConfigEntry* handle, const char* key, uint32_t* out)
{
    return ReadValue(handle, key, out, [](const char* value) { return Float_ToUInt32(String_ReadFloat(value)); });
}

int Config_GetBool(const ConfigEntry* handle, const char* key, int32_t* out)
{
    return ReadValue(handle, key, out, String_ParseBool);
}

// Keeps a missing key apart from a stored false in a single result, where Config_GetBool needs
// both its return value and out.
int Config_GetBoolOr2(const ConfigEntry* handle, const char* key)
{
    const char* value = Config_GetValue(handle, key);
    return value ? String_ParseBool(value) : 2;
}

// With n 4, "5|6" returns 2 and leaves 5, 6, 5, 5. When no item is read the slots stay as they
// were.
uint32_t Config_GetFloats(const ConfigEntry* handle, const char* key, float* out, uint32_t n)
{
    const char* value = Config_GetValue(handle, key);
    if (!value)
        return 0;
    Items items(value, "|");
    const uint32_t read = static_cast<uint32_t>(items.Kept()) < n ? static_cast<uint32_t>(items.Kept()) : n;
    for (uint32_t i = 0; i < read; ++i)
        out[i] = String_ReadFloat(items.item[i]);
    if (read > 0)
        CopyFirst(out, read, n, 1);
    return read;
}

int Config_GetVector2(const ConfigEntry* handle, const char* key, float* out)
{
    const char* value = Config_GetValue(handle, key);
    if (!value)
        return 0;
    Items items(value, ",");
    if (items.count != 2)
        return 0;
    out[0] = String_ReadFloat(items.item[0]);
    out[1] = String_ReadFloat(items.item[1]);
    return 1;
}

int Config_GetVector3(const ConfigEntry* handle, const char* key, float* out)
{
    const char* value = Config_GetValue(handle, key);
    if (!value)
        return 0;
    Items items(value, ",");
    if (items.count != 3)
        return 0;
    for (int i = 0; i < 3; ++i)
        out[i] = String_ReadFloat(items.item[i]);
    return 1;
}

// Returns 1 as soon as the key exists, however many items it holds, so the caller needs defaults
// in place: "4" changes x alone, and "1,2,3,4" changes x and y but not z.
int Config_GetVector2or3(const ConfigEntry* handle, const char* key, float* x, float* y, float* z)
{
    const char* value = Config_GetValue(handle, key);
    if (!value)
        return 0;
    Items items(value, ",");
    if (items.count >= 1)
        *x = String_ReadFloat(items.item[0]);
    if (items.count >= 2)
        *y = String_ReadFloat(items.item[1]);
    if (z && items.count == 3)
        *z = String_ReadFloat(items.item[2]);
    return 1;
}

uint32_t Config_GetVector2List(const ConfigEntry* handle, const char* key, float* pairs, uint32_t n)
{
    return ReadVectorList(handle, key, pairs, n, 2);
}

uint32_t Config_GetVector3List(const ConfigEntry* handle, const char* key, float* vectors, uint32_t n)
{
    return ReadVectorList(handle, key, vectors, n, 3);
}

int Config_GetRGBA(const ConfigEntry* handle, const char* key, uint8_t* rgba)
{
    const char* value = Config_GetValue(handle, key);
    if (!value)
        return 0;
    Items items(value, ",");
    if (items.count != 3 && items.count != 4)
        return 0;
    for (int i = 0; i < 3; ++i)
        rgba[i] = LowByte(items.item[i]);
    rgba[3] = items.count == 4 ? LowByte(items.item[3]) : 255;
    return 1;
}

// "10:20:30|1:2:3:4" with n 3 yields 10,20,30,255, then 1,2,3,4, then the first colour again. An
// item of fewer than three parts leaves its slot but is counted; one of more than four uses its
// first four.
uint32_t Config_GetRGBAList(const ConfigEntry* handle, const char* key, uint8_t* colours, uint32_t n)
{
    const char* value = Config_GetValue(handle, key);
    if (!value)
        return 0;
    Items items(value, "|");
    const uint32_t read = static_cast<uint32_t>(items.Kept()) < n ? static_cast<uint32_t>(items.Kept()) : n;
    for (uint32_t i = 0; i < read; ++i)
    {
        char* parts[4];
        const int count = SplitItem(items.item[i], ":", parts, 4);
        if (count < 3)
            continue;
        for (int c = 0; c < 3; ++c)
            colours[i * 4 + c] = LowByte(parts[c]);
        colours[i * 4 + 3] = count >= 4 ? LowByte(parts[3]) : 255;
    }
    if (read > 0)
        CopyFirst(colours, read, n, 4);
    return read;
}

int Config_GetColour3(const ConfigEntry* handle, const char* key, float* r, float* g, float* b)
{
    return ReadColour<3>(handle, key, {r, g, b});
}

int Config_GetColour4(const ConfigEntry* handle, const char* key, float* r, float* g, float* b, float* a)
{
    return ReadColour<4>(handle, key, {r, g, b, a});
}
