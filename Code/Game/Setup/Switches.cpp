/*
 * Copies the developer switches from the command line into one static record that the getters
 * report as 0 or 1. The reading and the reset both write that record, so a reset after the reading
 * loses every switch.
 */
#include "Game/Setup/Switches.h"

#include "Engine/Core/App.h"
#include "Engine/Core/CmdLine.h"

namespace
{
struct Switches
{
    int32_t wadProcess;
    int32_t testProcess;
    int32_t promoDemo;
    int32_t singleWadBuild;
};

Switches g_switches;
} // namespace

void Game_ReadSwitches()
{
    int count = 0;
    char** args = App_GetArgs(&count);
    // One sink for all the ignored options: each may overwrite it, since its value is not read
    // afterwards.
    int32_t unused = 0;
    CmdLine_GetFlags(count, args, 1,
                     {{"WadProcess", &g_switches.wadProcess},
                      {"TestProcess", &g_switches.testProcess},
                      {"BuildProcess", &unused},
                      {"PlatformProcess", &unused},
                      {"BossTest", &unused},
                      {"AI", &unused},
                      {"PsfBuild", &unused},
                      {"PromoDemo", &g_switches.promoDemo},
                      {"SingleWadBuild", &g_switches.singleWadBuild}});
    CmdLine_GetInts(count, args, 1, {{"EngineSpeed", &unused}, {"PlayerOrder", &unused}});
}

void Game_ResetSwitches()
{
    g_switches = Switches{};
}

uint32_t Game_IsWadProcess()
{
    return g_switches.wadProcess ? 1 : 0;
}

uint32_t Game_IsTestProcess()
{
    return g_switches.testProcess ? 1 : 0;
}

uint32_t Game_IsPromoDemo()
{
    return g_switches.promoDemo ? 1 : 0;
}

uint32_t Game_IsSingleWadBuild()
{
    return g_switches.singleWadBuild ? 1 : 0;
}
