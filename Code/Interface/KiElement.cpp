/*
 * Builds a page's elements from configuration and works out where and how each one appears. An
 * element has a block of settings per state; missing fields are filled by mask from a template and
 * from the element's default block. A state change carries the on-screen values into the new
 * block, where the transition starts, and runs over the element's whole group. Update fires events
 * and callbacks and then computes the layout; Render draws it and marks it stale for the next
 * frame. Docked elements pull in their target's layout first. Dock names must be registered before
 * layouts are computed.
 */
#include "Interface/KiElement.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Base/Strings.h"
#include "Engine/Data/Config.h"
#include "Engine/Data/VariableList.h"
#include "Interface/KiCallback.h"
#include "Interface/KiElementVisual.h"
#include "Interface/KiFrontEnd.h"
#include "Interface/KiInterface.h"
#include "Interface/KiPage.h"
#include "Scene/Sprite/Font.h"
#include "Scene/Sprite/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
// Used for a "Transition" without a number as well as for a block that has no transition at all.
constexpr float kDefaultTransitionTime = 0.2f;
// Stands in for a pulse time of 0 or less, which could not serve as the divisor of the pulse.
constexpr float kDefaultPulseTime = 0.1f;

// In the order of the dock enumeration, because the index found here is returned as the dock
// value.
constexpr const char* kDockNames[KI_DOCK_COUNT] = {
    "Centre", "Left", "LeftIn", "Right", "RightIn", "Top", "TopIn", "Bottom", "BottomIn",
};
// Filled by KiElement_RegisterDockNames; before that no name resolves to a dock.
uint32_t g_dockHashes[KI_DOCK_COUNT];

// The position in this table is the event number stored with the callback, so the order has to
// follow the event enumeration.
constexpr const char* kEventKeys[KI_EVENT_COUNT] = {
    "CallbackPageIn",  "CallbackFocusIn",  "CallbackPressIn",  "CallbackUpdate",
    "CallbackRender",  "CallbackPressOut", "CallbackFocusOut", "CallbackPageOut",
};
constexpr const char* kStateCallbackKeys[3] = {"CallbackStateIn", "CallbackStateUpdate", "CallbackStateOut"};
// Runs parallel to the keys above: entry i of both belongs to state callback i.
constexpr uint32_t kStateCallbackBits[3] = {KI_FIELD_STATE_IN, KI_FIELD_STATE_UPDATE, KI_FIELD_STATE_OUT};

KiElementState* NewBlock()
{
    // Zeroed memory is a valid empty block: no field is marked as set and there is nothing to
    // free.
    return static_cast<KiElementState*>(Mem_Calloc(sizeof(KiElementState), alignof(KiElementState)));
}

void FreeBlock(KiElementState** block)
{
    KiElementState* s = *block;
    if (!s)
        return;
    // An override block holds plain values only (offset, size, colour), so freeing its memory is
    // enough.
    if (s->override)
        Mem_Free(s->override);
    Font_Destroy(&s->textFont);
    Sprite_Destroy(&s->sprite);
    KiVisual_Free(s);
    // Every block owns its argument lists; inherited ones were copied, which is why they can be
    // destroyed here without touching another block.
    for (VariableList*& args : s->stateCallbackArgs)
        VariableList_Destroy(&args);
    VariableList_Destroy(&s->textCallbackArgs);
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
    // Only fields that are both asked for and present in the source are taken. Callers pass the
    // inverse of the target's own mask, so what is already set stays.
    uint32_t take = mask & source->fieldMask;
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
        // The pulse value always travels with the base value, but it starts to swing only when the
        // source had a pulse of its own. The other pulsing fields below work the same way.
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
    // The font is shared by reference, and one already held is kept so that its reference is not
    // lost.
    if ((take & KI_FIELD_TEXT_FONT) && !target->textFont)
        target->textFont = Font_AddRef(source->textFont);
    if (take & KI_FIELD_TEXT_HEIGHT)
    {
        target->textHeight = source->textHeight;
        target->pulseTextHeight = source->pulseTextHeight;
        target->fieldMask |= source->fieldMask & KI_FIELD_PULSE_TEXT_HEIGHT;
    }
    if (take & KI_FIELD_TEXT_SPACING)
    {
        std::memcpy(target->textSpacing, source->textSpacing, sizeof target->textSpacing);
        std::memcpy(target->pulseTextSpacing, source->pulseTextSpacing, sizeof target->pulseTextSpacing);
        target->fieldMask |= source->fieldMask & KI_FIELD_PULSE_TEXT_SPACING;
    }
    if (take & KI_FIELD_TEXT_ALIGN)
        target->textAlign = source->textAlign;
    if (take & KI_FIELD_BLEND_MODE)
        target->blendMode = source->blendMode;
    if (take & KI_FIELD_NEAR_CLIP)
        target->nearClip = source->nearClip;
    if (take & KI_FIELD_FAR_CLIP)
        target->farClip = source->farClip;
    // A visual comes only to a block without one: the sprite is shared, a 3D
    // visual gets an instance of its own.
    const uint32_t visual = take & KI_FIELD_VISUALS;
    // The visual bits are taken out and put back only for what was really obtained, so the mask
    // does not promise a sprite that is not there.
    take &= ~KI_FIELD_VISUALS;
    if ((target->fieldMask & KI_FIELD_VISUALS) == 0 && visual)
    {
        if ((visual & KI_FIELD_SPRITE) && source->sprite)
        {
            target->sprite = Sprite_AddRef(source->sprite);
            take |= KI_FIELD_SPRITE;
        }
        take |= KiVisual_Inherit(target, source, visual);
    }
    target->fieldMask |= take;
}

// One colour of "r:g:b:a" or "r,g,b,a" (either separator), or up to n joined
// by "|". Components 0 to 255; alpha 255 when left out. Returns the colours read.
uint32_t ParseColours(const char* text, uint8_t* out, uint32_t n)
{
    uint32_t count = 0;
    while (text && count < n)
    {
        long v[4] = {0, 0, 0, 255};
        int parts = 0;
        const char* p = text;
        while (parts < 4)
        {
            char* end = nullptr;
            const long x = std::strtol(p, &end, 10);
            // No digits where a component should be ends this colour with the parts read so far.
            if (end == p)
                break;
            v[parts++] = x;
            p = end;
            while (*p == ' ')
                ++p;
            if (*p != ':' && *p != ',')
                break;
            ++p;
        }
        // Fewer than three components is no colour; reading stops and the colours before it still
        // count.
        if (parts < 3)
            break;
        // Out-of-range numbers are limited: "300:-5:20" gives 255, 0, 20 and the default alpha
        // 255.
        for (int c = 0; c < 4; ++c)
            out[count * 4 + c] = uint8_t(std::clamp(v[c], 0L, 255L));
        ++count;
        text = std::strchr(text, '|');
        if (text)
            ++text;
    }
    return count;
}

// Scenes and animation sets are 3D visuals, images draw as sprites, four
// numbers as a blank sprite of that colour.
void LoadVisual(KiElementState* s, const char* text)
{
    if (KiVisual_Load(s, text))
        return;
    // An image name ends here even when loading fails, so it is not tried as a colour afterwards.
    if (String_FindNoCase(text, ".bmp") || String_FindNoCase(text, ".png"))
    {
        s->sprite = Sprite_Load(text);
        if (s->sprite)
            s->fieldMask |= KI_FIELD_SPRITE;
        return;
    }
    uint8_t colour[4];
    if (!ParseColours(text, colour, 1))
        return;
    s->sprite = Sprite_Create();
    if (s->sprite)
        s->fieldMask |= KI_FIELD_SPRITE;
    // The colour of the visual gives way to a "Colour" key, so that key has to be read before this
    // runs.
    if (!(s->fieldMask & KI_FIELD_COLOUR))
    {
        CopyColour(s->colour, colour);
        CopyColour(s->pulseColour, colour);
        s->fieldMask |= KI_FIELD_COLOUR;
    }
}

void LoadText(ConfigEntry* config, KiElementState* s)
{
    if (const char* font = Config_GetValue(config, "TextFont"))
    {
        // An empty name or a failed load leaves the field unmarked, and the block can still
        // inherit a font.
        s->textFont = *font ? Font_Load(font) : nullptr;
        if (s->textFont)
            s->fieldMask |= KI_FIELD_TEXT_FONT;
    }
    float heights[2];
    if (const uint32_t n = Config_GetFloats(config, "TextHeight", heights, 2))
    {
        s->textHeight = heights[0];
        s->pulseTextHeight = heights[1];
        s->fieldMask |= KI_FIELD_TEXT_HEIGHT | (n > 1 ? uint32_t(KI_FIELD_PULSE_TEXT_HEIGHT) : 0u);
    }
    float pairs[4];
    if (const uint32_t n = Config_GetVector2List(config, "TextSpacing", pairs, 2))
    {
        std::memcpy(s->textSpacing, pairs, sizeof s->textSpacing);
        // With a single pair the pulse spacing equals the base spacing, and its pulse bit stays
        // clear.
        std::memcpy(s->pulseTextSpacing, n > 1 ? pairs + 2 : pairs, sizeof s->pulseTextSpacing);
        s->fieldMask |= KI_FIELD_TEXT_SPACING | (n > 1 ? uint32_t(KI_FIELD_PULSE_TEXT_SPACING) : 0u);
    }
    if (const char* align = Config_GetValue(config, "TextAlign"))
    {
        // Kept as a hash and compared with the dock names later, so "Left", "Right" and "Centre"
        // are the values that matter.
        s->textAlign = Hash_String(align, 1, 1);
        s->fieldMask |= KI_FIELD_TEXT_ALIGN;
    }
}

uint32_t ParseTransition(const char* text, float* time)
{
    *time = kDefaultTransitionTime;
    // "Curve,0.4" gives a curve of 0.4 seconds and "Curve" alone one of 0.2. Only the start of the
    // word is compared, and an unknown word means snap.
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

// One block from the keys under the configuration's sub-section.
KiElementState* LoadStateData(ConfigEntry* config, KiElement* element, uint32_t state)
{
    // The keys are read relative to the current sub-section, so the caller must have set it to
    // this block.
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
    // The second pair is the pulse size. Its bit is what makes the size swing; with one pair the
    // size stands still.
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
    if (const uint32_t n = ParseColours(Config_GetValue(config, "Colour"), colours, 2))
    {
        // A single colour is used for both ends, so the pulse colour is defined even without a
        // pulse.
        if (n == 1)
            CopyColour(colours + 4, colours);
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
        // Only the default block gets this fallback: buttons and dynamic texts fade with the page,
        // other types do not. Other states leave the field unset and inherit it. The element's
        // type must be known by now.
        s->pageFade = element->type == KI_TYPE_DYNAMIC_TEXT || KiElement_IsButton(element);
        s->fieldMask |= KI_FIELD_PAGE_FADE;
    }
    // Without a depth, the count of elements so far is used, this one included: the third element
    // gets -3. Later elements therefore lie lower than earlier ones.
    if (!Config_GetInt(config, "Z-Depth", &s->zDepth))
        s->zDepth = -Pool_GetCount(element->page->elements);
    // Marked even when the key is missing, so a block with an entry of its own does not inherit
    // its depth.
    s->fieldMask |= KI_FIELD_Z_DEPTH;
    LoadText(config, s);
    s->textCallback = KiCallback_FindText(Config_GetValue(config, "TextCallback"), &s->textCallbackArgs);
    if (s->textCallback)
        s->fieldMask |= KI_FIELD_TEXT_CALLBACK;
    if (const char* mode = Config_GetValue(config, "BlendMode"))
    {
        s->blendMode = strcasecmp(mode, "Additive") == 0 ? 2u : strcasecmp(mode, "Subtractive") == 0 ? 1u : 0u;
        s->fieldMask |= KI_FIELD_BLEND_MODE;
    }
    if (Config_GetFloat(config, "nearClipDistance", &s->nearClip))
        s->fieldMask |= KI_FIELD_NEAR_CLIP;
    if (Config_GetFloat(config, "farClipDistance", &s->farClip))
        s->fieldMask |= KI_FIELD_FAR_CLIP;
    // Comes after the colour, because a visual given as four numbers supplies the colour only when
    // none was set.
    if (const char* visual = Config_GetValue(config, "Visual"))
        LoadVisual(s, visual);
    // Remembers what the configuration itself set, before inheritance widens the field mask.
    // Elements that use this one as a template rely on the difference.
    s->loadedMask = s->fieldMask;
    return s;
}

// The template: an element of the same page loaded before this one.
const KiElement* TemplateOf(const KiElement* element)
{
    if (!element->templateHash)
        return nullptr;
    const KiElement* t = KiPage_FindElement(element->page, element->templateHash);
    // An element that names itself finds itself here and is treated as having no template.
    return t != element ? t : nullptr;
}

// The block of one state, from its entry (under the sub-section) when it has
// one. States 1 to 7 take what they lack first from the template's block of
// the same state (what that was configured with), then from the own default
// block; the default block takes what it lacks from the template's default.
void LoadStates(ConfigEntry* config, KiElement* element, bool hasEntry, uint32_t state)
{
    // A state without an entry starts empty and is filled entirely by the inheritance below.
    KiElementState* s = hasEntry ? LoadStateData(config, element, state) : NewBlock();
    if (!s)
        return;
    element->states[state] = s;
    const KiElement* t = TemplateOf(element);
    if (state != KI_STATE_DEFAULT)
    {
        if (const KiElementState* same = t ? t->states[state] : nullptr)
        {
            // Only what the template's state was configured with is taken, not what it inherited.
            // If that state sets just a size, the size comes from the template, while the colour
            // still comes from this element's own default block.
            Inherit(s, same, same->loadedMask & ~s->fieldMask);
            // Passed on so that a further element using this one as its template sees the same
            // configured fields.
            if (!hasEntry)
                s->loadedMask = same->loadedMask;
        }
        // Needs the default block to exist already, which is why the default state is loaded
        // first.
        if (element->states[KI_STATE_DEFAULT])
            Inherit(s, element->states[KI_STATE_DEFAULT], ~s->fieldMask);
    }
    else if (t && t->states[KI_STATE_DEFAULT])
    {
        Inherit(s, t->states[KI_STATE_DEFAULT], ~s->fieldMask);
    }
    // Comes after all inheritance, as it settles the current and start values from the complete
    // set of fields.
    KiElement_ComputeLayout(element, state, 0);
    KiVisual_CreateCamera(s);
}

// "Target,Horizontal,Vertical"; anything else is no dock.
void LoadDock(ConfigEntry* config, KiElement* e)
{
    const char* text = Config_GetValue(config, "Dock");
    if (!text)
        return;
    char parts[3][128] = {};
    int count = 0;
    for (const char* p = text;;)
    {
        const char* comma = std::strchr(p, ',');
        const size_t length = comma ? size_t(comma - p) : std::strlen(p);
        // A fourth part or one too long for the buffer drops the whole dock; a name is not cut
        // short, since it would then hash to something else.
        if (count == 3 || length >= sizeof parts[0])
            return;
        std::memcpy(parts[count++], p, length);
        if (!comma)
            break;
        p = comma + 1;
    }
    if (count != 3)
        return;
    // Blanks around the parts do no harm, because hashing skips white space.
    KiElement_SetDock(e, Hash_String(parts[0], 1, 1), Hash_String(parts[1], 1, 1), Hash_String(parts[2], 1, 1));
}

void LoadElementCallbacks(ConfigEntry* config, KiElement* element)
{
    for (ConfigEntry* e = Config_FirstChild(config, "Callbacks"); e; e = Config_NextSibling(e))
        for (uint32_t event = 0; event < KI_EVENT_COUNT; ++event)
        {
            if (strcasecmp(e->key, kEventKeys[event]) != 0)
                continue;
            // The list belongs to this loop until a callback record takes it over. The pointer is
            // then cleared, so the destroy call below only frees a list that found no record.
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

uint32_t HashOf(ConfigEntry* config, const char* key)
{
    const char* value = Config_GetValue(config, key);
    // 0 stands for no group, no template or no action, and an empty value counts like a missing
    // key.
    return value && *value ? Hash_String(value, 1, 1) : 0;
}

void LoadElement(ConfigEntry* config, KiPage* page, const char* name, const char* path)
{
    KiElement* e = KiElement_Create(page, name);
    if (!e)
        return;
    Config_SetSubSection(config, path);
    const char* type = Config_GetValue(config, "Type");
    // Set before anything else is loaded: focus, the page fade fallback and the first state all
    // depend on the type.
    e->type = type ? KiElement_GetTypeIndex(type) : -1;
    // The first button loaded becomes both the focus and the default, unless the page has a focus
    // already.
    if (KiElement_IsButton(e) && !page->focus)
    {
        page->defaultElement = e;
        page->focus = e;
    }
    e->group = HashOf(config, "Group");
    e->templateHash = HashOf(config, "Template");
    LoadDock(config, e);
    // KiElement_Create has put in a standard action, so a missing or empty key leaves that one in
    // place.
    if (const uint32_t action = HashOf(config, "Action"))
        e->pressAction = action;
    LoadElementCallbacks(config, e);

    char blockPath[kConfigPrefixSize + 64];
    // Asked while the sub-section is still the element's own; afterwards it moves into the block
    // and the entry could not be found this way.
    const bool hasDefault = Config_FindEntry(config, "DefaultData") != nullptr;
    std::snprintf(blockPath, sizeof blockPath, "%s::DefaultData", path);
    Config_SetSubSection(config, blockPath);
    LoadStates(config, e, hasDefault, KI_STATE_DEFAULT);
    for (uint32_t state = 1; state < kKiElementStateCount; ++state)
    {
        std::snprintf(blockPath, sizeof blockPath, "%s::StateData::%s", path, KiElement_GetStateName(state));
        // Back to the element first, because the previous round left the sub-section inside
        // another state's block.
        Config_SetSubSection(config, path);
        const bool has = Config_FindEntry(config, Config_Path({"StateData", KiElement_GetStateName(state)}));
        Config_SetSubSection(config, blockPath);
        LoadStates(config, e, has, state);
    }
    // The default request is turned into the resting state for the type. No groups exist yet
    // during loading, so this touches a single element.
    KiElement_SetState(e, KI_STATE_DEFAULT);
}

void ApplyState(KiElement* e, uint32_t state)
{
    KiFrontEnd* fe = KiElement_GetFrontEnd(e);
    // May be the default block when the present state has none of its own.
    KiElementState* from = KiElement_GetCurrentState(e);
    // Runs before values are copied, while the element still counts as being in the old state.
    if (from && from->stateCallbacks[KI_STATE_CALLBACK_OUT])
        KiCallback_Call(from->stateCallbacks[KI_STATE_CALLBACK_OUT], from->stateCallbackArgs[KI_STATE_CALLBACK_OUT],
                        e, fe);
    if (KiElementState* to = e->states[state])
    {
        // The new state's transition starts from what is on the screen.
        if (from)
        {
            std::memcpy(to->currentPosition, from->currentPosition, sizeof to->currentPosition);
            std::memcpy(to->currentSize, from->currentSize, sizeof to->currentSize);
            std::memcpy(to->currentTextSpacing, from->currentTextSpacing, sizeof to->currentTextSpacing);
            to->currentTextHeight = from->currentTextHeight;
            CopyColour(to->currentColour, from->currentColour);
        }
        KiPage* page = e->page;
        // While the page fades in, the carried-over alpha is scaled as well: 200 at progress 0.5
        // becomes 100, so the new state does not start brighter than the page.
        if (page && (page->flags & KI_PAGE_TRANSITION_IN) && to->pageFade)
            to->currentColour[3] = uint8_t(std::lround(to->currentColour[3] * KiPage_GetTransitionProgress(page)));
        // The transition runs from the start values to the targets, so they are fixed here and the
        // current values are free to move.
        std::memcpy(to->startPosition, to->currentPosition, sizeof to->startPosition);
        std::memcpy(to->startSize, to->currentSize, sizeof to->startSize);
        std::memcpy(to->startTextSpacing, to->currentTextSpacing, sizeof to->startTextSpacing);
        to->startTextHeight = to->currentTextHeight;
        CopyColour(to->startColour, to->currentColour);
        if (from)
            KiVisual_HandOver(from, to, fe ? fe->frameTime : 0.0f);
        if (to->stateCallbacks[KI_STATE_CALLBACK_IN])
            KiCallback_Call(to->stateCallbacks[KI_STATE_CALLBACK_IN], to->stateCallbackArgs[KI_STATE_CALLBACK_IN], e,
                            fe);
    }
    // Set after both callbacks, so either of them still reads the old state. A change they ask for
    // is held by the changing mark and does not nest.
    e->state = state;
    // The zero point for the elapsed time of the transition.
    e->stateTime = KiFrontEnd_GetClock(fe);
    e->inPosition = 0;
    e->layoutValid = 0;
}

// The element, or every member of its group.
template <typename Fn>
void ForEachMember(KiElement* e, Fn fn)
{
    if (!e->groupMembers)
    {
        fn(e);
        return;
    }
    // The pool takes a plain function, so the callable travels through the data pointer. Returning
    // 0 keeps the walk going to the last member.
    Pool_ForEach(
        e->groupMembers,
        [](void* entry, void* data) {
            (*static_cast<Fn*>(data))(*static_cast<KiElement**>(entry));
            return 0;
        },
        &fn);
}

// How a change asked for while an element changes is taken: kept for when
// the change ends, or, in the change that follows it, dropped.
enum : uint32_t
{
    kChangeIdle = 0,
    kChangeRunning = 1,
    kChangeFollowUp = 2,
};

void Request(KiElement* e, uint32_t state)
{
    // Stored one higher so that 0 can mean no request; a later request replaces an earlier one.
    // During a follow-up nothing is stored, which stops callbacks from triggering each other
    // without end.
    if (e->changing == kChangeRunning)
        e->requestedState = state + 1;
}

// The state applied to the element or its whole group, the members marked
// as changing meanwhile.
void RunChange(KiElement* e, uint32_t state, uint32_t mark)
{
    // Three passes on purpose: all members are marked before the first one changes, so a callback
    // that asks another member to change is held back too.
    ForEachMember(e, [mark](KiElement* m) { m->changing = mark; });
    ForEachMember(e, [state](KiElement* m) { ApplyState(m, state); });
    ForEachMember(e, [](KiElement* m) { m->changing = kChangeIdle; });
    e->inPosition = 0;
    e->layoutValid = 0;
}

void FireStateEvents(KiElement* e, uint32_t from, uint32_t to)
{
    // The focus events belong to moves between these two states alone; going from highlighted to
    // pressed fires no focus out.
    if (from == KI_STATE_UNHIGHLIGHTED && to == KI_STATE_HIGHLIGHTED)
        KiElement_FireEvent(e, KI_EVENT_FOCUS_IN);
    else if (from == KI_STATE_HIGHLIGHTED && to == KI_STATE_UNHIGHLIGHTED)
        KiElement_FireEvent(e, KI_EVENT_FOCUS_OUT);
    if (from == to)
        return;
    // Moving between pressed and toggled counts as pressing in again. Leaving either for
    // unhighlighted fires no press out, while leaving for highlighted does.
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
    // Only the argument list is owned here. The entry belongs to the registry, and the record goes
    // with its pool.
    VariableList_Destroy(&static_cast<KiElementCallback*>(entry)->args);
    return 0;
}

KiElementState* EnsureOverride(KiElementState* s)
{
    if (s && !s->override)
        s->override = NewBlock();
    return s ? s->override : nullptr;
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

void LerpColour(uint8_t* out, const uint8_t* a, const uint8_t* b, float t)
{
    // Rounded to the nearest step: halfway from 0 to 255 gives 128.
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(std::clamp(std::lround(Lerp(a[i], b[i], t)), 0L, 255L));
}

bool HasText(const KiElement* e)
{
    return e->text && e->text[0];
}

// Sized so that its height is the text height.
void SizeFont(Font* font, float height)
{
    // Measured at size 1 and then scaled: if the font is 1.25 high at that size, a wanted height
    // of 20 gives size 16. A font that reports no height stays at size 1.
    Font_SetSize(font, 1.0f);
    const float unit = Font_GetHeight(font);
    if (unit > 0.0f)
        Font_SetSize(font, height / unit);
}

// The base position of a docked element of target size (w, h) against the
// target rectangle; a = 1 for an element placed by its top-left corner.
void ApplyDock(const KiElement* e, const float* t, const float* size, float a, float* base)
{
    // For a target at x = 100 of width 200 and an element 50 wide with a = 1: left gives 50,
    // left-in 100, right 300, right-in 250 and centre 175. With a = 0 the position is the
    // element's centre, so its width drops out and centre gives 200. An unknown name leaves the
    // base as it was.
    switch (KiElement_GetDockIndex(e->dockHorizontal))
    {
    case KI_DOCK_LEFT: base[0] = t[0] - a * size[0]; break;
    case KI_DOCK_LEFT_IN: base[0] = t[0]; break;
    case KI_DOCK_RIGHT: base[0] = t[0] + t[2]; break;
    case KI_DOCK_RIGHT_IN: base[0] = t[0] + t[2] - a * size[0]; break;
    case KI_DOCK_CENTRE: base[0] = t[0] + t[2] / 2.0f - a * size[0] / 2.0f; break;
    default: break;
    }
    switch (KiElement_GetDockIndex(e->dockVertical))
    {
    case KI_DOCK_TOP: base[1] = t[1] - a * size[1]; break;
    case KI_DOCK_TOP_IN: base[1] = t[1]; break;
    case KI_DOCK_BOTTOM: base[1] = t[1] + t[3]; break;
    case KI_DOCK_BOTTOM_IN: base[1] = t[1] + t[3] - a * size[1]; break;
    case KI_DOCK_CENTRE: base[1] = t[1] + t[3] / 2.0f - a * size[1] / 2.0f; break;
    default: break;
    }
}

// The chain of dock targets from an element: whether it comes back to the
// element (a ring, which places nothing: each of its elements stands at its
// own offset), and whether every target on it has its layout of the frame.
struct DockChain
{
    bool ring = false;
    bool laidOut = true;
};

DockChain WalkDock(const KiElement* e)
{
    DockChain chain;
    // The walk is limited to the number of elements, because the chain can run into a ring that
    // this element is not part of and would then never reach a null target.
    int32_t steps = Pool_GetCount(e->page->elements);
    for (const KiElement* t = e->dockTarget; t && steps-- > 0; t = t->dockTarget)
    {
        if (t == e)
            return {true, true};
        // One stale target is enough, however far along the chain, since its movement carries
        // through to this element.
        chain.laidOut = chain.laidOut && t->layoutValid;
    }
    return chain;
}

// What the transition is heading for in this frame, after overrides, pulse, text size and page
// fade have been worked in.
struct Targets
{
    float size[2];
    float offset[2];
    float textHeight;
    float textSpacing[2];
    uint8_t colour[4];
};

// Swings each pulsing target from its configured value to its pulse value
// and notes the low points of the swing.
void ApplyPulse(KiElement* e, KiElementState* s, float clock, Targets* t)
{
    // The time divides the argument of the sine, so a full swing lasts 2 pi times as long: 0.1
    // gives about 0.63 seconds.
    const float period = s->pulseTime > 0.0f ? s->pulseTime : kDefaultPulseTime;
    // Shifted by 1 so that a clock of 0 differs from the stamp 0, which marks a block not yet
    // evaluated.
    const float stamp = clock + 1.0f;
    const float sine = std::sin(stamp / period);
    // Maps the sine from -1..1 to 0..1, where 0 is the configured value and 1 the pulse value.
    const float p = sine / 2.0f + 0.5f;
    // The layout can be computed several times at one clock value; the history moves once for each
    // new one, or a turning point would be lost.
    if (stamp != s->pulseStamp)
    {
        if (s->pulseStamp == 0.0f)
        {
            // The first evaluation only starts the history: no low point is passed.
            s->pulseSine = s->previousPulseSine = sine;
            e->pulseFired = 0;
        }
        else
        {
            const bool rising = sine - s->pulseSine >= 0.0f;
            const bool wasRising = s->pulseSine - s->previousPulseSine >= 0.0f;
            // A turn from falling to rising below zero is a low point: sines of -0.90, -0.99 and
            // -0.95 fire at the third. The mark stays until the next evaluation at another time.
            e->pulseFired = rising != wasRising && sine < 0.0f;
            s->previousPulseSine = s->pulseSine;
            s->pulseSine = sine;
        }
        s->pulseStamp = stamp;
    }
    // The swing uses the block's own pair of values, so it replaces the base or override value put
    // into the target before.
    const uint32_t m = s->fieldMask;
    for (int i = 0; i < 2; ++i)
    {
        if (m & KI_FIELD_PULSE_OFFSET)
            t->offset[i] = Lerp(s->offset[i], s->pulseOffset[i], p);
        if (m & KI_FIELD_PULSE_SIZE)
            t->size[i] = Lerp(s->size[i], s->pulseSize[i], p);
        if (m & KI_FIELD_PULSE_TEXT_SPACING)
            t->textSpacing[i] = Lerp(s->textSpacing[i], s->pulseTextSpacing[i], p);
    }
    if (m & KI_FIELD_PULSE_TEXT_HEIGHT)
        t->textHeight = Lerp(s->textHeight, s->pulseTextHeight, p);
    if (m & KI_FIELD_PULSE_COLOUR)
        LerpColour(t->colour, s->colour, s->pulseColour, p);
}

// "TextAlign" with the element's dock: kFontLeft, kFontCentre or kFontRight.
int TextJustify(const KiElement* e, const KiElementState* s)
{
    const int align = s->fieldMask & KI_FIELD_TEXT_ALIGN ? KiElement_GetDockIndex(s->textAlign) : -1;
    // Without a complete dock the alignment stands alone, and anything but left or right is
    // centred.
    if (!e->dockTargetName || !e->dockHorizontal || !e->dockVertical)
        return align == KI_DOCK_LEFT ? kFontLeft : align == KI_DOCK_RIGHT ? kFontRight : kFontCentre;
    if (align == KI_DOCK_CENTRE)
        return kFontCentre;
    const int h = KiElement_GetDockIndex(e->dockHorizontal);
    // An explicit alignment wins. Otherwise text leans towards the edge it is docked to: an
    // element left of its target is right-justified and so ends next to it, and one inside the
    // right edge does likewise.
    if (align == KI_DOCK_RIGHT || ((h == KI_DOCK_LEFT || h == KI_DOCK_RIGHT_IN) && align != KI_DOCK_LEFT))
        return kFontRight;
    if (align == KI_DOCK_LEFT || ((h == KI_DOCK_RIGHT || h == KI_DOCK_LEFT_IN) && align != KI_DOCK_RIGHT))
        return kFontLeft;
    return kFontCentre;
}

void RenderText(KiElement* e, KiElementState* s, const float* r)
{
    Font* font = s->textFont;
    // Text needs a text callback in the block as well as a font, some text and a box with an area;
    // setting text alone draws nothing.
    if (!s->textCallback || !font || !HasText(e) || r[2] == 0.0f || r[3] == 0.0f)
        return;
    // Size, colour and spacing are set at every draw, because blocks share fonts and the last
    // user's settings would remain.
    SizeFont(font, s->currentTextHeight);
    if (s->fieldMask & KI_FIELD_COLOUR)
        Font_SetColour(font, s->currentColour[0], s->currentColour[1], s->currentColour[2], s->currentColour[3]);
    Font_SetCharSpacing(font, s->currentTextSpacing[0]);
    // The kit's text hangs below its anchor, so the first line starts at the box's top.
    const float y = r[1];
    const int justify = TextJustify(e, s);
    // The text goes through "%s" in both branches, so percent signs in it are printed and not read
    // as formats.
    if (justify == kFontRight)
        Font_PrintfRightInBox(font, r[0], y, r[2], r[3], 0, "%s", e->text);
    else
        Font_PrintfWrapped(font, r[0], y, r[2], r[3], justify == kFontCentre, "%s", e->text);
}
} // namespace

KiElement* KiElement_Create(KiPage* page, const char* name)
{
    auto* e = page ? static_cast<KiElement*>(Pool_Alloc(page->elements)) : nullptr;
    if (!e)
        return nullptr;
    // The tag is what KiElement_IsElement compares; fields not set here rely on zeroed memory from
    // the pool.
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
    // The page must not keep pointing at a record that goes back to the pool, so its three
    // references are dropped first.
    KiPage* page = e->page;
    if (page->focus == e)
        page->focus = nullptr;
    if (page->lastFocus == e)
        page->lastFocus = nullptr;
    if (page->defaultElement == e)
        page->defaultElement = nullptr;
    for (KiElementState*& s : e->states)
        FreeBlock(&s);
    // Argument lists are freed before the pool that holds the records pointing at them.
    Pool_ForEach(e->callbacks, DestroyCallback, nullptr);
    Pool_Release(&e->callbacks);
    if (e->text)
        Mem_Free(e->text);
    VariableList_Destroy(&e->variables);
    // Every member shares the leader's pool, so the leader alone releases it.
    if (e->leader)
        Pool_Release(&e->groupMembers);
    Pool_Free(page->elements, e);
}

int KiElement_IsElement(const void* record)
{
    // Reads the first four bytes, so the record must begin with its type tag.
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
    // Copied, because loading an element sets the sub-section again and again and this path is
    // needed for the next one.
    char base[kConfigPrefixSize] = "";
    if (const char* sub = Config_GetSubSection(config))
        std::snprintf(base, sizeof base, "%s", sub);
    for (ConfigEntry* e = Config_FirstChild(config, "Elements"); e; e = Config_NextSibling(e))
    {
        char path[kConfigPrefixSize];
        std::snprintf(path, sizeof path, "%s%sElements::%s", base, *base ? "::" : "", e->key);
        LoadElement(config, page, e->key, path);
        // Put back after each element, so the caller finds the configuration as it was.
        Config_SetSubSection(config, *base ? base : nullptr);
    }
}

void KiElement_BuildGroups(KiPage* page)
{
    int32_t count = 0;
    // Works on an array of pointers so that the two loops can run over the same elements; the
    // array is freed at the end.
    KiElement** all = page ? reinterpret_cast<KiElement**>(Pool_ToArray(page->elements, &count)) : nullptr;
    if (!all)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        KiElement* leader = all[i];
        // Skips elements without a group and those an earlier leader has already taken in. The
        // first element of a group is its leader: with groups 7, 0, 7 the first one leads and the
        // third joins.
        if (!leader->group || leader->groupMembers)
            continue;
        leader->groupMembers = Pool_Create(sizeof(KiElement*), 4);
        leader->leader = 1;
        // Starts at the leader itself, so the pool lists it too and a walk over the members
        // reaches the whole group.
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
    // Default is a request and not a resting state: buttons and actions come to rest
    // unhighlighted, other types inactive.
    if (state == KI_STATE_DEFAULT)
        state = KiElement_IsButton(e) || e->type == KI_TYPE_ACTION ? KI_STATE_UNHIGHLIGHTED : KI_STATE_INACTIVE;
    if (e->changing)
        Request(e, state); // weighed against the state that change ends in
    else if (state != e->state)
        KiElement_ChangeState(e, state);
}

void KiElement_ChangeState(KiElement* e, uint32_t state)
{
    if (!e || state >= kKiElementStateCount)
        return;
    // A change asked for from inside a callback waits until the running one has finished for the
    // whole group.
    if (e->changing)
    {
        Request(e, state);
        return;
    }
    // Unlike KiElement_SetState this does not compare with the present state, so asking for the
    // same state runs its callbacks and restarts its transition.
    RunChange(e, state, kChangeRunning);
    ForEachMember(e, [](KiElement* m) {
        if (!m->requestedState)
            return;
        const uint32_t next = m->requestedState - 1;
        // Cleared before it is carried out, so each request runs once. Subtracting 1 undoes the
        // shift made when it was stored.
        m->requestedState = 0;
        if (next != m->state)
            RunChange(m, next, kChangeFollowUp);
    });
}

uint32_t KiElement_GetState(const KiElement* e)
{
    return e ? e->state : 0;
}

KiElementState* KiElement_GetCurrentState(const KiElement* e)
{
    if (!e)
        return nullptr;
    // A state without a block shows the default block, and without that one there is nothing, so
    // callers test the result.
    return e->states[e->state] ? e->states[e->state] : e->states[KI_STATE_DEFAULT];
}

void KiElement_Update(KiElement* e)
{
    if (!e || e->type == KI_TYPE_NONE)
        return;
    KiFrontEnd* fe = KiElement_GetFrontEnd(e);
    KiElement_FireEvent(e, KI_EVENT_UPDATE);
    // Compared with the state at the end of the last update, so only the net change counts:
    // highlighted, pressed and back to highlighted between two updates fires nothing.
    FireStateEvents(e, e->previousState, e->state);
    KiElementState* s = KiElement_GetCurrentState(e);
    // Runs before the layout because a block without a size takes its size from the text set here.
    if (s && s->textCallback && e->state != KI_STATE_DISABLED &&
        (e->type == KI_TYPE_DYNAMIC_TEXT || KiElement_IsButton(e)))
        KiCallback_Call(s->textCallback, s->textCallbackArgs, e, fe);
    // Fetched again, since the callback may have changed the state and with it the block.
    s = KiElement_GetCurrentState(e);
    if (s)
        KiVisual_Advance(s, fe ? fe->frameTime : 0.0f);
    if (s && s->stateCallbacks[KI_STATE_CALLBACK_UPDATE])
        KiCallback_Call(s->stateCallbacks[KI_STATE_CALLBACK_UPDATE], s->stateCallbackArgs[KI_STATE_CALLBACK_UPDATE],
                        e, fe);
    // Last, so that everything the callbacks changed in this update is already part of the layout.
    KiElement_ComputeLayout(e, e->state, 1);
    e->previousState = e->state;
}

void KiElement_Render(KiElement* e)
{
    if (!e || e->type == KI_TYPE_NONE || e->state == KI_STATE_DISABLED)
        return;
    KiElementState* s = KiElement_GetCurrentState(e);
    if (s)
    {
        float r[4];
        // Uses the layout of this update when it is still valid and computes it otherwise.
        KiElement_GetBounds(e, r, 1);
        if (s->sprite && (s->fieldMask & KI_FIELD_SPRITE))
        {
            // Set at every draw because inherited sprites are shared between blocks with different
            // settings.
            Sprite_SetBlendMode(s->sprite, s->blendMode);
            if (s->fieldMask & KI_FIELD_COLOUR)
                Sprite_SetColour(s->sprite, s->currentColour[0], s->currentColour[1], s->currentColour[2],
                                 s->currentColour[3]);
            const SpriteRect destination{r[0], r[1], r[2], r[3]};
            Sprite_Render(s->sprite, 0, &destination, 0);
        }
        KiVisual_Render(e, s, r);
        RenderText(e, s, r);
    }
    // After the element's own drawing, so what a callback draws comes on top. It fires even for an
    // element without a block.
    KiElement_FireEvent(e, KI_EVENT_RENDER);
    // Makes the next update compute a new layout; without it the transition would stand still.
    e->layoutValid = 0;
}

void KiElement_RegisterDockNames()
{
    for (int i = 0; i < KI_DOCK_COUNT; ++i)
        g_dockHashes[i] = Hash_String(kDockNames[i], 1, 1);
}

int KiElement_GetDockIndex(uint32_t nameHash)
{
    for (int i = 0; i < KI_DOCK_COUNT; ++i)
        if (nameHash && g_dockHashes[i] == nameHash)
            return i;
    return -1;
}

// Works in two ways. Without animate, as at loading, the block goes straight to its targets and
// they become its start values. With animate, the transition runs from the time of the last state
// change, and the result is kept until the layout is marked stale.
void KiElement_ComputeLayout(KiElement* e, uint32_t state, int animate)
{
    if (!e || state >= kKiElementStateCount)
        return;
    KiElementState* s = e->states[state] ? e->states[state] : e->states[KI_STATE_DEFAULT];
    // A disabled element keeps its last layout, as it is not drawn.
    if (!s || (animate && e->state == KI_STATE_DISABLED))
        return;
    KiFrontEnd* fe = KiElement_GetFrontEnd(e);
    const float clock = KiFrontEnd_GetClock(fe);

    // A target found now is used from the next computation on.
    KiElement* target = e->dockTarget;
    if (!target && e->dockTargetName)
    {
        KiElement* found = KiPage_FindElement(e->page, e->dockTargetName);
        e->dockTarget = found != e ? found : nullptr;
    }
    if (target)
    {
        const DockChain chain = WalkDock(e);
        // In a ring the target is dropped and the element stands at its own offset. This also ends
        // the recursion below, because a target inside a ring finds that out in its own call.
        if (chain.ring)
            target = nullptr;
        else if (!chain.laidOut)
            e->layoutValid = 0;
    }
    if (animate && e->layoutValid)
        return;
    float dock[4] = {};
    // Brings the target's layout up to date first, and with it the targets further along the
    // chain.
    if (target)
        KiElement_GetBounds(target, dock, 1);

    uint32_t transition = KI_TRANSITION_SNAP;
    float time = 0.0f;
    if (animate)
    {
        // A block without a transition setting still moves, on a curve of the default time.
        // Without animate it stays with snap.
        const bool has = s->fieldMask & KI_FIELD_TRANSITION;
        transition = has ? s->transition : uint32_t(KI_TRANSITION_CURVE);
        time = has ? s->transitionTime : kDefaultTransitionTime;
    }
    const float elapsed = clock - e->stateTime;

    // An override replaces size, offset and colour for display while the configured values stay in
    // the block.
    const KiElementState* o = s->override;
    Targets t;
    std::memcpy(t.size, o && (o->fieldMask & KI_FIELD_SIZE) ? o->size : s->size, sizeof t.size);
    std::memcpy(t.offset, o && (o->fieldMask & KI_FIELD_OFFSET) ? o->offset : s->offset, sizeof t.offset);
    CopyColour(t.colour, o && (o->fieldMask & KI_FIELD_COLOUR) ? o->colour : s->colour);
    t.textHeight = s->textHeight;
    std::memcpy(t.textSpacing, s->textSpacing, sizeof t.textSpacing);
    if (s->fieldMask & KI_FIELD_PULSES)
        ApplyPulse(e, s, clock, &t);

    // A block without "Size" is as big as its text.
    const bool textSized = !(s->fieldMask & KI_FIELD_SIZE) && HasText(e) && s->textFont;
    float textSize[2] = {};
    if (textSized)
    {
        SizeFont(s->textFont, t.textHeight);
        textSize[0] = Font_GetTextWidth(s->textFont, e->text);
        textSize[1] = t.textHeight;
        std::memcpy(t.size, textSize, sizeof t.size);
        // A block that has no start size yet begins at the text's size, so the text does not grow
        // out of nothing.
        if (s->startSize[0] == 0.0f && s->startSize[1] == 0.0f)
            std::memcpy(s->startSize, textSize, sizeof s->startSize);
    }

    KiPage* page = e->page;
    // The target alpha follows the page's progress: 255 at 0.25 gives 64.
    if (page && (page->flags & (KI_PAGE_TRANSITION_IN | KI_PAGE_TRANSITION_OUT)) && s->pageFade)
        t.colour[3] = uint8_t(std::lround(t.colour[3] * KiPage_GetTransitionProgress(page)));

    float position[2] = {0.0f, 0.0f};
    if (target)
    {
        position[0] = dock[0];
        position[1] = dock[1];
        // With both dock names the position is worked out from the target's edges; with one
        // missing the element hangs at the target's top-left corner plus its offset.
        if (e->dockHorizontal && e->dockVertical)
            ApplyDock(e, dock, t.size, s->area ? 1.0f : 0.0f, position);
    }
    position[0] += t.offset[0];
    position[1] += t.offset[1];

    const float progress = time > 0.0f ? elapsed / time : elapsed;
    // Reaching the end takes the targets themselves, which the curve below would not quite do:
    // sin(1.5) is about 0.997.
    if (transition == KI_TRANSITION_SNAP || progress >= 1.0f)
    {
        std::memcpy(s->currentPosition, position, sizeof position);
        std::memcpy(s->currentSize, t.size, sizeof t.size);
        s->currentTextHeight = t.textHeight;
        std::memcpy(s->currentTextSpacing, t.textSpacing, sizeof t.textSpacing);
        CopyColour(s->currentColour, t.colour);
        // Layouts of other states, as computed during loading, must not report the element as
        // arrived.
        if (state == e->state)
            e->inPosition = 1;
    }
    else
    {
        // The curve moves fast at first and slows down: at half the time it stands at sin(0.75),
        // about 0.68, so a move from 0 to 100 is at 68 where the linear one is at 50.
        const float k = transition == KI_TRANSITION_LINEAR ? progress : std::sin(1.5f * progress);
        for (int i = 0; i < 2; ++i)
        {
            s->currentPosition[i] = Lerp(s->startPosition[i], position[i], k);
            s->currentSize[i] = Lerp(s->startSize[i], t.size[i], k);
            s->currentTextSpacing[i] = Lerp(s->startTextSpacing[i], t.textSpacing[i], k);
        }
        s->currentTextHeight = Lerp(s->startTextHeight, t.textHeight, k);
        LerpColour(s->currentColour, s->startColour, t.colour, k);
        if (state == e->state)
            e->inPosition = 0;
    }
    // The box is at least as big as the text even during a transition, so the text is not wrapped
    // while the box is still growing.
    if (textSized)
    {
        s->currentSize[0] = std::max(s->currentSize[0], textSize[0]);
        s->currentSize[1] = std::max(s->currentSize[1], textSize[1]);
    }
    if (!animate)
    {
        // The settled values become the start, so the first transition does not set off from zero.
        std::memcpy(s->startPosition, s->currentPosition, sizeof s->startPosition);
        std::memcpy(s->startSize, s->currentSize, sizeof s->startSize);
        s->startTextHeight = s->currentTextHeight;
        std::memcpy(s->startTextSpacing, s->currentTextSpacing, sizeof s->startTextSpacing);
        CopyColour(s->startColour, s->currentColour);
    }
    else
    {
        // Holds until a render, a state change or one of the setters clears it.
        e->layoutValid = 1;
    }
}

void KiElement_GetBounds(KiElement* e, float* rect, int withMovableOffset)
{
    // Stays an empty rectangle for no element or one without a block, so callers can always use
    // it.
    rect[0] = rect[1] = rect[2] = rect[3] = 0.0f;
    if (!e)
        return;
    KiElement_ComputeLayout(e, e->state, 1);
    const KiElementState* s = KiElement_GetCurrentState(e);
    if (!s)
        return;
    rect[2] = s->currentSize[0];
    rect[3] = s->currentSize[1];
    // For an area the position is the top-left corner, otherwise the centre: a position of 100 and
    // a width of 40 start at 80.
    rect[0] = s->currentPosition[0] - (s->area ? 0.0f : rect[2] / 2.0f);
    rect[1] = s->currentPosition[1] - (s->area ? 0.0f : rect[3] / 2.0f);
    // Added outside the stored position, so moving the element does not disturb a running
    // transition.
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
    // The buffer is allocated once with a fixed size and then reused, so longer text is cut and
    // pointers from KiElement_GetText stay good. The arguments must not point into this buffer,
    // because it is being written while they are read.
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

namespace
{
// The override block of the current state, or of every state, takes the value.
template <typename Store>
void OverrideStates(KiElement* e, int allStates, uint32_t bit, Store store)
{
    KiElementState* current = KiElement_GetCurrentState(e);
    for (uint32_t i = 0; i < kKiElementStateCount; ++i)
    {
        KiElementState* s = e->states[i];
        // States without a block are passed over. The current block is compared by pointer, so a
        // state showing the default block changes that one.
        if (!s || (!allStates && s != current))
            continue;
        if (KiElementState* o = EnsureOverride(s))
        {
            // The bit is what makes the layout look at the override, so it goes in together with
            // the value.
            store(o);
            o->fieldMask |= bit;
        }
    }
    e->layoutValid = 0;
}
} // namespace

const float* KiElement_OverrideOffset(KiElement* e, const float* offset, int allStates)
{
    KiElementState* current = KiElement_GetCurrentState(e);
    if (!current)
        return nullptr;
    EnsureOverride(current);
    if (offset)
        OverrideStates(e, allStates, KI_FIELD_OFFSET,
                       [offset](KiElementState* o) { std::memcpy(o->offset, offset, sizeof o->offset); });
    e->layoutValid = 0;
    // This is the configured offset and not the override, so a caller can work out a new one
    // relative to it. Passing no offset just reads it.
    return current->offset;
}

const float* KiElement_OverrideSize(KiElement* e, const float* size, int allStates)
{
    KiElementState* current = KiElement_GetCurrentState(e);
    // Without a size this is a plain read of the configured one.
    if (!current || !size)
        return current ? current->size : nullptr;
    EnsureOverride(current);
    OverrideStates(e, allStates, KI_FIELD_SIZE, [size](KiElementState* o) { std::memcpy(o->size, size, sizeof o->size); });
    return current->size;
}

const uint8_t* KiElement_OverrideColour(KiElement* e, const uint8_t* colour)
{
    KiElementState* current = KiElement_GetCurrentState(e);
    if (!current)
        return nullptr;
    EnsureOverride(current);
    // Changes the current state's block only; a change of state shows that state's own colour
    // again.
    if (colour)
        OverrideStates(e, 0, KI_FIELD_COLOUR, [colour](KiElementState* o) { CopyColour(o->colour, colour); });
    return current->colour;
}

void KiElement_SetDock(KiElement* e, uint32_t target, uint32_t horizontal, uint32_t vertical)
{
    if (!e)
        return;
    e->dockTargetName = target;
    // All bits set means that this side keeps the dock it has.
    if (horizontal != 0xFFFFFFFFu)
        e->dockHorizontal = horizontal;
    if (vertical != 0xFFFFFFFFu)
        e->dockVertical = vertical;
    // A target that is not loaded yet is not found here; its name is kept and the layout looks for
    // it again. A target of 0 ends the docking.
    KiElement* found = target ? KiPage_FindElement(e->page, target) : nullptr;
    e->dockTarget = found != e ? found : nullptr;
    e->layoutValid = 0;
}

void KiElement_SetVisualRotation(KiElement* e, const float* angles)
{
    if (e && angles)
        std::memcpy(e->visualRotation, angles, sizeof e->visualRotation);
}

void KiElement_SetMovableOffset(KiElement* e, float x, float y)
{
    if (!e)
        return;
    e->movableOffset[0] = x;
    e->movableOffset[1] = y;
    // Elements docked to this one see the stale mark when they walk their chain, and follow it.
    e->layoutValid = 0;
}

VariableList* KiElement_GetVariableList(const KiElement* e)
{
    return e ? e->variables : nullptr;
}
