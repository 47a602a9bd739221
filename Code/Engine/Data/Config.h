// Compiled configuration files ("cfb"): a depth-first list of key/value
// entries read from the cache folder, looked up by "::"-joined key paths
// matched on name hashes, and typed getters over the value texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

struct Pool;
struct RwStream;

struct ConfigEntry
{
    const char* key;   // into the file's shared text block
    const char* value; // likewise
    uint32_t depth;    // 0 at the top; a child is one deeper than its parent
    uint32_t keyHash;  // Hash_String of the key, white space skipped, upper-cased; 0 never matches
    ConfigEntry* next;
    ConfigEntry* previous;
};

// Several handles of one file share one text block.
struct ConfigText
{
    char* block;
    int32_t refCount;
};

constexpr size_t kConfigPrefixSize = 1024;

struct ConfigFile
{
    ConfigEntry* first; // the handle
    ConfigText* text;
    uint32_t pathHash; // of the cache path it was read from
    char section[kConfigPrefixSize];
    char subSection[kConfigPrefixSize];
};

void Config_Init();
Pool* Config_GetEntryPool();
Pool* Config_GetFilePool();

// The compiled file of a source name ("[Cache]\xx\xxxxxxxx.cfb"); none when
// it cannot be read. A file already loaded is shared, not read again.
ConfigEntry* Config_Load(const char* source);
ConfigEntry* Config_ReadCompiled(const char* cachePath);
// Reads the records of a stream of fileSize bytes into a new file record.
// A record that does not fit in what is left ends the list there.
ConfigEntry* Config_ReadStream(RwStream* stream, uint32_t fileSize, uint32_t pathHash);
ConfigEntry* Config_Clone(ConfigFile* file);
// Releases the handle's file record and its entries; none is ignored.
void Config_Release(ConfigEntry* handle);
ConfigFile* Config_GetFile(const ConfigEntry* entry);
ConfigFile* Config_FindLoaded(const char* cachePath);

// Path prefixes that lookups through the handle go under; none clears.
void Config_SetSection(ConfigEntry* handle, const char* text);
void Config_SetSubSection(ConfigEntry* handle, const char* text);
const char* Config_GetSection(const ConfigEntry* handle);
const char* Config_GetSubSection(const ConfigEntry* handle);

// Sets the handle's section and sub-section (none clears) for its lifetime,
// then puts back the ones it found.
class ConfigScope
{
public:
    ConfigScope(ConfigEntry* handle, const char* section, const char* subSection);
    ~ConfigScope();
    ConfigScope(const ConfigScope&) = delete;
    ConfigScope& operator=(const ConfigScope&) = delete;

private:
    ConfigEntry* handle_;
    char section_[kConfigPrefixSize];
    char subSection_[kConfigPrefixSize];
};

// The parts joined with "::" in one shared buffer (cut at 1,023 characters),
// valid until the next call.
const char* Config_Path(std::initializer_list<const char*> parts);
// The entry of the key path under the prefixes, searched from start onwards.
ConfigEntry* Config_FindEntry(const ConfigEntry* start, const char* key);
ConfigEntry* Config_FirstChild(const ConfigEntry* handle, const char* key);
// The next entry at the same depth before any shallower one, or none.
ConfigEntry* Config_NextSibling(const ConfigEntry* entry);
const char* Config_GetEntryValue(const ConfigEntry* entry);

// Typed getters: a missing key gives 0 (or none) and leaves the outputs alone.
const char* Config_GetValue(const ConfigEntry* handle, const char* key);
// A copy for the caller to Mem_Free.
char* Config_GetStringCopy(const ConfigEntry* handle, const char* key);
// At most size - 1 characters and a terminator; a missing key leaves it empty.
int Config_GetString(const ConfigEntry* handle, const char* key, char* buffer, size_t size);
int Config_GetFloat(const ConfigEntry* handle, const char* key, float* out);
// The value read as a float and truncated towards 0.
int Config_GetInt(const ConfigEntry* handle, const char* key, int32_t* out);
int Config_GetUInt(const ConfigEntry* handle, const char* key, uint32_t* out);
// TRUE, YES, ON or 1; with no out it only tells whether the key exists.
int Config_GetBool(const ConfigEntry* handle, const char* key, int32_t* out);
// 2 when the key is missing.
int Config_GetBoolOr2(const ConfigEntry* handle, const char* key);
// "|"-separated floats into n slots; slots after the last item copy the first.
// Returns the items read.
uint32_t Config_GetFloats(const ConfigEntry* handle, const char* key, float* out, uint32_t n);
// Exactly two or three ","-separated floats.
int Config_GetVector2(const ConfigEntry* handle, const char* key, float* out);
int Config_GetVector3(const ConfigEntry* handle, const char* key, float* out);
// x and y from the first two items, z (when asked) only from exactly three.
int Config_GetVector2or3(const ConfigEntry* handle, const char* key, float* x, float* y, float* z);
// "|"-separated items of "," floats; an item of another shape leaves its slot.
uint32_t Config_GetVector2List(const ConfigEntry* handle, const char* key, float* pairs, uint32_t n);
uint32_t Config_GetVector3List(const ConfigEntry* handle, const char* key, float* vectors, uint32_t n);
// "r,g,b[,a]" as bytes; alpha 255 when absent.
int Config_GetRGBA(const ConfigEntry* handle, const char* key, uint8_t* rgba);
// "|"-separated "r:g:b[:a]" colours of four bytes each.
uint32_t Config_GetRGBAList(const ConfigEntry* handle, const char* key, uint8_t* colours, uint32_t n);
// Exactly three or four ":"-separated integers, as floats.
int Config_GetColour3(const ConfigEntry* handle, const char* key, float* r, float* g, float* b);
int Config_GetColour4(const ConfigEntry* handle, const char* key, float* r, float* g, float* b, float* a);

