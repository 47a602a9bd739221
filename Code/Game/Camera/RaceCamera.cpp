// The race camera's record: creation with its defaults, the settings, the
// choice of mode each update, the reset behind the target, the track cameras'
// selection and the geometry the modes share.
#include "Game/Camera/RaceCameraInternal.h"

#include "Engine/Base/Memory.h"
#include "Game/Setup/Startup.h"
#include "Objects/Core/Object.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <cmath>

namespace
{
// Longest step an update eases over: after a 0.5 s stall the camera moves as if 0.1 s had passed.
constexpr float kMaxFrameTime = 0.1f;
// Compared with squared lengths, so a vector shorter than about 0.001 counts as having no
// direction.
constexpr float kNearlyZero = 1.0e-6f;

constexpr Vector3d kDefaultOffsets[kRaceCameraSlots] = {{0, 4.5f, -8}, {0, 3, -1}, {0, 4.75f, -1}, {0, 0, 0}};
constexpr Vector3d kDefaultInterests[kRaceCameraSlots] = {{0, 4, 2.8f}, {0, 3, 0.5f}, {0, 4, 2}, {0, 0, 0}};
constexpr float kDefaultLinearSpeeds[kRaceCameraSlots] = {2, 10, 10, 0};

// With asserts compiled out the slot goes unchecked and unused, hence the cast; callers must keep
// it below kRaceCameraSlots themselves.
RaceCamera& Checked(RaceCamera* camera, uint32_t slot)
{
    assert(camera && slot < kRaceCameraSlots);
    (void)slot;
    return *camera;
}

// Guards every normalise that follows it against a zero, infinite or NaN vector.
bool Usable(const Vector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && Vec3_LengthSq(&v) > kNearlyZero;
}
} // namespace

RaceCamera* RaceCamera_Create(int32_t playerIndex)
{
    // The zeroed memory supplies what is not set below: chase mode, slot 0 and no current track
    // camera.
    auto* c = static_cast<RaceCamera*>(Mem_Calloc(sizeof(RaceCamera), alignof(RaceCamera)));
    if (!c)
        return nullptr;
    c->frameNode = Game_GetFrame(playerIndex);
    c->targetNode = Objects_GetRootNode();
    for (uint32_t s = 0; s < kRaceCameraSlots; ++s)
    {
        // Goes through the setter so that the distance and its factor match the offset: slot 0
        // gets a length of about 9.18 and a factor of 1.1, which lets the full chase stray about
        // 10.1 from the target.
        RaceCamera_SetOffset(c, &kDefaultOffsets[s], s);
        c->interestOffset[s] = kDefaultInterests[s];
        c->linearSpeed[s] = kDefaultLinearSpeeds[s];
        c->tiltAmount[s] = 0.5f;
        c->doPick[s] = 1;
        c->pickOverride[s] = 1;
        c->useSlot[s] = 1;
    }
    c->dropValue = 0.5f;
    c->offsetRear = {0, 5, 25};
    c->interestOffsetRear = {0, 3, 0};
    c->rearCamEnabled = 1;
    c->autoRearCamEnabled = 1;
    // Makes the first full chase jump to its place instead of easing in from the origin.
    c->snap = 1;
    c->pickTimer = Math_RandomRange(0.0f, 0.5f);
    c->viewDirection = {0, 0, 1};
    c->viewUp = g_upAxis;
    c->chaseDirection = {0, 0, -1};
    return c;
}

void RaceCamera_Destroy(RaceCamera** camera)
{
    if (!camera)
        return;
    Mem_Free(*camera);
    *camera = nullptr;
}

// Runs one mode's handler. Chase mode, an unknown mode and a tour without points all reach the
// choice at the end, where a selected track camera wins over the simple chase and the simple chase
// over the full one.
void RaceCamera_Update(RaceCamera* camera, float dt)
{
    if (!camera || !camera->frameNode || !camera->targetNode)
        return;
    dt = std::min(dt, kMaxFrameTime);
    switch (camera->mode)
    {
    case kRaceCameraRearView:
        RaceCamera_UpdateRearView(camera);
        return;
    case kRaceCameraFixedPoints:
        if (RaceCamera_UpdateFixedPoints(camera))
            return;
        break; // no points: the chase
    case kRaceCameraWatch:
        RaceCamera_UpdateWatch(camera);
        return;
    case kRaceCameraAnimated:
        RaceCamera_UpdateAnimated(camera);
        return;
    default:
        break;
    }
    if (camera->trackCamEnabled && camera->trackCamCurrent)
        RaceCamera_UpdateTrackCam(camera, dt);
    else if (camera->simple)
        RaceCamera_UpdateSimpleChase(camera, dt);
    else
        RaceCamera_UpdateFullChase(camera, dt);
}

void RaceCamera_SetTrackCamLook(RaceCamera* camera, const Vector3d* point, const Matrix* matrix)
{
    camera->trackCamLookPoint = *point;
    camera->trackCamMatrix = *matrix;
}

void RaceCamera_SetMode(RaceCamera* camera, uint32_t mode)
{
    camera->mode = mode;
    // Happens on every call, so setting the mode again while it is active restarts the tour.
    if (mode == kRaceCameraFixedPoints)
        camera->fixedPointIndex = 0;
}

uint32_t RaceCamera_GetMode(const RaceCamera* camera)
{
    return camera->mode;
}

// Places the camera at once and stores the result as the state that easing starts from, rather
// than waiting for an update. The slot is kept. Snap stays set, so the next full chase jumps as
// well.
void RaceCamera_Reset(RaceCamera* camera)
{
    // A track camera has its own snap flag; without this it would ease over from where it last
    // stood.
    if (camera->trackCamEnabled && camera->trackCamCurrent)
        camera->trackCamCurrent->snap = 1;
    if (camera->frameNode && camera->targetNode)
    {
        const uint32_t s = camera->slot;
        const TargetFrame t = RaceCamera_Target(camera, 0);
        const Vector3d look = RaceCamera_FromTarget(t, camera->interestOffset[s]);
        TargetFrame fromLook = t;
        // The offset is added from the look point, not from the target. For a level target in slot
        // 0 with the defaults, that is 4 + 4.5 = 8.5 up and 2.8 - 8 = 5.2 behind, against 4.5 and
        // 8 in the chase.
        fromLook.position = look;
        const Vector3d p = RaceCamera_FromTarget(fromLook, camera->offset[s]);
        const Vector3d d = RaceCamera_Direction(p, look, camera->viewDirection);
        RaceCamera_Place(camera, p, d, g_upAxis);
        camera->cameraPosition = p;
        camera->viewDirection = d;
        camera->desiredPosition = p;
    }
    camera->viewUp = g_upAxis;
    camera->mode = kRaceCameraChase;
    camera->pickHit = 0;
    camera->snap = 1;
}

void RaceCamera_SelectTrackCam(RaceCamera* camera, uint32_t index)
{
    // Stored even when the camera is refused, so that RaceCamera_NextTrackCam can step past a
    // disabled one; the current camera then stays as it was.
    camera->trackCamIndex = index;
    if (index < kTrackCameras && camera->trackCams[index].enabled)
        camera->trackCamCurrent = &camera->trackCams[index];
}

void RaceCamera_NextTrackCam(RaceCamera* camera)
{
    const uint32_t next = camera->trackCamIndex + 1;
    // Wraps to 0 at the count: with 3 cameras, 2 is followed by 0. One call tries one camera, so a
    // disabled one takes another call to pass.
    RaceCamera_SelectTrackCam(camera, next >= camera->trackCamCount ? 0 : next);
}

void RaceCamera_SetAnimScene(RaceCamera* camera, Scene* scene)
{
    camera->animScene = scene;
}

void RaceCamera_SetTarget(RaceCamera* camera, Node* target)
{
    // Does not ask for a snap: the full chase eases over to the new target unless RaceCamera_Reset
    // follows.
    camera->targetNode = target;
}

void RaceCamera_SetOffset(RaceCamera* camera, const Vector3d* offset, uint32_t slot)
{
    RaceCamera_SetTwoPlayerOffset(camera, offset, slot);
    // Overwrites any earlier factor, so RaceCamera_SetDistanceFactor has to be called after this.
    camera->distanceFactor[slot] = 1.1f;
}

void RaceCamera_SetTwoPlayerOffset(RaceCamera* camera, const Vector3d* offset, uint32_t slot)
{
    RaceCamera& c = Checked(camera, slot);
    c.offset[slot] = *offset;
    // Must change together with the offset: the full chase uses it both as its following distance
    // and as the base of its limit.
    c.offsetDistance[slot] = Vec3_Length(offset);
}

void RaceCamera_SetInterestOffset(RaceCamera* camera, const Vector3d* offset, uint32_t slot)
{
    Checked(camera, slot).interestOffset[slot] = *offset;
}

void RaceCamera_SetLinearSpeed(RaceCamera* camera, float speed, uint32_t slot)
{
    Checked(camera, slot).linearSpeed[slot] = speed;
}

void RaceCamera_SetDistanceFactor(RaceCamera* camera, float factor, uint32_t slot)
{
    Checked(camera, slot).distanceFactor[slot] = factor;
}

void RaceCamera_SetDoPick(RaceCamera* camera, uint32_t on, uint32_t slot)
{
    Checked(camera, slot).doPick[slot] = on;
}

void RaceCamera_SetPickOverride(RaceCamera* camera, uint32_t on, uint32_t slot)
{
    // The full chase uses this up and reloads it from doPick; the simple and track chases leave it
    // waiting.
    Checked(camera, slot).pickOverride[slot] = on;
}

void RaceCamera_SetUseSlot(RaceCamera* camera, uint32_t on, uint32_t slot)
{
    Checked(camera, slot).useSlot[slot] = on;
}

void RaceCamera_SetTilt(RaceCamera* camera, float tilt, uint32_t slot)
{
    Checked(camera, slot).tiltAmount[slot] = tilt;
}

void RaceCamera_SetShake(RaceCamera* camera, float shake, uint32_t slot)
{
    Checked(camera, slot).shakeAmount[slot] = shake;
}

void RaceCamera_SetDropValue(RaceCamera* camera, float drop)
{
    camera->dropValue = drop;
}

void RaceCamera_SetOffsetRear(RaceCamera* camera, const Vector3d* offset)
{
    camera->offsetRear = *offset;
}

void RaceCamera_SetInterestOffsetRear(RaceCamera* camera, const Vector3d* offset)
{
    camera->interestOffsetRear = *offset;
}

void RaceCamera_SetSlot(RaceCamera* camera, uint32_t slot)
{
    Checked(camera, slot).slot = slot;
}

uint32_t RaceCamera_GetSlot(const RaceCamera* camera)
{
    return camera->slot;
}

void RaceCamera_EnableRearCam(RaceCamera* camera)
{
    camera->rearCamEnabled = 1;
}

void RaceCamera_DisableRearCam(RaceCamera* camera)
{
    camera->rearCamEnabled = 0;
}

void RaceCamera_SetAutoRearCam(RaceCamera* camera, uint32_t on)
{
    camera->autoRearCamEnabled = on;
}

uint32_t RaceCamera_IsRearCamEnabled(const RaceCamera* camera)
{
    return camera->rearCamEnabled;
}

uint32_t RaceCamera_IsAutoRearCamEnabled(const RaceCamera* camera)
{
    return camera->autoRearCamEnabled;
}

// Gives the target's position, its unit facing and up, and a matrix h for turning offsets. Facing
// and up keep the target's real pitch and roll for the tilt; h is levelled by degrees.
TargetFrame RaceCamera_Target(const RaceCamera* camera, int flat)
{
    Matrix world;
    Node_GetWorldMatrix(camera->targetNode, &world);
    TargetFrame t;
    t.position = world.pos;
    t.facing = world.at;
    t.up = world.up;
    Vec3_Normalize(&t.facing);
    Vec3_Normalize(&t.up);
    t.h = world;
    // RaceCamera_FromTarget adds the position itself, so h holds rotation only.
    t.h.pos = {0, 0, 0};
    // Once the target leans, an offset's height is measured along the world's up instead of the
    // target's.
    if (t.h.up.y < 1.0f)
        t.h.up = g_upAxis;
    if (flat)
    {
        // A target pointing straight up or down keeps its unflattened rows.
        Vector3d at = {t.h.at.x, 0, t.h.at.z}, right = {t.h.right.x, 0, t.h.right.z};
        // Both rows are replaced or neither. A facing of (0, 0.6, 0.8) becomes (0, 0, 1), so an
        // offset of 8 behind stays 8 on the ground rather than shrinking to 6.4 on a slope.
        if (Usable(at) && Usable(right))
        {
            Vec3_Normalize(&at);
            Vec3_Normalize(&right);
            t.h.at = at;
            t.h.right = right;
        }
    }
    return t;
}

Vector3d RaceCamera_FromTarget(const TargetFrame& t, const Vector3d& v)
{
    const Matrix& h = t.h;
    // x runs along right, y along up and z along facing, so a negative z lies behind the target.
    return {t.position.x + v.x * h.right.x + v.y * h.up.x + v.z * h.at.x,
            t.position.y + v.x * h.right.y + v.y * h.up.y + v.z * h.at.y,
            t.position.z + v.x * h.right.z + v.y * h.up.z + v.z * h.at.z};
}

Vector3d RaceCamera_Direction(const Vector3d& a, const Vector3d& b, const Vector3d& fallback)
{
    Vector3d d;
    Vec3_Sub(&d, &b, &a);
    // Points that coincide give no direction; callers pass the last good one to hold the view
    // steady.
    if (!Usable(d))
        return fallback;
    Vec3_Normalize(&d);
    return d;
}

void RaceCamera_Place(RaceCamera* camera, const Vector3d& p, const Vector3d& at, const Vector3d& up)
{
    // A position that is not finite leaves the node wholly untouched; a bad direction further down
    // still lets the move stand and keeps the old orientation.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return;
    Node_SetPosition(camera->frameNode, &p);
    Vector3d a = at, u = up, right;
    if (!Usable(a) || !Usable(u))
        return;
    Vec3_Normalize(&a);
    Vec3_Normalize(&u);
    Vec3_Cross(&right, &u, &a);
    // The cross product serves only as a test: it vanishes when the view is parallel to up, where
    // no orientation is defined.
    if (!Usable(right))
        return;
    Node_SetOrientation(camera->frameNode, &a, &u);
}
