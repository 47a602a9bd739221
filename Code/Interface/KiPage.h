// Pages: one screen of a front end, with its elements, callbacks by event,
// focus and its spatial and pointer navigation, presses per controller,
// transitions and drawing in depth order.
#pragma once

#include <cstdint>

struct KiCallbackEntry;
struct KiController;
struct KiElement;
struct KiPage;
struct KiFrontEnd;
struct Pool;
struct VariableList;

enum : uint32_t
{
    KI_PAGE_SUB = 4,
    KI_PAGE_PARENT_OF_CURRENT = 8, // opened as a sub page, it sits over the current page's parent
    KI_PAGE_TRANSITION_IN = 16,
    KI_PAGE_TRANSITION_OUT = 32,
};

// Page events, in the order of their configuration keys.
enum : uint32_t
{
    KI_PAGE_INITIALISE = 0,
    KI_PAGE_ENTER = 1,
    KI_PAGE_UPDATE = 2,
    KI_PAGE_LEAVE = 3,
    KI_PAGE_SHUTDOWN = 4,
    KI_PAGE_EVENT_COUNT = 5,
};

struct KiPageCallback
{
    uint32_t event;
    KiPage* page;
    KiCallbackEntry* entry;
    VariableList* args;
};

struct KiPage
{
    uint32_t typeTag; // hash of "lpKiPage"
    uint32_t nameHash;
    uint32_t flags;
    KiPage* parent;
    KiPage* previous;
    Pool* callbacks;      // KiPageCallback
    Pool* actionsHandled; // u32 action hashes taken this frame
    Pool* elements;       // KiElement
    KiElement* focus;
    KiElement* lastFocus;
    KiElement* defaultElement;
    uint32_t focusRelease;
    float transitionLength;
    float transitionTime;
    uint32_t transitionDone;
    VariableList* variables;
    KiFrontEnd* frontEnd;
    uint32_t drawMark; // ends a walk of parents that comes back to a page
};

KiPage* KiPage_Create(KiFrontEnd* frontEnd, Pool* pagePool, const char* name);
void KiPage_Destroy(KiFrontEnd* frontEnd, KiPage* page);
int KiPage_IsPage(const void* record);
// The text, when given, is parsed into the callback's own argument list.
void KiPage_AddCallback(KiPage* page, uint32_t event, KiCallbackEntry* entry, const char* argumentText);
// With its arguments parsed already: the page takes the list.
void KiPage_AddCallbackArgs(KiPage* page, uint32_t event, KiCallbackEntry* entry, VariableList* args);
void KiPage_CallCallbacks(KiPage* page, uint32_t event);
void KiPage_Finalise(KiPage* page);
KiElement* KiPage_FindElement(const KiPage* page, uint32_t nameHash);

// A Disabled element is refused and the old focus stays.
void KiPage_SetFocus(KiPage* page, KiElement* element);
// By pointer (a point on the 640 by 480 screen) or by direction; 1 when an
// element was chosen or there was nothing to examine.
int KiPage_Navigate(KiPage* page, const float* point, const float* direction);
void KiPage_HandleInput(KiPage* page, KiController* controller);
void KiPage_UpdateActionElements(KiPage* page, KiController* controller);
void KiPage_UpdateInput(KiPage* page);
void KiPage_Update(KiPage* page);
void KiPage_Render(KiPage* page);
void KiPage_StartTransition(KiPage* page, int in);
float KiPage_GetTransitionProgress(const KiPage* page);
VariableList* KiPage_GetVariableList(const KiPage* page);
KiPage* KiPage_GetParent(const KiPage* page);
KiPage* KiPage_GetPrevious(const KiPage* page);
KiElement* KiPage_GetFocus(const KiPage* page);
KiElement* KiPage_GetDefaultElement(const KiPage* page);
uint32_t KiPage_GetFlags(const KiPage* page);
uint32_t KiPage_IsTransitionDone(const KiPage* page);
// Every element in pool order.
void KiPage_ForEachElement(KiPage* page, void (*fn)(KiElement* element, void* data), void* data);
