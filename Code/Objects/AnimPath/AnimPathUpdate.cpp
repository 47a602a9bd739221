// The animation-path update: following the route, turning, the return to the
// start, the look-ahead checks taken in turn and the cycle of updates.
#include "Objects/AnimPath/AnimPathInternal.h"

#include "Objects/Physics/Physics.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <cmath>

namespace
{
// Tested against a squared distance, so no root is needed. Shorter moves of the route point are
// left to add up, because a direction normalised from a tiny step would be mostly noise.
constexpr float kTravelStepSq = 0.000625f; // 0.025 units

struct Pose
{
    Vector3d position, forward, up;
};

Pose BodyPose(KhRigidBody* body)
{
    Pose pose;
    KhRigidBody_GetPosition(body, &pose.position);
    KhRigidBody_GetTransform(body, &pose.forward, &pose.up);
    return pose;
}

// Up, square to the forward axis and towards the world's up.
Vector3d UprightUp(const Vector3d& forward)
{
    // With a world up of +Y and a forward of +Z, side comes out as +X, and forward crossed with
    // side gives +Y again. Swapping the operands of either product would turn the result upside
    // down.
    Vector3d side, up;
    Vec3_Cross(&side, &g_upAxis, &forward);
    Vec3_Cross(&up, &forward, &side);
    return up;
}

// Null for an ungrouped object and also for an index past the group count. Callers take null to
// mean that the object waits only for itself.
AnimPathGroup* GroupOf(AnimPathSettings* s, const AnimPathData* data)
{
    return (data->flags & kAnimPathGrouped) && data->groupIndex < s->groupCount ? &s->groups[data->groupIndex]
                                                                                : nullptr;
}

void AdvanceOwnAnimation(GameObject* object, AnimPathData* data, const Pose& body, float dt)
{
    if (data->flags & kAnimPathAnimFrozen)
        return;
    // The animation can play at a rate that follows the body's speed, capped at normal rate. With
    // a reference speed of 4, a body moving at 2 advances by half of dt, and one moving at 6 by
    // the whole of dt.
    float step = dt;
    if (data->flags & kAnimPathSpeedRate)
    {
        Vector3d v;
        KhRigidBody_GetLinearVelocity(object->body, &v);
        if (data->flags & kAnimPathForwardSpeed)
            v = {v.x * body.forward.x, v.y * body.forward.y, v.z * body.forward.z};
        step = dt * std::min(Vec3_Length(&v) / data->referenceSpeed, 1.0f);
    }
    const bool ended = Object_AdvanceAnim(object, step) != 0;
    // The running bit is rewritten on each unfrozen update, so it reports this advance alone. A
    // frozen animation keeps the bit it had.
    data->flags = ended ? data->flags & ~kAnimPathAnimRunning : data->flags | kAnimPathAnimRunning;
}

void AdvanceRoute(AnimPathData* data, float dt)
{
    if (data->routeScene)
        Scene_Advance(data->routeScene, dt);
    // A zero from the set's advance is what brings in the next clip. The switch may also replace
    // data->routeNode, so the target pose that AnimPath_Update read earlier still belongs to the
    // old clip for this update.
    if (data->routeSet && !AnimSet_Advance(data->routeSet, dt, kAnimEndOwn))
        AnimPath_SwitchRouteClip(data);
}

// Chases the route node: the body gets a velocity proportional to its distance from the node,
// while the route moves on only if the object keeps up. Position comes first, then facing, which
// may come from the lag, the direction of travel or the node itself.
void Follow(GameObject* object, AnimPathData* data, AnimPathGroup* group, bool groupWaits, const Pose& body,
            const Pose& target, float dt)
{
    Vector3d lag;
    Vec3_Sub(&lag, &target.position, &body.position);
    // Dropping the height here takes it out of the limit test, the chasing velocity and the facing
    // taken from the lag. A sleeping object is still placed at the full target position below.
    if (data->flags & kAnimPathFlat)
        lag.y = 0.0f;
    const float length = Vec3_Length(&lag);
    // A limit of 0 sets none: the object would wait even on its route point.
    const bool behind = data->followLagLimit > 0.0f && length >= data->followLagLimit;
    // A grouped object that is behind does not stop its own route at once. It marks the group, and
    // EndTurn makes all members wait together in the next cycle, which keeps their routes in step.
    if (behind && group)
        group->flags |= kAnimPathGroupBehind;
    const bool held = (data->flags & kAnimPathHoldWhenHidden) && object->node && (object->node->flags & kNodeHidden);
    // The route stands still for a held object, for an ungrouped one that is behind, and for each
    // member of a waiting group. The body goes on chasing the halted node below, which is how it
    // catches up.
    if (!held && !(behind && !group) && !groupWaits)
        AdvanceRoute(data, dt);

    KhRigidBody* rb = object->body;
    const bool asleep = (data->flags & kAnimPathAsleep) != 0;
    if (!asleep)
    {
        Vector3d velocity;
        // A lag of 0.5 with a gain of 4 asks for a speed of 2, which the clamp then limits to
        // maxSpeed. At zero lag the body keeps its present velocity instead of being stopped.
        if (length > 0.0f)
            Vec3_Scale(&velocity, &lag, data->followGain);
        else
            KhRigidBody_GetLinearVelocity(rb, &velocity);
        KhRigidBody_SetLinearVelocity(rb, &velocity);
        KhRigidBody_ClampSpeed(rb, data->maxSpeed);
    }
    else
        KhRigidBody_SetPosition(rb, &target.position);

    // lastRoutePosition moves only when the threshold is passed, so slow travel still counts in
    // the end. At 0.01 units per update in a straight line, the third update reaches 0.03 and
    // renews the direction.
    if ((data->flags & (kAnimPathFaceLag | kAnimPathFaceTravel)) &&
        Vec3_DistanceSq(&data->lastRoutePosition, &target.position) > kTravelStepSq)
    {
        Vec3_Sub(&data->travelDirection, &target.position, &data->lastRoutePosition);
        Vec3_Normalize(&data->travelDirection);
        data->lastRoutePosition = target.position;
        data->travelUp = UprightUp(data->travelDirection);
    }
    Vector3d forward = target.forward, up = target.up;
    // Facing the lag has priority, but at zero lag there is no direction to take and the division
    // would fail. Facing then falls back to the travel direction if that flag is set, otherwise to
    // the route node's own orientation.
    if ((data->flags & kAnimPathFaceLag) && length > 0.0f)
    {
        Vec3_Scale(&forward, &lag, 1.0f / length);
        up = UprightUp(forward);
    }
    else if (data->flags & kAnimPathFaceTravel)
    {
        forward = data->travelDirection;
        up = data->travelUp;
    }
    // With spin set, the body itself turns: by an angular velocity with a gain per axis when
    // awake, or directly when asleep. Otherwise only the scene node may be turned, which overrides
    // the body orientation that AnimPath_Update gave it just before.
    if (data->flags & kAnimPathSpin)
    {
        if (!asleep)
        {
            Vector3d w;
            AnimPath_OrientationDelta(&w, &body.forward, &body.up, &forward, &up);
            w = {w.x * data->turnGains.x, w.y * data->turnGains.y, w.z * data->turnGains.z};
            KhRigidBody_SetAngularVelocity(rb, &w);
        }
        else
            KhRigidBody_SetOrientation(rb, &up, &forward);
    }
    else if ((data->flags & kAnimPathTurnNode) && object->node)
        Node_SetWorldOrientation(object->node, &forward, &up);
}

// Rewinds the route first and reads the route node afterwards, so that the body is put at the
// start of the route and not where the node stood before.
void ReturnToStart(GameObject* object, AnimPathData* data, float* dt)
{
    if (data->routeScene)
        Scene_SetTime(data->routeScene, data->startTime);
    if (data->routeSet)
    {
        // The switch has to come before the time is set, since it may choose another clip and
        // another route node. The start time then applies to the clip that will really play.
        AnimPath_SwitchRouteClip(data);
        AnimSet_SetTime(data->routeSet, data->startTime);
    }
    if (data->routeNode)
    {
        Vector3d position, forward, up;
        Node_GetWorldPosition(data->routeNode, &position);
        Node_GetWorldOrientation(data->routeNode, &forward, &up);
        KhRigidBody_SetPosition(object->body, &position);
        KhRigidBody_SetOrientation(object->body, &up, &forward);
        // Without this, the next Follow would take the jump back to the start for travel and face
        // the object along it.
        data->lastRoutePosition = position;
        data->travelDirection = forward;
    }
    data->flags = (data->flags | kAnimPathFollowing) & ~(kAnimPathKnockedOff | kAnimPathBlocked | kAnimPathHeldAsleep);
    if (data->resetExtension)
        data->resetExtension(object, dt, 0);
}

// The centre of an object's box placed at a pose: its offset along the pose's axes.
Vector3d BoxCentre(const Pose& pose, const Vector3d& offset)
{
    // Right is up crossed with forward, in the same order as in SphereHitsPosedBox, so offset and
    // box share one set of axes. A pose at (5, 0, 0) facing +X with an offset of (0, 0, 2) gives a
    // centre at (7, 0, 0).
    Vector3d right;
    Vec3_Cross(&right, &pose.up, &pose.forward);
    return {pose.position.x + right.x * offset.x + pose.up.x * offset.y + pose.forward.x * offset.z,
            pose.position.y + right.y * offset.x + pose.up.y * offset.y + pose.forward.y * offset.z,
            pose.position.z + right.z * offset.x + pose.up.z * offset.y + pose.forward.z * offset.z};
}

bool SphereHitsPosedBox(const Vector3d& centre, float radius, const Pose& pose, const Vector3d& size,
                        const Vector3d& offset)
{
    Vector3d right;
    Vec3_Cross(&right, &pose.up, &pose.forward);
    const Vector3d boxCentre = BoxCentre(pose, offset);
    return Math_SphereHitsBox(&centre, radius, &boxCentre, &size, &pose.forward, &pose.up, &right) != 0;
}

// Two spheres ahead of an awake object against the other awake objects, then
// against the targets.
bool SomethingAhead(AnimPathSettings* s, AnimPathData* data, const Pose& body)
{
    // The spheres are as wide as the box and rest level with its bottom. For a box of 2 by 3 by 4
    // with no offset, r is 1 and the first centre lies at (0, -0.5, 4) in the body's axes; the
    // second is 7 further on, at 11.
    const float r = data->boxSize.x * 0.5f;
    const Vector3d ahead = {data->boxOffset.x, data->boxOffset.y - data->boxSize.y * 0.5f + r,
                            data->boxOffset.z + data->boxSize.z * 0.5f + 2.0f * r};
    Vector3d spheres[2];
    spheres[0] = BoxCentre(body, ahead);
    Vector3d further;
    Vec3_Add(&spheres[1], &spheres[0], Vec3_Scale(&further, &body.forward, 7.0f * r));
    for (AnimPathData* other = s->list; other; other = other->next)
    {
        if (other == data || (other->flags & kAnimPathAsleep) || !other->object || !other->object->body)
            continue;
        const Pose pose = BodyPose(other->object->body);
        for (const Vector3d& sphere : spheres)
            if (SphereHitsPosedBox(sphere, r, pose, other->boxSize, other->boxOffset))
                return true;
    }
    // No box is known for a target here, so each is tested as a box of this object's own size and
    // offset, placed at the target's pose.
    for (GameObject* target : s->targets)
    {
        if (!target)
            continue;
        Pose pose;
        Object_GetPosition(target, &pose.position, &pose.up, &pose.forward);
        for (const Vector3d& sphere : spheres)
            if (SphereHitsPosedBox(sphere, r, pose, data->boxSize, data->boxOffset))
                return true;
    }
    return false;
}

float SleepingRadius(const AnimPathData* data)
{
    return std::max(data->boxSize.x, data->boxSize.z) * 0.5f;
}

// Other sleeping objects no larger than this one that overlap it are held asleep.
void HoldOverlapping(AnimPathSettings* s, AnimPathData* data, const Pose& body)
{
    // An object that is itself held does not hold others. Of two overlapping sleepers of equal
    // radius, the one checked first holds the other, which then returns here for as long as it
    // stays held.
    if (data->flags & kAnimPathHeldAsleep)
        return;
    const float r = SleepingRadius(data);
    for (AnimPathData* other = s->list; other; other = other->next)
    {
        if (other == data || !(other->flags & kAnimPathAsleep) || !other->object || !other->object->body)
            continue;
        const float otherR = SleepingRadius(other);
        if (otherR > r)
            continue;
        const Vector3d centre = BoxCentre(BodyPose(other->object->body), other->boxOffset);
        if (SphereHitsPosedBox(centre, otherR, body, data->boxSize, data->boxOffset))
            other->flags |= kAnimPathHeldAsleep;
    }
}

// The check belongs to the object whose place in the cycle equals checkTurn. The turn outlasts the
// cycle: with 10 objects that all use a check and 3 checks per cycle, places 0 to 2 are checked in
// one cycle and 3 to 5 in the next.
bool CheckTurnDue(AnimPathSettings* s)
{
    // Objects destroyed since the last check may leave the turn past the count.
    if (s->checkTurn >= s->objectCount)
        s->checkTurn = 0;
    return s->checkTurn == s->updateTurn && !(s->flags & kAnimPathNoChecks);
}

void PassCheckTurn(AnimPathSettings* s)
{
    if (++s->checkTurn >= s->objectCount)
        s->checkTurn = 0;
}

void TakeCheckTurn(AnimPathSettings* s, AnimPathData* data, const Pose& body)
{
    if (!CheckTurnDue(s))
        return;
    if ((data->flags & kAnimPathLookAhead) && !(data->flags & kAnimPathKnockedOff))
    {
        // The blocked bit is cleared only here and on a return to the start, so a result stands
        // until the object's next check. The held bit is dropped here only once the object is far.
        data->flags &= ~kAnimPathBlocked;
        if (data->flags & kAnimPathFar)
            data->flags &= ~kAnimPathHeldAsleep;
        // A sleeping object with no target near does no work, so it passes the turn on without
        // using up the cycle's allowance.
        bool counted = true;
        if (!(data->flags & kAnimPathAsleep))
        {
            if (SomethingAhead(s, data, body))
                data->flags |= kAnimPathBlocked;
        }
        else if (data->flags & kAnimPathTargetNear)
            HoldOverlapping(s, data, body);
        else
            counted = false;
        if (counted && ++s->checksDone >= s->checksPerCycle)
        {
            // This goes into the current flags, which EndTurn replaces after the last object, so
            // the ban on checks ends with the cycle.
            s->flags |= kAnimPathNoChecks;
            s->checksDone = 0;
        }
    }
    PassCheckTurn(s);
}

// Objects destroyed during the cycle may take the count below the turn.
void EndTurn(AnimPathSettings* s)
{
    if (++s->updateTurn < s->objectCount)
        return;
    s->updateTurn = 0;
    // Flags gathered in nextFlags take effect only between cycles, so all objects of one cycle act
    // on the same values.
    s->flags = s->nextFlags;
    s->nextFlags = 0;
    for (uint32_t i = 0; i < s->groupCount; ++i)
    {
        AnimPathGroup& group = s->groups[i];
        // A member behind in this cycle makes the group wait through the whole of the next. Flags
        // of 2 become 1 here; if nobody falls behind while waiting, they become 0 a cycle later
        // and the routes move again.
        if (group.flags & kAnimPathGroupBehind)
            group.nextFlags |= kAnimPathGroupWaits;
        group.flags = group.nextFlags;
        group.nextFlags = 0;
    }
}
} // namespace

void AnimPath_Update(GameObject* object, void* frameTime, uintptr_t)
{
    AnimPathSettings* s = AnimPath_GetSettings();
    AnimPathData* data = AnimPath_GetData(object);
    if (!s || !data || !frameTime)
        return;
    // Without a body it does nothing, but its turns pass on, or the cycle
    // would not be one update of every object.
    if (!object->body)
    {
        if (CheckTurnDue(s))
            PassCheckTurn(s);
        EndTurn(s);
        return;
    }
    float* dt = static_cast<float*>(frameTime);
    KhRigidBody* rb = object->body;
    // Physics may have put the body to rest by itself, and a resting body would not carry out the
    // velocities set below.
    if (!(data->flags & kAnimPathAsleep) && !KhRigidBody_IsActive(rb))
        KhRigidBody_SetActive(rb, 1);

    const Pose body = BodyPose(rb);
    // Starting from the body's own pose means that an object without a route node has no lag, so
    // Follow leaves its velocity alone.
    Pose target = body;
    if (data->routeNode)
    {
        Node_GetWorldPosition(data->routeNode, &target.position);
        Node_GetWorldOrientation(data->routeNode, &target.forward, &target.up);
    }
    AnimPathGroup* group = GroupOf(s, data);
    const bool groupWaits = group && (group->flags & kAnimPathGroupWaits);
    // A member that was knocked off or blocked may not reach the lag test in Follow, so the group
    // is told here.
    if (group && (data->flags & (kAnimPathKnockedOff | kAnimPathBlocked)))
        group->flags |= kAnimPathGroupBehind;

    AnimPath_UpdateClipping(object, data, &body.position, &target.position);
    AdvanceOwnAnimation(object, data, body, *dt);
    if (object->node)
    {
        // The node must be placed before Follow runs, because Follow may give it an orientation of
        // its own.
        Node_SetWorldPosition(object->node, &body.position);
        Node_SetWorldOrientation(object->node, &body.forward, &body.up);
    }
    if (data->flags & kAnimPathFollowing)
        Follow(object, data, group, groupWaits, body, target, *dt);
    KhRigidBody_DampVelocity(rb, data->damping, *dt);
    if (s->flags & kAnimPathRestart)
        ReturnToStart(object, data, dt);
    // The check has to precede EndTurn, which moves updateTurn on to the next object. It uses the
    // pose taken at the start of the update, not one changed by Follow or by a return to the
    // start.
    TakeCheckTurn(s, data, body);
    EndTurn(s);
    if (data->updateExtension)
        data->updateExtension(object, dt, 0);
}
