/*
 * Turns argument texts into lists of typed values and reads, copies and converts those values.
 * VariableList_ParseArgs splits a text into items and passes each non-empty one to Variable_Parse,
 * which appends a variable, settles its type and lets FillValue build the value. An array value is
 * itself a list and may be parsed by ParseArgs again, so parsing, copying and freeing all recurse.
 * The type decides what the value pointer means and who frees it, so it must not change once the
 * value is set.
 */
#include "Engine/Data/VariableList.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Strings.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
constexpr int kMaxArgs = 32;

struct Prefix
{
    const char* text;
    VariableType type;
};

// In the order they are tried.
const Prefix kPrefixes[] = {
    {"(FP)", VARIABLE_FLOAT},      {"(S32)", VARIABLE_S32},         {"(STRING)", VARIABLE_STRING},
    {"(HASH)", VARIABLE_HASH},     {"(BOOL)", VARIABLE_BOOL},       {"(VECTOR3D)", VARIABLE_VECTOR3D},
    {"(POINTER)", VARIABLE_POINTER}, {"(ARRAY)", VARIABLE_ARRAY},
};

// Names, lookups and "(HASH)" values all go through here, so a stored hash can be compared
// directly with that of a variable's name.
uint32_t NameHash(const char* name)
{
    return Hash_String(name, 1, 1);
}

// Used to allocate, copy and assign, so the three agree on the block's size. Pointers and arrays
// give 0 because they have no plain block to copy.
size_t ValueSize(uint32_t type)
{
    switch (type)
    {
    case VARIABLE_STRING:
        return kVariableTextSize;
    case VARIABLE_FLOAT:
    case VARIABLE_S32:
    case VARIABLE_HASH:
    case VARIABLE_BOOL:
        return 4;
    case VARIABLE_VECTOR3D:
        return 12;
    default:
        return 0;
    }
}

void FreeValue(Variable* variable)
{
    // A nested list has blocks of its own, so it is destroyed rather than just freed. A pointer
    // value belongs to someone else and is only dropped.
    if (variable->type == VARIABLE_ARRAY)
    {
        VariableList* nested = static_cast<VariableList*>(variable->value);
        VariableList_Destroy(&nested);
    }
    else if (variable->type != VARIABLE_POINTER)
    {
        Mem_Free(variable->value);
    }
    variable->value = nullptr;
}

// Infers the type of a value text without a prefix.
VariableType InferType(const char* text)
{
    bool dot = false, digit = false, colon = false, other = false;
    for (const char* p = text; *p && !other; ++p)
    {
        if (*p == '.')
            dot = true;
        else if (std::isdigit(static_cast<unsigned char>(*p)))
            digit = true;
        else if (*p == ':')
            colon = true;
        else
            other = true;
    }
    // "2.5" is a float, "7" an integer and "1:2:3" a vector. A letter, sign or space makes the
    // text a string, so "-5" without a prefix is stored as text.
    if (dot && digit && !other)
        return VARIABLE_FLOAT;
    if (other || dot)
        return VARIABLE_STRING;
    if (digit && colon)
        return VARIABLE_VECTOR3D;
    return VARIABLE_S32;
}

void ReadVector(const char* text, float* out)
{
    char copy[kVariableTextSize];
    // The tokeniser takes a writable text, so it gets a copy and the caller's text stays whole.
    std::snprintf(copy, sizeof copy, "%s", text);
    char* parts[3];
    const int count = String_Tokenise(copy, parts, 3, ":", 0);
    // Exactly three parts are needed: "1:2" gives 0, 0, 0 rather than a half-filled vector.
    for (int i = 0; i < 3; ++i)
        out[i] = count == 3 ? String_ReadFloat(parts[i]) : 0.0f;
}

void FillValue(Variable* variable, const char* text)
{
    const uint32_t type = variable->type;
    // A text cannot supply an address, so a pointer variable stays empty until Variable_Assign
    // gives it one.
    if (type == VARIABLE_POINTER)
        return;
    if (type == VARIABLE_ARRAY)
    {
        VariableList* nested = VariableList_Create();
        variable->value = nested;
        const size_t length = std::strlen(text);
        if (length == 0)
            return;
        // "[5]" fills nothing but sets the nested maximum to 5, which leaves room for four
        // variables. Other text is parsed as the nested list's own items.
        if (length >= 3 && text[0] == '[' && text[length - 1] == ']')
            VariableList_SetMax(nested, String_ReadInt(text + 1));
        else
            VariableList_ParseArgs(nested, text);
        return;
    }
    variable->value = Mem_Calloc(ValueSize(type), 4);
    // The variable stays in the list without a value; the typed getters then return 0 or none.
    if (!variable->value)
        return;
    switch (type)
    {
    case VARIABLE_STRING:
        std::snprintf(static_cast<char*>(variable->value), kVariableTextSize, "%s", text);
        break;
    case VARIABLE_FLOAT:
        *static_cast<float*>(variable->value) = String_ReadFloat(text);
        break;
    case VARIABLE_S32:
        *static_cast<int32_t*>(variable->value) = String_ReadInt(text);
        break;
    case VARIABLE_HASH:
        *static_cast<uint32_t*>(variable->value) = NameHash(text);
        break;
    case VARIABLE_BOOL:
        *static_cast<uint32_t*>(variable->value) = static_cast<uint32_t>(String_ParseBool(text));
        break;
    case VARIABLE_VECTOR3D:
        ReadVector(text, static_cast<float*>(variable->value));
        break;
    }
}
} // namespace

VariableList* VariableList_Create()
{
    // Zeroed memory is a valid empty list: no variables, no array and no maximum.
    return static_cast<VariableList*>(Mem_Calloc(sizeof(VariableList), alignof(VariableList)));
}

void VariableList_Destroy(VariableList** list)
{
    if (!list || !*list)
        return;
    VariableList_Clear(*list);
    Mem_Free(*list);
    *list = nullptr;
}

void VariableList_Clear(VariableList* list)
{
    if (!list)
        return;
    // The values go before the variables that point at them, and the array last. The maximum
    // survives, so a cleared list can be filled again under the same limit.
    for (int32_t i = 0; i < list->count; ++i)
    {
        FreeValue(list->variables[i]);
        Mem_Free(list->variables[i]);
    }
    Mem_Free(list->variables);
    list->variables = nullptr;
    list->count = 0;
}

void VariableList_SetMax(VariableList* list, int32_t maximum)
{
    if (list && maximum >= 0)
        list->maximum = maximum;
}

Variable* VariableList_Add(VariableList* list)
{
    if (!list || (list->maximum > 0 && list->count + 1 >= list->maximum))
        return nullptr;
    // The array grows in powers of two.
    const int32_t count = list->count;
    // No capacity is stored; it follows from the count. The array grows at counts 0, 1, 2, 4 and
    // 8: at 4 it gets 8 slots, so counts 5 to 7 need no call. This holds only while variables are
    // added singly and Clear resets both count and array.
    if ((count & (count - 1)) == 0)
    {
        const size_t capacity = count ? size_t(count) * 2 : 1;
        void* grown = Mem_Realloc(list->variables, alignof(Variable*), capacity * sizeof(Variable*));
        if (!grown || Mem_Size(grown) < capacity * sizeof(Variable*))
            return nullptr;
        list->variables = static_cast<Variable**>(grown);
    }
    Variable* variable = static_cast<Variable*>(Mem_Calloc(sizeof(Variable), alignof(Variable)));
    if (!variable)
        return nullptr;
    // The count rises only after both allocations worked, so the slots below it hold real
    // variables. The loops over the list rely on that and do not test for none.
    list->variables[list->count++] = variable;
    return variable;
}

Variable* VariableList_AddCopy(VariableList* list, const Variable* source)
{
    if (!list || !source)
        return nullptr;
    Variable* variable = VariableList_Add(list);
    if (!variable)
        return nullptr;
    variable->nameHash = source->nameHash;
    variable->type = source->type;
    // A pointer is shared, an array is copied as a whole list and the other types get a block of
    // their own. If that block cannot be allocated, the copy stays in the list without a value.
    if (source->type == VARIABLE_POINTER)
        variable->value = source->value;
    else if (source->type == VARIABLE_ARRAY)
        variable->value = VariableList_Copy(static_cast<const VariableList*>(source->value), 0);
    else if (source->value && (variable->value = Mem_Alloc(ValueSize(source->type), 4)))
        std::memcpy(variable->value, source->value, ValueSize(source->type));
    return variable;
}

VariableList* VariableList_Copy(const VariableList* list, int32_t firstIndex)
{
    VariableList* copy = VariableList_Create();
    if (!copy || !list)
        return copy;
    // Set before the copying, so the limit holds for the copies as well. A first index past the
    // end gives an empty list.
    copy->maximum = list->maximum;
    for (int32_t i = firstIndex < 0 ? 0 : firstIndex; i < list->count; ++i)
        VariableList_AddCopy(copy, list->variables[i]);
    return copy;
}

Variable* VariableList_GetAt(const VariableList* list, int32_t index)
{
    if (!list || index < 0 || index >= list->count)
        return nullptr;
    return list->variables[index];
}

Variable* VariableList_FindHash(const VariableList* list, uint32_t nameHash)
{
    if (!list)
        return nullptr;
    for (int32_t i = 0; i < list->count; ++i)
    {
        // The first match wins, so a later variable of the same name is reached only by index.
        // Variables without a name have hash 0.
        if (list->variables[i]->nameHash == nameHash)
            return list->variables[i];
    }
    return nullptr;
}

Variable* VariableList_Find(const VariableList* list, const char* name)
{
    return VariableList_FindHash(list, NameHash(name));
}

int32_t VariableList_GetValues(const VariableList* list, Variable** out, int32_t n)
{
    if (!list || !out || n <= 0)
        return 0;
    const int32_t copied = n < list->count ? n : list->count;
    // The pointers still belong to the list and end with its next Clear. Slots of out past the
    // returned count are not touched.
    for (int32_t i = 0; i < copied; ++i)
        out[i] = list->variables[i];
    return copied;
}

Variable* Variable_Parse(VariableList* list, const char* name, const char* text)
{
    Variable* variable = VariableList_Add(list);
    if (!variable)
        return nullptr;
    if (name)
        variable->nameHash = NameHash(name);
    if (!text)
        text = "";
    bool prefixed = false;
    for (const Prefix& prefix : kPrefixes)
    {
        const size_t length = std::strlen(prefix.text);
        // The prefix must start the text, in either case: "(fp)2.5" gives a float read from "2.5",
        // and "(STRING)7" keeps "7" as text.
        if (strncasecmp(text, prefix.text, length) == 0)
        {
            variable->type = prefix.type;
            text += length;
            prefixed = true;
            break;
        }
    }
    if (!prefixed)
        variable->type = InferType(text);
    FillValue(variable, text);
    return variable;
}

void VariableList_ParseArgs(VariableList* list, const char* text)
{
    if (!list || !text)
        return;
    char copy[kVariableTextSize];
    std::snprintf(copy, sizeof copy, "%s", text);
    char* items[kMaxArgs];
    int count = String_Tokenise(copy, items, kMaxArgs, "|", 1);
    // The tokeniser may report more items than it was given room for, and only the first 32
    // pointers are filled.
    if (count > kMaxArgs)
        count = kMaxArgs;
    for (int i = 0; i < count; ++i)
    {
        if (!*items[i])
            continue;
        char* parts[2];
        // "Speed=2.5" becomes a float named by the hash of "Speed"; "7" has no second part and
        // becomes an unnamed integer.
        const int found = String_Tokenise(items[i], parts, 2, "=", 1);
        if (found == 2)
            Variable_Parse(list, parts[0], parts[1]);
        else
            Variable_Parse(list, nullptr, parts[0]);
    }
}

const char* Variable_GetString(const Variable* variable)
{
    // The text lies in the variable's own block, so the pointer is good only as long as the
    // variable.
    return variable && variable->type == VARIABLE_STRING ? static_cast<const char*>(variable->value) : nullptr;
}

int32_t Variable_GetS32(const Variable* variable)
{
    // The getters do not convert: a float variable gives 0 here. Variable_Assign does the
    // conversion.
    if (!variable || variable->type != VARIABLE_S32 || !variable->value)
        return 0;
    return *static_cast<const int32_t*>(variable->value);
}

float Variable_GetFloat(const Variable* variable)
{
    if (!variable || variable->type != VARIABLE_FLOAT || !variable->value)
        return 0.0f;
    return *static_cast<const float*>(variable->value);
}

uint32_t Variable_GetHash(const Variable* variable)
{
    if (!variable || variable->type != VARIABLE_HASH || !variable->value)
        return 0;
    return *static_cast<const uint32_t*>(variable->value);
}

uint32_t Variable_GetRaw(const Variable* variable)
{
    if (!variable || !variable->value)
        return 0;
    // A pointer value is its own value: its low word, never what it points at.
    if (variable->type == VARIABLE_POINTER)
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(variable->value));
    uint32_t word;
    // The owned blocks hold at least four bytes. A float 1.0 gives 0x3F800000, a text its first
    // four characters and an array its variable count, the first field of the nested list.
    std::memcpy(&word, variable->value, sizeof word);
    return word;
}

void Variable_Assign(Variable* destination, const Variable* source)
{
    if (!destination || !source)
        return;
    const uint32_t to = destination->type;
    const uint32_t from = source->type;
    // Pointers come before the test for missing values because none is a valid pointer to assign.
    if (to == VARIABLE_POINTER)
    {
        if (from == VARIABLE_POINTER)
            destination->value = source->value;
        return;
    }
    if (!destination->value || !source->value || to == VARIABLE_ARRAY)
        return;
    // The destination keeps its type. Only integers and floats convert into each other, so an
    // integer 7 becomes 7.0; other mixed pairs change nothing. Equal types copy the whole block.
    if (to == VARIABLE_FLOAT && from == VARIABLE_S32)
        *static_cast<float*>(destination->value) = static_cast<float>(*static_cast<const int32_t*>(source->value));
    else if (to == VARIABLE_S32 && from == VARIABLE_FLOAT)
        *static_cast<int32_t*>(destination->value) = Float_ToInt32(*static_cast<const float*>(source->value));
    else if (to == from)
        std::memcpy(destination->value, source->value, ValueSize(to));
}
