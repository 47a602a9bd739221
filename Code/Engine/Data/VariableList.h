// Typed variable lists: small growable arrays of named values, mostly the
// argument lists of callbacks named in configuration files, parsed from texts
// such as "Speed=2.5|Name=Bob|7".
#pragma once

#include <cstdint>

enum VariableType : uint32_t
{
    VARIABLE_STRING = 0,   // a 1,024-byte text block
    VARIABLE_FLOAT = 1,    // one float
    VARIABLE_S32 = 2,      // one signed integer
    VARIABLE_HASH = 3,     // a name hash (white space skipped, upper-cased)
    VARIABLE_BOOL = 4,     // 0 or 1
    VARIABLE_VECTOR3D = 5, // three floats
    VARIABLE_POINTER = 6,  // the value pointer itself, not owned
    VARIABLE_ARRAY = 7,    // a nested list, owned
};

constexpr uint32_t kVariableTextSize = 1024;

struct Variable
{
    uint32_t nameHash; // 0 without a name
    void* value;
    uint32_t type;
};

struct VariableList
{
    int32_t count;
    Variable** variables;
    int32_t maximum; // 0: unlimited; else at most maximum - 1 variables
};

VariableList* VariableList_Create();
// Clears and frees the list and sets the pointer to none.
void VariableList_Destroy(VariableList** list);
// Frees every variable and its value; what pointer values point at is left alone.
void VariableList_Clear(VariableList* list);
// A negative maximum is ignored.
void VariableList_SetMax(VariableList* list, int32_t maximum);
// A new zeroed text variable at the end, or none when the maximum refuses it.
Variable* VariableList_Add(VariableList* list);
// Appends a deep copy (a pointer value is shared).
Variable* VariableList_AddCopy(VariableList* list, const Variable* variable);
// Deep copies of the variables from the first index on, with the same maximum.
VariableList* VariableList_Copy(const VariableList* list, int32_t firstIndex);
Variable* VariableList_GetAt(const VariableList* list, int32_t index);
Variable* VariableList_FindHash(const VariableList* list, uint32_t nameHash);
Variable* VariableList_Find(const VariableList* list, const char* name);
// Copies the first min(n, count) variable pointers; returns how many.
int32_t VariableList_GetValues(const VariableList* list, Variable** out, int32_t n);

// Appends a variable from a value text with an optional type prefix such as
// "(FP)"; without one the type follows from the characters of the text.
Variable* Variable_Parse(VariableList* list, const char* name, const char* text);
// Items separated by "|", each "name=value" or a value alone (double quotes
// keep an item together); at most 32 items of a text cut at 1,023 characters.
void VariableList_ParseArgs(VariableList* list, const char* text);

const char* Variable_GetString(const Variable* variable);
int32_t Variable_GetS32(const Variable* variable);
float Variable_GetFloat(const Variable* variable);
uint32_t Variable_GetHash(const Variable* variable);
// The first word of the value block whatever the type.
uint32_t Variable_GetRaw(const Variable* variable);
// Copies a value between existing variables by the destination's type.
void Variable_Assign(Variable* destination, const Variable* source);
