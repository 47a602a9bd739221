// The chase modes: the full chase with its line picks, tilt and shake, the
// simple chase on a leash, and the trackside cameras.
#include "Game/Camera/RaceCameraInternal.h"

#include "Game/Data/GameData.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <cmath>

namespace
{
// Wait between picks: short enough to test nearly every frame while something is in the way, four
// times a second while the line is clear.
constexpr float kPickHitInterval = 0.01f;
constexpr float kPickMissInterval = 0.25f;
// Smoothing scales the easing of position and view. It drops to 0.2 on a hit and climbs back
// towards 0.7 when clear.
constexpr float kSettledSmoothing = 0.7f;
constexpr float kPickHitSmoothing = 0.2f;

// Each axis of a towards b by its own share, none past b.
Vector3d Towards(const Vector3d& a, const Vector3d& b, float tx, float ty, float tz)
{
    return {Math_Lerp(a.x, b.x, std::min(tx, 1.0f)), Math_Lerp(a.y, b.y, std::min(ty, 1.0f)), Math_Lerp(a.z, b.z, std::min(tz, 1.0f))};
}

Vector3d Along(const Vector3d& from, const Vector3d& direction, float distance)
{
    return {from.x + direction.x * distance, from.y + direction.y * distance, from.z + direction.z * distance};
}

Vector3d Normalised(Vector3d v, const Vector3d& fallback)
{
    return Vec3_Normalize(&v) > 0.0f ? v : fallback;
}

// The chase point: the slot's offset behind the target, eased towards in the
// horizontal and the vertical at its own rates, at the slot's distance.
Vector3d ChasePoint(RaceCamera* c, uint32_t s, const TargetFrame& t, int pick, float dt)
{
    Vector3d desired;
    Node_LocalToWorld(c->targetNode, &desired, &c->offset[s]);
    // The node's full rotation would raise or sink the point as the target pitches, so the height
    // is set from the target's own height.
    desired.y = t.position.y + c->offset[s].y;
    // This path leaves desiredPosition and chaseDirection as they were.
    if (!pick || c->snap)
        return desired;
    // With smoothing 0.7 at 60 frames a second k is about 0.093, so the point covers 2.3% of the
    // way horizontally and 4.7% vertically.
    const float k = c->smoothing * 8.0f * dt;
    Vector3d chase = Towards(c->desiredPosition, desired, k * 0.25f, k * 0.5f, k * 0.25f);
    c->chaseDirection = RaceCamera_Direction(t.position, chase, c->chaseDirection);
    // Easing settles only the direction; the distance is put back to the slot's own, or the point
    // would cut inside the circle in a turn.
    chase = Along(t.position, c->chaseDirection, c->offsetDistance[s]);
    c->desiredPosition = desired;
    return chase;
}

// The line pick from the look point to the chase point, every interval; a
// wall between them brings the camera over it and closer.
void Pick(RaceCamera* c, const TargetFrame& t, Vector3d* look, Vector3d* chase, float dt)
{
    c->pickTimer = std::max(c->pickTimer - dt, 0.0f);
    // The exact comparison works because the line above clamps at 0.
    if (c->pickTimer == 0.0f || c->snap)
    {
        // Takes the interval the previous pick chose; this pick's result sets the wait after the
        // next one. Until then the stored hit and its point stay in use.
        c->pickTimer = c->pickInterval;
        Vector3d normal;
        c->pickHit = KhPick_LineTest(Objects_GetWorld(), look, chase, &c->pickHitPoint, &normal) != nullptr;
        c->pickInterval = c->pickHit ? kPickHitInterval : kPickMissInterval;
    }
    if (!c->pickHit)
    {
        // A gradual return: from 0.2, one frame of 1/60 s brings it to about 0.208.
        c->smoothing = Math_Lerp(c->smoothing, kSettledSmoothing, dt);
        return;
    }
    // The new chase point lies 2 units from the hit towards the look point and about 3 above it: a
    // hit at (0, 1, -4) with the look point straight ahead along z gives (0, 4, -2).
    const Vector3d d = RaceCamera_Direction(c->pickHitPoint, *look, c->chaseDirection);
    *chase = {c->pickHitPoint.x + d.x + d.x, c->pickHitPoint.y + d.y + 3.0f, c->pickHitPoint.z + d.z + d.z};
    *look = Towards(*look, t.position, 0.5f, 0.5f, 0.5f);
    c->smoothing = kPickHitSmoothing;
}

// A small random jolt of the position and the view, by the distance moved.
void Shake(RaceCamera* c, uint32_t s, Vector3d* p)
{
    // A camera that stands still does not shake, and a jump counts as no more than 2.5 units.
    const float m = c->shakeAmount[s] * std::min(Vec3_Distance(&c->cameraPosition, p), 2.5f);
    Vector3d r;
    Math_RandomVector(&r);
    r = Normalised(r, g_upAxis);
    Vec3_Scale(&r, &r, m * 0.03f);
    p->x += r.x / 2;
    p->y += r.y;
    p->z += r.z / 2;
    // The jolt r already carries m, so the kick to the view grows with its square. It is added to
    // the stored view, which the next update eases from.
    const float kick = m * 0.075f * 0.5f;
    c->viewDirection.x += r.x * kick;
    c->viewDirection.y += r.y * kick;
    c->viewDirection.z += r.z * kick;
}
} // namespace

void RaceCamera_UpdateFullChase(RaceCamera* c, float dt)
{
    const uint32_t s = c->slot;
    const int pick = c->pickOverride[s] != 0;
    // Read first, then reloaded, so an override lasts for one full chase.
    c->pickOverride[s] = c->doPick[s];
    const TargetFrame t = RaceCamera_Target(c, 1);

    Vector3d chase = ChasePoint(c, s, t, pick, dt);
    Vector3d look = RaceCamera_FromTarget(t, c->interestOffset[s]);
    Vector3d p;
    if (pick)
    {
        Pick(c, t, &look, &chase, dt);
        if (c->snap)
            p = chase;
        else
        {
            const float k = c->smoothing * 8.0f * dt;
            const float drop = Game_GetHumanPlayerCount() < 2 ? c->dropValue : 0.0f;
            p = Towards(c->cameraPosition, c->desiredPosition, k * 0.25f, k * 0.25f, k * 0.25f);
            // Below this floor the camera is pulled up at sixteen times the normal share instead
            // of being clamped, which avoids a visible step. The allowance applies only with fewer
            // than two human players.
            const float floor = c->desiredPosition.y - drop;
            if (p.y < floor)
                p.y = Math_Lerp(p.y, floor, std::min(4.0f * k, 1.0f));
        }
    }
    else
    {
        const float speed = std::min(c->linearSpeed[s], 1.0f);
        // Slot 0 scales with time: its default speed is capped at 1, giving a share of about 0.42
        // at 60 frames a second. In the other slots the speed is the share itself, so the default
        // 10 locks the camera to its point.
        const float t0 = s == 0 ? dt * 25.0f * speed : speed;
        p = Towards(c->cameraPosition, chase, t0, t0, t0);
        c->smoothing = s == 0 ? 1.0f : speed;
    }

    // Never farther than the slot allows.
    const float limit = c->distanceFactor[s] * c->offsetDistance[s];
    if (Vec3_Distance(&t.position, &p) > limit)
        p = Along(t.position, RaceCamera_Direction(t.position, p, c->chaseDirection), limit);

    Vector3d d = RaceCamera_Direction(p, look, c->viewDirection);
    Vector3d u = g_upAxis;
    // Slot 1 takes the target's facing and up outright; slots 2 and 3 blend by their tilt. Slot 0
    // keeps looking at its look point and leans only its up, and only while picking.
    if (s != 0)
    {
        const float tilt = s == 1 ? 1.0f : c->tiltAmount[s];
        Vec3_Lerp(&d, &d, &t.facing, tilt);
        Vec3_Lerp(&u, &g_upAxis, &t.up, tilt);
    }
    else if (c->doPick[0] && pick)
        Vec3_Lerp(&u, &g_upAxis, &t.up, c->tiltAmount[0]);
    // Blending shortens a vector and can cancel opposite ones altogether, so the last view stands
    // in.
    d = Normalised(d, c->viewDirection);
    u = Normalised(u, g_upAxis);

    if (c->snap)
    {
        c->viewDirection = d;
        c->viewUp = u;
    }
    else
    {
        // These shares are per update: smoothing 0.7 turns the view 28% of the way horizontally
        // and 14% vertically.
        c->viewDirection = Towards(c->viewDirection, d, c->smoothing * 0.4f, c->smoothing * 0.2f, c->smoothing * 0.4f);
        const float k = c->smoothing * 0.5f;
        c->viewUp = Towards(c->viewUp, u, k, k, k);
    }
    // Comes after the distance limit, so the jolt may carry the camera slightly past it.
    if (c->shakeAmount[s] != 0.0f)
        Shake(c, s, &p);

    RaceCamera_Place(c, p, c->viewDirection, c->viewUp);
    c->cameraPosition = p;
    c->snap = 0;
}

void RaceCamera_UpdateSimpleChase(RaceCamera* c, float dt)
{
    const uint32_t s = c->slot;
    const TargetFrame t = RaceCamera_Target(c, 0);
    Vector3d desired = RaceCamera_FromTarget(t, c->offset[s]);
    desired.y = t.position.y + c->offset[s].y;
    Vector3d from;
    // Starts from where the node really is, not from cameraPosition, so it carries on from
    // whichever mode placed it last.
    Node_GetWorldPosition(c->frameNode, &from);
    const float k = c->linearSpeed[s] * dt;
    Vector3d p = Towards(from, desired, k, k, k);
    // The leash runs from the desired point, not the target. radius and radiusSquared must be kept
    // in step.
    if (Vec3_DistanceSq(&p, &desired) > c->radiusSquared[s])
        p = Along(desired, RaceCamera_Direction(desired, p, c->chaseDirection), c->radius[s]);
    const Vector3d look = RaceCamera_FromTarget(t, c->interestOffset[s]);
    RaceCamera_Place(c, p, RaceCamera_Direction(p, look, c->viewDirection), g_upAxis);
    // Stores the target's axes, not the view just placed; a later full chase eases from these.
    c->viewDirection = t.facing;
    c->viewUp = t.up;
}

void RaceCamera_UpdateTrackCam(RaceCamera* c, float dt)
{
    TrackCamEntry& e = *c->trackCamCurrent;
    const float io = Game_GetViewportCount() < 2 ? e.interestOffsetSingle : e.interestOffsetMulti;
    // Equals 1 at 30 frames a second, so the damping values are shares per thirtieth of a second.
    const float f = 30.0f * dt;
    const Vector3d& look = c->trackCamLookPoint;
    // A reference: the changes below are the camera's memory between updates.
    Vector3d& p = c->trackCamPosition;
    if (e.snap)
    {
        const Matrix& m = c->trackCamMatrix;
        // Starts 5 to the vehicle's right and 5 ahead, about 7 units away.
        p = {look.x + 5 * m.right.x + 5 * m.at.x, look.y + 5 * m.right.y + 5 * m.at.y,
             look.z + 5 * m.right.z + 5 * m.at.z};
        e.snap = 0;
    }
    else
    {
        // Moves only outside the ring between the two circles. With an outer circle of 20, damping
        // 0.1 and f 0.5, a distance of 24 closes by 4 * 0.1 * 0.5 = 0.2.
        const float h = std::hypot(look.x - p.x, look.z - p.z);
        const Vector3d toward = RaceCamera_Direction(p, look, c->viewDirection);
        float move = 0.0f;
        if (h > e.outerCircle)
            move = (h - e.outerCircle) * e.innerCircleDamping * f;
        else if (h < e.innerCircle)
            move = -(e.innerCircle - h) * e.innerCircleDamping * f;
        p = Along(p, toward, move);
        // Eases to trackHeight above the vehicle, following it up and down hills.
        p.y += (e.trackHeight + look.y - p.y) * e.trackHeightDamping * f;
    }
    // Look a little past the vehicle, away from the camera.
    Vector3d flat = {look.x - p.x, 0.0f, look.z - p.z};
    // Directly above or below the vehicle there is no horizontal direction; the zero vector then
    // aims at the vehicle itself.
    flat = Normalised(flat, Vector3d{0, 0, 0});
    const Vector3d past = Along(look, flat, io);
    const Vector3d at = RaceCamera_Direction(p, past, c->viewDirection);
    RaceCamera_Place(c, p, at, g_upAxis);
    c->viewDirection = at;
}
