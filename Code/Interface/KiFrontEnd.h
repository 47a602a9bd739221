// Front ends: one set of interface pages loaded from configuration, with its
// sounds, variables and clock, and the request, out-transition, switch and
// in-transition that every page change goes through.
#pragma once

#include <cstdint>

struct KiPage;
struct Pool;
struct VariableList;

enum : uint32_t
{
    KI_FRONTEND_ACTIVE = 2,
};

constexpr uint32_t kKiMaxSwitchesPerTick = 8;

struct KiFrontEnd
{
    uint32_t flags;
    uint32_t typeTag; // hash of "lpKiInterface"
    void* userData;   // the game's own: the player a HUD shows
    Pool* pages;
    KiPage* defaultPage;
    KiPage* currentPage;
    float clock;
    KiPage* pendingPage;
    uint32_t pendingHistory;
    uint32_t pendingMode;
    float lastMouse[2]; // on the 640 by 480 screen
    uint32_t mouseSeen; // the pointer has been read once
    uint32_t soundGroup;
    VariableList* variables;
    float frameTime; // of the tick in progress: page transitions run on it
    // An immediate switch asked for while one runs, made once that one ends.
    KiPage* deferredPage;
    uint32_t deferredHistory;
    uint32_t deferredMode;
    uint32_t switching;     // 1 while a switch calls its pages' callbacks
    uint32_t switchesThisTick;
};

// Active from the start; none when the pool gives nothing.
KiFrontEnd* KiFrontEnd_Create();
// Adds the file's sounds and pages; 0 when it cannot be read.
int KiFrontEnd_Load(KiFrontEnd* frontEnd, const char* path);
void KiFrontEnd_Destroy(KiFrontEnd** frontEnd);
int KiFrontEnd_IsFrontEnd(const void* record);

void KiFrontEnd_SetUserData(KiFrontEnd* frontEnd, void* data);
void* KiFrontEnd_GetUserData(const KiFrontEnd* frontEnd);
// Leaves the current page; on enters the default page at once.
void KiFrontEnd_SetActive(KiFrontEnd* frontEnd, int on);
int KiFrontEnd_IsActive(const KiFrontEnd* frontEnd);
KiPage* KiFrontEnd_FindPage(const KiFrontEnd* frontEnd, uint32_t nameHash);
KiPage* KiFrontEnd_FindPageByName(const KiFrontEnd* frontEnd, const char* name);

// mode 1 opens the page as a sub page over the current one, which stays as it
// is beneath it unless the page replaces it (page flag 8).
void KiFrontEnd_SetActivePage(KiFrontEnd* frontEnd, KiPage* page, uint32_t history, uint32_t mode);
// At once. Asked for from a switch's own callbacks, it follows that switch;
// a tick makes at most kKiMaxSwitchesPerTick, the last one asked for waiting
// for the next tick.
void KiFrontEnd_SwitchPage(KiFrontEnd* frontEnd, KiPage* page, uint32_t history, uint32_t mode);
void KiFrontEnd_Tick(KiFrontEnd* frontEnd, float frameTime);
void KiFrontEnd_Render(KiFrontEnd* frontEnd);

KiPage* KiFrontEnd_GetCurrentPage(const KiFrontEnd* frontEnd);
float KiFrontEnd_GetClock(const KiFrontEnd* frontEnd);
VariableList* KiFrontEnd_GetVariableList(const KiFrontEnd* frontEnd);
