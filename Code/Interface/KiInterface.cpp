/*
 * Owns the single global record that the rest of the interface code reaches through the getters
 * here: pools, type tags, name tables, the song and the quit flag. KiInterface_Init builds it and
 * KiInterface_Shutdown frees it; outside that span the getters answer null, 0, -1 or an empty
 * string instead of failing. Names become indices through the tables, so the order of the name
 * arrays has to match the enumerations in the header.
 */
#include "Interface/KiInterface.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Sound/Music.h"
#include "Interface/KiCallback.h"
#include "Interface/KiController.h"
#include "Interface/KiElement.h"
#include "Interface/KiFrontEnd.h"
#include "Interface/KiSerialise.h"

#include <cstdio>
#include <strings.h>

namespace
{
constexpr size_t kNameSize = 128;

// Init relies on this record starting zeroed: the quit flag, the song and slot 0 of two name
// tables are not written there.
struct KiGlobals
{
    uint32_t initialised;
    uint32_t interfaceTag;
    uint32_t pageTag;
    uint32_t elementTag;
    uint32_t controllerTag;
    uint32_t serialiseTag;
    uint32_t quitRequest;
    Pool* callbackPool;
    Pool* frontEndPool;
    char elementTypeNames[kKiElementTypeCount][kNameSize];
    char elementStateNames[kKiElementStateCount][kNameSize];
    char serialiseModeNames[kKiSerialiseModeCount][kNameSize];
    Pool* controllerPool;
    MusicStream* music;
    KiSerialise* serialiser;
};

KiGlobals* g_ki = nullptr;

// The position is the KiElementType value, so a new type goes in at the same place in both.
const char* const kTypeNames[kKiElementTypeCount] = {
    "KiElement_Type_None",         "KiElement_Type_DynamicText",  "KiElement_Type_Visual",
    "KiElement_Type_PushButton",   "KiElement_Type_ToggleButton", "KiElement_Type_Action",
};
const char* const kStateNames[kKiElementStateCount] = {
    "",
    "KiElement_State_Disabled",
    "KiElement_State_Inactive",
    "KiElement_State_Unhighlighted",
    "KiElement_State_Highlighted",
    "KiElement_State_Pressed",
    "KiElement_State_Toggled",
    "KiElement_State_Custom",
};
const char* const kModeNames[kKiSerialiseModeCount] = {
    "", "KiSerialise_Mode_Boot", "KiSerialise_Mode_Load", "KiSerialise_Mode_Save", "KiSerialise_Mode_InGame",
};

uint32_t Tag(const char* name)
{
    return Hash_String(name, 1, 1);
}

// Gives the index of the first match or -1. In the state table "kielement_state_pressed" gives 5;
// an empty name gives 0 there but -1 in the type table, whose slot 0 holds a full name.
int32_t FindName(const char (*table)[kNameSize], int count, const char* name)
{
    if (!g_ki || !name)
        return -1;
    for (int i = 0; i < count; ++i)
        if (strcasecmp(table[i], name) == 0)
            return i;
    return -1;
}
} // namespace

void KiInterface_Init()
{
    // A second call must not replace the record, as front ends and callbacks already live in its
    // pools.
    if (g_ki)
        return;
    g_ki = static_cast<KiGlobals*>(Mem_Calloc(sizeof(KiGlobals), alignof(KiGlobals)));
    g_ki->frontEndPool = Pool_Create(sizeof(KiFrontEnd), 4);
    g_ki->callbackPool = Pool_Create(sizeof(KiCallbackEntry), 4);
    g_ki->controllerPool = Pool_Create(sizeof(KiController), 4);
    g_ki->interfaceTag = Tag("lpKiInterface");
    g_ki->pageTag = Tag("lpKiPage");
    g_ki->elementTag = Tag("lpKiElement");
    g_ki->controllerTag = Tag("lpKiController");
    g_ki->serialiseTag = Tag("lpKiSerialise");
    for (int i = 0; i < kKiElementTypeCount; ++i)
        std::snprintf(g_ki->elementTypeNames[i], kNameSize, "%s", kTypeNames[i]);
    // Starts at 1, leaving slot 0 as the empty string.
    for (int i = 1; i < kKiElementStateCount; ++i)
        std::snprintf(g_ki->elementStateNames[i], kNameSize, "%s", kStateNames[i]);
    for (int i = 1; i < kKiSerialiseModeCount; ++i)
        std::snprintf(g_ki->serialiseModeNames[i], kNameSize, "%s", kModeNames[i]);
    g_ki->serialiser = KiSerialise_Create();
    g_ki->initialised = 1;
    // Registration comes last because the getters give nothing until the record, its pools and its
    // tags are in place.
    KiElement_RegisterDockNames();
    KiCallback_RegisterStandard();
    KiSerialise_RegisterCallbacks();
}

// Front ends have to be destroyed before this: KiFrontEnd_Destroy hands each one back to the pool
// released here, and this function does not walk their pages.
void KiInterface_Shutdown()
{
    if (!g_ki)
        return;
    // Comes first, since it finds the song through the global record.
    KiInterface_StopMusic();
    KiSerialise_Destroy(&g_ki->serialiser);
    Pool_Release(&g_ki->frontEndPool);
    Pool_Release(&g_ki->callbackPool);
    Pool_Release(&g_ki->controllerPool);
    Mem_Free(g_ki);
    // Lets the getters fall back to their empty answers and allows Init to start over.
    g_ki = nullptr;
}

int KiInterface_IsInitialised()
{
    return g_ki && g_ki->initialised;
}

uint32_t KiInterface_GetInterfaceHash()
{
    // A tag of 0 means the layer is not running.
    return g_ki ? g_ki->interfaceTag : 0;
}

uint32_t KiInterface_GetPageHash()
{
    return g_ki ? g_ki->pageTag : 0;
}

uint32_t KiInterface_GetElementHash()
{
    return g_ki ? g_ki->elementTag : 0;
}

uint32_t KiInterface_GetControllerHash()
{
    return g_ki ? g_ki->controllerTag : 0;
}

uint32_t KiInterface_GetSerialiseHash()
{
    return g_ki ? g_ki->serialiseTag : 0;
}

KiSerialise* KiInterface_GetSerialiser()
{
    return g_ki ? g_ki->serialiser : nullptr;
}

Pool* KiInterface_GetFrontEndPool()
{
    // Null before Init, which makes KiFrontEnd_Create return null as well.
    return g_ki ? g_ki->frontEndPool : nullptr;
}

Pool* KiInterface_GetCallbackPool()
{
    return g_ki ? g_ki->callbackPool : nullptr;
}

Pool* KiInterface_GetControllerPool()
{
    return g_ki ? g_ki->controllerPool : nullptr;
}

int32_t KiElement_GetTypeIndex(const char* name)
{
    // The record is tested here as well as in FindName, because the table argument is itself read
    // through it.
    return g_ki ? FindName(g_ki->elementTypeNames, kKiElementTypeCount, name) : -1;
}

int32_t KiElement_GetStateIndex(const char* name)
{
    return g_ki ? FindName(g_ki->elementStateNames, kKiElementStateCount, name) : -1;
}

int32_t KiSerialise_GetModeIndex(const char* name)
{
    return g_ki ? FindName(g_ki->serialiseModeNames, kKiSerialiseModeCount, name) : -1;
}

const char* KiElement_GetStateName(uint32_t index)
{
    if (!g_ki || index >= kKiElementStateCount)
        return "";
    // Points into the global record, so it is valid until Shutdown.
    return g_ki->elementStateNames[index];
}

int KiInterface_OpenMusic(const char* name)
{
    if (!g_ki)
        return 0;
    // The old song goes before the new one is tried, so a failed load leaves no song at all. A
    // successful one still needs KiInterface_StartMusic.
    KiInterface_StopMusic();
    g_ki->music = Music_Load(name, 1);
    return g_ki->music != nullptr;
}

void KiInterface_StartMusic()
{
    if (g_ki && g_ki->music)
        Music_Play(g_ki->music);
}

void KiInterface_PauseMusic(int pause)
{
    if (g_ki && g_ki->music)
        Music_Pause(g_ki->music, pause);
}

void KiInterface_StopMusic()
{
    if (!g_ki || !g_ki->music)
        return;
    Music_Pause(g_ki->music, 1);
    Music_Release(g_ki->music);
    // Makes a second stop do nothing and keeps start and pause away from the released stream.
    g_ki->music = nullptr;
}

MusicStream* KiInterface_GetMusicStream()
{
    return g_ki ? g_ki->music : nullptr;
}

void KiInterface_SetQuitRequest()
{
    // Nothing here clears the flag again short of Shutdown, so the request can be polled at
    // leisure.
    if (g_ki)
        g_ki->quitRequest = 1;
}

uint32_t KiInterface_GetQuitRequest()
{
    return g_ki ? g_ki->quitRequest : 0;
}
