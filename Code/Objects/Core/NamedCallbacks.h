// Functions found by name: game modules register their callbacks before the
// files that name them are read. Only the names' hashes are kept, so lookups
// ignore letter case (white space counts).
#pragma once

typedef void (*NamedFn)();

void NamedCallbacks_Init();
void NamedCallbacks_Shutdown();
// No check for a name already there: the earlier registration keeps winning.
void NamedCallbacks_RegisterFn(const char* name, NamedFn fn);
// The function of the first entry of the name's hash, or none.
NamedFn NamedCallbacks_FindFn(const char* name);

template <typename F>
inline void NamedCallbacks_Register(const char* name, F* fn)
{
    NamedCallbacks_RegisterFn(name, reinterpret_cast<NamedFn>(fn));
}

// The function cast back to the type its slot holds.
template <typename F>
inline F NamedCallbacks_Find(const char* name)
{
    return reinterpret_cast<F>(NamedCallbacks_FindFn(name));
}
