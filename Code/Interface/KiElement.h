// Elements: the items of a page (texts, visuals, buttons, actions), each in
// one of eight states with an appearance block per state read from the
// page's configuration; state changes with their events, the per-frame
// update, overrides, texts and bounds.
#pragma once

#include <cstddef>
#include <cstdint>

struct AnimSet;
struct ConfigEntry;
struct Font;
struct Node;
struct Scene;
struct Sprite;
struct Viewport;
struct KiCallbackEntry;
struct KiElement;
struct KiController;
struct KiFrontEnd;
struct KiPage;
struct Pool;
struct VariableList;

constexpr size_t kKiElementTextSize = 1024;

// Element events, in the order of their configuration keys.
enum : uint32_t
{
    KI_EVENT_PAGE_IN = 0,
    KI_EVENT_FOCUS_IN = 1,
    KI_EVENT_PRESS_IN = 2,
    KI_EVENT_UPDATE = 3,
    KI_EVENT_RENDER = 4,
    KI_EVENT_PRESS_OUT = 5,
    KI_EVENT_FOCUS_OUT = 6,
    KI_EVENT_PAGE_OUT = 7,
    KI_EVENT_COUNT = 8,
};

// Field-mask bits of a state block: which fields it sets.
enum : uint32_t
{
    KI_FIELD_STATE_IN = 1u << 1,
    KI_FIELD_STATE_UPDATE = 1u << 2,
    KI_FIELD_STATE_OUT = 1u << 3,
    KI_FIELD_AREA = 1u << 4,
    KI_FIELD_SIZE = 1u << 5,
    KI_FIELD_OFFSET = 1u << 6,
    KI_FIELD_COLOUR = 1u << 7,
    KI_FIELD_TRANSITION = 1u << 8,
    KI_FIELD_PULSE_TIME = 1u << 9,
    KI_FIELD_PAGE_FADE = 1u << 10,
    KI_FIELD_Z_DEPTH = 1u << 11,
    KI_FIELD_TEXT_FONT = 1u << 12,
    KI_FIELD_TEXT_HEIGHT = 1u << 13,
    KI_FIELD_TEXT_SPACING = 1u << 14,
    KI_FIELD_TEXT_ALIGN = 1u << 15,
    KI_FIELD_TEXT_CALLBACK = 1u << 16,
    KI_FIELD_BLEND_MODE = 1u << 17,
    KI_FIELD_VISUAL_NODE = 1u << 18,
    KI_FIELD_SPRITE = 1u << 19,
    KI_FIELD_ANIM_SET = 1u << 20,
    KI_FIELD_SCENE = 1u << 21,
    KI_FIELD_NEAR_CLIP = 1u << 22,
    KI_FIELD_FAR_CLIP = 1u << 23,
    KI_FIELD_PULSE_SIZE = 1u << 24,
    KI_FIELD_PULSE_OFFSET = 1u << 25,
    KI_FIELD_PULSE_COLOUR = 1u << 26,
    KI_FIELD_PULSE_TEXT_HEIGHT = 1u << 27,
    KI_FIELD_PULSE_TEXT_SPACING = 1u << 28,
    KI_FIELD_MOVE_RANGE = 1u << 29,
    KI_FIELD_PULSES = KI_FIELD_PULSE_SIZE | KI_FIELD_PULSE_OFFSET | KI_FIELD_PULSE_COLOUR |
                      KI_FIELD_PULSE_TEXT_HEIGHT | KI_FIELD_PULSE_TEXT_SPACING,
    KI_FIELD_VISUALS = KI_FIELD_VISUAL_NODE | KI_FIELD_SPRITE | KI_FIELD_ANIM_SET | KI_FIELD_SCENE,
};

// Dock positions, also the values of "TextAlign".
enum KiDock : int
{
    KI_DOCK_CENTRE = 0,
    KI_DOCK_LEFT,
    KI_DOCK_LEFT_IN,
    KI_DOCK_RIGHT,
    KI_DOCK_RIGHT_IN,
    KI_DOCK_TOP,
    KI_DOCK_TOP_IN,
    KI_DOCK_BOTTOM,
    KI_DOCK_BOTTOM_IN,
    KI_DOCK_COUNT,
};

// State callbacks of a block.
enum : int
{
    KI_STATE_CALLBACK_IN = 0,
    KI_STATE_CALLBACK_UPDATE = 1,
    KI_STATE_CALLBACK_OUT = 2,
};

// Flags of a block.
enum : uint32_t
{
    KI_BLOCK_VISUAL_PAUSED = 1,
};

enum : uint32_t
{
    KI_TRANSITION_SNAP = 0,
    KI_TRANSITION_LINEAR = 1,
    KI_TRANSITION_CURVE = 2,
};

struct KiElementState
{
    uint32_t fieldMask;
    uint32_t loadedMask; // as configured for this state
    uint32_t flags;
    uint32_t transition;
    float transitionTime;
    float pulseTime;
    uint32_t pageFade;
    KiElementState* override; // overridden Offset, Size and Colour
    float pulseStamp;         // front-end clock + 1 when the pulse was last evaluated
    float pulseSine;
    float previousPulseSine;
    KiCallbackEntry* stateCallbacks[3];
    VariableList* stateCallbackArgs[3];
    uint32_t area; // 1: the position is the top-left corner, else the centre
    float size[2];
    float pulseSize[2];
    float offset[2];
    float pulseOffset[2];
    uint8_t colour[4];
    uint8_t pulseColour[4];
    int32_t zDepth;
    float moveRange[2];
    Font* textFont; // a reference of this block's own
    float textHeight;
    float pulseTextHeight;
    float textSpacing[2];
    float pulseTextSpacing[2];
    uint32_t textAlign; // hash of a dock position name
    KiCallbackEntry* textCallback;
    VariableList* textCallbackArgs;
    Node* visualNode;       // root of the 3D visual, the block's own
    Viewport* visualCamera; // the 3D visual's own camera
    uint32_t blendMode;     // 0 normal, 1 subtractive, 2 additive
    Sprite* sprite;         // a reference of this block's own
    AnimSet* animSet;       // ".anim" visual under the visual node
    Scene* scene;           // ".lws" visual under the visual node
    float nearClip;
    float farClip;
    float currentPosition[2];
    float currentSize[2];
    float startPosition[2];
    float startSize[2];
    float currentTextHeight;
    float startTextHeight;
    float currentTextSpacing[2];
    float startTextSpacing[2];
    uint8_t currentColour[4];
    uint8_t startColour[4];
};

struct KiElementCallback
{
    uint32_t event;
    KiElement* element;
    KiCallbackEntry* entry;
    VariableList* args;
};

struct KiElement
{
    uint32_t typeTag; // hash of "lpKiElement"
    uint32_t nameHash;
    int32_t type; // -1 when missing or unknown
    uint32_t state;
    uint32_t previousState;
    float stateTime; // the front end's clock at the last change
    KiPage* page;
    uint32_t inPosition;
    uint32_t layoutValid;
    uint32_t pulseFired;
    uint32_t templateHash;
    uint32_t dockTargetName;
    KiElement* dockTarget; // looked up again while none
    uint32_t dockHorizontal; // hashes of dock position names
    uint32_t dockVertical;
    uint32_t group;
    Pool* groupMembers; // KiElement pointers, the leader's
    KiElement* groupLeader;
    float visualRotation[3];
    uint32_t pressAction;
    KiController* pressOwner;
    Pool* callbacks; // KiElementCallback
    KiElementState* states[8];
    uint32_t leader;
    char* text; // kKiElementTextSize, made by the first KiElement_SetText
    VariableList* variables;
    float movableOffset[2];
    float grabOffset[2];
    uint32_t changing;       // while its state changes: how a change asked for meanwhile is taken
    uint32_t requestedState; // state + 1 of a change asked for meanwhile, 0 for none
};

KiElement* KiElement_Create(KiPage* page, const char* name);
void KiElement_Destroy(KiElement* element);
int KiElement_IsElement(const void* record);
void KiElement_AddCallback(KiElement* element, uint32_t event, KiCallbackEntry* entry, const char* argumentText);
void KiElement_FireEvent(KiElement* element, uint32_t event);
KiFrontEnd* KiElement_GetFrontEnd(const KiElement* element);

// Reads the "Elements" entry under the configuration's sub-section into the page.
void KiPage_LoadElements(ConfigEntry* config, KiPage* page);
// Makes the groups of the page's elements.
void KiElement_BuildGroups(KiPage* page);

// State 0 means Unhighlighted for buttons and actions, Inactive otherwise.
// Asked for by a state callback while the element changes, a state follows
// once that change ends: the last one asked for, once per element.
void KiElement_SetState(KiElement* element, uint32_t state);
// Every member of the element's group changes with it.
void KiElement_ChangeState(KiElement* element, uint32_t state);
uint32_t KiElement_GetState(const KiElement* element);
KiElementState* KiElement_GetCurrentState(const KiElement* element);
int KiElement_IsButton(const KiElement* element);
void KiElement_Update(KiElement* element);
void KiElement_Render(KiElement* element);
// Hashes the dock position names (the interface layer's start-up calls it).
void KiElement_RegisterDockNames();
// The position of a dock name hash, or -1.
int KiElement_GetDockIndex(uint32_t nameHash);
// The state's current values from its targets, pulse, transition, page fade
// and dock. Without animate they snap and become the start values; with it
// the result holds for the frame (until the element is drawn).
void KiElement_ComputeLayout(KiElement* element, uint32_t state, int animate);
// x, y, width and height on the 640 by 480 screen.
void KiElement_GetBounds(KiElement* element, float* rect, int withMovableOffset);

// The text is an argument, never a format of its own; cut at 1,023 characters.
void KiElement_SetText(KiElement* element, const char* format, ...) __attribute__((format(printf, 2, 3)));
const char* KiElement_GetText(const KiElement* element);
// Offset (x, y) in the current state's override, or in every state's; none
// only makes the override block. Returns the configured offset.
const float* KiElement_OverrideOffset(KiElement* element, const float* offset, int allStates);
// As the offset: Size in the current or every state, Colour in the current one.
const float* KiElement_OverrideSize(KiElement* element, const float* size, int allStates);
const uint8_t* KiElement_OverrideColour(KiElement* element, const uint8_t* colour);
// Target name hash, and unless all ones the horizontal and vertical dock hashes.
void KiElement_SetDock(KiElement* element, uint32_t target, uint32_t horizontal, uint32_t vertical);
// 3D visuals. Visual and push-button elements only: the current state's anim
// set, else its scene, else its sprite, in the matching output (when given);
// the other outputs are cleared.
void KiElement_GetVisual(const KiElement* element, Sprite** sprite, Scene** scene, AnimSet** animSet);
Node* KiElement_GetVisualNode(const KiElement* element);
// The time of the visual KiElement_GetVisual finds; 0 without one.
void KiElement_SetVisualTime(KiElement* element, float seconds);
float KiElement_GetVisualTime(const KiElement* element);
float KiElement_GetVisualLength(const KiElement* element);
// A paused visual of the current state is not advanced by the update.
void KiElement_PauseVisual(KiElement* element, int paused);
// Radians about x, y and z, applied to the 3D visual when it is drawn.
void KiElement_SetVisualRotation(KiElement* element, const float* angles);
void KiElement_SetMovableOffset(KiElement* element, float x, float y);
VariableList* KiElement_GetVariableList(const KiElement* element);
