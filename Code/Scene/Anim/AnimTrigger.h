// Animation triggers: trigger nodes of animation sets whose names say what
// their events do (play a sound, emit a particle fountain, show a flare,
// carry rumble values). Names become definitions shared by a set's instances;
// each node that fires one gets a running instance, owned by the node's set
// and updated by that set's advance from the node's motion.
#pragma once

#include "Engine/Base/Maths.h"
#include "Engine/Base/Pool.h"
#include "Scene/Anim/AnimSet.h"

#include <cstdint>

struct BatchTexture;
struct Sound;

enum : uint32_t
{
    kAnimTriggerSound = 0,
    kAnimTriggerParticle = 1,
    kAnimTriggerFlare = 2,
    kAnimTriggerRumble = 3,
};

enum : uint32_t
{
    kAnimTriggerLooping = 2, // definition flags
    kAnimTriggerVolumeRange = 4,
    kAnimTriggerPitchRange = 8,
    kAnimTriggerFlat = 16, // 2D: no 3D source
    kAnimTriggerLarge = 32,
};

enum : uint32_t
{
    kAnimTriggerDisabled = 1, // instance flags
    kAnimTriggerRestart = 2,
};

constexpr uint32_t kAnimTriggerMaxVariants = 5;

struct AnimTrigger
{
    uint32_t flags;
    uint32_t nameHash; // Hash_String of the node name, white space skipped, upper-cased
    uint32_t type;
    Pool* instances; // made on first use
    Sound* sounds[kAnimTriggerMaxVariants];
    uint32_t variantCount;
    float volumeMin, volumeMax;
    float pitchMin, pitchMax;
    float frequencyBase, frequencySpan;
    BatchTexture* particleTexture;
    uint32_t alphaType;
    int32_t fade;
    float inertia;
    float initialStep;
    float density;
    float sizeMin, sizeMax;
    Vector3d velocityMin, velocityMax;
    uint8_t colourMin[4], colourMax[4];
    float lifespanMin, lifespanMax;
    float scalingMin, scalingMax;
    float rotationMin, rotationMax;
    Vector3d gravityMin, gravityMax;
    float speedRange[2];
    float accnForce[2];
    uint32_t hasSpeedRange;
    uint32_t hasAccnForce;
    float emission; // 0..1, shared by every instance of the definition
    BatchTexture* flareTexture;
    float flareSize;
    float rumbleThird, rumbleFirst, rumbleSecond;
    uint32_t rumbleLong; // 3 or 4 tokens
    uint32_t rumbleBool;
};

struct AnimTriggerInstance
{
    uint32_t flags;
    AnimSet* set; // whose event started it
    Node* node;
    uint32_t nodeHash; // Hash_String of the node name less its last three characters, upper-cased
    AnimTrigger* definition;
    Vector3d previous;
    float lastSpeed;
    uint32_t startRequest;
    uint32_t looping;
    Sound* sound;
    Node* source; // none for 2D
    Sound* voice; // the looping sound's playing instance
    float gain;
    float pitch;
    float rumbleThird, rumbleFirst, rumbleSecond;
    float strength;
    uint32_t rumbleLong;
    uint32_t rumbleBool;
};

// An entry of an animation set's trigger list.
struct AnimTriggerEntry
{
    AnimSet* set;
    AnimTrigger* definition;
};

void AnimTrigger_Init();
// Frees every definition left with its instances.
void AnimTrigger_Shutdown();
// The animation sets' trigger resolver: the event callback, or none when the
// name is no trigger or its resources cannot be loaded. *data gets the name hash.
AnimTriggerFn AnimTrigger_LoadDefinition(AnimSet* set, const char* name, uint32_t* data);
// Starts (kAnimStart) or stops (kAnimStop) the node's instance; data is the name hash.
void AnimTrigger_Fire(AnimSet* set, const char* name, Node* node, uint32_t phase, float sinceCrossed,
                      float duration, uint32_t data);
// One frame of each instance the set's events started; instances of other
// sets sharing the definitions are theirs to move.
void AnimTrigger_UpdateSet(AnimSet* set);
void AnimTrigger_UpdateInstance(AnimTriggerInstance* instance);
// How many rumble instances the set's events keep running (disabled ones not
// counted), and the strongest of their strengths (0 with none).
uint32_t AnimTrigger_GetRumble(const AnimSet* set, float* strongest);
// The set's instances on nodes of that name (less the "_NN" index).
void AnimTrigger_EnableByName(AnimSet* set, const char* nodeName, int enable);
void AnimTrigger_CloneForSet(AnimSet* source, AnimSet* clone);
// Stops every instance the set started, whichever clip it belongs to, and
// releases the set's definitions.
void AnimTrigger_DestroyForSet(AnimSet* set);
void AnimTrigger_Destroy(AnimTriggerEntry* entry);
// 1 when the name begins with a trigger prefix (without case); *prefix gets
// the text after it.
int AnimTrigger_ParseName(const char* name, uint32_t* type, const char** prefix);
Pool* AnimTrigger_GetDefinitionPool();
NameTable* AnimTrigger_GetCache();
// Particles emitted for a step of the given length: 1, or up to 3 along a
// longer step, thinned by the density; chance is a random number in 0..1.
uint32_t AnimTrigger_ParticleCount(float distance, float density, float chance);
