/*
 * Keeps a pool of name hashes paired with function pointers and answers a lookup by walking that
 * pool. NamedCallbacks_Init must come first: until then registrations are dropped without a word
 * and lookups give none.
 */
#include "Objects/Core/NamedCallbacks.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Pool.h"

namespace
{
struct NamedCallback
{
    uint32_t nameHash;
    NamedFn fn;
};

Pool* g_entries;

uint32_t NameHash(const char* name)
{
    return Hash_String(name, 0, 1);
}
} // namespace

void NamedCallbacks_Init()
{
    // A second call keeps the entries already registered.
    if (!g_entries)
        g_entries = Pool_Create(sizeof(NamedCallback), alignof(NamedCallback));
}

void NamedCallbacks_Shutdown()
{
    Pool_Release(&g_entries);
}

void NamedCallbacks_RegisterFn(const char* name, NamedFn fn)
{
    if (!g_entries || !name)
        return;
    NamedCallback* entry = static_cast<NamedCallback*>(Pool_Alloc(g_entries));
    if (!entry)
        return;
    entry->nameHash = NameHash(name);
    entry->fn = fn;
}

NamedFn NamedCallbacks_FindFn(const char* name)
{
    // An empty name finds nothing.
    if (!g_entries || !name || !*name)
        return nullptr;
    uint32_t hash = NameHash(name);
    auto* entry = static_cast<NamedCallback*>(Pool_ForEach(g_entries, Pool_MatchHash, &hash));
    return entry ? entry->fn : nullptr;
}
