// The interface callbacks through which the interface-layer page reaches the game.
#include "FrontEnd/Hybrid/HybridPage.h"

#include "FrontEnd/Core/FrontEnd.h"
#include "Engine/Data/VariableList.h"
#include "Game/App/GameType.h"
#include "Game/Data/GameData.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Interface/KiCallback.h"

namespace
{
// A hash-typed name as it came, or a text name hashed as the game types are.
uint32_t GameTypeHash(const Variable* name)
{
    // A type other than hash or string gives 0, which LaunchLevel passes on as the game type.
    if (name->type == VARIABLE_HASH)
        return Variable_GetHash(name);
    return name->type == VARIABLE_STRING ? GameType_HashName(Variable_GetString(name)) : 0;
}
} // namespace

uint32_t FrontEndHybrid_Callback_LaunchLevel(VariableList* args, void*, KiFrontEnd*)
{
    const Variable* level = VariableList_GetAt(args, 0);
    const Variable* type = VariableList_GetAt(args, 1);
    // The checks come before the first change, so a call with a missing argument or a level that
    // is not a string leaves the race setup and the page alone.
    if (!level || !type || level->type != VARIABLE_STRING)
        return 0;
    RaceSetup_SetLevel(Variable_GetString(level), 0);
    RaceSetup_SetLevel("NONE", 1);
    GameType_SetCurrentByName(GameTypeHash(type));
    // No history entry and no sound: going back later will not find the page that launched the
    // level. The page changes at a later transition step, and FrontEnd_Hybrid1_Exit clears
    // inputDisabled and slotMasking when its page is left.
    FrontEnd_GotoPage(FRONTEND_PAGE_LAUNCH, 0, 0);
    if (FrontEndData* data = FrontEnd_GetData())
    {
        data->inputDisabled = 1;
        data->slotMasking = 1;
        data->inputLock = 0;
    }
    return 0;
}

uint32_t FrontEndHybrid_Callback_CallFrontendGoBack(VariableList*, void*, KiFrontEnd*)
{
    FrontEnd_GoBack();
    return 0;
}

uint32_t FrontEndHybrid_Callback_SetGlobalVariableValue(VariableList* args, void*, KiFrontEnd*)
{
    // Exactly two arguments are required, which is why the two fetched below are used without a
    // null test.
    if (!args || args->count != 2)
        return 0;
    const Variable* targetName = VariableList_GetAt(args, 0);
    const Variable* sourceName = VariableList_GetAt(args, 1);
    if (targetName->type != VARIABLE_HASH || sourceName->type != VARIABLE_HASH)
        return 0;
    VariableList* variables = GameData_GetVariables();
    // The arguments are names, not values: both are looked up in the game's variables, and the
    // second one's value goes to the first. If either is not found, nothing changes.
    Variable* target = VariableList_FindHash(variables, Variable_GetHash(targetName));
    const Variable* source = VariableList_FindHash(variables, Variable_GetHash(sourceName));
    if (target && source)
        Variable_Assign(target, source);
    return 0;
}

void FrontEndHybrid_RegisterCallbacks()
{
    // The text is the key the callback is registered under, so renaming a function does not change
    // the name it is reached by.
    KiCallback_Register("FrontEndHybrid_Callback_LaunchLevel", FrontEndHybrid_Callback_LaunchLevel);
    KiCallback_Register("FrontEndHybrid_Callback_CallFrontendGoBack", FrontEndHybrid_Callback_CallFrontendGoBack);
    KiCallback_Register("FrontEndHybrid_Callback_SetGlobalVariableValue",
                        FrontEndHybrid_Callback_SetGlobalVariableValue);
}
