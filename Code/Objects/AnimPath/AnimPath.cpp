// Animation-path objects: their settings, construction from the shared
// values, destruction, collisions, clipping against the targets and the
// orientation delta that turns a body.
#include "Objects/AnimPath/AnimPathInternal.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Data/Config.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Used for four of the clip distances when the configuration gives none; stored squared, as
// 1000000.
constexpr float kDefaultClipDistance = 1000.0f;
constexpr float kDefaultFollowGain = 7.0f;
// The square of 10000: the answer when no target is set, and the ceiling when all are farther. It
// exceeds the default squared clip distance of 1000000, so without targets a clipped object counts
// as out of range.
constexpr float kNoTargetDistanceSq = 100000000.0f;
// Floor for the reference speed, which therefore never becomes zero.
constexpr float kMinReferenceSpeed = 0.1f;
constexpr float kDefaultMaxSpeed = 1000.0f;
constexpr float kKnockSpeed = 2.0f;
// Collision group of a sleeping body; Wake puts the object's own group back.
constexpr uint32_t kSleepingGroup = 0x80000000u;
constexpr Vector3d kIdentityForward = {0.0f, 0.0f, 1.0f};

// One shared instance, from AnimPath_LoadSettings to AnimPath_Shutdown. Null outside that span, so
// the public functions that use it test it first.
AnimPathSettings* g_settings;

// Shared values by index: which boolean sets which bit.
const struct
{
    uint32_t index;
    uint32_t bit;
} kBoolBits[] = {
    {0, kAnimPathRandomClip},      {1, kAnimPathNextClip},      {3, kAnimPathFlat},
    {4, kAnimPathSpin},            {5, kAnimPathTurnNode},      {6, kAnimPathSpeedRate},
    {7, kAnimPathForwardSpeed},    {8, kAnimPathCarried},       {9, kAnimPathFaceLag},
    {10, kAnimPathFaceTravel},     {11, kAnimPathClipping},     {12, kAnimPathTargetKnocks},
    {13, kAnimPathPathKnocks},     {14, kAnimPathLookAhead},    {15, kAnimPathGrouped},
    {16, kAnimPathAlwaysActive},   {17, kAnimPathHoldWhenHidden},
};

void SetBit(uint32_t* flags, uint32_t bit, bool on)
{
    *flags = on ? *flags | bit : *flags & ~bit;
}

uint32_t NameHash(const char* text)
{
    return Hash_String(text, 1, 1);
}

ObjectFn Extension(const char* name)
{
    // An empty name means no extension; the pointer is then null and is tested before a call.
    return name[0] ? NamedCallbacks_Find<ObjectFn>(name) : nullptr;
}

void ReadDistance(ConfigEntry* config, const char* key, float* distanceSq)
{
    // Stored squared to compare with squared distances without a root: 50 becomes 2500. A missing
    // key leaves the previous value.
    float d;
    if (Config_GetFloat(config, key, &d))
        *distanceSq = d * d;
}

// Runs over defaults already in place, so a missing file changes nothing and a missing distance or
// line switch keeps its default.
void ReadSettings(AnimPathSettings* s)
{
    ConfigEntry* config = Config_Load("Configs\\AnimPath.cfg");
    if (!config)
        return;
    Config_SetSection(config, "AnimPath");
    ReadDistance(config, "physicalClipDist", &s->physicalSq);
    ReadDistance(config, "animUpdateClipDist", &s->animSq);
    ReadDistance(config, "physicalClipDistWhenHit", &s->physicalWhenHitSq);
    ReadDistance(config, "notShownClipDist", &s->notShownSq);
    ReadDistance(config, "interpenetrationCheckRadius", &s->interpenetrationSq);
    Config_GetUInt(config, "collisionChecksPerUpdate", &s->checksPerCycle);
    Config_GetFloat(config, "distRelFollowVelocity", &s->followGain);
    int32_t on = 0;
    if (Config_GetBool(config, "TargetLine", &on))
        s->targetLine = on == 1;
    if (Config_GetBool(config, "VisionPickLine", &on))
        s->visionPickLine = on == 1;
    Config_Release(config);
}

void LoadRoute(AnimPathData* data, const char* route)
{
    if (!route[0])
        return;
    // A name containing ".lws" is tried as a looping scene.
    if (std::strstr(route, ".lws"))
        data->routeScene = Scene_Load(route, data->holder, kSceneLoop);
    // Reached for any other name, and also when the scene did not load, so at most one of
    // routeScene and routeSet is set.
    if (!data->routeScene)
        data->routeSet = AnimSet_Load(route, "ANIM", data->holder, nullptr);
    data->routeNode = AnimPath_FindRouteNode(data);
}

void ReadSharedValues(AnimPathData* data, ObjectSharedValues* values)
{
    const float* fp = values->floats;
    // The group name falls back to the route name, so objects sharing a route share a group unless
    // they are given one.
    data->groupHash = NameHash(values->strings[1][0] ? values->strings[1] : values->strings[0]);
    data->secondHash = NameHash(values->strings[7]);
    data->constructorExtension = Extension(values->strings[2]);
    data->destructorExtension = Extension(values->strings[3]);
    data->updateExtension = Extension(values->strings[4]);
    data->collisionExtension = Extension(values->strings[5]);
    data->resetExtension = Extension(values->strings[6]);
    data->startTime = std::fabs(fp[7]);
    data->followLagLimit = std::fabs(fp[0]);
    data->referenceSpeed = std::max(std::fabs(fp[6]), kMinReferenceSpeed);
    data->damping[0] = values->vectors[0].x;
    data->damping[1] = values->vectors[0].y;
    data->damping[2] = values->vectors[0].z;
    // A reference, so gains that are all zero are replaced by ones in the shared values
    // themselves. One non-zero component is enough to keep all three: (0, 2, 0) stays as it is.
    Vector3d& gains = values->vectors[1];
    if (gains.x == 0.0f && gains.y == 0.0f && gains.z == 0.0f)
        gains = {1.0f, 1.0f, 1.0f};
    data->turnGains = gains;
    // Zero means "not given" and takes the default; a negative value counts by its size. The
    // settings must exist here, which the constructor has checked.
    data->followGain = fp[1] != 0.0f ? std::fabs(fp[1]) : g_settings->followGain;
    data->maxSpeed = fp[5] != 0.0f ? std::fabs(fp[5]) : kDefaultMaxSpeed;
    data->extensionValues[0] = fp[2];
    data->extensionValues[1] = fp[3];
    data->extensionValues[2] = fp[4];
    for (const auto& b : kBoolBits)
        if (SharedValues_GetBool(values, b.index))
            data->flags |= b.bit;
    // The forward-speed option implies the speed-rate option, so later code need not handle the
    // first alone.
    if (data->flags & kAnimPathForwardSpeed)
        data->flags |= kAnimPathSpeedRate;
}

// The holder and the object's node go where the scene node being placed is.
void PlaceAtSceneNode(GameObject* object, AnimPathData* data)
{
    Node* placing = ObjectDefs_GetCurrentNode();
    if (placing)
    {
        // Brings the node's world transform up to date before it is read below.
        Node_SyncWorld(placing);
        Vector3d position, forward, up;
        Node_GetWorldPosition(placing, &position);
        Node_GetWorldOrientation(placing, &forward, &up);
        for (Node* node : {data->holder, object->node})
            if (node)
            {
                Node_SetWorldPosition(node, &position);
                Node_SetWorldOrientation(node, &forward, &up);
            }
    }
    // Runs with or without a scene node being placed, so the object is registered either way.
    Object_Sync(object, kSyncAddToWorld | kSyncAddToPicks | kSyncReparent);
}

// The body starts on the route point, or at the origin without one.
void PlaceBodyOnRoute(GameObject* object, AnimPathData* data)
{
    Vector3d position = {0.0f, 0.0f, 0.0f}, forward = kIdentityForward, up = g_upAxis;
    if (data->routeNode)
    {
        Node_GetWorldPosition(data->routeNode, &position);
        Node_GetWorldOrientation(data->routeNode, &forward, &up);
    }
    KhRigidBody_SetPosition(object->body, &position);
    KhRigidBody_SetOrientation(object->body, &up, &forward);
    if (KhWorld* world = Objects_GetWorld())
        KhRigidBody_EnableCollisionEvents(world, object->body);
    // The starting pose becomes the first record of the route's position and direction.
    data->lastRoutePosition = position;
    data->travelDirection = forward;
    // A clipped object starts asleep and waits for AnimPath_UpdateClipping to find a target in
    // range. An always-active one starts awake, since distance may not put it to sleep.
    if ((data->flags & kAnimPathClipping) && !(data->flags & kAnimPathAlwaysActive))
    {
        data->flags |= kAnimPathAsleep;
        KhRigidBody_SetCollisionGroup(object->body, kSleepingGroup);
    }
}

// Finds the group by name hash or appends a new one. Objects keep an index, not a pointer, because
// growing the array can move it.
void JoinGroup(AnimPathData* data)
{
    for (uint32_t i = 0; i < g_settings->groupCount; ++i)
        if (g_settings->groups[i].nameHash == data->groupHash)
        {
            data->groupIndex = i;
            return;
        }
    auto* grown = static_cast<AnimPathGroup*>(
        Mem_Realloc(g_settings->groups, alignof(AnimPathGroup), sizeof(AnimPathGroup) * (g_settings->groupCount + 1)));
    if (!grown)
    {
        // Without a group entry the object goes ungrouped; otherwise its zeroed groupIndex would
        // pass for membership of group 0.
        data->flags &= ~kAnimPathGrouped;
        return;
    }
    g_settings->groups = grown;
    grown[g_settings->groupCount] = {data->groupHash, 0, 0};
    data->groupIndex = g_settings->groupCount++;
}

void Unlink(AnimPathData* data)
{
    // With no previous entry the object is either the head or in no list. The comparison with the
    // head tells them apart, so an object detached by AnimPath_Shutdown cannot disturb a list made
    // later.
    if (data->previous)
        data->previous->next = data->next;
    else if (g_settings && g_settings->list == data)
        g_settings->list = data->next;
    if (data->next)
        data->next->previous = data->previous;
    data->previous = data->next = nullptr;
}

bool IsTarget(const GameObject* object)
{
    for (GameObject* target : g_settings->targets)
        if (target && target == object)
            return true;
    return false;
}

float NearestTargetSq(const Vector3d* from)
{
    float nearest = kNoTargetDistanceSq;
    // Target slots may be empty anywhere in the array, so all are visited.
    for (GameObject* target : g_settings->targets)
        if (target)
        {
            Vector3d p;
            Object_GetPosition(target, &p, nullptr, nullptr);
            nearest = std::min(nearest, Vec3_DistanceSq(from, &p));
        }
    return nearest;
}

void Sleep(GameObject* object, AnimPathData* data)
{
    // Repeated on every call, even for an object already asleep, so a body activated elsewhere is
    // stopped again.
    KhRigidBody_SetActive(object->body, 0);
    if (data->flags & kAnimPathAsleep)
        return;
    // Sleep also ends a knock: the object goes back to following its route.
    data->flags = (data->flags | kAnimPathAsleep | kAnimPathFollowing) & ~kAnimPathKnockedOff;
    KhRigidBody_SetCollisionGroup(object->body, kSleepingGroup);
}

void Wake(GameObject* object, AnimPathData* data)
{
    data->flags &= ~kAnimPathAsleep;
    // Undoes the sleeping group before the body becomes active. The following and knocked-off bits
    // are left alone.
    KhRigidBody_SetCollisionGroup(object->body, object->collisionGroup);
    KhRigidBody_SetActive(object->body, 1);
}

// acos of the dot product, from the other side when the up vector points down.
float RollAngle(const Vector3d* side, const Vector3d* up)
{
    // Rounding can push the dot product of unit vectors just past 1, where acos gives NaN; the
    // clamp prevents that.
    const float a = std::acos(std::clamp(Vec3_Dot(side, up), -1.0f, 1.0f));
    // acos covers only half a circle. With a dot product of 0 the angle is pi/2 when up.y is
    // positive and 3 pi/2 when it is negative.
    return up->y < 0.0f ? kTwoPi - a : a;
}

Vector3d Flat(const Vector3d* v)
{
    Vector3d h = {v->x, 0.0f, v->z};
    // A vertical vector has no heading and comes back as zero instead of being divided by its zero
    // length.
    if (Vec3_LengthSq(&h) > 0.0f)
        Vec3_Normalize(&h);
    return h;
}
} // namespace

AnimPathSettings* AnimPath_GetSettings()
{
    return g_settings;
}

AnimPathData* AnimPath_GetData(const GameObject* object)
{
    // Also null for an animation-path object whose constructor stopped early, as typeData was
    // cleared first.
    return AnimPath_IsAnimPath(object) ? static_cast<AnimPathData*>(object->typeData) : nullptr;
}

// With an animation set the node belongs to the current clip's scene, so the result has to be
// looked up again after each clip switch.
Node* AnimPath_FindRouteNode(const AnimPathData* data)
{
    if (data->routeScene)
        return Scene_FindNodeIndexed(data->routeScene, "Route", 0);
    Scene* clip = data->routeSet ? AnimSet_GetCurrentScene(data->routeSet) : nullptr;
    return clip ? Scene_FindNodeIndexed(clip, "Route", 0) : nullptr;
}

void AnimPath_SwitchRouteClip(AnimPathData* data)
{
    AnimSet* set = data->routeSet;
    const uint32_t count = set ? AnimSet_GetClipCount(set) : 0;
    if (count == 0)
        return;
    uint32_t next;
    // Next wins when both bits are set. It wraps round: with three clips, clip 2 is followed by (2
    // + 1) % 3 = 0. With neither bit the clip stays.
    if (data->flags & kAnimPathNextClip)
        next = uint32_t(set->currentClip + 1) % count;
    else if (data->flags & kAnimPathRandomClip)
        next = uint32_t(std::rand()) % count;
    else
        return;
    // The old route node belongs to the clip just left.
    if (AnimSet_SwitchClip(set, next))
        data->routeNode = AnimPath_FindRouteNode(data);
}

void AnimPath_LoadSettings()
{
    if (g_settings)
        return;
    // Zeroed memory gives an empty object list, no groups, no targets and an interpenetration
    // radius of 0 until the file sets one.
    g_settings = static_cast<AnimPathSettings*>(Mem_Calloc(sizeof(AnimPathSettings), alignof(AnimPathSettings)));
    if (!g_settings)
        return;
    const float d2 = kDefaultClipDistance * kDefaultClipDistance;
    g_settings->physicalSq = g_settings->animSq = g_settings->physicalWhenHitSq = g_settings->notShownSq = d2;
    g_settings->checksPerCycle = 1;
    g_settings->followGain = kDefaultFollowGain;
    ReadSettings(g_settings);
}

void AnimPath_Shutdown()
{
    if (!g_settings)
        return;
    // Objects still alive keep their data; they no longer belong to a list.
    for (AnimPathData* data = g_settings->list; data;)
    {
        // The link has to be read before it is cleared.
        AnimPathData* next = data->next;
        data->previous = data->next = nullptr;
        data = next;
    }
    Mem_Free(g_settings->groups);
    Mem_Free(g_settings);
    g_settings = nullptr;
}

void AnimPath_Register()
{
    NamedCallbacks_Register("AnimPath_Constructor", &AnimPath_Constructor);
    NamedCallbacks_Register("AnimPath_Destructor", &AnimPath_Destructor);
    NamedCallbacks_Register("AnimPath_Update", &AnimPath_Update);
    NamedCallbacks_Register("AnimPath_Collision", &AnimPath_Collision);
}

void AnimPath_Constructor(GameObject* object, void* sharedValues, uintptr_t argument)
{
    // AnimPath_GetData therefore returns null if one of the early exits below is taken.
    object->typeData = nullptr; // a clone's is its source's
    if (!g_settings)
        return;
    // Zeroed, which the code below relies on: flags are only added with OR, and the list link to
    // the previous object starts null.
    auto* data = static_cast<AnimPathData*>(Mem_Calloc(sizeof(AnimPathData), alignof(AnimPathData)));
    if (!data)
        return;
    object->typeData = data;
    data->object = object;
    // Made before the route is loaded, because the route hangs under it.
    data->holder = Node_Create(Objects_GetRootNode());
    // Stands in when no shared values are passed: every name is empty and every number zero, so
    // there is no route and the defaults apply.
    ObjectSharedValues none{};
    auto* values = sharedValues ? static_cast<ObjectSharedValues*>(sharedValues) : &none;
    LoadRoute(data, values->strings[0]);
    if (object->body)
    {
        // Taken before the body is moved onto the route. The offset is the box centre less the
        // body position: an extent from 2 to 6 with the body at 3 gives size 4 and offset 4 - 3 =
        // 1.
        Vector3d min, max, position;
        KhRigidBody_GetBoundingBox(object->body, &min, &max);
        KhRigidBody_GetPosition(object->body, &position);
        data->boxSize = {std::fabs(max.x - min.x), std::fabs(max.y - min.y), std::fabs(max.z - min.z)};
        data->boxOffset = {(min.x + max.x) * 0.5f - position.x, (min.y + max.y) * 0.5f - position.y,
                           (min.z + max.z) * 0.5f - position.z};
    }
    ReadSharedValues(data, values);
    // Joins at the head of the list.
    data->next = g_settings->list;
    if (data->next)
        data->next->previous = data;
    g_settings->list = data;
    data->flags |= kAnimPathFollowing;

    PlaceAtSceneNode(object, data);
    // Moving the holder and setting the start time both shift the route point, so they come before
    // PlaceBodyOnRoute reads it.
    if (data->startTime != 0.0f)
    {
        if (data->routeSet)
            AnimSet_SetTime(data->routeSet, data->startTime);
        if (data->routeScene)
            Scene_SetTime(data->routeScene, data->startTime);
    }
    if (object->scene || object->animSet)
    {
        Object_AdvanceAnim(object, 1.0f);
        Object_SetAnimTime(object, 0.0f);
    }
    if (object->body)
        PlaceBodyOnRoute(object, data);
    if ((data->flags & kAnimPathGrouped) && data->groupHash)
        JoinGroup(data);
    ++g_settings->objectCount;
    if (data->constructorExtension)
        data->constructorExtension(object, sharedValues, argument);
}

void AnimPath_Destructor(GameObject* object, void* data, uintptr_t word)
{
    AnimPathData* path = AnimPath_GetData(object);
    if (!path)
        return;
    Unlink(path);
    // Called while the route, the holder and typeData still exist, so the extension can use them;
    // the object has already left the list.
    if (path->destructorExtension)
        path->destructorExtension(object, data, word);
    // The route is released before the holder it hangs under.
    Scene_Destroy(&path->routeScene);
    AnimSet_Destroy(&path->routeSet);
    Node_Destroy(&path->holder);
    Mem_Free(path);
    object->typeData = nullptr;
    // An object may outlive the settings that counted it. Newly loaded settings start at 0, and
    // the test keeps the unsigned count from wrapping.
    if (g_settings && g_settings->objectCount > 0)
        --g_settings->objectCount;
}

void AnimPath_Collision(GameObject* object, void* other, uintptr_t side)
{
    AnimPathData* data = AnimPath_GetData(object);
    if (!data || !g_settings)
        return;
    auto* partner = static_cast<GameObject*>(other);
    // A knock needs a contact of kind 1, an impact speed above 2 (exactly 2 is not enough), an
    // object still on its route, and a partner of a sort its flags allow: another animation-path
    // object or a registered target. The collision extension below runs for other contacts too.
    if (ObjectCollision_GetKind() == 1 && !(data->flags & kAnimPathKnockedOff) &&
        ObjectCollision_GetImpactSpeed() > kKnockSpeed &&
        (((data->flags & kAnimPathPathKnocks) && AnimPath_IsAnimPath(partner)) ||
         ((data->flags & kAnimPathTargetKnocks) && partner && IsTarget(partner))))
        data->flags = (data->flags | kAnimPathKnockedOff) & ~kAnimPathFollowing;
    if (data->collisionExtension)
        data->collisionExtension(object, other, side);
}

int AnimPath_IsAnimPath(const GameObject* object)
{
    // The constructor callback serves as the type mark, so this holds even when the object has no
    // data.
    return object && object->callbacks.constructor == AnimPath_Constructor;
}

int AnimPath_SetTarget(uint32_t slot, GameObject* object)
{
    if (!g_settings || slot >= kAnimPathTargetCount)
        return 0;
    // Null empties the slot. The pointer is kept without ownership and read by later distance
    // checks, so the slot must be changed before the target is destroyed.
    g_settings->targets[slot] = object;
    return 1;
}

void AnimPath_QueueFlags(uint32_t bits)
{
    if (g_settings)
        g_settings->nextFlags |= bits;
}

void AnimPath_SetFlags(uint32_t bits)
{
    if (g_settings)
        g_settings->flags |= bits;
}

uint32_t AnimPath_GetFlags()
{
    return g_settings ? g_settings->flags : 0;
}

void AnimPath_SetDisabled(AnimPathData* data, uint32_t on)
{
    // Takes effect on sleep and visibility at the next AnimPath_UpdateClipping, where it also
    // overrides always-active.
    if (data)
        SetBit(&data->flags, kAnimPathDisabled, on != 0);
}

void AnimPath_SetAlwaysActive(AnimPathData* data, uint32_t on)
{
    if (data)
        SetBit(&data->flags, kAnimPathAlwaysActive, on != 0);
}

// Sorts one object by its distance to the nearest target: first whether the body sleeps, then
// whether its animation is frozen, its node hidden and its distance bits set. Objects without the
// clipping bit are left untouched.
void AnimPath_UpdateClipping(GameObject* object, AnimPathData* data, const Vector3d* bodyPosition,
                             const Vector3d* routePosition)
{
    if (!g_settings || !(data->flags & kAnimPathClipping))
        return;
    const float nearest = NearestTargetSq(bodyPosition);
    const bool disabled = (data->flags & kAnimPathDisabled) != 0;
    // Always active, distance still wakes it but never puts it to sleep.
    if (nearest <= g_settings->physicalSq && !disabled)
    {
        // An object held asleep because another overlaps it does not wake, even with a target in
        // range.
        if ((data->flags & kAnimPathAsleep) && !(data->flags & kAnimPathHeldAsleep))
            Wake(object, data);
    }
    else if (!(data->flags & kAnimPathAlwaysActive) || disabled)
    {
        // A knocked-off body sleeps only when the body and its route point are both beyond the
        // when-hit distance, since sleep returns it to the route. With distances of 50 and 200 and
        // a target 100 away, an ordinary body sleeps and a knocked one stays awake. Disabling
        // skips these tests.
        if (!(data->flags & kAnimPathKnockedOff) || disabled ||
            (nearest > g_settings->physicalWhenHitSq && NearestTargetSq(routePosition) > g_settings->physicalWhenHitSq))
            Sleep(object, data);
    }
    SetBit(&data->flags, kAnimPathAnimFrozen, nearest > g_settings->animSq || disabled);
    const bool far = nearest > g_settings->notShownSq;
    // Hidden for any of three reasons, whereas the far bit below records distance alone.
    if (object->node)
        Node_SetFlags(object->node, kNodeHidden, far || disabled || (data->flags & kAnimPathHeldAsleep));
    SetBit(&data->flags, kAnimPathFar, far);
    SetBit(&data->flags, kAnimPathTargetNear, nearest <= g_settings->interpenetrationSq);
}

// Builds the turn from three angles: yaw about the vertical, pitch about the horizontal axis
// across the heading, and roll about the heading itself. Each is a signed difference between the
// present and the target orientation, and their axes are summed into one vector.
Vector3d* AnimPath_OrientationDelta(Vector3d* out, const Vector3d* forward, const Vector3d* up,
                                    const Vector3d* targetForward, const Vector3d* targetUp)
{
    // Heading is measured on the ground plane, so pitch does not leak into yaw.
    const Vector3d h = Flat(forward);
    const Vector3d g = Flat(targetForward);
    constexpr float kNearlyReversed = 2.8274333f; // 0.9 pi
    float yaw = Math_AngleDifference(Math_HeadingFromVector(&h), Math_HeadingFromVector(&g), 1, 1);
    // From 162 degrees of yaw on, the target lies almost behind, and going over the top is a
    // possible way to reach it.
    const bool reversed = std::fabs(yaw) >= kNearlyReversed;
    float targetPitch = Math_AngleFromUp(targetForward);
    // Measures the target pitch the other way round the circle, as seen when passing over the top:
    // 80 degrees becomes 280.
    if (reversed)
        targetPitch = kTwoPi - targetPitch;
    float pitch = Math_AngleDifference(Math_AngleFromUp(forward), targetPitch, 1, 1);
    // Turned nearly about: the smaller of the two turns is taken out.
    if (reversed)
    {
        // With yaw 3.0 and pitch 0.5 the yaw becomes 0 and the pitch stays; with yaw 3.0 and pitch
        // 3.1 the pitch becomes 0. An angle beyond pi loses only a half turn, keeping its sign:
        // 3.5 becomes about 0.36.
        if (std::fabs(pitch) < std::fabs(yaw))
            yaw = std::fabs(yaw) <= kPi ? 0.0f : yaw > 0.0f ? yaw - kPi : yaw + kPi;
        else
            pitch = std::fabs(pitch) <= kPi ? 0.0f : pitch > 0.0f ? pitch - kPi : pitch + kPi;
    }
    // The pitch axis is (h.z, 0, -h.x), level and at right angles to the heading: for a heading of
    // (0, 0, 1) it is (1, 0, 0). The sum is built in a local, so out may point at one of the
    // inputs.
    Vector3d w = {pitch * h.z, yaw, -h.x * pitch};
    Vector3d side;
    Vec3_Cross(&side, &g_upAxis, &h);
    // Both up vectors are measured against the same side vector, taken from the present heading,
    // so their difference is roll alone.
    const float roll = Math_AngleDifference(RollAngle(&side, up), RollAngle(&side, targetUp), 1, 1);
    w.x += roll * h.x;
    w.z += roll * h.z;
    *out = w;
    return out;
}
