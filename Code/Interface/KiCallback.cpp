/*
 * Lets interface data call functions by name. Names are hashed into entries of the interface's
 * callback pool, which must exist before KiCallback_RegisterStandard fills it and before a lookup
 * can succeed. KiCallback_FindText splits a text at its first comma into a name and an argument
 * list, and KiCallback_Call hands that list to the function with an owner and a front end. The
 * owner is an untyped pointer, so the functions that use it check whether it is an element or a
 * page first. Most bad arguments simply lead to no action.
 */
#include "Interface/KiCallback.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/LocalText.h"
#include "Engine/Data/VariableList.h"
#include "Engine/Sound/SoundList.h"
#include "Interface/KiController.h"
#include "Interface/KiElement.h"
#include "Interface/KiFrontEnd.h"
#include "Interface/KiInterface.h"
#include "Interface/KiPage.h"

#include <cstdio>
#include <cstring>

namespace
{
// Arguments past the eighth are not seen by the callbacks that read through Args.
constexpr int kMaxArgs = 8;
constexpr size_t kCallbackNameSize = 256;

// Gathers a call's arguments into a fixed array. Text and IsHash check the index against the
// count, so an absent argument reads as null or false; code that uses v directly must check the
// count itself.
struct Args
{
    Variable* v[kMaxArgs] = {};
    int32_t count = 0;
    explicit Args(const VariableList* list) : count(VariableList_GetValues(list, v, kMaxArgs)) {}
    const char* Text(int i) const { return i < count ? Variable_GetString(v[i]) : nullptr; }
    bool IsHash(int i) const { return i < count && v[i]->type == VARIABLE_HASH; }
};

// A result other than 0 ends the pool walk, and Pool_ForEach then returns the matching entry.
int FindHash(void* entry, void* data)
{
    return static_cast<KiCallbackEntry*>(entry)->nameHash == *static_cast<uint32_t*>(data);
}

// A name given as text or as a "(HASH)" value; 0 for anything else.
uint32_t NameHash(const Variable* v)
{
    if (!v)
        return 0;
    if (v->type == VARIABLE_HASH)
        return Variable_GetHash(v);
    // Hashed with the same settings as in KiCallback_Register, and without a text the result is 0.
    const char* text = Variable_GetString(v);
    return text ? Hash_String(text, 1, 1) : 0;
}

// Whole numbers are stored as their own type and need converting; a null variable counts as 0.
float Number(const Variable* v)
{
    if (!v)
        return 0.0f;
    if (v->type == VARIABLE_S32)
        return float(Variable_GetS32(v));
    return Variable_GetFloat(v);
}

// Gives null for a page or any other owner, so callers can test the result instead of the type.
KiElement* OwnerElement(void* owner)
{
    return KiElement_IsElement(owner) ? static_cast<KiElement*>(owner) : nullptr;
}

// The page of an element owner, or a page owner itself.
KiPage* OwnerPage(void* owner)
{
    if (KiElement* e = OwnerElement(owner))
        return e->page;
    return KiPage_IsPage(owner) ? static_cast<KiPage*>(owner) : nullptr;
}

KiPage* NamedPage(const Args& a, KiFrontEnd* context)
{
    const char* name = a.Text(0);
    return name ? KiFrontEnd_FindPageByName(context, name) : nullptr;
}

// Searches the page the front end is showing, which need not be the owner's page.
KiElement* CurrentPageElement(const Args& a, KiFrontEnd* context)
{
    KiPage* page = KiFrontEnd_GetCurrentPage(context);
    return page && a.count > 0 ? KiPage_FindElement(page, NameHash(a.v[0])) : nullptr;
}

// The page-changing callbacks: a request with or without history, as a sub
// page, or a switch at once.
template <uint32_t History, uint32_t Mode, bool Immediate>
uint32_t ChangePage(VariableList* args, void*, KiFrontEnd* context)
{
    // A name that matches no page leaves the current one in place.
    KiPage* page = NamedPage(Args(args), context);
    if (page && Immediate)
        KiFrontEnd_SwitchPage(context, page, History, Mode);
    else if (page)
        KiFrontEnd_SetActivePage(context, page, History, Mode);
    return 0;
}

uint32_t PreviousPage(VariableList*, void*, KiFrontEnd* context)
{
    KiPage* current = KiFrontEnd_GetCurrentPage(context);
    if (!current || !current->previous)
        return 0;
    KiPage* previous = current->previous;
    // The link is cleared before the request, which is made without history, so this page does not
    // keep pointing back. The earlier page's own link is not touched here, so the same call there
    // can go one step further back.
    current->previous = nullptr;
    KiFrontEnd_SetActivePage(context, previous, 0, 0);
    return 0;
}

void PlayNamed(const Args& a, void* owner, KiFrontEnd* context)
{
    const char* name = a.Text(0);
    if (!name || !context)
        return;
    float pan = 0.0f;
    if (KiElement* e = OwnerElement(owner))
    {
        float r[4];
        KiElement_GetBounds(e, r, 0);
        // Pans by the element's horizontal centre on a screen 640 wide: a centre of 320 gives 0,
        // and an element at 480 with a width of 160 has its centre at 560 and gives about 1.31. An
        // owner that is no element keeps the pan at 0.
        pan = (r[0] + r[2] / 2.0f - 320.0f) / 320.0f * 1.75f;
    }
    SoundList_PlayByName(name, context->soundGroup, 0, 1.0f, 0, pan, nullptr);
}

uint32_t PlaySound(VariableList* args, void* owner, KiFrontEnd* context)
{
    PlayNamed(Args(args), owner, context);
    return 0;
}

// The pulse flag is only read here, so each call made while it is set plays the sound again.
uint32_t PlaySoundOnPulse(VariableList* args, void* owner, KiFrontEnd* context)
{
    KiElement* e = OwnerElement(owner);
    if (e && e->pulseFired)
        PlayNamed(Args(args), owner, context);
    return 0;
}

uint32_t PlayMusic(VariableList* args, void*, KiFrontEnd*)
{
    const char* name = Args(args).Text(0);
    // An open stream is left playing, so asking for music again neither restarts nor replaces it;
    // StopMusic has to come first for another piece. Playback starts only if the opening
    // succeeded.
    if (name && !KiInterface_GetMusicStream() && KiInterface_OpenMusic(name))
        KiInterface_StartMusic();
    return 0;
}

uint32_t PauseMusic(VariableList*, void*, KiFrontEnd*)
{
    KiInterface_PauseMusic(1);
    return 0;
}

uint32_t UnPauseMusic(VariableList*, void*, KiFrontEnd*)
{
    KiInterface_PauseMusic(0);
    return 0;
}

uint32_t StopMusic(VariableList*, void*, KiFrontEnd*)
{
    KiInterface_StopMusic();
    return 0;
}

uint32_t SetDefaultElement(VariableList* args, void*, KiFrontEnd* context)
{
    // Only records the default; the focus stays where it is, unlike in SetActiveElement.
    if (KiElement* e = CurrentPageElement(Args(args), context))
        e->page->defaultElement = e;
    return 0;
}

uint32_t SetActiveElement(VariableList* args, void*, KiFrontEnd* context)
{
    if (KiElement* e = CurrentPageElement(Args(args), context))
        KiPage_SetFocus(e->page, e);
    return 0;
}

uint32_t QuitRequest(VariableList*, void*, KiFrontEnd*)
{
    KiInterface_SetQuitRequest();
    return 0;
}

// A full state name's index, or -1 for anything else.
int32_t FullState(const Args& a)
{
    const char* name = a.Text(0);
    const int32_t state = name ? KiElement_GetStateIndex(name) : -1;
    // Index 0 is refused together with unknown names, so SetState and SetStateInPosition cannot
    // set it.
    return state > 0 ? state : -1;
}

// Works whatever state the element is in, so it can also take it out of the disabled state, which
// SetStateInPosition will not do.
uint32_t SetState(VariableList* args, void* owner, KiFrontEnd*)
{
    KiElement* e = OwnerElement(owner);
    const int32_t state = FullState(Args(args));
    if (e && state > 0)
        KiElement_SetState(e, uint32_t(state));
    return 0;
}

uint32_t SetStateInPosition(VariableList* args, void* owner, KiFrontEnd*)
{
    KiElement* e = OwnerElement(owner);
    const int32_t state = FullState(Args(args));
    if (e && state > 0 && e->inPosition && e->state != KI_STATE_DISABLED)
        KiElement_SetState(e, uint32_t(state));
    return 0;
}

uint32_t StaticText(VariableList* args, void* owner, KiFrontEnd*)
{
    KiElement* e = OwnerElement(owner);
    const char* text = Args(args).Text(0);
    // The text goes in as an argument to "%s", so percent signs in it are shown and not read as
    // conversions.
    if (e && text)
        KiElement_SetText(e, "%s", text);
    return 1;
}

uint32_t LocalText(VariableList* args, void* owner, KiFrontEnd*)
{
    KiElement* e = OwnerElement(owner);
    const Args a(args);
    if (!e || a.count == 0)
        return 1;
    // The key may come as a ready hash or as text that is hashed here. The optional second
    // argument picks the variant, 0 by default; when the lookup fails the element keeps its old
    // text.
    const uint32_t key = a.IsHash(0) ? Variable_GetHash(a.v[0]) : LocalText_HashKey(a.Text(0));
    const int variant = a.count > 1 ? int(Number(a.v[1])) : 0;
    char text[kLocalTextSize];
    if (LocalText_GetByHash(key, variant, text, sizeof text))
        KiElement_SetText(e, "%s", text);
    return 1;
}

uint32_t SetVisualTime(VariableList* args, void* owner, KiFrontEnd*)
{
    const Args a(args);
    // Without an argument the time is set to 0.
    if (KiElement* e = OwnerElement(owner))
        KiElement_SetVisualTime(e, a.count > 0 ? Number(a.v[0]) : 0.0f);
    return 1;
}

uint32_t RegisterVariable(VariableList* args, void* owner, KiFrontEnd* context)
{
    const Args a(args);
    if (a.count == 0)
        return 1;
    // The owner decides where the variable lives: in the element's list, in the page's, or, for
    // any other owner, in the front end's.
    VariableList* target = nullptr;
    if (KiElement* e = OwnerElement(owner))
        target = e->variables;
    else if (KiPage_IsPage(owner))
        target = static_cast<KiPage*>(owner)->variables;
    else
        target = KiFrontEnd_GetVariableList(context);
    VariableList_AddCopy(target, a.v[0]);
    return 1;
}

// The element and the point of the offset callbacks: (x, y) for the owner,
// or a hash-named element of the owner's page and (x, y), (0, 0) when absent.
KiElement* OffsetTarget(const Args& a, void* owner, float* xy)
{
    xy[0] = xy[1] = 0.0f;
    // The type of the first argument picks the form: (10, 20) is a point for the owner, while a
    // hash followed by 10 and 20 is a point for the element of that name.
    if (a.IsHash(0))
    {
        KiPage* page = OwnerPage(owner);
        KiElement* e = page ? KiPage_FindElement(page, Variable_GetHash(a.v[0])) : nullptr;
        if (e && a.count >= 3)
        {
            xy[0] = Number(a.v[1]);
            xy[1] = Number(a.v[2]);
        }
        return e;
    }
    // The owner form needs both numbers; a single one gives no element, so nothing is moved.
    if (a.count < 2)
        return nullptr;
    xy[0] = Number(a.v[0]);
    xy[1] = Number(a.v[1]);
    return OwnerElement(owner);
}

uint32_t OverrideElementOffset(VariableList* args, void* owner, KiFrontEnd*)
{
    float xy[2];
    if (KiElement* e = OffsetTarget(Args(args), owner, xy))
        KiElement_OverrideOffset(e, xy, 1);
    return 1;
}

uint32_t SetMovableOffset(VariableList* args, void* owner, KiFrontEnd*)
{
    float xy[2];
    if (KiElement* e = OffsetTarget(Args(args), owner, xy))
        KiElement_SetMovableOffset(e, xy[0], xy[1]);
    return 1;
}

struct PressSearch
{
    uint32_t action;
    bool pressed;
};

// Returns true at the first controller holding the action, which ends the walk. Without that, a
// later idle controller would set pressed back to false.
int IsPressedBy(void* entry, void* data)
{
    auto* search = static_cast<PressSearch*>(data);
    KiControllerAction* a = KiController_FindAction(static_cast<KiController*>(entry), search->action);
    search->pressed = a && KiController_GetActionValue(a) != 0.0f;
    return search->pressed;
}

// Gives the owner the named state while it lies outside another element of its page. Inside, the
// state is worked out from the owner's type, the page's focus and the controllers.
uint32_t SetStateOnElementBounds(VariableList* args, void* owner, KiFrontEnd*)
{
    const Args a(args);
    KiElement* e = OwnerElement(owner);
    if (!e || a.count != 2)
        return 1;
    KiElement* target = KiPage_FindElement(e->page, NameHash(a.v[0]));
    const char* stateName = a.Text(1);
    const int32_t named = stateName ? KiElement_GetStateIndex(stateName) : -1;
    // Unlike FullState, this takes index 0 as a valid state.
    if (!target || named < 0)
        return 1;
    float o[4], t[4];
    KiElement_GetBounds(e, o, 1);
    KiElement_GetBounds(target, t, 1);
    // The bounds are x, y, width and height, and the owner must lie wholly inside, with touching
    // edges allowed. In a target from x 100 with a width of 200, an owner 50 wide fits at x 250
    // but not at 251.
    const bool inside = t[0] <= o[0] && t[1] <= o[1] && o[0] + o[2] <= t[0] + t[2] && o[1] + o[3] <= t[1] + t[3];
    if (!inside)
    {
        KiElement_SetState(e, uint32_t(named));
        return 1;
    }
    // The state that remains when no case below applies: a focused button or action element whose
    // press action is not held.
    uint32_t state = KI_STATE_HIGHLIGHTED;
    if (e->type == KI_TYPE_NONE)
        state = KI_STATE_DISABLED;
    else if (!KiElement_IsButton(e) && e->type != KI_TYPE_ACTION)
        state = KI_STATE_INACTIVE;
    else if (e->page->focus != e)
        state = KI_STATE_UNHIGHLIGHTED;
    else
    {
        PressSearch search{e->pressAction, false};
        Pool_ForEach(KiInterface_GetControllerPool(), IsPressedBy, &search);
        if (search.pressed)
        {
            if (e->type == KI_TYPE_TOGGLE_BUTTON)
                state = e->state == KI_STATE_TOGGLED ? KI_STATE_DEFAULT : KI_STATE_TOGGLED;
            else
                state = KI_STATE_PRESSED;
        }
    }
    KiElement_SetState(e, state);
    return 1;
}

// Runs another callback as if a named element of the owner's page were its owner. The first
// argument must be a hash, the second is the callback's name, and the rest go on to that callback.
uint32_t CallCallbackOnElement(VariableList* args, void* owner, KiFrontEnd* context)
{
    const Args a(args);
    KiPage* page = OwnerPage(owner);
    if (!page || a.count < 2 || !a.IsHash(0))
        return 0;
    KiElement* e = KiPage_FindElement(page, Variable_GetHash(a.v[0]));
    const char* name = a.Text(1);
    KiCallbackEntry* entry = name ? KiCallback_Find(name) : nullptr;
    if (!e || !entry)
        return 0;
    // Skips the first two arguments. The copy is destroyed right after the call, so a callback
    // must not keep pointers into its list; RegisterVariable adds a copy for that reason.
    VariableList* rest = VariableList_Copy(args, 2);
    const uint32_t result = KiCallback_Call(entry, rest, e, context);
    VariableList_Destroy(&rest);
    return result;
}

struct Standard
{
    const char* name;
    KiCallbackFn function;
};

// The template arguments are history, mode and immediate: <1, 1, false> requests a sub page with
// history. The order of the rows has no meaning, as lookups go by hash.
const Standard kStandard[] = {
    {"KiCallback_SetNewPage", ChangePage<1, 0, false>},
    {"KiCallback_SetNewImmediatePage", ChangePage<1, 0, true>},
    {"KiCallback_SetNewSubPage", ChangePage<1, 1, false>},
    {"KiCallback_SetPageNoHistory", ChangePage<0, 0, false>},
    {"KiCallback_PreviousPage", PreviousPage},
    {"KiCallback_PlaySound", PlaySound},
    {"KiCallback_PlaySoundOnPulse", PlaySoundOnPulse},
    {"KiCallback_PlayMusic", PlayMusic},
    {"KiCallback_PauseMusic", PauseMusic},
    {"KiCallback_UnPauseMusic", UnPauseMusic},
    {"KiCallback_StopMusic", StopMusic},
    {"KiCallback_SetDefaultElement", SetDefaultElement},
    {"KiCallback_SetActiveElement", SetActiveElement},
    {"KiCallback_QuitRequest", QuitRequest},
    {"KiCallback_SetState", SetState},
    {"KiCallback_SetStateInPosition", SetStateInPosition},
    {"KiCallback_StaticText", StaticText},
    {"KiCallback_LocalText", LocalText},
    {"KiCallback_SetVisualTime", SetVisualTime},
    {"KiCallback_RegisterVariable", RegisterVariable},
    {"KiCallback_OverrideElementOffset", OverrideElementOffset},
    {"KiCallback_SetMovableOffset", SetMovableOffset},
    {"KiCallback_SetStateOnElementBounds", SetStateOnElementBounds},
    {"KiCallback_CallCallbackOnElement", CallCallbackOnElement},
};
// Adding or removing a row stops the build until this count is changed with it.
static_assert(sizeof kStandard / sizeof kStandard[0] == 24, "the standard callbacks");
} // namespace

// Only the hash is kept, not the name. Duplicates are not looked for, so registering a name twice
// takes two entries, and a full pool leaves the name out without notice.
void KiCallback_Register(const char* name, KiCallbackFn function)
{
    Pool* pool = KiInterface_GetCallbackPool();
    if (!pool || !name)
        return;
    auto* entry = static_cast<KiCallbackEntry*>(Pool_Alloc(pool));
    if (!entry)
        return;
    entry->nameHash = Hash_String(name, 1, 1);
    entry->function = function;
}

KiCallbackEntry* KiCallback_Find(const char* name)
{
    Pool* pool = KiInterface_GetCallbackPool();
    if (!pool || !name)
        return nullptr;
    uint32_t hash = Hash_String(name, 1, 1);
    return static_cast<KiCallbackEntry*>(Pool_ForEach(pool, FindHash, &hash));
}

// A missing entry or function returns 0; otherwise the function's own result is passed back
// unchanged.
uint32_t KiCallback_Call(const KiCallbackEntry* entry, VariableList* args, void* owner, KiFrontEnd* context)
{
    if (!entry || !entry->function)
        return 0;
    return entry->function(args, owner, context);
}

// The list is null on each failure. On success it is a new list, even for a text without
// arguments, and the caller has to destroy it.
KiCallbackEntry* KiCallback_FindText(const char* text, VariableList** args)
{
    *args = nullptr;
    if (!text)
        return nullptr;
    char name[kCallbackNameSize];
    const char* comma = std::strchr(text, ',');
    // For "KiCallback_PlaySound,Click" the name is the 20 characters before the comma, and "Click"
    // is parsed as the arguments. Spaces before the comma stay part of the name.
    const size_t length = comma ? size_t(comma - text) : std::strlen(text);
    // A name of 256 characters or more is refused and not cut, since a cut name would be hashed as
    // a different one.
    if (length >= sizeof name)
        return nullptr;
    std::memcpy(name, text, length);
    name[length] = '\0';
    KiCallbackEntry* entry = KiCallback_Find(name);
    if (!entry)
        return nullptr;
    *args = VariableList_Create();
    if (comma && comma[1])
        VariableList_ParseArgs(*args, comma + 1);
    return entry;
}

// Meant to run once: a second call would add every entry again.
void KiCallback_RegisterStandard()
{
    for (const Standard& s : kStandard)
        KiCallback_Register(s.name, s.function);
}
