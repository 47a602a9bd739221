// Callback argument texts of any bytes.
#include "Engine/Data/VariableList.h"

#include <string>

// Parses the input as argument text, copies the list, and assigns each variable to its counterpart
// in the copy before both lists are destroyed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    VariableList* list = VariableList_Create();
    // The text ends at its first NUL byte, so later bytes are not parsed.
    VariableList_ParseArgs(list, text.c_str());
    VariableList* copy = VariableList_Copy(list, 1);
    for (int i = 0; i < list->count; ++i)
    {
        Variable_GetRaw(VariableList_GetAt(list, i));
        Variable_Assign(VariableList_GetAt(copy, i), VariableList_GetAt(list, i));
    }
    VariableList_Destroy(&copy);
    VariableList_Destroy(&list);
    return 0;
}
