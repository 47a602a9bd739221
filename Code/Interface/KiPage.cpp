/*
 * Holds a page's elements and callbacks, and turns controller input into focus, presses and drags.
 * KiPage_Update either advances a running transition or reads input, not both, and then updates
 * the elements. Input goes controller by controller: menu keys and the pointer move the focus, the
 * focused element takes the press, and action elements react to their own action without focus.
 * Drawing follows the parent links, so that a sub page appears over the page it was opened on.
 * Pages get their frame time, shared pointer position and fallback variables from their front end.
 */
#include "Interface/KiPage.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Core/App.h"
#include "Engine/Data/VariableList.h"
#include "Interface/KiCallback.h"
#include "Interface/KiController.h"
#include "Interface/KiElement.h"
#include "Interface/KiFrontEnd.h"
#include "Interface/KiInterface.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDefaultTransition = 0.25f;
// In degrees to either side of the direction pressed; a button at this angle or beyond is not a
// candidate.
constexpr float kNavigateMaxAngle = 85.0f;
// Distance at which a candidate's distance score has sunk to 0; buttons farther off can still be
// chosen.
constexpr float kNavigateRange = 500.0f;
constexpr float kPi = 3.14159265358979f;

uint32_t g_renderSerial = 0;

struct MenuActions
{
    uint32_t up, down, left, right, mouseX, mouseY;
};

// Hashed once, on the first call, and kept from then on.
const MenuActions& Menu()
{
    static const MenuActions actions{Hash_String("FeUp", 1, 1),    Hash_String("FeDown", 1, 1),
                                     Hash_String("FeLeft", 1, 1),  Hash_String("FeRight", 1, 1),
                                     Hash_String("FeMouseX", 1, 1), Hash_String("FeMouseY", 1, 1)};
    return actions;
}

struct ElementVisit
{
    void (*fn)(KiElement*, void*);
    void* data;
};

// Returning 0 keeps the walk going, so a visitor function cannot stop it early.
int VisitElement(void* entry, void* data)
{
    auto* visit = static_cast<ElementVisit*>(data);
    visit->fn(static_cast<KiElement*>(entry), visit->data);
    return 0;
}

int FindElementHash(void* entry, void* data)
{
    return static_cast<KiElement*>(entry)->nameHash == *static_cast<uint32_t*>(data);
}

int DestroyCallback(void* entry, void*)
{
    VariableList_Destroy(&static_cast<KiPageCallback*>(entry)->args);
    return 0;
}

int DestroyElement(void* entry, void*)
{
    KiElement_Destroy(static_cast<KiElement*>(entry));
    return 0;
}

struct EventCall
{
    KiPage* page;
    uint32_t event;
};

int CallOne(void* entry, void* data)
{
    auto* c = static_cast<KiPageCallback*>(entry);
    auto* call = static_cast<EventCall*>(data);
    if (c->event == call->event)
        KiCallback_Call(c->entry, c->args, call->page, call->page->frontEnd);
    return 0;
}

// Bounds are left, top, width and height: {100, 50, 40, 20} has its centre at (120, 60).
void Centre(KiElement* e, float* out)
{
    float r[4];
    KiElement_GetBounds(e, r, 1);
    out[0] = r[0] + r[2] / 2.0f;
    out[1] = r[1] + r[3] / 2.0f;
}

// Depth belongs to the state, so an element can move forwards or back when its state changes.
int32_t Depth(const KiElement* e)
{
    const KiElementState* s = KiElement_GetCurrentState(e);
    return s ? s->zDepth : 0;
}

// One search, by point or by direction. KiPage_Navigate fills it in, and ScoreCandidate keeps the
// best element found so far.
struct Navigation
{
    const float* point;
    const float* direction; // normalised
    float origin[2];
    KiElement* focus;
    KiElement* best;
    float bestScore;
    int examined;
};

int ScoreCandidate(void* entry, void* data)
{
    auto* e = static_cast<KiElement*>(entry);
    auto* nav = static_cast<Navigation*>(data);
    if (!KiElement_IsButton(e) || e->state == KI_STATE_DISABLED || e->state == KI_STATE_INACTIVE)
        return 0;
    // A key press has to move away from the focus. A pointer may land on it again, which keeps the
    // focus where it is.
    if (nav->direction && e == nav->focus)
        return 0;
    // Counted before the hit and angle tests, so that KiPage_Navigate can tell a page without
    // usable buttons from a miss.
    ++nav->examined;
    float score;
    if (nav->point)
    {
        float r[4];
        KiElement_GetBounds(e, r, 1);
        const float x = nav->point[0];
        const float y = nav->point[1];
        if (!(r[0] < x && x < r[0] + r[2] && r[1] < y && y < r[1] + r[3]))
            return 0;
        // Among overlapping buttons the one with the greatest depth wins.
        score = float(Depth(e));
    }
    else
    {
        float c[2];
        Centre(e, c);
        const float dx = c[0] - nav->origin[0];
        const float dy = c[1] - nav->origin[1];
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d <= 0.0f)
            return 0; // at the origin itself: no direction to it
        // Rounding can push the quotient slightly past 1, for which acos gives no number.
        const float dot = std::clamp((dx * nav->direction[0] + dy * nav->direction[1]) / d, -1.0f, 1.0f);
        const float a = std::fabs(std::acos(dot)) * 180.0f / kPi;
        if (!(a < kNavigateMaxAngle))
            return 0;
        // Nearness and straightness add up. A button 250 away at 45 degrees scores 50 + 88 = 138.
        // Within the allowed angle the second part stays between 77 and 100, so distance usually
        // decides.
        score = float(100 - int(100.0f * std::min(d / kNavigateRange, 1.0f))) +
                float(100 - int(100.0f * std::min(a / 360.0f, 1.0f)));
    }
    // On equal scores the element met first in the pool stays.
    if (score > nav->bestScore)
    {
        nav->bestScore = score;
        nav->best = e;
    }
    return 0;
}

float ActionValue(KiController* controller, uint32_t hash)
{
    return KiController_GetActionValue(KiController_FindAction(controller, hash));
}

int32_t ActionState(KiController* controller, uint32_t hash)
{
    return KiController_GetActionState(KiController_FindAction(controller, hash));
}

void Drag(KiPage* page, KiElement* e, bool began)
{
    const KiElementState* s = KiElement_GetCurrentState(e);
    if (!s || !(s->fieldMask & KI_FIELD_MOVE_RANGE))
        return;
    const float* mouse = page->frontEnd->lastMouse;
    if (began)
    {
        // Remembers where the element was gripped, so it does not jump to the pointer. Gripped at
        // 300 with an offset of 10, it stores 290; the pointer at 320 then gives an offset of 30.
        e->grabOffset[0] = mouse[0] - e->movableOffset[0];
        e->grabOffset[1] = mouse[1] - e->movableOffset[1];
    }
    float r[4];
    KiElement_GetBounds(e, r, 0);
    // The element may move by half the spare room to either side: a range of 200 and a width of
    // 100 allow -50 to 50. An element larger than its range stays put.
    const float tx = std::max(s->moveRange[0] - r[2], 0.0f) / 2.0f;
    const float ty = std::max(s->moveRange[1] - r[3], 0.0f) / 2.0f;
    KiElement_SetMovableOffset(e, std::clamp(mouse[0] - e->grabOffset[0], -tx, tx),
                               std::clamp(mouse[1] - e->grabOffset[1], -ty, ty));
}

void Press(KiPage* page, KiElement* e, KiController* controller)
{
    if (e->type == KI_TYPE_TOGGLE_BUTTON)
    {
        // A toggle flips on release, so holding the button down does not flip it over and over.
        if (ActionState(controller, e->pressAction) == KI_ACTION_RELEASED)
            KiElement_SetState(e, e->state == KI_STATE_TOGGLED ? KI_STATE_HIGHLIGHTED : KI_STATE_TOGGLED);
        return;
    }
    // While one controller holds the press, another can neither press nor release the element.
    const bool ours = !e->pressOwner || e->pressOwner == controller;
    if (ActionValue(controller, e->pressAction) != 0.0f)
    {
        if (!ours)
            return;
        // Read before the state changes, as it marks the first tick of a press, when the grip is
        // taken.
        const bool began = e->state != KI_STATE_PRESSED;
        KiElement_SetState(e, KI_STATE_PRESSED);
        e->pressOwner = controller;
        // Tested again because the element need not still be pressed after KiElement_SetState.
        if (e->state == KI_STATE_PRESSED)
            Drag(page, e, began);
    }
    else if (e->state == KI_STATE_PRESSED && ours)
    {
        KiElement_SetState(e, KI_STATE_HIGHLIGHTED);
        e->pressOwner = nullptr;
    }
}

struct ActionPass
{
    KiPage* page;
    KiController* controller;
};

int IsHandled(void* entry, void* data)
{
    return *static_cast<uint32_t*>(entry) == *static_cast<uint32_t*>(data);
}

int UpdateActionElement(void* entry, void* data)
{
    auto* e = static_cast<KiElement*>(entry);
    auto* pass = static_cast<ActionPass*>(data);
    if (e->type != KI_TYPE_ACTION || e->state == KI_STATE_DISABLED)
        return 0;
    uint32_t hash = e->pressAction;
    // The first element to answer an action claims it for the tick; others with the same action,
    // and later controllers, pass it by.
    if (Pool_ForEach(pass->page->actionsHandled, IsHandled, &hash))
        return 0;
    if (ActionValue(pass->controller, hash) != 0.0f)
    {
        if (auto* handled = static_cast<uint32_t*>(Pool_Alloc(pass->page->actionsHandled)))
            *handled = hash;
        KiElement_SetState(e, KI_STATE_PRESSED);
        e->pressOwner = pass->controller;
    }
    else if (e->state == KI_STATE_PRESSED && (!e->pressOwner || e->pressOwner == pass->controller))
    {
        // An idle controller lets go of its own press only.
        KiElement_SetState(e, KI_STATE_HIGHLIGHTED);
        e->pressOwner = nullptr;
    }
    return 0;
}

int HandleController(void* entry, void* data)
{
    auto* page = static_cast<KiPage*>(data);
    auto* controller = static_cast<KiController*>(entry);
    KiPage_HandleInput(page, controller);
    KiPage_UpdateActionElements(page, controller);
    return 0;
}

int UpdateElement(void* entry, void*)
{
    KiElement_Update(static_cast<KiElement*>(entry));
    return 0;
}

// The page's own variable comes before the front end's, and 0.25 applies when neither has one.
// Whole numbers are converted, so 1 and 1.0 mean the same.
float TransitionLength(const KiPage* page, const char* name)
{
    const Variable* v = VariableList_Find(page->variables, name);
    if (!v && page->frontEnd)
        v = VariableList_Find(page->frontEnd->variables, name);
    if (!v)
        return kDefaultTransition;
    return v->type == VARIABLE_S32 ? float(Variable_GetS32(v)) : Variable_GetFloat(v);
}

void DrawElements(KiPage* page)
{
    int32_t count = 0;
    KiElement** elements = reinterpret_cast<KiElement**>(Pool_ToArray(page->elements, &count));
    if (!elements)
        return;
    // Lowest depth is drawn first and so lies at the back. The stable sort keeps pool order among
    // equal depths, which stops them changing places between frames.
    std::stable_sort(elements, elements + count,
                     [](const KiElement* a, const KiElement* b) { return Depth(a) < Depth(b); });
    for (int32_t i = 0; i < count; ++i)
        KiElement_Render(elements[i]);
    Mem_Free(elements);
}

// A sub page draws its parent first; a page met again ends the walk.
void DrawChain(KiPage* page)
{
    // If A and B are each other's parent, drawing A marks A, then B, returns at A, and draws B and
    // then A once each.
    if (page->drawMark == g_renderSerial)
        return;
    page->drawMark = g_renderSerial;
    if ((page->flags & KI_PAGE_SUB) && page->parent)
        DrawChain(page->parent);
    DrawElements(page);
}
} // namespace

KiPage* KiPage_Create(KiFrontEnd* frontEnd, Pool* pagePool, const char* name)
{
    auto* page = pagePool ? static_cast<KiPage*>(Pool_Alloc(pagePool)) : nullptr;
    if (!page)
        return nullptr;
    page->typeTag = KiInterface_GetPageHash();
    page->nameHash = name ? Hash_String(name, 1, 1) : 0;
    page->frontEnd = frontEnd;
    page->elements = Pool_Create(sizeof(KiElement), 4);
    page->callbacks = Pool_Create(sizeof(KiPageCallback), 4);
    page->actionsHandled = Pool_Create(sizeof(uint32_t), 4);
    page->variables = VariableList_Create();
    return page;
}

void KiPage_Destroy(KiFrontEnd* frontEnd, KiPage* page)
{
    if (!page)
        return;
    Pool_Release(&page->actionsHandled);
    // The argument lists are held by pointer and would be lost with the pool, so they go first.
    Pool_ForEach(page->callbacks, DestroyCallback, nullptr);
    Pool_Release(&page->callbacks);
    Pool_ForEach(page->elements, DestroyElement, nullptr);
    Pool_Release(&page->elements);
    VariableList_Destroy(&page->variables);
    // Without a front end the page's contents are freed but its slot is not returned to a pool.
    if (frontEnd)
        Pool_Free(frontEnd->pages, page);
}

int KiPage_IsPage(const void* record)
{
    return record && *static_cast<const uint32_t*>(record) == KiInterface_GetPageHash();
}

// Takes over the argument list whatever happens: it is destroyed here if the callback cannot be
// added, so the caller must not use or free it afterwards.
void KiPage_AddCallbackArgs(KiPage* page, uint32_t event, KiCallbackEntry* entry, VariableList* args)
{
    auto* c = page && entry ? static_cast<KiPageCallback*>(Pool_Alloc(page->callbacks)) : nullptr;
    if (!c)
    {
        VariableList_Destroy(&args);
        return;
    }
    c->event = event;
    c->page = page;
    c->entry = entry;
    c->args = args ? args : VariableList_Create();
}

void KiPage_AddCallback(KiPage* page, uint32_t event, KiCallbackEntry* entry, const char* argumentText)
{
    VariableList* args = VariableList_Create();
    if (argumentText)
        VariableList_ParseArgs(args, argumentText);
    KiPage_AddCallbackArgs(page, event, entry, args);
}

void KiPage_CallCallbacks(KiPage* page, uint32_t event)
{
    if (!page)
        return;
    EventCall call{page, event};
    Pool_ForEach(page->callbacks, CallOne, &call);
    // Page callbacks run first, then each element gets the matching event. The other page events
    // do not reach the elements from here.
    if (event == KI_PAGE_ENTER || event == KI_PAGE_LEAVE)
    {
        const uint32_t elementEvent = event == KI_PAGE_ENTER ? KI_EVENT_PAGE_IN : KI_EVENT_PAGE_OUT;
        // The lambda captures nothing, so that it fits a plain function pointer; the event travels
        // through the data pointer and is only read.
        KiPage_ForEachElement(
            page, [](KiElement* e, void* data) { KiElement_FireEvent(e, *static_cast<const uint32_t*>(data)); },
            const_cast<uint32_t*>(&elementEvent));
    }
}

void KiPage_Finalise(KiPage* page)
{
    if (!page)
        return;
    // Groups are built before the layouts are computed, and both need the page's elements loaded.
    KiElement_BuildGroups(page);
    KiPage_ForEachElement(
        page,
        [](KiElement* e, void*) {
            for (uint32_t s = 0; s < kKiElementStateCount; ++s)
                KiElement_ComputeLayout(e, s, 0);
        },
        nullptr);
}

KiElement* KiPage_FindElement(const KiPage* page, uint32_t nameHash)
{
    if (!page || !page->elements)
        return nullptr;
    return static_cast<KiElement*>(Pool_ForEach(page->elements, FindElementHash, &nameHash));
}

// Null drops the focus but keeps lastFocus. A disabled element is refused: the old focus is
// unhighlighted and then highlighted again.
void KiPage_SetFocus(KiPage* page, KiElement* element)
{
    if (!page)
        return;
    // Disabled and toggled elements keep their state when focus comes or goes; otherwise a toggle
    // would lose its setting.
    const auto settles = [](const KiElement* e) {
        return e && e->state != KI_STATE_DISABLED && e->state != KI_STATE_TOGGLED;
    };
    if (settles(page->focus))
        KiElement_SetState(page->focus, KI_STATE_UNHIGHLIGHTED);
    if (!(element && element->state == KI_STATE_DISABLED))
    {
        page->focus = element;
        if (element)
            page->lastFocus = element;
    }
    if (settles(page->focus))
        KiElement_SetState(page->focus, KI_STATE_HIGHLIGHTED);
}

int KiPage_Navigate(KiPage* page, const float* point, const float* direction)
{
    if (!page)
        return 0;
    // A point search compares depths, which may be negative, hence the low start. Direction scores
    // are never below 0.
    Navigation nav{point, nullptr, {0.0f, 0.0f}, page->focus, nullptr, point ? -1000.0f : -1.0f, 0};
    float dir[2];
    if (direction && !point)
    {
        const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1]);
        if (length <= 0.0f)
            return 0;
        dir[0] = direction[0] / length;
        dir[1] = direction[1] / length;
        nav.direction = dir;
        // With no focus now or earlier, the search starts from the top left corner. The old focus
        // itself is ruled out by its distance of 0.
        if (KiElement* from = page->focus ? page->focus : page->lastFocus)
            Centre(from, nav.origin);
    }
    Pool_ForEach(page->elements, ScoreCandidate, &nav);
    // Returns 0 only when there were buttons and none fitted; KiPage_HandleInput takes that as a
    // pointer resting off the buttons. A page without usable buttons gives 1.
    if (!nav.best)
        return nav.examined == 0;
    if (nav.best != page->focus)
    {
        if (page->focus && page->focus->state == KI_STATE_PRESSED)
            KiElement_SetState(page->focus, KI_STATE_UNHIGHLIGHTED);
        KiPage_SetFocus(page, nav.best);
    }
    return 1;
}

void KiPage_HandleInput(KiPage* page, KiController* controller)
{
    if (!page || !controller)
        return;
    const MenuActions& m = Menu();
    // The press goes to the element focused on entry, even if the keys or pointer move the focus
    // below.
    KiElement* start = page->focus;
    const bool startPressed = start && start->state == KI_STATE_PRESSED;
    const auto focusPressed = [page] { return page->focus && page->focus->state == KI_STATE_PRESSED; };

    float dir[2] = {0.0f, 0.0f};
    const uint32_t hashes[4] = {m.up, m.down, m.left, m.right};
    for (int i = 0; i < 4; ++i)
    {
        const float v = ActionValue(controller, hashes[i]);
        // Only the tick of the press counts, so a held key does not run on through the buttons.
        if (v == 0.0f || ActionState(controller, hashes[i]) != KI_ACTION_PRESSED)
            continue;
        switch (i)
        {
        // Screen y grows downwards, so up is negative. Up and down pressed together cancel out,
        // and the focus stays.
        case 0: dir[1] -= v; break;
        case 1: dir[1] += v; break;
        case 2: dir[0] -= v; break;
        default: dir[0] += v; break;
        }
    }
    if ((dir[0] != 0.0f || dir[1] != 0.0f) && !focusPressed())
        KiPage_Navigate(page, nullptr, dir);

    const float mx = ActionValue(controller, m.mouseX);
    const float my = ActionValue(controller, m.mouseY);
    const int width = App_GetWidth();
    const int height = App_GetHeight();
    // A reading of 0 on either axis counts as no pointer.
    if (mx != 0.0f && my != 0.0f && width > 0 && height > 0)
    {
        // Scales window pixels to the 640 by 480 layout: (640, 480) in a 1280 by 960 window
        // becomes (320, 240).
        const float point[2] = {mx * 640.0f / float(width), my * 480.0f / float(height)};
        KiFrontEnd* fe = page->frontEnd;
        float* last = fe->lastMouse;
        // Only a pointer that moved takes the focus, so one lying still does not win it back from
        // the keys.
        if (point[0] != last[0] || point[1] != last[1])
        {
            // The pointer's first reading only takes the focus: a pointer
            // resting over nothing leaves the keys' focus alone.
            if (!focusPressed() && !KiPage_Navigate(page, point, nullptr) && !startPressed && fe->mouseSeen)
                page->focusRelease = 1;
            last[0] = point[0];
            last[1] = point[1];
            fe->mouseSeen = 1;
        }
    }

    // An element about to lose the focus gets no press.
    if (start && !page->focusRelease && start->state != KI_STATE_DISABLED)
        Press(page, start, controller);
}

void KiPage_UpdateActionElements(KiPage* page, KiController* controller)
{
    if (!page || !controller)
        return;
    ActionPass pass{page, controller};
    Pool_ForEach(page->elements, UpdateActionElement, &pass);
}

void KiPage_UpdateInput(KiPage* page)
{
    if (!page)
        return;
    page->focusRelease = 0;
    Pool_ForEach(KiInterface_GetControllerPool(), HandleController, page);
    // Emptied after the last controller, as the claims hold for one tick across all of them.
    Pool_FreeAll(page->actionsHandled, 0);
    // The focus is dropped after the walk; until then the flag also keeps later controllers from
    // pressing the focused element.
    if (page->focusRelease)
    {
        if (page->focus && page->focus->state == KI_STATE_PRESSED)
            KiElement_SetState(page->focus, KI_STATE_UNHIGHLIGHTED);
        KiPage_SetFocus(page, nullptr);
    }
}

void KiPage_Update(KiPage* page)
{
    if (!page)
        return;
    if (page->flags & (KI_PAGE_TRANSITION_IN | KI_PAGE_TRANSITION_OUT))
    {
        // Ending takes two updates, so KiFrontEnd_Tick can see the finished fade and switch before
        // the flags go. With a length of 0.25 and ticks of 0.1, the time reaches 0.25 on the third
        // update, the fourth marks it done, and the fifth clears the flags and gives back the
        // focus.
        if (page->transitionTime >= page->transitionLength)
        {
            if (page->transitionDone)
            {
                page->flags &= ~(KI_PAGE_TRANSITION_IN | KI_PAGE_TRANSITION_OUT);
                if (!page->focus)
                    KiPage_SetFocus(page, page->lastFocus ? page->lastFocus : page->defaultElement);
            }
            page->transitionDone = 1;
        }
        const float dt = page->frontEnd ? page->frontEnd->frameTime : 0.0f;
        // Capping at the length makes the comparison above exact.
        page->transitionTime = std::min(page->transitionTime + dt, page->transitionLength);
    }
    else
    {
        KiPage_UpdateInput(page);
    }
    Pool_ForEach(page->elements, UpdateElement, nullptr);
}

void KiPage_Render(KiPage* page)
{
    if (!page)
        return;
    ++g_renderSerial;
    // Skips 0 when the counter wraps, since that is the mark of a page not yet drawn.
    if (g_renderSerial == 0)
        ++g_renderSerial;
    DrawChain(page);
}

void KiPage_StartTransition(KiPage* page, int in)
{
    if (!page)
        return;
    // The two directions exclude each other, so a new transition replaces a running one and starts
    // from the beginning.
    page->flags &= ~(KI_PAGE_TRANSITION_IN | KI_PAGE_TRANSITION_OUT);
    page->flags |= in ? KI_PAGE_TRANSITION_IN : KI_PAGE_TRANSITION_OUT;
    page->transitionLength = TransitionLength(page, in ? "transitionInTime" : "transitionOutTime");
    // A negative length counts as 0, which the next update marks as done.
    if (page->transitionLength < 0.0f)
        page->transitionLength = 0.0f;
    page->transitionTime = 0.0f;
    page->transitionDone = 0;
}

float KiPage_GetTransitionProgress(const KiPage* page)
{
    if (!page)
        return 0.0f;
    // A length of 0 is a transition already over.
    const float done = page->transitionLength > 0.0f ? page->transitionTime / page->transitionLength : 1.0f;
    if (page->flags & KI_PAGE_TRANSITION_IN)
        return done;
    if (page->flags & KI_PAGE_TRANSITION_OUT)
        return 1.0f - done;
    // A settled page also gives 0, so callers need the flags to tell it from one just starting to
    // come in.
    return 0.0f;
}

VariableList* KiPage_GetVariableList(const KiPage* page)
{
    return page ? page->variables : nullptr;
}

KiPage* KiPage_GetParent(const KiPage* page)
{
    return page ? page->parent : nullptr;
}

KiPage* KiPage_GetPrevious(const KiPage* page)
{
    // Set only by switches that ask for history; others leave the earlier value.
    return page ? page->previous : nullptr;
}

KiElement* KiPage_GetFocus(const KiPage* page)
{
    return page ? page->focus : nullptr;
}

KiElement* KiPage_GetDefaultElement(const KiPage* page)
{
    return page ? page->defaultElement : nullptr;
}

uint32_t KiPage_GetFlags(const KiPage* page)
{
    return page ? page->flags : 0;
}

uint32_t KiPage_IsTransitionDone(const KiPage* page)
{
    // Stays set after the transition ends, until KiPage_StartTransition clears it.
    return page ? page->transitionDone : 0;
}

void KiPage_ForEachElement(KiPage* page, void (*fn)(KiElement* element, void* data), void* data)
{
    if (!page || !fn)
        return;
    ElementVisit visit{fn, data};
    Pool_ForEach(page->elements, VisitElement, &visit);
}
