// Animation sets: named clips, each a scene instance under its own root node,
// one of them current under the set's node. Switching clips cross-fades node
// matrices from the old clip; timed events call trigger callbacks when their
// start and end times are crossed. Sets are read from "atf" cache files,
// shared by name and instanced.
#pragma once

#include <cstdint>

struct Node;
struct Scene;
struct AnimSet;

enum : uint32_t
{
    kAnimEnter = 0, // AnimSet_FireEvents: events spanning the whole clip start
    kAnimLeave = 1, // every event of the clip stops
};

enum : uint32_t
{
    kAnimStart = 0, // trigger states
    kAnimStop = 1,
};

enum : uint32_t
{
    kAnimEndStop = 0, // AnimSet_Advance: the clip stops at its end
    kAnimEndWrap = 1, // the clip wraps
    kAnimEndHold = 2, // neither the scene nor the triggers move
    kAnimEndOwn = 3,  // the clip's own loop setting
};

// Called with the state and, for a crossed start, the time since it and the
// event's length; for a crossed end the time since it.
typedef void (*AnimTriggerFn)(AnimSet* set, const char* name, Node* node, uint32_t state, float sinceCrossed,
                              float duration, uint32_t data);
// Gives the callback of a trigger name (or none) and may set its data word.
typedef AnimTriggerFn (*AnimResolverFn)(AnimSet* set, const char* name, uint32_t* data);

struct AnimClip
{
    uint32_t name; // offset into the clip-name text
    uint32_t nameHash;
    Node* root;
    Scene* scene;
    float number; // carried
    uint32_t blendMode; // 0 timed cross-fade, 1 manual
    float blendPosition;
    float blendDuration;
    int32_t blendSource;
    uint32_t noFade;
    uint32_t lights;
    uint32_t blended; // its nodes hold a cross-fade's pose since the last time set
};

struct AnimEvent
{
    Node* node;
    uint32_t nodeIndex;
    uint32_t clip;
    uint32_t trigger;
    float start;
    float end;
};

struct AnimSetTrigger
{
    uint32_t name; // offset into the trigger-name text
    AnimTriggerFn callback;
    uint32_t data;
};

struct AnimSet
{
    Node* root;
    char* clipNames;
    char* triggerNames;
    uint32_t clipNamesUsed;
    uint32_t triggerNamesUsed;
    AnimClip* clips;
    uint32_t clipCount;
    int32_t currentClip;
    int32_t lastClip;
    AnimSetTrigger* triggers;
    uint32_t triggerCount;
    void* triggerData;
    AnimEvent* events;
    uint32_t eventCount;
    uintptr_t userData; // pointer-sized: owners keep themselves here
    uint32_t started;
    uint32_t reserved;
    uint32_t flags; // 1 this instance holds the name-table entry
    AnimSet* previousInstance;
    AnimSet* nextInstance;
};

void AnimSet_Init();
void AnimSet_Shutdown();
// The set of "%s%s" (name, suffix) from its "atf" cache file, or another instance of it.
AnimSet* AnimSet_Load(const char* name, const char* suffix, Node* parent, AnimResolverFn resolver);
// Trigger names go to the trigger module first, then to the resolver (may be none).
AnimSet* AnimSet_ReadFile(AnimResolverFn resolver, const char* path, Node* parent);
AnimSet* AnimSet_Clone(AnimSet* source, Node* parent);
void AnimSet_Destroy(AnimSet** set);
void AnimSet_DestroyAll();

bool AnimSet_PlayClipByName(AnimSet* set, const char* name);
bool AnimSet_PlayClip(AnimSet* set, uint32_t index);
// False when the clip is current or out of range; else plays it from time 0.
bool AnimSet_SwitchClip(AnimSet* set, uint32_t index);
bool AnimSet_SwitchClipByName(AnimSet* set, const char* name);
void AnimSet_FireEvents(AnimSet* set, uint32_t selector);
void AnimSet_SetTime(AnimSet* set, float time);
// Moves the clip and then the set's trigger instances (neither with
// kAnimEndHold); false when the clip reached its end in this call.
bool AnimSet_Advance(AnimSet* set, float dt, uint32_t endMode);
void AnimSet_SetManualBlend(AnimSet* set, uint32_t mode, uint32_t clip, float weight);
void AnimSet_GetBlend(const AnimSet* set, int32_t* source, float* position);

// Without a name, the current clip.
AnimClip* AnimSet_FindClip(AnimSet* set, const char* name, uint32_t* index);
bool AnimSet_HasClip(AnimSet* set, const char* name, uint32_t* index);
uint32_t AnimSet_GetClipCount(const AnimSet* set);
Scene* AnimSet_GetClipScene(const AnimSet* set, uint32_t index);
Node* AnimSet_GetClipNode(const AnimSet* set, uint32_t index);
Scene* AnimSet_GetCurrentScene(const AnimSet* set);
const char* AnimSet_GetCurrentClipName(const AnimSet* set);
float AnimSet_GetClipLength(const AnimSet* set);
float AnimSet_GetClipTime(const AnimSet* set);
Node* AnimSet_GetClipCamera(AnimSet* set, const char* clip, uint32_t n, float* fieldOfView);
Node* AnimSet_GetNode(const AnimSet* set);
void AnimSet_SetUserData(AnimSet* set, uintptr_t data);
uintptr_t AnimSet_GetUserData(const AnimSet* set);
void* AnimSet_GetTriggerData(const AnimSet* set);
void AnimSet_SetTriggerData(AnimSet* set, void* data);
uint32_t AnimSet_IsBlendingEnabled();
// The length of the local matrix's at row.
float AnimSet_GetNodeScale(const Node* node);
