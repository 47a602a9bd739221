/*
 * Runs a page whose contents come from an interface-layer file instead of the front end's own
 * items. Load builds one state block holding the controllers and the interface front end, and
 * Unload takes it down again. Enter switches the normal front-end input off and opens the start
 * page; Update and Render then drive the interface until Exit gives the input back. The callbacks
 * share g_hybrid and do without it when loading failed.
 */
#include "FrontEnd/Hybrid/HybridPage.h"

#include "FrontEnd/Core/FrontEnd.h"
#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Strings.h"
#include "Interface/KiController.h"
#include "Interface/KiFrontEnd.h"
#include "Interface/KiPage.h"

#include <cstdio>
#include <string>

namespace
{
constexpr int kControllers = 8;

struct FrontEndHybridState
{
    KiFrontEnd* frontEnd;
    KiController* controllers[kControllers];
    uint32_t startPage; // name hash of the page opened on entry
};

// Null while the page is not loaded.
FrontEndHybridState* g_hybrid = nullptr;

// "FILE|PAGE" (quoted runs kept whole): the front end's file and its start page.
void LoadFrontEnd(FrontEndHybridState* state, const char* userString)
{
    if (!userString)
        return;
    // The tokeniser gets a writable copy, and the parts point into it, so both are used before the
    // copy goes out of scope. "A|B" loads A and starts on B; other than two parts loads nothing
    // and leaves startPage at 0.
    std::string copy(userString);
    char* parts[2];
    if (String_Tokenise(copy.data(), parts, 2, "|", 1) != 2)
        return;
    state->startPage = Hash_String(parts[1], 1, 1);
    KiFrontEnd_Load(state->frontEnd, parts[0]);
}
} // namespace

void FrontEnd_Hybrid1_Load(float*)
{
    // Loading twice first releases the earlier state, so it is not leaked.
    FrontEnd_Hybrid1_Unload(nullptr);
    // Zeroed memory lets Unload run over a state that was only partly built.
    g_hybrid = static_cast<FrontEndHybridState*>(Mem_Calloc(sizeof(FrontEndHybridState), 8));
    if (!g_hybrid)
        return;
    for (int slot = 0; slot < kControllers; ++slot)
    {
        KiController* controller = KiController_Create();
        g_hybrid->controllers[slot] = controller;
        if (!controller)
            continue;
        KiController_BindDevices(controller, static_cast<uint32_t>(slot));
        char path[64];
        // Files count from 1: slot 0 reads ControllerPC_1.cfg and slot 7 reads ControllerPC_8.cfg.
        std::snprintf(path, sizeof path, "Configs\\Controller\\ControllerPC_%d.cfg", slot + 1);
        KiController_Load(controller, path);
    }
    g_hybrid->frontEnd = KiFrontEnd_Create();
    if (!g_hybrid->frontEnd)
        return;
    KiFrontEnd_SetUserData(g_hybrid->frontEnd, g_hybrid);
    const FrontEndPage* page = FrontEnd_GetPage(FRONTEND_PAGE_HYBRID1);
    LoadFrontEnd(g_hybrid, page ? page->userStringVar : nullptr);
}

void FrontEnd_Hybrid1_Unload(float*)
{
    if (!g_hybrid)
        return;
    // The front end holds the state as its user data, so it is destroyed while that memory is
    // still valid.
    KiFrontEnd_Destroy(&g_hybrid->frontEnd);
    for (KiController*& controller : g_hybrid->controllers)
        KiController_Destroy(&controller);
    Mem_Free(g_hybrid);
    g_hybrid = nullptr;
}

void FrontEnd_Hybrid1_Enter(float*)
{
    if (FrontEndData* data = FrontEnd_GetData())
    {
        // Set even when nothing was loaded; Exit clears both flags either way.
        data->inputDisabled = 1;
        data->slotMasking = 1;
    }
    if (!g_hybrid || !g_hybrid->frontEnd)
        return;
    KiFrontEnd* frontEnd = g_hybrid->frontEnd;
    KiPage* page = KiFrontEnd_FindPage(frontEnd, g_hybrid->startPage);
    KiFrontEnd_SetActive(frontEnd, 1);
    if (!page)
        return;
    // The press that opened this page is held now: the page takes it as held, not new.
    KiPage_UpdateInput(page);
    KiFrontEnd_SwitchPage(frontEnd, page, 0, 0);
}

void FrontEnd_Hybrid1_Exit(float*)
{
    if (FrontEndData* data = FrontEnd_GetData())
    {
        data->inputDisabled = 0;
        data->slotMasking = 0;
    }
}

void FrontEnd_Hybrid1_Update(float* frameTime)
{
    // A null frame time ticks the interface by zero seconds.
    if (g_hybrid && g_hybrid->frontEnd)
        KiFrontEnd_Tick(g_hybrid->frontEnd, frameTime ? *frameTime : 0.0f);
}

void FrontEnd_Hybrid1_Render(float*)
{
    if (g_hybrid && g_hybrid->frontEnd)
        KiFrontEnd_Render(g_hybrid->frontEnd);
}

KiFrontEnd* FrontEndHybrid_GetFrontEnd()
{
    return g_hybrid ? g_hybrid->frontEnd : nullptr;
}
