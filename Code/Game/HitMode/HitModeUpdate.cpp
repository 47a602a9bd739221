// A hit-mode object's frame: the restart cycle, its messages, the return
// timer, the route, distance clipping, the end of its clip and the touch test.
#include "Game/HitMode/HitModeInternal.h"

#include "Game/Setup/Startup.h"
#include "Objects/Core/Object.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"

#include <cmath>

namespace
{
// Runs one object's frame. A restart asked for by the cycle flags comes first, so the messages
// delivered next act on the restarted state. After them the return timer or the route moves on,
// and an object left neither active nor clipped stops there. The rest animate unless hidden or
// frozen by distance, handle the end of their clip and, when not frozen, look for touchers. The
// steps pass their results on through the object's state flags, while the message queue, the
// toucher list and the update counter are shared through the module record.
constexpr uint32_t kEndClears = 0x1F8; // 0x8 to 0x100

enum class Reach
{
    Near,    // animates
    Clipped, // frozen where it stands
    Far,     // frozen, its node left as it is
};

void FollowHidden(GameObject* object, const HitModeObjectData* d)
{
    if (object->node)
        Node_SetFlags(object->node, kNodeHidden, (d->flags & kHitModeHidden) ? 1 : 0);
}

void PlaceAtRoute(GameObject* object, const HitModeObjectData* d)
{
    Vector3d position, forward, up;
    Node_SyncWorld(d->routeNode);
    Node_GetWorldPosition(d->routeNode, &position);
    Node_GetWorldOrientation(d->routeNode, &forward, &up);
    // Up goes before forward here, the reverse of the call above; both are Vector3d, so a swap
    // would still compile.
    Object_SetPosition(object, &position, &up, &forward);
}

void ApplyTwice(GameObject* object, uint32_t argument)
{
    HavokUtils_HitModeObject_ApplyMode(object, argument);
    HavokUtils_HitModeObject_ApplyMode(object, argument);
}

// Without a set the clip counts as 0, so such an object follows its route for as long as it is
// active.
int32_t CurrentClip(const GameObject* object)
{
    return object->animSet ? object->animSet->currentClip : 0;
}

void Restart(GameObject* object, HitModeObjectData* d)
{
    HavokUtils_HitModeObject_Hide(object);
    // Overwrites every state bit, so it has to follow the hide and come before the mode is
    // applied.
    d->flags = d->initialFlags;
    HitMode_PlayClip(object, 0);
    HavokUtils_HitModeObject_ApplyMode(object, 0);
    d->returnTimer = 0.0f;
    if (d->route)
        Scene_SetTime(d->route, d->routeStartTime);
    if (d->routeNode)
        PlaceAtRoute(object, d);
}

void DeliverMessages(GameObject* object, HitModeObjectData* d, HitModeModule* m)
{
    auto& messages = m->messages;
    for (size_t i = 0; i < messages.size();)
    {
        // A copy, because a callback that posts a message can make the vector reallocate.
        const HitModeMessage message = messages[i];
        if (d->nameHash && message.nameHash == d->nameHash)
        {
            if (d->messageFn)
                d->messageFn(object, d, &message);
            if (message.set)
                d->flags |= message.bits;
            else
                d->flags &= ~message.bits;
            if (d->flags & kHitModeRestart)
                d->flags |= kHitModeRestartApplied | kHitModeActive;
            ApplyTwice(object, message.argument);
        }
        if (--messages[i].framesLeft == 0)
        {
            // The last message fills the gap and i stays put, so the moved one is still looked at
            // in this walk; queue order is not kept.
            messages[i] = messages.back();
            messages.pop_back();
        }
        else
            ++i;
    }
}

// An inactive object counts up to its return time and comes back through a restart; a return time
// of 0 means it never returns by itself, and clipping holds the timer still. An active one keeps
// the timer at 0, so each absence is counted from its start.
void UpdateInactiveOrRoute(GameObject* object, HitModeObjectData* d, float dt)
{
    if (!(d->flags & kHitModeActive))
    {
        if ((d->flags & kHitModeClipped) || d->returnTime == 0.0f)
            return;
        d->returnTimer += dt;
        if (d->returnTimer < d->returnTime)
            return;
        d->returnTimer = 0.0f;
        d->flags |= kHitModeActive | kHitModeRestart;
        d->flags &= ~kHitModeRestartApplied;
        ApplyTwice(object, 0);
        return;
    }
    const int32_t clip = CurrentClip(object);
    if (d->routeNode && (clip == 0 || (clip == 1 && (d->flags & kHitModeNextClipAtEnd))))
    {
        // Placed before the scene advances, so the object shows the route as the previous frame
        // left it.
        PlaceAtRoute(object, d);
        Scene_Advance(d->route, dt);
    }
    d->returnTimer = 0.0f;
}

// Inside the unclipped distance neither culling nor height matters. With example limits of 20, 100
// and 200 units (squares 400, 10000, 40000), an object at eye height 50 units away is Near if not
// culled and Clipped if culled; at 150 it is Clipped, at 250 Far.
Reach ReachOf(GameObject* object, const HitModeModule* m)
{
    Node* viewer = m->viewer ? m->viewer : Game_GetFrame(0);
    if (!viewer || !object->node)
        return Reach::Near;
    Vector3d eye, at, offset;
    Node_GetWorldPosition(viewer, &eye);
    Node_GetWorldPosition(object->node, &at);
    Vec3_Sub(&offset, &at, &eye);
    const float d2 = Vec3_LengthSq(&offset);
    const float dy = std::fabs(offset.y);
    if (d2 < m->unclippedSq)
        return Reach::Near;
    if (d2 <= m->clippedSq && dy <= m->verticalClip && !Node_IsAnyCulled(object->node))
        return Reach::Near;
    if (dy > m->verticalClip || d2 > m->visualSq)
        return Reach::Far;
    return Reach::Clipped;
}

// True when the clip reached its end this frame; false too when frozen.
bool Animate(GameObject* object, HitModeObjectData* d, const HitModeModule* m, float dt, bool* frozen)
{
    *frozen = false;
    // With no clip to wait for, every frame counts as a clip end.
    if (!object->animSet)
    {
        FollowHidden(object, d);
        return true;
    }
    if (d->flags & kHitModeHidden)
    {
        FollowHidden(object, d);
        return false;
    }
    if (d->options & kHitModeDistanceClip)
    {
        const Reach reach = ReachOf(object, m);
        if (reach != Reach::Near)
        {
            d->flags |= kHitModeClipped;
            // Restarting and knocked objects keep their active flag while frozen, so that their
            // clip can finish once the viewer is back.
            if ((d->flags & kHitModeActive) && !(d->flags & (kHitModeRestart | kHitModeKnocked)))
            {
                d->flags &= ~kHitModeActive;
                HavokUtils_HitModeObject_Hide(object);
            }
            if (reach == Reach::Clipped)
                FollowHidden(object, d);
            *frozen = true;
            return false;
        }
        if (d->flags & kHitModeClipped)
        {
            d->flags &= ~kHitModeClipped;
            // Inactive here means put to sleep by the clipping: Update turns back inactive objects
            // without the clipped flag, so one that went away is not revived by the camera coming
            // near.
            if (!(d->flags & kHitModeActive))
            {
                d->flags |= kHitModeActive;
                HavokUtils_HitModeObject_Show(object);
            }
        }
    }
    const bool ended = !AnimSet_Advance(object->animSet, dt, kAnimEndOwn);
    FollowHidden(object, d);
    return ended;
}

void OnClipEnd(GameObject* object, HitModeObjectData* d)
{
    d->flags |= kHitModeAnimEnded;
    if (d->flags & kHitModeBroadcastPending)
    {
        d->flags &= ~kHitModeBroadcastPending;
        HavokUtils_HitModeObject_Broadcast(object, d->deferredArgument);
    }
    // A reset wins over a pending next clip.
    if (d->flags & kHitModeResetAtEnd)
        HavokUtils_HitModeObject_Hide(object);
    else if (d->flags & kHitModeNextClipAtEnd)
    {
        if (object->animSet)
            AnimSet_SwitchClip(object->animSet, d->nextClip);
        d->flags &= ~kHitModeNextClipAtEnd;
        // A knocked object rests inactive on its new clip, which lets the return timer start.
        if (d->flags & kHitModeKnocked)
            d->flags &= ~kHitModeActive;
    }
    // Must follow the knocked test above, since it clears that bit and the restart bit too; active
    // (0x2) and the bits from 0x200 up survive.
    d->flags &= ~kEndClears;
    HavokUtils_HitModeObject_ApplyMode(object, 0);
}

bool Inside(const Vector3d& p, const Vector3d& centre, const Vector3d& half)
{
    return std::fabs(p.x - centre.x) < half.x && std::fabs(p.y - centre.y) < half.y &&
           std::fabs(p.z - centre.z) < half.z;
}

// Measures to the toucher's position, not its extents, and the box stays on the world axes however
// the object is turned. Both limits are exclusive: with a squared radius of 9, an offset of (2, 0,
// 2) gives 8 and touches, while (3, 0, 0) gives 9 and does not.
void TestTouchers(GameObject* object, const HitModeObjectData* d, const HitModeModule* m)
{
    if (object->body || !(d->flags & kHitModeActive) ||
        (d->flags & (kHitModeClipped | kHitModeRestart | kHitModeKnocked)))
        return;
    Vector3d centre, up, forward;
    Object_GetPosition(object, &centre, &up, &forward);
    // A toucher's reaction may add touchers: walk by index.
    for (size_t i = 0; i < m->touchers.size(); ++i)
    {
        GameObject* toucher = m->touchers[i];
        Vector3d at, toucherUp, toucherForward, offset;
        Object_GetPosition(toucher, &at, &toucherUp, &toucherForward);
        Vec3_Sub(&offset, &at, &centre);
        const bool touched = d->touchBox ? Inside(at, centre, *d->touchBox) : Vec3_LengthSq(&offset) < d->touchRadiusSq;
        if (touched && toucher->callbacks.collision)
            toucher->callbacks.collision(toucher, object, 0);
    }
}
} // namespace

void HavokUtils_HitModeObject_Update(GameObject* object, void* data, uintptr_t)
{
    HitModeObjectData* d = HitMode_Data(object);
    HitModeModule* m = HitMode_Module();
    if (!d || !m)
        return;
    const float dt = data ? *static_cast<const float*>(data) : 0.0f;
    if (m->cycleFlags & 1u)
        Restart(object, d);
    // The swap waits until objectCount updates have passed, so bits collected midway through one
    // cycle hold for the whole of the next. With three objects, the third update still tests the
    // old flags above before it swaps them.
    if (++m->updateCounter >= m->objectCount)
    {
        m->updateCounter = 0;
        m->cycleFlags = m->collectingFlags;
        m->collectingFlags = 0;
    }
    DeliverMessages(object, d, m);
    if (!object->animSet && (d->flags & kHitModeResetAtEnd))
    {
        d->flags &= ~kHitModeResetAtEnd;
        HavokUtils_HitModeObject_Hide(object);
    }
    UpdateInactiveOrRoute(object, d, dt);
    if (!(d->flags & (kHitModeActive | kHitModeClipped)))
        return;
    d->flags &= ~kHitModeAnimEnded;
    bool frozen = false;
    // The clipped test matters for an object without a set, for which Animate reports an end
    // before it looks at any distance.
    if (Animate(object, d, m, dt, &frozen) && !(d->flags & kHitModeClipped))
        OnClipEnd(object, d);
    if (!frozen)
        TestTouchers(object, d, m);
}
