#include "Interface/KiElement.h"

#include "Engine/Config.h"
#include "Engine/Hash.h"
#include "Engine/Memory.h"
#include "Engine/Pool.h"
#include "Engine/Strings.h"
#include "Engine/VariableList.h"
#include "Interface/KiCallback.h"
#include "Interface/KiFrontEnd.h"
#include "Interface/KiInterface.h"
#include "Interface/KiPage.h"
#include "Scene/Font.h"
#include "Scene/Sprite.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
constexpr float kDefaultTransitionTime = 0.2f;

constexpr const char* kEventKeys[KI_EVENT_COUNT] = {
    "CallbackPageIn",  "CallbackFocusIn",  "CallbackPressIn",  "CallbackUpdate",
    "CallbackRender",  "CallbackPressOut", "CallbackFocusOut", "CallbackPageOut",
};
constexpr const char* kStateCallbackKeys[3] = {"CallbackStateIn", "CallbackStateUpdate", "CallbackStateOut"};
constexpr uint32_t kStateCallbackBits[3] = {KI_FIELD_STATE_IN, KI_FIELD_STATE_UPDATE, KI_FIELD_STATE_OUT};

KiElementState* NewBlock()
{
    return static_cast<KiElementState*>(Mem_Calloc(sizeof(KiElementState), alignof(KiElementState)));
}

void FreeBlock(KiElementState** block)
{
    KiElementState* s = *block;
    if (!s)
        return;
    if (s->override)
        Mem_Free(s->override);
    for (VariableList*& args : s->stateCallbackArgs)
        VariableList_Destroy(&args);
    VariableList_Destroy(&s->textCallbackArgs);
    if (s->font)
        Font_Destroy(&s->font);
    if (s->sprite)
        Sprite_Destroy(&s->sprite);
    Mem_Free(s);
    *block = nullptr;
}

VariableList* CopyArgs(const VariableList* args)
{
    return args ? VariableList_Copy(args, 0) : nullptr;
}

void CopyColour(uint8_t* to, const uint8_t* from)
{
    std::memcpy(to, from, 4);
}

// The fields of source that mask asks for and source has, pulse values with them.
void Inherit(KiElementState* target, const KiElementState* source, uint32_t mask)
{
    const uint32_t take = mask & source->fieldMask;
    for (int i = 0; i < 3; ++i)
        if (take & kStateCallbackBits[i])
        {
            target->stateCallbacks[i] = source->stateCallbacks[i];
            if (!target->stateCallbackArgs[i])
                target->stateCallbackArgs[i] = CopyArgs(source->stateCallbackArgs[i]);
        }
    if (take & KI_FIELD_AREA)
        target->area = source->area;
    if (take & KI_FIELD_SIZE)
    {
        std::memcpy(target->size, source->size, sizeof target->size);
        std::memcpy(target->pulseSize, source->pulseSize, sizeof target->pulseSize);
        target->fieldMask |= source->fieldMask & KI_FIELD_PULSE_SIZE;
    }
    if (take & KI_FIELD_OFFSET)
    {
        std::memcpy(target->offset, source->offset, sizeof target->offset);
        std::memcpy(target->pulseOffset, source->pulseOffset, sizeof target->pulseOffset);
        target->fieldMask |= source->fieldMask & KI_FIELD_PULSE_OFFSET;
    }
    if (take & KI_FIELD_COLOUR)
    {
        CopyColour(target->colour, source->colour);
        CopyColour(target->pulseColour, source->pulseColour);
        target->fieldMask |= source->fieldMask & KI_FIELD_PULSE_COLOUR;
    }
    if (take & KI_FIELD_TRANSITION)
    {
        target->transition = source->transition;
        target->transitionTime = source->transitionTime;
    }
    if (take & KI_FIELD_PULSE_TIME)
        target->pulseTime = source->pulseTime;
    if (take & KI_FIELD_PAGE_FADE)
        target->pageFade = source->pageFade;
    if (take & KI_FIELD_Z_DEPTH)
        target->zDepth = source->zDepth;
    if (take & KI_FIELD_TEXT_CALLBACK)
    {
        target->textCallback = source->textCallback;
        if (!target->textCallbackArgs)
            target->textCallbackArgs = CopyArgs(source->textCallbackArgs);
    }
    if (take & KI_FIELD_MOVE_RANGE)
        std::memcpy(target->moveRange, source->moveRange, sizeof target->moveRange);
    if ((take & KI_FIELD_TEXT_FONT) && !target->font)
        target->font = Font_AddRef(source->font);
    if (take & KI_FIELD_TEXT_HEIGHT)
        target->textHeight = source->textHeight;
    if (take & KI_FIELD_TEXT_ALIGN)
        target->textAlign = source->textAlign;
    if (take & KI_FIELD_BLEND_MODE)
        target->blendMode = source->blendMode;
    if ((take & KI_FIELD_SPRITE) && !target->sprite)
        target->sprite = Sprite_AddRef(source->sprite);
    target->fieldMask |= take;
}

uint32_t ParseTransition(const char* text, float* time)
{
    *time = kDefaultTransitionTime;
    const char* comma = std::strchr(text, ',');
    if (comma)
        *time = String_ReadFloat(comma + 1);
    while (*text == ' ')
        ++text;
    if (strncasecmp(text, "Linear", 6) == 0)
        return KI_TRANSITION_LINEAR;
    if (strncasecmp(text, "Curve", 5) == 0)
        return KI_TRANSITION_CURVE;
    return KI_TRANSITION_SNAP;
}

uint32_t HashOf(ConfigEntry* config, const char* key)
{
    const char* value = Config_GetValue(config, key);
    return value && *value ? Hash_String(value, 1, 1) : 0;
}

// An image file, or four numbers red, green, blue and alpha for a rectangle
// of that colour, which is also the block's colour when it has none.
void LoadVisual(KiElementState* s, const char* visual)
{
    if (String_FindNoCase(visual, ".png") || String_FindNoCase(visual, ".bmp"))
    {
        s->sprite = Sprite_Load(visual);
    }
    else
    {
        char text[64];
        std::snprintf(text, sizeof text, "%s", visual);
        char* parts[5] = {};
        if (String_Tokenise(text, parts, 5, ",", 0) != 4)
            return;
        uint8_t rgba[4];
        for (int i = 0; i < 4; ++i)
        {
            const int32_t v = String_ReadInt(parts[i]);
            rgba[i] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
        s->sprite = Sprite_Create();
        if (s->sprite)
            Sprite_SetColour(s->sprite, rgba[0], rgba[1], rgba[2], rgba[3]);
        if (!(s->fieldMask & KI_FIELD_COLOUR))
        {
            CopyColour(s->colour, rgba);
            CopyColour(s->pulseColour, rgba);
            s->fieldMask |= KI_FIELD_COLOUR;
        }
    }
    if (s->sprite)
        s->fieldMask |= KI_FIELD_SPRITE;
}

// One block from the keys under the configuration's sub-section.
KiElementState* LoadStateData(ConfigEntry* config, KiElement* element, uint32_t state)
{
    KiElementState* s = NewBlock();
    if (!s)
        return nullptr;
    for (int i = 0; i < 3; ++i)
    {
        s->stateCallbacks[i] = KiCallback_FindText(Config_GetValue(config, kStateCallbackKeys[i]),
                                                   &s->stateCallbackArgs[i]);
        if (s->stateCallbacks[i])
            s->fieldMask |= kStateCallbackBits[i];
    }
    if (Config_GetFloat(config, "PulseTime", &s->pulseTime))
        s->fieldMask |= KI_FIELD_PULSE_TIME;
    int32_t flag = 0;
    if (Config_GetBool(config, "Area", &flag))
    {
        s->area = uint32_t(flag);
        s->fieldMask |= KI_FIELD_AREA;
    }
    float pairs[4];
    if (const uint32_t n = Config_GetVector2List(config, "Size", pairs, 2))
    {
        std::memcpy(s->size, pairs, sizeof s->size);
        std::memcpy(s->pulseSize, pairs + 2, sizeof s->pulseSize);
        s->fieldMask |= KI_FIELD_SIZE | (n > 1 ? uint32_t(KI_FIELD_PULSE_SIZE) : 0u);
    }
    if (const uint32_t n = Config_GetVector2List(config, "Offset", pairs, 2))
    {
        std::memcpy(s->offset, pairs, sizeof s->offset);
        std::memcpy(s->pulseOffset, pairs + 2, sizeof s->pulseOffset);
        s->fieldMask |= KI_FIELD_OFFSET | (n > 1 ? uint32_t(KI_FIELD_PULSE_OFFSET) : 0u);
    }
    if (Config_GetVector2(config, "MoveRange", s->moveRange))
        s->fieldMask |= KI_FIELD_MOVE_RANGE;
    uint8_t colours[8];
    if (const uint32_t n = Config_GetRGBAList(config, "Colour", colours, 2))
    {
        CopyColour(s->colour, colours);
        CopyColour(s->pulseColour, colours + 4);
        s->fieldMask |= KI_FIELD_COLOUR | (n > 1 ? uint32_t(KI_FIELD_PULSE_COLOUR) : 0u);
    }
    if (const char* text = Config_GetValue(config, "Transition"))
    {
        s->transition = ParseTransition(text, &s->transitionTime);
        s->fieldMask |= KI_FIELD_TRANSITION;
    }
    if (Config_GetBool(config, "PageFade", &flag))
    {
        s->pageFade = uint32_t(flag);
        s->fieldMask |= KI_FIELD_PAGE_FADE;
    }
    else if (state == KI_STATE_DEFAULT)
    {
        s->pageFade = element->type == KI_TYPE_DYNAMIC_TEXT || KiElement_IsButton(element);
        s->fieldMask |= KI_FIELD_PAGE_FADE;
    }
    if (!Config_GetInt(config, "Z-Depth", &s->zDepth))
        s->zDepth = -Pool_GetCount(element->page->elements);
    s->fieldMask |= KI_FIELD_Z_DEPTH;
    s->textCallback = KiCallback_FindText(Config_GetValue(config, "TextCallback"), &s->textCallbackArgs);
    if (s->textCallback)
        s->fieldMask |= KI_FIELD_TEXT_CALLBACK;
    if (const char* font = Config_GetValue(config, "TextFont"))
        if (*font && (s->font = Font_Load(font)) != nullptr)
            s->fieldMask |= KI_FIELD_TEXT_FONT;
    float heights[2];
    if (Config_GetFloats(config, "TextHeight", heights, 2))
    {
        s->textHeight = heights[0];
        s->fieldMask |= KI_FIELD_TEXT_HEIGHT;
    }
    if ((s->textAlign = HashOf(config, "TextAlign")) != 0)
        s->fieldMask |= KI_FIELD_TEXT_ALIGN;
    if (const char* blend = Config_GetValue(config, "BlendMode"))
    {
        s->blendMode = strcasecmp(blend, "Additive") == 0 ? kSpriteBlendAdditive
                       : strcasecmp(blend, "Subtractive") == 0 ? kSpriteBlendSubtractive
                                                                : kSpriteBlendAlpha;
        s->fieldMask |= KI_FIELD_BLEND_MODE;
    }
    if (const char* visual = Config_GetValue(config, "Visual"))
        LoadVisual(s, visual);
    s->loadedMask = s->fieldMask;
    return s;
}

// The block of one state, from its entry (under the sub-section) when it has
// one; states 1 to 7 take what they lack from the default block.
void LoadStates(ConfigEntry* config, KiElement* element, bool hasEntry, uint32_t state)
{
    KiElementState* s = hasEntry ? LoadStateData(config, element, state) : NewBlock();
    if (!s)
        return;
    element->states[state] = s;
    if (state != KI_STATE_DEFAULT && element->states[KI_STATE_DEFAULT])
        Inherit(s, element->states[KI_STATE_DEFAULT], ~s->fieldMask);
    KiElement_ComputeLayout(element, state, 0);
}

void LoadElementCallbacks(ConfigEntry* config, KiElement* element)
{
    for (ConfigEntry* e = Config_FirstChild(config, "Callbacks"); e; e = Config_NextSibling(e))
        for (uint32_t event = 0; event < KI_EVENT_COUNT; ++event)
        {
            if (strcasecmp(e->key, kEventKeys[event]) != 0)
                continue;
            VariableList* args = nullptr;
            if (KiCallbackEntry* entry = KiCallback_FindText(e->value, &args))
            {
                auto* c = static_cast<KiElementCallback*>(Pool_Alloc(element->callbacks));
                if (c)
                {
                    *c = KiElementCallback{event, element, entry, args};
                    args = nullptr;
                }
            }
            VariableList_Destroy(&args);
            break;
        }
}

void LoadElement(ConfigEntry* config, KiPage* page, const char* name, const char* path)
{
    KiElement* e = KiElement_Create(page, name);
    if (!e)
        return;
    Config_SetSubSection(config, path);
    const char* type = Config_GetValue(config, "Type");
    e->type = type ? KiElement_GetTypeIndex(type) : -1;
    if (KiElement_IsButton(e) && !page->focus)
    {
        page->defaultElement = e;
        page->focus = e;
    }
    e->group = HashOf(config, "Group");
    e->templateHash = HashOf(config, "Template");
    if (const uint32_t action = HashOf(config, "Action"))
        e->pressAction = action;
    LoadElementCallbacks(config, e);

    char blockPath[kConfigPrefixSize + 64];
    const bool hasDefault = Config_FindEntry(config, "DefaultData") != nullptr;
    std::snprintf(blockPath, sizeof blockPath, "%s::DefaultData", path);
    Config_SetSubSection(config, blockPath);
    LoadStates(config, e, hasDefault, KI_STATE_DEFAULT);
    for (uint32_t state = 1; state < kKiElementStateCount; ++state)
    {
        std::snprintf(blockPath, sizeof blockPath, "%s::StateData::%s", path, KiElement_GetStateName(state));
        Config_SetSubSection(config, path);
        const bool has = Config_FindEntry(config, Config_Path({"StateData", KiElement_GetStateName(state)}));
        Config_SetSubSection(config, blockPath);
        LoadStates(config, e, has, state);
    }
    KiElement_SetState(e, KI_STATE_DEFAULT);
}

void ApplyState(KiElement* e, uint32_t state)
{
    KiFrontEnd* fe = KiElement_GetFrontEnd(e);
    KiElementState* from = KiElement_GetCurrentState(e);
    if (from && from->stateCallbacks[KI_STATE_CALLBACK_OUT])
        KiCallback_Call(from->stateCallbacks[KI_STATE_CALLBACK_OUT], from->stateCallbackArgs[KI_STATE_CALLBACK_OUT],
                        e, fe);
    if (KiElementState* to = e->states[state])
    {
        if (from)
        {
            std::memcpy(to->currentPosition, from->currentPosition, sizeof to->currentPosition);
            std::memcpy(to->currentSize, from->currentSize, sizeof to->currentSize);
            CopyColour(to->currentColour, from->currentColour);
        }
        if (to->stateCallbacks[KI_STATE_CALLBACK_IN])
            KiCallback_Call(to->stateCallbacks[KI_STATE_CALLBACK_IN], to->stateCallbackArgs[KI_STATE_CALLBACK_IN], e,
                            fe);
    }
    e->state = state;
    e->stateTime = KiFrontEnd_GetClock(fe);
    e->inPosition = 0;
    e->layoutValid = 0;
}

int ApplyToMember(void* entry, void* data)
{
    ApplyState(*static_cast<KiElement**>(entry), *static_cast<uint32_t*>(data));
    return 0;
}

void FireStateEvents(KiElement* e, uint32_t from, uint32_t to)
{
    if (from == KI_STATE_UNHIGHLIGHTED && to == KI_STATE_HIGHLIGHTED)
        KiElement_FireEvent(e, KI_EVENT_FOCUS_IN);
    else if (from == KI_STATE_HIGHLIGHTED && to == KI_STATE_UNHIGHLIGHTED)
        KiElement_FireEvent(e, KI_EVENT_FOCUS_OUT);
    if (from == to)
        return;
    if (to == KI_STATE_PRESSED || to == KI_STATE_TOGGLED)
        KiElement_FireEvent(e, KI_EVENT_PRESS_IN);
    else if ((from == KI_STATE_PRESSED || from == KI_STATE_TOGGLED) && to != KI_STATE_UNHIGHLIGHTED)
        KiElement_FireEvent(e, KI_EVENT_PRESS_OUT);
}

struct EventFire
{
    KiElement* element;
    uint32_t event;
};

int FireOne(void* entry, void* data)
{
    auto* c = static_cast<KiElementCallback*>(entry);
    auto* fire = static_cast<EventFire*>(data);
    if (c->event == fire->event)
        KiCallback_Call(c->entry, c->args, fire->element, KiElement_GetFrontEnd(fire->element));
    return 0;
}

int DestroyCallback(void* entry, void*)
{
    VariableList_Destroy(&static_cast<KiElementCallback*>(entry)->args);
    return 0;
}

// The element's text in its bounds, in the block's font at its text height:
// left, right or centred by "TextAlign".
void DrawText(const KiElement* e, KiElementState* s, const float* r)
{
    if (!s->textCallback || !s->font || !e->text || !e->text[0] || r[2] <= 0.0f || r[3] <= 0.0f)
        return;
    static const uint32_t left = Hash_String("Left", 1, 1);
    static const uint32_t right = Hash_String("Right", 1, 1);
    Font* font = s->font;
    Font_SetSize(font, 1.0f);
    const float unit = Font_GetHeight(font);
    if (unit > 0.0f && s->textHeight > 0.0f)
        Font_SetSize(font, s->textHeight / unit);
    if (s->fieldMask & KI_FIELD_COLOUR)
        Font_SetColour(font, s->currentColour[0], s->currentColour[1], s->currentColour[2], s->currentColour[3]);
    // The kit's text hangs below its anchor, so the first line starts at the box's top.
    const float y = r[1];
    if (s->textAlign == right)
        Font_PrintfRightInBox(font, r[0], y, r[2], r[3], 0, "%s", e->text);
    else
        Font_PrintfWrapped(font, r[0], y, r[2], r[3], s->textAlign != left, "%s", e->text);
}

KiElementState* EnsureOverride(KiElementState* s)
{
    if (s && !s->override)
        s->override = NewBlock();
    return s ? s->override : nullptr;
}
} // namespace

KiElement* KiElement_Create(KiPage* page, const char* name)
{
    auto* e = page ? static_cast<KiElement*>(Pool_Alloc(page->elements)) : nullptr;
    if (!e)
        return nullptr;
    e->typeTag = KiInterface_GetElementHash();
    e->nameHash = name ? Hash_String(name, 1, 1) : 0;
    e->page = page;
    e->pressAction = Hash_String("FeAction", 1, 1);
    e->callbacks = Pool_Create(sizeof(KiElementCallback), 4);
    e->variables = VariableList_Create();
    return e;
}

void KiElement_Destroy(KiElement* e)
{
    if (!e)
        return;
    KiPage* page = e->page;
    if (page->focus == e)
        page->focus = nullptr;
    if (page->lastFocus == e)
        page->lastFocus = nullptr;
    if (page->defaultElement == e)
        page->defaultElement = nullptr;
    for (KiElementState*& s : e->states)
        FreeBlock(&s);
    Pool_ForEach(e->callbacks, DestroyCallback, nullptr);
    Pool_Release(&e->callbacks);
    if (e->text)
        Mem_Free(e->text);
    VariableList_Destroy(&e->variables);
    if (e->leader)
        Pool_Release(&e->groupMembers);
    Pool_Free(page->elements, e);
}

int KiElement_IsElement(const void* record)
{
    return record && *static_cast<const uint32_t*>(record) == KiInterface_GetElementHash();
}

void KiElement_AddCallback(KiElement* element, uint32_t event, KiCallbackEntry* entry, const char* argumentText)
{
    auto* c = element && entry ? static_cast<KiElementCallback*>(Pool_Alloc(element->callbacks)) : nullptr;
    if (!c)
        return;
    *c = KiElementCallback{event, element, entry, VariableList_Create()};
    if (argumentText)
        VariableList_ParseArgs(c->args, argumentText);
}

void KiElement_FireEvent(KiElement* element, uint32_t event)
{
    if (!element)
        return;
    EventFire fire{element, event};
    Pool_ForEach(element->callbacks, FireOne, &fire);
}

KiFrontEnd* KiElement_GetFrontEnd(const KiElement* element)
{
    return element && element->page ? element->page->frontEnd : nullptr;
}

void KiPage_LoadElements(ConfigEntry* config, KiPage* page)
{
    if (!config || !page)
        return;
    char base[kConfigPrefixSize] = "";
    if (const char* sub = Config_GetSubSection(config))
        std::snprintf(base, sizeof base, "%s", sub);
    for (ConfigEntry* e = Config_FirstChild(config, "Elements"); e; e = Config_NextSibling(e))
    {
        char path[kConfigPrefixSize];
        std::snprintf(path, sizeof path, "%s%sElements::%s", base, *base ? "::" : "", e->key);
        LoadElement(config, page, e->key, path);
        Config_SetSubSection(config, *base ? base : nullptr);
    }
}

void KiElement_BuildGroups(KiPage* page)
{
    int32_t count = 0;
    KiElement** all = page ? reinterpret_cast<KiElement**>(Pool_ToArray(page->elements, &count)) : nullptr;
    if (!all)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        KiElement* leader = all[i];
        if (!leader->group || leader->groupMembers)
            continue;
        leader->groupMembers = Pool_Create(sizeof(KiElement*), 4);
        leader->leader = 1;
        for (int32_t j = i; j < count; ++j)
        {
            KiElement* member = all[j];
            if (member->group != leader->group || (member != leader && member->groupMembers))
                continue;
            if (auto* slot = static_cast<KiElement**>(Pool_Alloc(leader->groupMembers)))
                *slot = member;
            if (member != leader)
            {
                member->groupMembers = leader->groupMembers;
                member->groupLeader = leader;
            }
        }
    }
    Mem_Free(all);
}

int KiElement_IsButton(const KiElement* e)
{
    return e && (e->type == KI_TYPE_PUSH_BUTTON || e->type == KI_TYPE_TOGGLE_BUTTON);
}

void KiElement_SetState(KiElement* e, uint32_t state)
{
    if (!e || state >= kKiElementStateCount)
        return;
    if (state == KI_STATE_DEFAULT)
        state = KiElement_IsButton(e) || e->type == KI_TYPE_ACTION ? KI_STATE_UNHIGHLIGHTED : KI_STATE_INACTIVE;
    if (state != e->state)
        KiElement_ChangeState(e, state);
}

void KiElement_ChangeState(KiElement* e, uint32_t state)
{
    if (!e || state >= kKiElementStateCount)
        return;
    if (e->groupMembers)
        Pool_ForEach(e->groupMembers, ApplyToMember, &state);
    else
        ApplyState(e, state);
    e->inPosition = 0;
    e->layoutValid = 0;
}

uint32_t KiElement_GetState(const KiElement* e)
{
    return e ? e->state : 0;
}

KiElementState* KiElement_GetCurrentState(const KiElement* e)
{
    if (!e)
        return nullptr;
    return e->states[e->state] ? e->states[e->state] : e->states[KI_STATE_DEFAULT];
}

void KiElement_Update(KiElement* e)
{
    if (!e || e->type == KI_TYPE_NONE)
        return;
    KiFrontEnd* fe = KiElement_GetFrontEnd(e);
    KiElement_FireEvent(e, KI_EVENT_UPDATE);
    FireStateEvents(e, e->previousState, e->state);
    KiElementState* s = KiElement_GetCurrentState(e);
    if (s && s->textCallback && e->state != KI_STATE_DISABLED &&
        (e->type == KI_TYPE_DYNAMIC_TEXT || KiElement_IsButton(e)))
        KiCallback_Call(s->textCallback, s->textCallbackArgs, e, fe);
    s = KiElement_GetCurrentState(e);
    if (s && s->stateCallbacks[KI_STATE_CALLBACK_UPDATE])
        KiCallback_Call(s->stateCallbacks[KI_STATE_CALLBACK_UPDATE], s->stateCallbackArgs[KI_STATE_CALLBACK_UPDATE],
                        e, fe);
    if (e->state != KI_STATE_DISABLED && !e->layoutValid)
        KiElement_ComputeLayout(e, e->state, 1);
    e->previousState = e->state;
}

void KiElement_Render(KiElement* e)
{
    if (!e || e->type == KI_TYPE_NONE || e->state == KI_STATE_DISABLED)
        return;
    if (KiElementState* s = KiElement_GetCurrentState(e))
    {
        float r[4];
        KiElement_GetBounds(e, r, 1);
        const uint8_t* c = s->currentColour;
        if (s->sprite)
        {
            Sprite_SetBlendMode(s->sprite, s->blendMode);
            if (s->fieldMask & KI_FIELD_COLOUR)
                Sprite_SetColour(s->sprite, c[0], c[1], c[2], c[3]);
            const SpriteRect rect{r[0], r[1], r[2], r[3]};
            Sprite_Render(s->sprite, 0, &rect, 0);
        }
        DrawText(e, s, r);
    }
    KiElement_FireEvent(e, KI_EVENT_RENDER);
    e->layoutValid = 0;
}

void KiElement_ComputeLayout(KiElement* e, uint32_t state, int animate)
{
    if (!e || state >= kKiElementStateCount)
        return;
    KiElementState* s = e->states[state] ? e->states[state] : e->states[KI_STATE_DEFAULT];
    if (!s)
        return;
    const KiElementState* o = s->override;
    const float* size = o && (o->fieldMask & KI_FIELD_SIZE) ? o->size : s->size;
    const float* offset = o && (o->fieldMask & KI_FIELD_OFFSET) ? o->offset : s->offset;
    const uint8_t* colour = o && (o->fieldMask & KI_FIELD_COLOUR) ? o->colour : s->colour;
    std::memcpy(s->currentSize, size, sizeof s->currentSize);
    std::memcpy(s->currentPosition, offset, sizeof s->currentPosition);
    CopyColour(s->currentColour, colour);
    // A page fading in or out takes its fading elements' alpha with it.
    const KiPage* page = e->page;
    if (s->pageFade && (page->flags & (KI_PAGE_TRANSITION_IN | KI_PAGE_TRANSITION_OUT)))
        s->currentColour[3] = uint8_t(std::lround(float(s->currentColour[3]) * KiPage_GetTransitionProgress(page)));
    if (state == e->state)
        e->inPosition = 1;
    if (animate)
        e->layoutValid = 1;
}

void KiElement_GetBounds(KiElement* e, float* rect, int withMovableOffset)
{
    rect[0] = rect[1] = rect[2] = rect[3] = 0.0f;
    if (!e)
        return;
    if (!e->layoutValid && e->state != KI_STATE_DISABLED)
        KiElement_ComputeLayout(e, e->state, 1);
    const KiElementState* s = KiElement_GetCurrentState(e);
    if (!s)
        return;
    rect[2] = s->currentSize[0];
    rect[3] = s->currentSize[1];
    rect[0] = s->currentPosition[0] - (s->area ? 0.0f : rect[2] / 2.0f);
    rect[1] = s->currentPosition[1] - (s->area ? 0.0f : rect[3] / 2.0f);
    if (withMovableOffset)
    {
        rect[0] += e->movableOffset[0];
        rect[1] += e->movableOffset[1];
    }
}

void KiElement_SetText(KiElement* e, const char* format, ...)
{
    if (!e || !format)
        return;
    if (!e->text)
        e->text = static_cast<char*>(Mem_Calloc(kKiElementTextSize, 1));
    if (!e->text)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(e->text, kKiElementTextSize, format, args);
    va_end(args);
}

const char* KiElement_GetText(const KiElement* e)
{
    return e ? e->text : nullptr;
}

const float* KiElement_OverrideOffset(KiElement* e, const float* offset, int allStates)
{
    KiElementState* current = KiElement_GetCurrentState(e);
    if (!current)
        return nullptr;
    EnsureOverride(current);
    if (offset)
        for (uint32_t i = 0; i < kKiElementStateCount; ++i)
        {
            KiElementState* s = e->states[i];
            if (!s || (!allStates && s != current))
                continue;
            if (KiElementState* o = EnsureOverride(s))
            {
                std::memcpy(o->offset, offset, sizeof o->offset);
                o->fieldMask |= KI_FIELD_OFFSET;
            }
        }
    e->layoutValid = 0;
    return current->offset;
}

void KiElement_SetMovableOffset(KiElement* e, float x, float y)
{
    if (!e)
        return;
    e->movableOffset[0] = x;
    e->movableOffset[1] = y;
    e->layoutValid = 0;
}

VariableList* KiElement_GetVariableList(const KiElement* e)
{
    return e ? e->variables : nullptr;
}
