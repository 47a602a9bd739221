// Projectile firing and flight: taking a stock object for a firer, launching
// it, its per-frame update by kind, its hits and its end.
#include "Objects/Projectile/ProjectileInternal.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/VariableList.h"
#include "Objects/Core/Message.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace
{
// Set on a body when its projectile is parked and also while its "fired" clip plays. The object's
// own collisionGroup comes back at launch, or when that clip ends.
constexpr uint32_t kParkedGroup = 0x80000000u;
constexpr Vector3d kParkedPosition = {-999999.0f, -999999.0f, -999999.0f};
constexpr Vector3d kIdentityForward = {0.0f, 0.0f, 1.0f};

struct ProjectileInstance;
typedef void (*UpdateStep)(GameObject* object, ProjectileInstance* p, float dt);
typedef void (*LaunchStep)(GameObject* object, ProjectileInstance* p, Vector3d* direction, Vector3d* up);

// The flight record kept in the object's typeData. It lives from the constructor to the destructor
// and is reused by each flight. def, state, update and launch are set once by
// Projectiles_BuildTypeTables; Projectile_Prepare fills firer, data and set, and
// Projectile_Deactivate clears them.
struct ProjectileInstance
{
    ProjectileDef* def;
    uint32_t flags;
    void* state; // one mode record of the kind
    UpdateStep update;
    LaunchStep launch;
    // Manager clock at Projectile_Prepare. The ignore, expiry and firer velocity windows are all
    // measured from it.
    float fireTime;
    ProjectileSet* set;
    // Points into the entry that was fired and is not owned, so that entry must outlive the
    // flight.
    ProjectileData* data;
    // Copied from the set at launch, so a later change of the set's target does not redirect a
    // projectile already flying.
    ProjectileTarget target;
    GameObject* firer;
    KhRigidBody* firerBody;
    // Where firerBody was at the last sample. The difference to its present position, over dt,
    // gives the firer's velocity.
    Vector3d lastFirerPosition;
};

void Projectile_Type_Constructor(GameObject* object, void*, uintptr_t);

ProjectileManager* Manager()
{
    return Projectiles_GetManager();
}

float Clock()
{
    return Projectiles_GetClock();
}

// The constructor's address serves as the type check: typeData is cast only for objects built by
// this projectile constructor, and other objects or null give null.
ProjectileInstance* InstanceOf(const GameObject* object)
{
    if (!object || object->callbacks.constructor != Projectile_Type_Constructor)
        return nullptr;
    return static_cast<ProjectileInstance*>(object->typeData);
}

// Tests the pointers and not the flag, since callers go on to read p->data. Both are set by
// Projectile_Prepare and cleared by Projectile_Deactivate.
ProjectileInstance* InFlight(const GameObject* object)
{
    ProjectileInstance* p = InstanceOf(object);
    return p && p->firer && p->data ? p : nullptr;
}

void SetIdentity(GameObject* object)
{
    Node_SetWorldOrientation(object->node, &kIdentityForward, &g_upAxis);
}

// a = u × d; d turned about a by angle; u = d × a.
void Pitch(Vector3d* d, Vector3d* u, float angle)
{
    // d and u must not be parallel, or the cross product is zero and there is no axis to turn
    // about.
    Vector3d a;
    Vec3_Cross(&a, u, d);
    Vec3_Normalize(&a);
    Vec3_RotateAroundAxis(d, d, &a, angle);
    Vec3_Cross(u, d, &a);
}

// Turns both vectors about the world's up axis, so the heading changes while the tilt against that
// axis stays as it was.
void Yaw(Vector3d* d, Vector3d* u, float angle)
{
    Vec3_RotateAroundAxis(d, d, &g_upAxis, angle);
    Vec3_RotateAroundAxis(u, u, &g_upAxis, angle);
}

// The definition's flag holds for every flight, the instance's only from an ending clip until the
// next Projectile_Prepare clears it.
bool KeepsIdentity(const ProjectileInstance* p)
{
    return (p->def->flags & kProjectileNoFrameOrient) || (p->flags & kProjectileIdentity);
}

bool IsCurrentClip(AnimSet* set, const char* name)
{
    uint32_t index;
    return set && AnimSet_HasClip(set, name, &index) && set->currentClip == int32_t(index);
}

// The clips after which a projectile is parked. Callers test this before starting one, so that a
// running ending is not begun again.
bool IsEnding(AnimSet* set)
{
    return IsCurrentClip(set, "hittarget") || IsCurrentClip(set, "expire");
}

// Plays an ending clip from its start, pinned where it is; false without the clip.
bool PlayEnding(GameObject* object, ProjectileInstance* p, const char* clip, uint32_t identityFlag)
{
    if (!AnimSet_PlayClipByName(object->animSet, clip))
        return false;
    // The instance flag also stops Projectile_Type_Update from turning the node back to the body's
    // orientation while the clip plays.
    if (p->def->flags & identityFlag)
    {
        p->flags |= kProjectileIdentity;
        SetIdentity(object);
    }
    if (object->body)
        KhRigidBody_SetPinned(object->body, 1);
    AnimSet_SetTime(object->animSet, 0.0f);
    return true;
}

// Turns the launch vectors first, then orients node and body and sets the velocity from the turned
// direction. d and u are the manager's launch vectors, so the turned values stay there.
void ThrowLaunch(GameObject* object, ProjectileInstance* p, Vector3d* d, Vector3d* u)
{
    auto* m = static_cast<ProjectileThrowMode*>(p->state);
    if (!object->body)
        return;
    if (m->pitchChange != 0.0f)
        Pitch(d, u, m->pitchChange);
    if (m->yawChange != 0.0f)
        Yaw(d, u, -m->yawChange);
    Node_SetWorldOrientation(object->node, d, u);
    KhRigidBody_SetOrientation(object->body, u, d);
    // Kept in the state as well, because ThrowUpdate sets the same velocity again while holdTime
    // lasts.
    Vec3_Scale(&m->launchVelocity, d, m->speed);
    KhRigidBody_SetLinearVelocity(object->body, &m->launchVelocity);
}

void ThrowUpdate(GameObject* object, ProjectileInstance* p, float dt)
{
    auto* m = static_cast<ProjectileThrowMode*>(p->state);
    // Holds the launch velocity for a while, then leaves the body to the physics. A holdTime of
    // 0.1 with dt 0.04 goes to 0.06, 0.02 and -0.02, so the velocity is set in three updates and
    // then no more.
    if (m->holdTime > 0.0f && object->body)
    {
        KhRigidBody_SetLinearVelocity(object->body, &m->launchVelocity);
        m->holdTime -= dt;
    }
}

// The signed angle from the current direction to the target's, cut to the
// spread and jittered by up to half of it either way.
float Correction(float error, float factor, float minimum, float maximum)
{
    // With error 0.2, factor 0.5 and limits 0.05 and 0.3 the spread is 0.1. r runs from -0.5 to
    // 0.499, so the result lies between -0.25 and about -0.15: the full turn onto the target, give
    // or take 0.05.
    float spread = factor * std::fabs(error);
    spread = spread > maximum ? maximum : spread < minimum ? minimum : spread;
    const float r = float(std::rand() % 1000) / 1000.0f - 0.5f;
    return -(error - r * spread);
}

// Bends the shot towards the target at launch only; afterwards the course is fixed. Without a
// firer body or a target position it leaves along the given direction.
void StraightLaunch(GameObject* object, ProjectileInstance* p, Vector3d* d, Vector3d* u)
{
    auto* m = static_cast<ProjectileStraightMode*>(p->state);
    Vector3d target;
    if (p->firerBody && ProjectileTarget_GetPosition(&p->target, &target) &&
        (m->maxCorrection[0] != 0.0f || m->maxCorrection[1] != 0.0f))
    {
        Vector3d from, t;
        // The wanted direction is measured from the firer's body, not from the point of launch.
        KhRigidBody_GetPosition(p->firerBody, &from);
        Vec3_Sub(&t, &target, &from);
        Vec3_Normalize(&t);
        if (m->maxCorrection[0] != 0.0f)
        {
            const float e = Math_AngleDifference(Math_AngleFromUp(d), Math_AngleFromUp(&t), 1, 1);
            // maxCorrection is a limit of acceptance and not a clamp: with 0.3, an error of 0.25
            // is corrected, while one of 0.35 leaves the pitch untouched.
            if (std::fabs(e) < m->maxCorrection[0])
                Pitch(d, u, Correction(e, m->spreadFactor[0], m->minSpread[0], m->maxSpread[0]));
        }
        if (m->maxCorrection[1] != 0.0f)
        {
            // Measured after the pitch step, so the heading is that of the direction already
            // turned.
            const float e = Math_AngleDifference(Math_HeadingFromVector(d), Math_HeadingFromVector(&t), 1, 1);
            if (std::fabs(e) < m->maxCorrection[1])
                Yaw(d, u, Correction(e, m->spreadFactor[1], m->minSpread[1], m->maxSpread[1]));
        }
    }
    if (!KeepsIdentity(p))
        Node_SetWorldOrientation(object->node, d, u);
    // Only stored here. StraightUpdate is what gives it to the body.
    Vec3_Scale(&m->velocity, d, m->speed);
}

// Setting the velocity anew in every update keeps gravity or a bump from bending the course. It
// also replaces what the last update added for the firer's movement, so that part does not pile
// up.
void StraightUpdate(GameObject* object, ProjectileInstance* p, float)
{
    if (object->body)
        KhRigidBody_SetLinearVelocity(object->body, &static_cast<ProjectileStraightMode*>(p->state)->velocity);
}

// A deviation of zero means no limit. Base 10 with deviation 3 keeps the value within 7 and 13.
// The deviation must not be negative, as std::clamp needs its lower bound first.
float ClampAround(float value, float base, float deviation)
{
    return deviation != 0.0f ? std::clamp(value, base - deviation, base + deviation) : value;
}

// Turns the node's direction towards the target, pitch and heading apart, then drives the body
// along it. This kind has no launch step: its first direction is the orientation Projectile_Launch
// gave the node.
void HomingUpdate(GameObject* object, ProjectileInstance* p, float dt)
{
    auto* m = static_cast<ProjectileHomingMode*>(p->state);
    if (!object->body)
        return;
    Vector3d d, u, target, position, t;
    Node_GetWorldOrientation(object->node, &d, &u);
    KhRigidBody_GetPosition(object->body, &position);
    // Without a turn speed, a target position or any distance to the target it flies straight on.
    // A zero distance has no direction to normalize.
    if ((m->turnSpeed[0] != 0.0f || m->turnSpeed[1] != 0.0f) && ProjectileTarget_GetPosition(&p->target, &target) &&
        Vec3_LengthSq(Vec3_Sub(&t, &target, &position)) > 0.0f)
    {
        Vec3_Normalize(&t);
        if (m->turnSpeed[0] != 0.0f)
        {
            const float e = Math_AngleDifference(Math_AngleFromUp(&d), Math_AngleFromUp(&t), 1, 1);
            // turnSpeed is per second: 2 with dt 0.05 allows a step of 0.1 in this update.
            Pitch(&d, &u, -Math_Approach(0.0f, e, m->turnSpeed[0] * dt));
        }
        if (m->turnSpeed[1] != 0.0f)
        {
            const float e = Math_AngleDifference(Math_HeadingFromVector(&d), Math_HeadingFromVector(&t), 1, 1);
            Yaw(&d, &u, -Math_Approach(0.0f, e, m->turnSpeed[1] * dt));
        }
    }
    // The node keeps the heading between frames. The next update starts from what is written here,
    // unless Projectile_Type_Update has first oriented the node by the body.
    Node_SetWorldOrientation(object->node, &d, &u);
    Vector3d velocity;
    // Uses the speed from before the change below. Speed 10 with speedChange 5 and dt 0.1 flies
    // this frame at 10 and the next at 10.5.
    Vec3_Scale(&velocity, &d, m->speed);
    if (m->speedChange != 0.0f)
        m->speed = ClampAround(m->speed + m->speedChange * dt, m->baseSpeed, m->maxSpeedChange);
    // The turn speed is floored at zero, then held around its base. From base 2 with a change of
    // -1 and a limit of 0.5 it settles at 1.5; with a limit of 0 it can fall to zero, which ends
    // turning on that axis.
    for (int i = 0; i < 2; ++i)
        if (m->turnSpeedChange[i] != 0.0f)
            m->turnSpeed[i] = ClampAround(std::max(0.0f, m->turnSpeed[i] + m->turnSpeedChange[i] * dt),
                                          m->baseTurnSpeed[i], m->maxTurnSpeedChange[i]);
    KhRigidBody_SetLinearVelocity(object->body, &velocity);
}

// Copies the launch source out of the manager, where the next Projectile_Prepare wipes it.
// Projectiles_SetLaunchSource must therefore have run before the launch.
void FollowLaunch(GameObject*, ProjectileInstance* p, Vector3d*, Vector3d*)
{
    auto* m = static_cast<ProjectileFollowMode*>(p->state);
    ProjectileManager* manager = Manager();
    m->node = manager ? manager->launchNode : nullptr;
    m->animSet = manager ? manager->launchAnimSet : nullptr;
    m->clip = manager ? manager->launchClip : -1;
}

// Moves by copying the node's transform to the body, with no velocity of its own. Without a node
// it does nothing.
void FollowUpdate(GameObject* object, ProjectileInstance* p, float)
{
    auto* m = static_cast<ProjectileFollowMode*>(p->state);
    Node* node = m->node;
    if (!object->body || !node)
        return;
    // The projectile lasts only as long as the clip that launched it. When that animation set
    // moves to another clip it is parked, and Projectile_Type_Update notices this right after the
    // step.
    if (m->animSet && m->animSet->currentClip != m->clip)
    {
        Projectile_Deactivate(object, p->firer);
        return;
    }
    Vector3d position, forward, up;
    Node_GetWorldPosition(node, &position);
    Node_GetWorldOrientation(node, &forward, &up);
    KhRigidBody_SetTransform(object->body, &position, &up, &forward);
    // Projectile_Launch has unpinned the body, so it is pinned here to let the node alone place
    // it.
    KhRigidBody_SetPinned(object->body, 1);
}

// What a kind needs: its steps, and the size of the state record they cast p->state to.
struct KindSteps
{
    UpdateStep update;
    LaunchStep launch;
    uint32_t stateSize;
};

// Indexed by def->kind, so the order must match the kind values. Each record must also be at least
// def->modeSize bytes, because Projectile_Prepare copies that many into it. A null launch is
// skipped.
const KindSteps kKinds[4] = {
    {ThrowUpdate, ThrowLaunch, sizeof(ProjectileThrowMode)},
    {StraightUpdate, StraightLaunch, sizeof(ProjectileStraightMode)},
    {HomingUpdate, nullptr, sizeof(ProjectileHomingMode)},
    {FollowUpdate, FollowLaunch, sizeof(ProjectileFollowMode)},
};

void Projectile_Type_Constructor(GameObject* object, void*, uintptr_t)
{
    // A new object starts outside the scene, as a parked one does. Projectile_Launch puts it under
    // the root node.
    if (object->node)
        Node_SetParent(object->node, nullptr);
    // Zeroed, so the object counts as not in flight and has no definition until
    // Projectiles_BuildTypeTables runs.
    object->typeData = Mem_Calloc(sizeof(ProjectileInstance), alignof(ProjectileInstance));
    // Projectile_Fire gets only the animation set and finds its owner through this value.
    if (object->animSet)
        AnimSet_SetUserData(object->animSet, reinterpret_cast<uintptr_t>(object));
    if (object->body)
    {
        KhRigidBody_SetAwake(object->body, 1);
        if (KhWorld* world = Objects_GetWorld())
            KhRigidBody_EnableCollisionEvents(world, object->body);
    }
}

// The stock slot is set to null and not closed up; Projectile_Prepare's search passes over such
// slots. def is still null if the tables were never built.
void Projectile_Type_Destructor(GameObject* object, void*, uintptr_t)
{
    ProjectileInstance* p = InstanceOf(object);
    if (!p)
        return;
    // Its definition's stock forgets it, whoever destroys it.
    if (p->def && p->def->type)
        for (uint32_t i = 0; i < p->def->type->numInWorld; ++i)
            if (p->def->objects[i] == object)
                p->def->objects[i] = nullptr;
    Mem_Free(p->state);
    Mem_Free(p);
    object->typeData = nullptr;
}

// data points to the frame time. The order matters: node and animation catch up first, then the
// kind's step sets the velocity, then the firer's movement is added, and last come the clip and
// time checks that may park the projectile.
void Projectile_Type_Update(GameObject* object, void* data, uintptr_t)
{
    ProjectileInstance* p = InstanceOf(object);
    if (!p || !(p->flags & kProjectileInFlight))
        return;
    const float dt = *static_cast<float*>(data);
    // Projectile_Explode only marks the explosion. Ending is set here, one update later, and until
    // then Projectile_GetHitMessage still reports hits.
    if (p->flags & kProjectileExplodeNext)
        p->flags = (p->flags | kProjectileEnding) & ~kProjectileExplodeNext;
    // The body leads and the node follows it, so the picture shows where the physics left the
    // projectile.
    if (object->body)
    {
        Vector3d position;
        KhRigidBody_GetPosition(object->body, &position);
        Node_SetWorldPosition(object->node, &position);
        if ((p->def->flags & kProjectileOrientByBody) && !KeepsIdentity(p))
        {
            Vector3d forward, up;
            KhRigidBody_GetTransform(object->body, &forward, &up);
            Node_SetWorldOrientation(object->node, &forward, &up);
        }
        KhRigidBody_SetActive(object->body, 1);
    }
    // Read before the animation advances, so it tells which clip the result below is about.
    const bool firedPlaying = IsCurrentClip(object->animSet, "fired");
    const bool ended = Object_AdvanceAnim(object, dt) != 0;
    const uint32_t serial = object->serial;
    if (p->update)
        p->update(object, p, dt);
    // The step may have parked the projectile, as FollowUpdate does. Life is tested first, because
    // p is freed together with its object.
    if (!Object_IsAlive(object, serial) || !(p->flags & kProjectileInFlight))
        return;

    const float clock = Clock();
    // Carries the firer's movement over for the first fireFromVelocityTime. A firer that moved 0.5
    // in a dt of 0.05 adds 10. It has to follow the kind's step, which would overwrite it, and a
    // dt of zero cannot be divided by.
    if (p->firerBody && object->body && dt != 0.0f && clock < p->fireTime + p->def->fireFromVelocityTime)
    {
        Vector3d now, v, velocity;
        KhRigidBody_GetPosition(p->firerBody, &now);
        Vec3_Scale(&v, Vec3_Sub(&v, &now, &p->lastFirerPosition), 1.0f / dt);
        KhRigidBody_GetLinearVelocity(object->body, &velocity);
        Vec3_Add(&velocity, &velocity, &v);
        KhRigidBody_SetLinearVelocity(object->body, &velocity);
        p->lastFirerPosition = now;
    }
    if (ended && object->animSet)
    {
        // The firing clip is over: hits count again and the body returns to its own collision
        // group.
        if (firedPlaying)
        {
            p->flags &= ~kProjectileEnding;
            if (object->body)
                KhRigidBody_SetCollisionGroup(object->body, object->collisionGroup);
            // "onGround" is tried only where the object has no "inAir" clip.
            if (!AnimSet_PlayClipByName(object->animSet, "inAir"))
                AnimSet_PlayClipByName(object->animSet, "onGround");
        }
        // Tested after the switch above, so this parks only a projectile whose hit or expire clip
        // has run out.
        if (IsEnding(object->animSet))
        {
            Projectile_Deactivate(object, p->firer);
            return;
        }
    }
    // With fireTime 10 and ignoreFirerTime 0.5, the first update with the clock past 10.5 lets the
    // two bodies collide again. Clearing the flag makes this happen once.
    if ((p->flags & kProjectileIgnoringFirer) && p->fireTime + p->def->ignoreFirerTime < clock)
    {
        p->flags &= ~kProjectileIgnoringFirer;
        if (p->firerBody && object->body && Objects_GetWorld())
            KhWorld_EnableCollisionPair(Objects_GetWorld(), object->body, p->firerBody);
    }
    // An expired projectile plays out its expire clip; without one it is parked at once.
    if (p->def->expireTime != 0.0f && p->fireTime + p->def->expireTime < clock)
    {
        // The time test stays true in later updates. A clip already ending must be left alone,
        // since PlayEnding would set it back to zero each frame and it would never finish. An
        // expireTime of zero means no expiry.
        if (!object->animSet)
            Projectile_Deactivate(object, p->firer);
        else if (IsEnding(object->animSet))
            return;
        else if (PlayEnding(object, p, "expire", kProjectileNoOrientOnExpire))
            p->flags |= kProjectileEnding;
        else
            Projectile_Deactivate(object, p->firer);
    }
}

// Where the hit was and which way it pushes.
void TakeImpact(GameObject* object, GameObject* other, uintptr_t side)
{
    // The results go to the manager's shared impactPoint and forceDirection. The caller fills them
    // just before it sends the messages of the same hit.
    ProjectileManager* manager = Manager();
    const uint32_t kind = ObjectCollision_GetKind();
    if (kind == 1)
    {
        ObjectCollision_GetContactPoint(&manager->impactPoint);
        ObjectCollision_GetContactNormal(&manager->forceDirection);
        // The contact normal is turned round for one of the two sides, so the push does not depend
        // on which side of the pair the projectile was.
        if (side == 0)
            Vec3_Scale(&manager->forceDirection, &manager->forceDirection, -1.0f);
    }
    else if (kind == 2 && ObjectCollision_GetEventCode() == 0 && other->body)
    {
        // No contact is read in this case, so one is estimated: the push runs from centre to
        // centre and the point lies on the projectile's sphere. From the origin to a body at (0,
        // 0, 4) with radius 0.5, that gives (0, 0, 0.5). Without a radius the other body's centre
        // is used.
        Vector3d self, them;
        KhRigidBody_GetPosition(object->body, &self);
        KhRigidBody_GetPosition(other->body, &them);
        Vec3_Sub(&manager->forceDirection, &them, &self);
        Vec3_Normalize(&manager->forceDirection);
        float radius = 0.0f;
        if (KhRigidBody_GetSphereRadius(object->body, &radius))
        {
            Vector3d reach;
            Vec3_Add(&manager->impactPoint, &self, Vec3_Scale(&reach, &manager->forceDirection, radius));
        }
        else
            manager->impactPoint = them;
    }
}

// Handles one hit: explodes if the definition asks for it, then sends the carried messages to the
// object that was hit. Hits within ignoreCollisionTime of firing are dropped.
void Projectile_Type_Collision(GameObject* object, void* data, uintptr_t side)
{
    ProjectileInstance* p = InstanceOf(object);
    if (!p || !(p->flags & kProjectileInFlight) || Clock() < p->fireTime + p->def->ignoreCollisionTime)
        return;
    // Exploding may park it: what it carries is read first.
    GameObject* firer = p->firer;
    const ProjectileData* carried = p->data;
    const uint32_t serial = object->serial;
    // Comes before the receiver test, so things that cannot take messages set it off too.
    if (p->def->flags & kProjectileExplodeOnAll)
        Projectile_Explode(object, firer);
    auto* other = static_cast<GameObject*>(data);
    if (!other || !other->receiver || !carried || !Object_IsAlive(object, serial))
        return;
    if (object->body)
        TakeImpact(object, other, side);
    ProjectileManager* manager = Manager();
    Message_SetHandlerContext(manager->handlers, object);
    // A message may destroy the object it is sent to. The serial is compared before each further
    // one.
    const uint32_t otherSerial = other->serial;
    for (uint32_t i = 0; i < carried->messageCount && Object_IsAlive(other, otherSerial); ++i)
    {
        // The first two variables of a message list are its name and its key.
        VariableList* list = carried->messages[i];
        const uint32_t name = Variable_GetHash(VariableList_GetAt(list, 0));
        const uint32_t key = Variable_GetHash(VariableList_GetAt(list, 1));
        MessageReceiver* sender = firer ? firer->receiver : nullptr;
        // Several accepted messages may each get here. Repeats change nothing, as the ending clip
        // is already playing or the firer no longer matches.
        if (Message_Send(other->receiver, name, key, sender, list, 3, manager->handlers, nullptr) &&
            (p->def->flags & kProjectileExplodeOnDetection))
            Projectile_Explode(object, firer);
    }
}

int DeactivateOne(void* entry, void* firer)
{
    Projectile_DeactivateForFirer(static_cast<GameObject*>(entry), static_cast<GameObject*>(firer));
    return 0;
}

// Pool_ForEach passes on a single pointer, so both conditions travel together. It sits on the
// caller's stack for the length of the walk.
struct FollowQuery
{
    GameObject* firer;
    Node* node;
};

// The kind is checked before the state is cast to the follow record. A null node in the query
// matches every follow projectile of that firer.
int DeactivateFollowing(void* entry, void* data)
{
    auto* object = static_cast<GameObject*>(entry);
    auto* query = static_cast<FollowQuery*>(data);
    ProjectileInstance* p = InstanceOf(object);
    if (!p || !(p->flags & kProjectileInFlight) || p->def->kind != kProjectileFrameFollow || p->firer != query->firer)
        return 0;
    if (!query->node || static_cast<ProjectileFollowMode*>(p->state)->node == query->node)
        Projectile_Deactivate(object, query->firer);
    return 0;
}
} // namespace

// InstanceOf compares with this same constructor's address, so an object set up with another
// function under that name would not count as a projectile.
void Projectile_Register()
{
    NamedCallbacks_Register("Projectile_Type_Constructor", &Projectile_Type_Constructor);
    NamedCallbacks_Register("Projectile_Type_Destructor", &Projectile_Type_Destructor);
    NamedCallbacks_Register("Projectile_Type_Update", &Projectile_Type_Update);
    NamedCallbacks_Register("Projectile_Type_Collision", &Projectile_Type_Collision);
}

// The object must already have been through the projectile constructor. A kind outside the table
// gets the definition but no new steps or state.
void Projectiles_BuildTypeTables(GameObject* object, ProjectileDef* def)
{
    ProjectileInstance* p = InstanceOf(object);
    if (!p)
        return;
    p->def = def;
    if (def->kind >= 4)
        return;
    const KindSteps& steps = kKinds[def->kind];
    p->update = steps.update;
    p->launch = steps.launch;
    // Frees an earlier record first, so calling this again for the same object does not leak.
    Mem_Free(p->state);
    p->state = Mem_Calloc(steps.stateSize, 16);
}

const ProjectileData* Projectile_GetData(const GameObject* object)
{
    ProjectileInstance* p = InstanceOf(object);
    return p ? p->data : nullptr;
}

// Claims a free object of the stock but does not launch it. The caller must go on to
// Projectile_Launch with the same firer, or call Projectile_Deactivate, since a claimed object is
// not handed out again until it is parked.
GameObject* Projectile_Prepare(ProjectileEntry* entry, GameObject* firer, ProjectileSet* set)
{
    ProjectileManager* manager = Manager();
    // An entry last fired at 12 with a firingDelay of 0.5 gives nothing before 12.5.
    if (!manager || !entry || !firer || manager->clock < entry->lastFiring + entry->firingDelay)
        return nullptr;
    ProjectileAmmoSlot* slot = nullptr;
    // An entry without a valid slot in this set fires without using ammunition.
    if (entry->ammoSlot >= 0 && set && uint32_t(entry->ammoSlot) < set->ammoSlotCount)
    {
        slot = &set->ammoSlots[entry->ammoSlot];
        if (slot->current == 0)
            return nullptr;
    }
    ProjectileDef* def = entry->def;
    if (!def || !def->type || def->type->numInWorld == 0)
        return nullptr;
    GameObject* object = nullptr;
    ProjectileInstance* p = nullptr;
    // Takes the first object that is not in flight. When all are flying the shot is refused; none
    // is recalled.
    for (uint32_t i = 0; i < def->type->numInWorld && !object; ++i)
    {
        ProjectileInstance* candidate = InstanceOf(def->objects[i]);
        if (candidate && !(candidate->flags & kProjectileInFlight))
        {
            object = def->objects[i];
            p = candidate;
        }
    }
    // Nothing has been changed up to here, so a refused shot costs neither ammunition nor firing
    // delay.
    if (!object)
        return nullptr;
    p->fireTime = entry->lastFiring = manager->clock;
    p->flags = (p->flags | kProjectileInFlight) & ~(kProjectileExplodeNext | kProjectileIdentity);
    p->firer = firer;
    p->data = &entry->data;
    p->set = set;
    // The state is a fresh copy for each shot, because the steps alter it: holdTime runs down and
    // homing changes its speeds. A fireMode past the end, such as 3 with two modes, falls back to
    // mode 0.
    if (p->state && def->modeCount > 0)
    {
        const uint32_t mode = entry->fireMode < def->modeCount ? entry->fireMode : 0;
        std::memcpy(p->state, def->modes + size_t(mode) * def->modeSize, def->modeSize);
    }
    if (slot)
        --slot->current;
    // Clears the last launch's source so a follow projectile cannot pick it up.
    manager->launchPosition = manager->launchDirection = manager->launchUp = {0.0f, 0.0f, 0.0f};
    manager->launchNode = nullptr;
    manager->launchAnimSet = nullptr;
    manager->launchClip = -1;
    return object;
}

// Belongs between Projectile_Prepare, which clears these fields, and Projectile_Launch, whose
// follow step reads them. The clip number is kept so that FollowUpdate can tell when the animation
// has moved on.
void Projectiles_SetLaunchSource(Node* node, AnimSet* animSet)
{
    ProjectileManager* manager = Manager();
    if (!manager)
        return;
    manager->launchNode = node;
    manager->launchAnimSet = animSet;
    manager->launchClip = animSet ? animSet->currentClip : -1;
}

// Lets a projectile fire another one from its own animation. The text is "ProjType", optionally
// followed by a group and an entry name. Only the start phase counts, and the owner needs a set,
// which it has only between Projectile_Prepare and parking.
void Projectile_Fire(AnimSet* set, const char* text, Node* node, uint32_t phase, float, float, uint32_t)
{
    if (phase != kAnimStart || !set || !text)
        return;
    auto* owner = reinterpret_cast<GameObject*>(AnimSet_GetUserData(set));
    ProjectileInstance* p = InstanceOf(owner);
    if (!p || !p->set)
        return;
    std::string parts[6];
    uint32_t count = 0;
    // Splits at commas into at most six parts and drops the rest. Setting at to the comma lets the
    // loop's increment step past it, so "ProjType,A,B" gives three parts.
    for (const char* at = text; count < 6; ++at)
    {
        const char* comma = std::strchr(at, ',');
        parts[count++].assign(at, comma ? size_t(comma - at) : std::strlen(at));
        if (!comma)
            break;
        at = comma;
    }
    if (strcasecmp(parts[0].c_str(), "ProjType") != 0)
        return;
    // One part takes the set's current entry, two the named group's current entry, three or more
    // the named entry in that group.
    ProjectileEntry* entry = nullptr;
    if (count == 1)
        entry = ProjectileSet_GetCurrentEntry(p->set);
    else
    {
        ProjectileGroup* group = ProjectileSet_FindGroup(p->set, Hash_String(parts[1].c_str(), 1, 1));
        entry = count == 2 ? ProjectileGroup_GetCurrentEntry(group)
                           : ProjectileGroup_FindEntry(group, Hash_String(parts[2].c_str(), 1, 1));
    }
    if (!entry)
        return;
    // The new projectile belongs to the original firer, but the body it ignores and takes its
    // velocity from is the projectile that launched it.
    GameObject* firer = p->firer;
    KhRigidBody* firerBody = owner->body;
    GameObject* object = Projectile_Prepare(entry, firer, p->set);
    if (!object)
        return;
    // Must follow Projectile_Prepare, which would otherwise wipe it.
    Projectiles_SetLaunchSource(node, set);
    Vector3d position, forward, up;
    Node_GetWorldPosition(node, &position);
    Node_GetWorldOrientation(node, &forward, &up);
    Projectile_Launch(object, &position, &forward, &up, firer, firerBody);
}

// Puts a prepared object into the world and sets it moving. Returns 0 and changes nothing unless
// Projectile_Prepare claimed the object for this same firer. A result of 1 may also mean that it
// was launched and parked at once.
int Projectile_Launch(GameObject* object, const Vector3d* position, const Vector3d* direction, const Vector3d* up,
                      GameObject* firer, KhRigidBody* firerBody)
{
    ProjectileInstance* p = InstanceOf(object);
    ProjectileManager* manager = Manager();
    KhWorld* world = Objects_GetWorld();
    if (!p || !object->body || !manager || !world || !firer || p->firer != firer ||
        !(p->flags & kProjectileInFlight))
        return 0;
    // The launch step gets these copies and may turn them; the caller's vectors stay as they are.
    manager->launchPosition = *position;
    manager->launchDirection = *direction;
    manager->launchUp = *up;

    Node_SetParent(object->node, Objects_GetRootNode());
    Node_SetWorldPosition(object->node, position);
    if (KeepsIdentity(p))
        SetIdentity(object);
    else
        Node_SetWorldOrientation(object->node, direction, up);
    // Parking left the body in kParkedGroup. Its own group is restored before Object_Sync adds it
    // to the world, and the calls after that undo the pinning of an earlier ending.
    KhRigidBody_SetCollisionGroup(object->body, object->collisionGroup);
    Object_Sync(object, kSyncAddToWorld | kSyncReparent);
    KhRigidBody_SetPhantom(object->body, (object->flags & kObjectPhantom) != 0);
    KhRigidBody_SetPinned(object->body, 0);
    KhRigidBody_SetActive(object->body, 1);
    // The flag records that the pair was switched off, so that the update or Projectile_Deactivate
    // switches it on again.
    if (p->def->ignoreFirerTime != 0.0f && firerBody)
    {
        KhWorld_DisableCollisionPair(world, object->body, firerBody);
        p->flags |= kProjectileIgnoringFirer;
    }
    if (p->set)
        p->target = p->set->target;
    if (object->animSet)
    {
        // Hits are ignored while the firing clip plays.
        if (AnimSet_PlayClipByName(object->animSet, "fired"))
        {
            // Here the ending flag means that hits do not count yet. Projectile_Type_Update clears
            // it when the firing clip ends.
            p->flags |= kProjectileEnding;
            KhRigidBody_SetCollisionGroup(object->body, kParkedGroup);
        }
        else
            AnimSet_PlayClipByName(object->animSet, "inAir");
        AnimSet_SetTime(object->animSet, 0.0f);
    }
    // Set before the launch step, because StraightLaunch aims from this body.
    p->firerBody = firerBody;
    if (p->launch)
        p->launch(object, p, &manager->launchDirection, &manager->launchUp);
    // Added after the launch step, which may have set the body's velocity outright. A throw at 20
    // from a body moving at 5 the same way leaves at 25. The position is the baseline for the
    // first update.
    if (firerBody)
    {
        KhRigidBody_GetPosition(firerBody, &p->lastFirerPosition);
        Vector3d velocity, firerVelocity;
        KhRigidBody_GetLinearVelocity(object->body, &velocity);
        KhRigidBody_GetLinearVelocity(firerBody, &firerVelocity);
        Vec3_Add(&velocity, &velocity, &firerVelocity);
        KhRigidBody_SetLinearVelocity(object->body, &velocity);
    }
    // Started inside something: it explodes where it is, or is parked at once
    // without a hit animation.
    if (!KhRigidBody_IsPhantom(object->body) && ObjectCollision_PhantomHasOverlaps(object->body))
    {
        // Made phantom and pinned so that the overlap does not push either body away.
        KhRigidBody_SetPhantom(object->body, 1);
        KhRigidBody_SetPinned(object->body, 1);
        if (IsCurrentClip(object->animSet, "hittarget"))
            return 1;
        if (!object->animSet || !PlayEnding(object, p, "hittarget", kProjectileNoOrientOnExplode))
            Projectile_Deactivate(object, firer);
    }
    return 1;
}

// Starts the hit clip, or parks at once where there is none. The firer must match, so a late
// caller cannot end an object that another firer has since reused. During an ending clip the call
// does nothing.
void Projectile_Explode(GameObject* object, GameObject* firer)
{
    ProjectileInstance* p = InstanceOf(object);
    if (!p || p->firer != firer)
        return;
    if (!object->animSet)
        Projectile_Deactivate(object, firer);
    else if (IsEnding(object->animSet))
        return;
    else if (PlayEnding(object, p, "hittarget", kProjectileNoOrientOnExplode))
        p->flags |= kProjectileExplodeNext;
    else
        Projectile_Deactivate(object, firer);
}

// Returns the object to the stock without destroying it. Since firer is cleared, a second call
// with the old firer does nothing.
void Projectile_Deactivate(GameObject* object, GameObject* firer)
{
    ProjectileInstance* p = InstanceOf(object);
    if (!p || p->firer != firer)
        return;
    KhWorld* world = Objects_GetWorld();
    // Must come before firerBody is cleared and the body leaves the world, or the pair would stay
    // switched off into later flights.
    if (p->flags & kProjectileIgnoringFirer)
    {
        p->flags &= ~kProjectileIgnoringFirer;
        if (p->firerBody && object->body && world)
            KhWorld_EnableCollisionPair(world, object->body, p->firerBody);
    }
    // From here Projectile_Prepare may hand the object out again.
    p->flags &= ~(kProjectileInFlight | kProjectileEnding);
    p->data = nullptr;
    p->set = nullptr;
    p->firerBody = nullptr;
    p->firer = nullptr;
    if (object->body)
    {
        KhRigidBody_SetPosition(object->body, &kParkedPosition);
        KhRigidBody_SetPinned(object->body, 0);
        KhRigidBody_SetCollisionGroup(object->body, kParkedGroup);
        KhPick_RemoveRigidBody(object->body);
        if (world)
            KhWorld_RemoveRigidBody(world, object->body);
    }
    Node_SetParent(object->node, nullptr);
}

// A null firer stands for whoever fired it, so the check in Projectile_Deactivate passes.
void Projectile_DeactivateForFirer(GameObject* object, GameObject* firer)
{
    ProjectileInstance* p = InstanceOf(object);
    if (p)
        Projectile_Deactivate(object, firer ? firer : p->firer);
}

// Parks what this firer has in the pool, or with a null firer the projectiles of all firers.
void Projectiles_DeactivateAll(GameObject* firer)
{
    Pool_ForEach(Projectiles_GetPool(), DeactivateOne, firer);
}

// With a null node it parks all follow projectiles of the firer, otherwise those attached to that
// node.
void Projectile_DeactivateFrameFollow(GameObject* firer, Node* node)
{
    FollowQuery query = {firer, node};
    Pool_ForEach(Projectiles_GetPool(), DeactivateFollowing, &query);
}

// Returns 0 when the hit does not count: while the firing or an ending clip is flagged, within
// ignoreCollisionTime, or when parked.
uint32_t Projectile_GetHitMessage(GameObject* object)
{
    ProjectileInstance* p = InstanceOf(object);
    if (!p || (p->flags & kProjectileEnding) || !p->data || Clock() < p->fireTime + p->def->ignoreCollisionTime)
        return 0;
    // Read first, because exploding may park the projectile and clear p->data.
    const uint32_t purpose = p->data->purpose;
    if (p->def->flags & kProjectileExplodeOnDetection)
        Projectile_Explode(object, p->firer);
    // A purpose of zero is reported as 1, since 0 already means no hit.
    return purpose ? purpose : 1;
}

// An index past the four values, or a projectile not in flight, gives 0.
float Projectile_GetDataValue(const GameObject* object, uint32_t i)
{
    ProjectileInstance* p = InFlight(object);
    return p && i < 4 ? p->data->values[i] : 0.0f;
}

uint32_t Projectile_GetMessageCount(const GameObject* object)
{
    ProjectileInstance* p = InFlight(object);
    return p ? p->data->messageCount : 0;
}

VariableList* Projectile_GetMessage(const GameObject* object, uint32_t i)
{
    ProjectileInstance* p = InFlight(object);
    return p && i < p->data->messageCount ? p->data->messages[i] : nullptr;
}

GameObject* Projectile_GetFirer(const GameObject* object)
{
    ProjectileInstance* p = InstanceOf(object);
    return p ? p->firer : nullptr;
}

// The node comes before the fixed position. Without either it returns 0 and leaves out as it was.
int ProjectileTarget_GetPosition(const ProjectileTarget* target, Vector3d* out)
{
    if (!target)
        return 0;
    // With a node the offset is in the node's own space and turns with it; with a position it is
    // simply added in world space.
    const Vector3d& o = target->offset;
    if (target->node)
    {
        if (o.x == 0.0f && o.y == 0.0f && o.z == 0.0f)
            Node_GetWorldPosition(target->node, out);
        else
            Node_LocalToWorld(target->node, out, &o);
        return 1;
    }
    // A pointer read on each call, so a homing projectile follows when the position it points to
    // changes.
    if (target->position)
    {
        Vec3_Add(out, target->position, &o);
        return 1;
    }
    return 0;
}
