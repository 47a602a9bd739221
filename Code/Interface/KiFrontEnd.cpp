/*
 * Builds a set of pages from a configuration file and decides which of them is current. A page
 * change takes one of two routes: KiFrontEnd_SetActivePage stores a pending request and fades the
 * current page out, and KiFrontEnd_Tick enters the new page once that fade has settled, while
 * KiFrontEnd_SwitchPage changes page at once. Both end in Switch, which fires the leave and enter
 * callbacks; a switch asked for by those callbacks waits until the running one ends.
 * KiInterface_Init has to come first, since the pool of front ends and their type tag live in its
 * global record.
 */
#include "Interface/KiFrontEnd.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/Config.h"
#include "Engine/Data/VariableList.h"
#include "Engine/Sound/SoundList.h"
#include "Interface/KiCallback.h"
#include "Interface/KiController.h"
#include "Interface/KiElement.h"
#include "Interface/KiInterface.h"
#include "Interface/KiPage.h"
#include "Scene/Sprite/Splash.h"

#include <cstdio>
#include <strings.h>

namespace
{
constexpr float kLogoSeconds = 3.0f;

constexpr const char* kEventKeys[KI_PAGE_EVENT_COUNT] = {
    "CallbackInitialise", "CallbackEnter", "CallbackUpdate", "CallbackLeave", "CallbackShutdown",
};

// A non-zero result ends the pool walk, and Pool_ForEach hands back the entry it stopped at;
// KiFrontEnd_FindPage relies on that.
int HasNameHash(void* entry, void* data)
{
    return static_cast<KiPage*>(entry)->nameHash == *static_cast<uint32_t*>(data);
}

int DestroyPage(void* entry, void* data)
{
    KiPage_Destroy(static_cast<KiFrontEnd*>(data), static_cast<KiPage*>(entry));
    return 0;
}

int LatchController(void* entry, void*)
{
    KiController_LatchHeldActions(static_cast<KiController*>(entry));
    return 0;
}

constexpr uint32_t kTransitions = KI_PAGE_TRANSITION_IN | KI_PAGE_TRANSITION_OUT;

// A sub page opened over the current page leaves it as it is beneath it; a
// page that replaces the current one (page flag 8) does not.
bool StaysBeneath(const KiPage* page, uint32_t mode)
{
    return mode == 1 && !(page->flags & KI_PAGE_PARENT_OF_CURRENT);
}

// The page's transition has run its course, or it runs none.
bool Settled(const KiPage* page)
{
    // A sub page request starts no fade-out, so this test makes it wait for a fade-in still
    // running on the current page.
    return KiPage_IsTransitionDone(page) || !(page->flags & kTransitions);
}

void Switch(KiFrontEnd* fe, KiPage* page, uint32_t history, uint32_t mode)
{
    // Already current: no callbacks fire and the call does not count towards the tick's limit.
    if (fe->currentPage == page)
        return;
    ++fe->switchesThisTick;
    Pool_ForEach(KiInterface_GetControllerPool(), LatchController, nullptr);
    KiPage* old = fe->currentPage;
    if (old)
    {
        // Only the focus goes. The page's lastFocus stays, so it can take its focus up again when
        // it returns.
        KiPage_SetFocus(old, nullptr);
        // Its transition is over: drawn beneath a sub page, it shows in full.
        old->flags &= ~kTransitions;
    }
    if (history)
        page->previous = old;
    if (mode == 1)
    {
        page->flags |= KI_PAGE_SUB;
        // A replacing page takes over the old page's parent. With B open over A, an ordinary C
        // gets B as its parent, while a C with flag 8 gets A, and B drops out of the drawn chain.
        page->parent = (page->flags & KI_PAGE_PARENT_OF_CURRENT) && old ? old->parent : old;
    }
    else
    {
        page->flags &= ~KI_PAGE_SUB;
        page->parent = nullptr;
    }
    // Set before the callbacks below, which therefore already find the new page as the current
    // one.
    fe->currentPage = page;
    page->flags &= ~kTransitions;
    KiPage_SetFocus(page, nullptr);
    if (old)
        KiPage_CallCallbacks(old, KI_PAGE_LEAVE);
    // Closing a sub page back onto its parent fires the sub page's leave event but no enter event
    // for the parent.
    if (old && old->parent == page)
        return;
    KiPage_CallCallbacks(page, KI_PAGE_ENTER);
}

// A requested page becomes current and comes in, unless its own callbacks
// went on to another page or asked for one. A parent that its sub page closes
// back onto was on the screen all along: it comes in without a fade.
void EnterRequested(KiFrontEnd* fe, KiPage* page, uint32_t history, uint32_t mode)
{
    // Worked out before the switch, which overwrites currentPage.
    const bool back = fe->currentPage && fe->currentPage->parent == page;
    KiFrontEnd_SwitchPage(fe, page, history, mode);
    // Starting a fade-in here would cancel the fade-out that an enter callback began through
    // KiFrontEnd_SetActivePage. The current page also differs when this call was merely deferred
    // because another switch is running.
    if (fe->currentPage != page || (page->flags & KI_PAGE_TRANSITION_OUT))
        return;
    KiPage_StartTransition(page, 1);
    // Has to follow KiPage_StartTransition, which sets the length from the variables.
    if (back)
        page->transitionLength = 0.0f;
}

void LoadCallbacks(ConfigEntry* config, KiPage* page)
{
    for (ConfigEntry* e = Config_FirstChild(config, "Callbacks"); e; e = Config_NextSibling(e))
    {
        for (uint32_t event = 0; event < KI_PAGE_EVENT_COUNT; ++event)
        {
            // Keys match without regard to case, and a key that names no event is passed over.
            if (strcasecmp(e->key, kEventKeys[event]) != 0)
                continue;
            VariableList* args = nullptr;
            // The argument list belongs to the page from here on.
            if (KiCallbackEntry* entry = KiCallback_FindText(e->value, &args))
                KiPage_AddCallbackArgs(page, event, entry, args);
            break;
        }
    }
}

// The "Elements" of each file the page's "Include" names, before its own.
void LoadIncludes(ConfigEntry* config, KiPage* page)
{
    for (ConfigEntry* e = Config_FirstChild(config, "Include"); e; e = Config_NextSibling(e))
    {
        ConfigEntry* include = e->value ? Config_Load(e->value) : nullptr;
        // A file that cannot be loaded is skipped and the page goes on with the rest.
        if (!include)
            continue;
        Config_SetSection(include, "KiFrontEnd");
        Config_SetSubSection(include, nullptr);
        KiPage_LoadElements(include, page);
        Config_Release(include);
    }
}
} // namespace

KiFrontEnd* KiFrontEnd_Create()
{
    Pool* pool = KiInterface_GetFrontEndPool();
    // Only some fields are set below. The rest, such as currentPage and switching, are expected to
    // come zeroed from the pool.
    auto* fe = pool ? static_cast<KiFrontEnd*>(Pool_Alloc(pool)) : nullptr;
    if (!fe)
        return nullptr;
    fe->typeTag = KiInterface_GetInterfaceHash();
    fe->pages = Pool_Create(sizeof(KiPage), 4);
    fe->variables = VariableList_Create();
    fe->flags |= KI_FRONTEND_ACTIVE;
    return fe;
}

// Can be called again on the same front end: a page whose name is already known gains the new
// callbacks and elements instead of being made twice.
int KiFrontEnd_Load(KiFrontEnd* fe, const char* path)
{
    if (!fe || !path)
        return 0;
    ConfigEntry* config = Config_Load(path);
    if (!config)
        return 0;
    Config_SetSection(config, "KiFrontEnd");
    Config_SetSubSection(config, nullptr);
    for (ConfigEntry* e = Config_FirstChild(config, "LogoList"); e; e = Config_NextSibling(e))
        if (e->value && *e->value)
            Splash_Show(e->value, kLogoSeconds, 1, 1);
    SoundList_Load(config, "Sounds", &fe->soundGroup);

    KiPage* first = nullptr;
    for (ConfigEntry* e = Config_FirstChild(config, "Pages"); e; e = Config_NextSibling(e))
    {
        uint32_t hash = Hash_String(e->key, 1, 1);
        KiPage* page = KiFrontEnd_FindPage(fe, hash);
        if (!page)
            page = KiPage_Create(fe, fe->pages, e->key);
        if (!page)
            continue;
        char subSection[kConfigPrefixSize];
        // The page with key Main is read from the sub section Pages::Main.
        std::snprintf(subSection, sizeof subSection, "Pages::%s", e->key);
        Config_SetSubSection(config, subSection);
        LoadCallbacks(config, page);
        LoadIncludes(config, page);
        Config_SetSubSection(config, subSection);
        KiPage_LoadElements(config, page);
        Config_SetSubSection(config, nullptr);
        // Groups and layouts span the whole page, so this waits for the included and own elements;
        // the initialise callbacks then find the page complete.
        KiPage_Finalise(page);
        KiPage_CallCallbacks(page, KI_PAGE_INITIALISE);
        if (!first)
            first = page;
    }
    Config_Release(config);
    // A later load leaves an earlier default page in place.
    if (!fe->defaultPage)
        fe->defaultPage = first;
    return 1;
}

void KiFrontEnd_Destroy(KiFrontEnd** frontEnd)
{
    if (!frontEnd || !*frontEnd)
        return;
    KiFrontEnd* fe = *frontEnd;
    // The song belongs to the interface layer, so destroying a front end ends it whichever one
    // opened it.
    KiInterface_StopMusic();
    SoundList_FreeGroup(&fe->soundGroup);
    Pool_ForEach(fe->pages, DestroyPage, fe);
    Pool_Release(&fe->pages);
    VariableList_Destroy(&fe->variables);
    Pool_Free(KiInterface_GetFrontEndPool(), fe);
    *frontEnd = nullptr;
}

int KiFrontEnd_IsFrontEnd(const void* record)
{
    // The tag is the second word of a front end, after its flags, whereas a page has its tag in
    // the first. The record must be at least two words long.
    return record && static_cast<const uint32_t*>(record)[1] == KiInterface_GetInterfaceHash();
}

void KiFrontEnd_SetUserData(KiFrontEnd* fe, void* data)
{
    if (fe)
        fe->userData = data;
}

void* KiFrontEnd_GetUserData(const KiFrontEnd* fe)
{
    return fe ? fe->userData : nullptr;
}

void KiFrontEnd_SetActive(KiFrontEnd* fe, int on)
{
    if (!fe)
        return;
    // With no current page, Switch sees no old page: nothing gets a leave event, and the default
    // page is entered afresh even if it was the current one.
    fe->currentPage = nullptr;
    fe->deferredPage = nullptr;
    if (on)
    {
        KiFrontEnd_SwitchPage(fe, fe->defaultPage, 0, 0);
        fe->flags |= KI_FRONTEND_ACTIVE;
    }
    else
    {
        fe->flags &= ~KI_FRONTEND_ACTIVE;
    }
}

int KiFrontEnd_IsActive(const KiFrontEnd* fe)
{
    return fe && (fe->flags & KI_FRONTEND_ACTIVE) ? 1 : 0;
}

KiPage* KiFrontEnd_FindPage(const KiFrontEnd* fe, uint32_t nameHash)
{
    if (!fe || !fe->pages)
        return nullptr;
    return static_cast<KiPage*>(Pool_ForEach(fe->pages, HasNameHash, &nameHash));
}

KiPage* KiFrontEnd_FindPageByName(const KiFrontEnd* fe, const char* name)
{
    // Hashed with the same arguments as in KiPage_Create, or the lookup would not match.
    return name ? KiFrontEnd_FindPage(fe, Hash_String(name, 1, 1)) : nullptr;
}

void KiFrontEnd_SetActivePage(KiFrontEnd* fe, KiPage* page, uint32_t history, uint32_t mode)
{
    if (!fe || !page)
        return;
    // With nothing to fade out, the page enters at once, and there is no page to record as
    // history.
    if (!fe->currentPage)
    {
        EnterRequested(fe, page, 0, mode);
        return;
    }
    // Repeating a request each tick would otherwise restart the fade-out each time, so that it
    // never ended. The first request's history and mode stand.
    if (fe->pendingPage == page)
        return;
    fe->pendingPage = page;
    fe->pendingHistory = history;
    fe->pendingMode = mode;
    if (!StaysBeneath(page, mode))
        KiPage_StartTransition(fe->currentPage, 0);
}

void KiFrontEnd_SwitchPage(KiFrontEnd* fe, KiPage* page, uint32_t history, uint32_t mode)
{
    if (!fe || !page)
        return;
    // Only the latest request is kept; an earlier deferred one is overwritten.
    if (fe->switching)
    {
        fe->deferredPage = page;
        fe->deferredHistory = history;
        fe->deferredMode = mode;
        return;
    }
    fe->deferredPage = nullptr; // this one is the last asked for
    fe->switching = 1;
    Switch(fe, page, history, mode);
    // If A's enter callback switches to B and B's back to A, eight switches run from a fresh count
    // and the ninth request stays in deferredPage for the next tick.
    while (fe->deferredPage && fe->switchesThisTick < kKiMaxSwitchesPerTick)
    {
        KiPage* next = fe->deferredPage;
        // Cleared before the switch, so that a request made by its callbacks is not lost.
        fe->deferredPage = nullptr;
        Switch(fe, next, fe->deferredHistory, fe->deferredMode);
    }
    fe->switching = 0;
}

void KiFrontEnd_Tick(KiFrontEnd* fe, float frameTime)
{
    if (!KiFrontEnd_IsActive(fe))
        return;
    fe->clock += frameTime;
    fe->frameTime = frameTime;
    fe->switchesThisTick = 0;
    if (KiPage* page = fe->deferredPage)
    {
        fe->deferredPage = nullptr;
        KiFrontEnd_SwitchPage(fe, page, fe->deferredHistory, fe->deferredMode);
    }
    if (fe->pendingPage && fe->currentPage && Settled(fe->currentPage))
    {
        KiPage* page = fe->pendingPage;
        // Cleared first, because the page's enter callbacks may put a new request here.
        fe->pendingPage = nullptr;
        EnterRequested(fe, page, fe->pendingHistory, fe->pendingMode);
    }
    if (!fe->currentPage && fe->defaultPage)
        KiFrontEnd_SetActivePage(fe, fe->defaultPage, 0, 0);
    if (fe->currentPage)
    {
        KiPage_Update(fe->currentPage);
        // Updating the page can run callbacks that deactivate the front end and so clear
        // currentPage, or that switch to another page, which then gets the update event.
        if (fe->currentPage)
            KiPage_CallCallbacks(fe->currentPage, KI_PAGE_UPDATE);
    }
}

void KiFrontEnd_Render(KiFrontEnd* fe)
{
    if (KiFrontEnd_IsActive(fe) && fe->currentPage)
        KiPage_Render(fe->currentPage);
}

KiPage* KiFrontEnd_GetCurrentPage(const KiFrontEnd* fe)
{
    return fe ? fe->currentPage : nullptr;
}

float KiFrontEnd_GetClock(const KiFrontEnd* fe)
{
    // The sum of the frame times ticked while active; it stands still while the front end is
    // inactive.
    return fe ? fe->clock : 0.0f;
}

VariableList* KiFrontEnd_GetVariableList(const KiFrontEnd* fe)
{
    return fe ? fe->variables : nullptr;
}
