// The registry of interface callbacks that configuration files name by text,
// and the standard callbacks the layer registers for itself.
#pragma once

#include <cstdint>

struct KiFrontEnd;
struct VariableList;

// (argument list, the page or element that fires it, the front end that holds it).
typedef uint32_t (*KiCallbackFn)(VariableList* args, void* owner, KiFrontEnd* context);

struct KiCallbackEntry
{
    uint32_t nameHash; // Hash_String, white space skipped, upper-cased
    KiCallbackFn function;
};

// Appends an entry; a name registered again keeps resolving to its first.
void KiCallback_Register(const char* name, KiCallbackFn function);
// The first entry of that name in registration order, or none.
KiCallbackEntry* KiCallback_Find(const char* name);
// 0 when the entry or its function is missing.
uint32_t KiCallback_Call(const KiCallbackEntry* entry, VariableList* args, void* owner, KiFrontEnd* context);
// Splits "Name,arguments": the registered entry of the name, and a new
// argument list (none when there are no arguments) that the caller owns.
KiCallbackEntry* KiCallback_FindText(const char* text, VariableList** args);
void KiCallback_RegisterStandard();
