// The chassis set's animation states: one plays at a time and gives way only
// to a state of higher priority. Each frame the steering scrubs the "STEER"
// clip, idle and drive clips fill the gaps, the explosion fades the screen
// and ends in a rescue, and a stunt scores when it lands whole.
#include "Game/Vehicle/VehicleInternal.h"

#include "Engine/Base/Maths.h"
#include "Game/Camera/RaceCamera.h"
#include "Game/Mode/GameMode.h"
#include "Game/Random/GameRandom.h"
#include "Objects/Core/Object.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/AnimTrigger.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// The row number is the state number. A state starts only if its priority is strictly above that
// of the state now playing.
struct AnimStateInfo
{
    const char* clip;
    int32_t priority;
};

// Rows must keep the order of the state constants, since they index this table. A forgotten last
// row would still compile and leave a null clip. "PASS" at 50 cannot cut off a stunt at 50, but
// "HIT" at 100 can. Rows of priority 0 cannot start from rest, where the priority is already 0.
constexpr AnimStateInfo kStates[kVehicleAnimCount] = {
    {"IDLE0", 10},          {"IDLE1", 10},         {"IDLE2", 10},           {"IDLE3", 10},
    {"STEER", 20},          {"STEERFW", 20},       {"STEERBW", 20},         {"DRIVE", 15},
    {"DRIVEFW", 15},        {"DRIVEBW", 15},       {"HIT", 100},            {"LAND", 100},
    {"PASS", 50},           {"EXPLODE", 1000},     {"FALLSMALL", 1000},     {"FALLLARGE", 1000},
    {"1ST", 0},             {"2ND", 0},            {"START_MISSION", 1000}, {"FAIL_MISSION", 1000},
    {"MISSION_SUCCESS", 1000}, {"NITRO_READY", 1000}, {"STUNT1U", 50},      {"STUNT1D", 50},
    {"STUNT1L", 50},        {"STUNT1R", 50},       {"STUNT2U", 50},         {"STUNT2D", 50},
    {"STUNT2L", 50},        {"STUNT2R", 50},       {"ATTACKLEFT1", 100},    {"ATTACKLEFT2", 100},
    {"ATTACKRIGHT1", 100},  {"ATTACKRIGHT2", 100}, {"PENALTY", 999},        {"NONE", 0},
};

// Clip time for straight ahead. A steer of 1 aims at time 0 and a steer of -1 at time 2.
constexpr float kSteerCentre = 1.0f;
constexpr float kSteerIdle = 0.00001f;
constexpr float kSteerSettledBelow = 0.9f;
constexpr float kSteerSettledAbove = 1.1f;
constexpr float kSteerFollowRate = 1.5f; // three times the distance a second
constexpr float kSlowSteerSpeed = 10.0f;
constexpr float kMovingSpeed = 2.0f;
// At 90 mph the clip runs at 0.9 + 0.1, its normal speed; the base keeps it from stopping dead as
// the vehicle slows.
constexpr float kDriveClipRate = 0.01f; // clip speed per mph, over a base of 0.1
constexpr float kDriveClipBase = 0.1f;
constexpr float kStuntLandedPercent = 90.0f;

// State and priority must be reset together: a priority left behind would go on blocking weaker
// states. The clip itself is not touched.
void SetNone(Vehicle* v)
{
    v->animState = kVehicleAnimNone;
    v->animPriority = 0;
}

RaceCamera* OwnCamera(const Vehicle* v)
{
    // Null without a player; callers test the result before use.
    return v->player ? RaceLinks_PlayerCamera(v->player) : nullptr;
}

// The driver's head in the clip now current.
void FindHead(GameObject* object, Vehicle* v)
{
    Scene* scene = object->animSet ? AnimSet_GetCurrentScene(object->animSet) : nullptr;
    // Looked up again at each clip start because the scene can change with the clip. Storing null
    // on failure avoids keeping a node of the previous scene.
    v->headNode = scene ? Scene_FindNodeIndexed(scene, "Head", 0) : nullptr;
}

void ScrubSteering(GameObject* object, Vehicle* v, float dt)
{
    // Steering ends only when the wheel is centred and the clip is back near the middle. With the
    // wheel let go at clip time 1.5, the state goes on until the time falls below 1.1.
    if (std::fabs(v->steer) < kSteerIdle && v->steerAnimTime > kSteerSettledBelow &&
        v->steerAnimTime < kSteerSettledAbove)
    {
        // An idle or drive clip may be playing instead, and must not be cut off.
        if (v->animState == kVehicleAnimSteer)
            SetNone(v);
    }
    else if (v->animState != kVehicleAnimSteer)
    {
        Vehicle_PlayAnimState(object, kVehicleAnimSteer);
        // Matches the clip time that Vehicle_PlayAnimState sets for steering, so the scrub starts
        // from the pose on screen.
        v->steerAnimTime = kSteerCentre;
    }
    float g = -v->steer;
    // With the clip at its very start and the wheel no longer holding it there, the aim is the
    // centre first, even if the wheel is already turned the other way.
    if (g > -0.01f && v->steerAnimTime < 0.01f)
        g = 0.0f;
    // The turn shown is halved at a standstill and grows to full at speed 10. At speed 5 a g of -1
    // becomes -0.75, which aims at clip time 0.25.
    if (v->speed < kSlowSteerSpeed)
        g = Math_Lerp(0.5f * g, g, v->speed / kSlowSteerSpeed);
    const float t = v->steerAnimTime;
    // From time 1 with g at 1 the aim is 2; a dt of 0.02 moves the clip to 1.06. The step shrinks
    // as the gap closes.
    v->steerAnimTime = Math_Lerp(t, t + 2.0f * ((g + kSteerCentre) - t), kSteerFollowRate * dt);
}

// Shown in the driver's own view and the rear view, hidden from outside.
void UpdateHideFrame(GameObject* object, Vehicle* v)
{
    AnimSet* set = object->animSet;
    RaceCamera* camera = OwnCamera(v);
    // The node is searched for only when one of these three changes. The clip is among them
    // because a new one may bring another scene with its own node.
    const uint32_t now[3] = {v->cameraView, static_cast<uint32_t>(set->currentClip),
                             camera ? RaceCamera_GetMode(camera) : 0u};
    if (std::equal(now, now + 3, v->driverAnimState))
        return;
    Scene* scene = AnimSet_GetCurrentScene(set);
    if (Node* node = scene ? Scene_FindNodeIndexed(scene, "hideFrame", 0) : nullptr)
        Node_SetFlags(node, kNodeHidden, !(v->cameraView < 2 || now[2] == kRaceCameraRearView));
    // Saved even if no node was found, so a failed search is not repeated each frame.
    std::copy(now, now + 3, v->driverAnimState);
}

bool WreckStays(const Vehicle* v)
{
    const uint32_t mode = GameMode_Get();
    // Only a player out of lives in these two modes keeps the wreck; a vehicle without a player is
    // still rescued.
    return (mode == GAME_MODE_BATTLE || mode == GAME_MODE_DEATH_RACE) && v->player &&
           RaceLinks_PlayerLives(v->player) < 1;
}

bool ClipIsCurrent(AnimSet* set, uint32_t state)
{
    uint32_t index = 0;
    // False for a missing set, a missing clip or another clip playing; AdvanceExplosion takes each
    // of these as the end of the explosion.
    return set && AnimSet_HasClip(set, kStates[state].clip, &index) && set->currentClip == static_cast<int32_t>(index);
}

// Without its clip the explosion is over at once: the fade, the rescue, the repair.
void AdvanceExplosion(GameObject* object, Vehicle* v, float dt)
{
    RaceCamera* camera = OwnCamera(v);
    if (!v->isComputer && camera && RaceCamera_GetMode(camera) == kRaceCameraWatch)
    {
        // While its camera is watching, the screen fades during the clip. A fade already at 1
        // passes the limit in the first frame after the clip, so the rescue follows at once.
        v->explosionFade = std::min(v->explosionFade + dt, 1.0f);
        v->rescueBlockTime = v->explosionFade;
    }
    Vehicle_ThrowDebris(object);
    // The order matters: the object is advanced only if the clip is current, which also covers an
    // object without an animation set.
    const bool ended = !ClipIsCurrent(object->animSet, kVehicleAnimExplode) || Object_AdvanceAnim(object, dt);
    if (ended)
    {
        v->explosionFade += dt;
        // If the wreck stays, the state keeps priority 1000, which no row in the table exceeds, so
        // no other state can start over it.
        if (v->explosionFade > 1.0f && !WreckStays(v))
        {
            Vehicle_Rescue(object, nullptr, 0.0f);
            Object_SetFlags(object, kObjectShadow, 1);
            SetNone(v);
            Vehicle_SetMeleeShown(object, 1);
            v->debrisSpawned = 0;
            v->damageSmokeTimer = 0.0f;
            v->explosionFade = 0.0f;
        }
    }
    v->rescueBlockTime = v->explosionFade;
}

void ScoreStunt(GameObject* object, Vehicle* v, uint32_t stunt, bool awarded)
{
    // The award is added to the rounded score: 12.6 with an award of 100 becomes 113.
    if (awarded)
        v->score = static_cast<float>(Vehicle_GetScore(object) + GameData_GetStuntAward(stunt));
    std::snprintf(v->stuntName, sizeof v->stuntName, "%s", GameData_GetStuntName(stunt));
    // Counted whether or not points were given.
    ++v->stuntCounts[stunt][0];
    SetNone(v);
}

void AdvanceStunt(GameObject* object, Vehicle* v, float dt)
{
    // The stunt states must stay in one unbroken run, as the offset from the first also indexes
    // the names, awards and counts. "STUNT2U", row 26, less "STUNT1U", row 22, gives stunt 4.
    const uint32_t stunt = v->animState - kVehicleAnimStunt1Up;
    if (Object_AdvanceAnim(object, dt))
    {
        // Playing the clip to its end counts the stunt even in the air, but earns points only in
        // the stunts mode.
        ScoreStunt(object, v, stunt, GameMode_Get() == GAME_MODE_STUNTS);
        return;
    }
    if (!v->inWater && v->wheelsInContact == 0)
        return;
    const float length = AnimSet_GetClipLength(object->animSet);
    // A clip of no length counts as fully played, which avoids dividing by zero.
    const float played = length > 0.0f ? AnimSet_GetClipTime(object->animSet) / length * 100.0f : 100.0f;
    // A landing at 1.9 of a 2.0 clip is 95 percent and scores in any mode; at 1.7 it is 85 and
    // starts a fall, whose priority of 1000 overrides the stunt's 50. The first four stunts take
    // the small fall, the rest the large one.
    if (played >= kStuntLandedPercent)
        ScoreStunt(object, v, stunt, true);
    else
        Vehicle_PlayAnimState(object, stunt < 4 ? kVehicleAnimFallSmall : kVehicleAnimFallLarge);
}

void AdvanceState(GameObject* object, Vehicle* v, float dt)
{
    AnimSet* set = object->animSet;
    const uint32_t state = v->animState;
    switch (state)
    {
    case kVehicleAnimIdle0:
    case kVehicleAnimIdle1:
    case kVehicleAnimIdle2:
    case kVehicleAnimIdle3:
        if (Object_AdvanceAnim(object, dt) || v->speed > kMovingSpeed)
            SetNone(v);
        break;
    case kVehicleAnimSteer:
        // The clip stands still; the scrub sets its time and its triggers run once.
        AnimSet_Advance(set, dt, kAnimEndHold);
        // Replaces the time the advance has just moved, before the triggers are updated from the
        // set.
        AnimSet_SetTime(set, v->steerAnimTime);
        AnimTrigger_UpdateSet(set);
        Object_SetFlags(object, kObjectShadow, 1);
        break;
    case kVehicleAnimDrive:
        if (Object_AdvanceAnim(object, dt * (v->speed * kDriveClipRate + kDriveClipBase)))
            SetNone(v);
        break;
    case kVehicleAnimHit:
    case kVehicleAnimLand:
    case kVehicleAnimPass:
    case kVehicleAnimFallSmall:
    case kVehicleAnimFallLarge:
    case kVehicleAnimAttackLeft1:
    case kVehicleAnimAttackLeft2:
    case kVehicleAnimAttackRight1:
    case kVehicleAnimAttackRight2:
    case kVehicleAnimPenalty:
        if (Object_AdvanceAnim(object, dt))
            SetNone(v);
        break;
    case kVehicleAnimNitroReady:
        if (Object_AdvanceAnim(object, dt))
        {
            SetNone(v);
            if (RaceCamera* camera = OwnCamera(v))
                RaceCamera_SetMode(camera, kRaceCameraChase);
        }
        break;
    case kVehicleAnimExplode: AdvanceExplosion(object, v, dt); break;
    default:
        // A state with neither a case above nor a stunt number is not advanced and holds its
        // priority until it is cleared or outranked.
        if (IsStunt(state))
            AdvanceStunt(object, v, dt);
        break;
    }
}
} // namespace

const char* Vehicle_GetAnimStateClip(uint32_t state)
{
    return state < kVehicleAnimCount ? kStates[state].clip : nullptr;
}

int32_t Vehicle_GetAnimStatePriority(uint32_t state)
{
    return state < kVehicleAnimCount ? kStates[state].priority : 0;
}

uint32_t Vehicle_GetAnimState(GameObject* object)
{
    return VehicleOf(object)->animState;
}

void Vehicle_PlayAnimState(GameObject* object, uint32_t state)
{
    Vehicle* v = VehicleOf(object);
    // Equal priority is refused too, so asking for the same state each frame does not restart its
    // clip. Callers are not told of a refusal.
    if (state >= kVehicleAnimCount || !object->animSet || v->animPriority >= kStates[state].priority)
        return;
    // Tried before the state is changed, so a set without the clip keeps its current state and
    // priority.
    if (!AnimSet_PlayClipByName(object->animSet, kStates[state].clip))
        return;
    v->animState = state;
    v->animPriority = kStates[state].priority;
    AnimSet_SetTime(object->animSet, state == kVehicleAnimSteer ? kSteerCentre : 0.0f);
    FindHead(object, v);
}

void Vehicle_ClearAnimState(GameObject* object)
{
    SetNone(VehicleOf(object));
}

void Vehicle_RestartAnim(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    if (object->animSet)
    {
        // Goes past the priority test, so it also breaks off an explosion. The state ends as none,
        // leaving the next update to choose a clip.
        AnimSet_PlayClipByName(object->animSet, "Idle0");
        AnimSet_SetTime(object->animSet, kSteerCentre);
        FindHead(object, v);
    }
    SetNone(v);
}

void Vehicle_SetMeleeShown(GameObject* object, uint32_t shown)
{
    Vehicle* v = VehicleOf(object);
    if (v->meleeNode)
        Node_SetFlags(v->meleeNode, kNodeHidden, shown ? 0 : 1);
    if (v->meleeAnim)
    {
        // Rewound on hiding as well as on showing, so the weapon reappears in its first pose.
        AnimSet_PlayClip(v->meleeAnim, 0);
        AnimSet_SetTime(v->meleeAnim, 0.0f);
    }
}

void Vehicle_UpdateDriverAnim(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    const float dt = Game_GetFrameTime();
    if (!object->animSet)
    {
        // A wreck still runs its sequence.
        if (v->animState == kVehicleAnimExplode)
            AdvanceExplosion(object, v, dt);
        return;
    }
    // Anything above priority 20, such as a hit or a stunt, suspends the scrub and leaves the
    // steering time where it was.
    if (v->animPriority <= kStates[kVehicleAnimSteer].priority)
        ScrubSteering(object, v, dt);
    if (v->animState == kVehicleAnimNone)
    {
        // Reached only when steering left no state. Driving needs a speed above 2 and idling one
        // below it; at exactly 2 neither starts.
        if (v->animPriority < kStates[kVehicleAnimDrive].priority && v->speed > kMovingSpeed)
            Vehicle_PlayAnimState(object, kVehicleAnimDrive);
        else if (v->animPriority < kStates[kVehicleAnimIdle0].priority && v->speed < kMovingSpeed)
            Vehicle_PlayAnimState(object, kVehicleAnimIdle0 + static_cast<uint32_t>(GameRandom_Below(4)));
    }
    UpdateHideFrame(object, v);
    // Falls back on the steering clip when neither drive nor idle could start, for instance
    // because the set lacks the clip.
    if (v->animState == kVehicleAnimNone)
        Vehicle_PlayAnimState(object, kVehicleAnimSteer);
    // Runs last, so a state chosen above is advanced in the same frame.
    AdvanceState(object, v, dt);
}
