// The race camera's record, shared by the camera module's sources only.
#pragma once

#include "Game/Camera/RaceCamera.h"

#include <cassert>

struct TrackCamEntry
{
    uint32_t snap;
    uint32_t enabled; // only an entry with "InnerCircle" is
    float innerCircle;
    float innerCircleDamping;
    float outerCircle;
    float outerCircleDamping; // read, not used
    float trackHeight;
    float trackHeightDamping;
    float interestOffsetSingle;
    float interestOffsetMulti;
};

struct RaceCamera
{
    Node* frameNode;  // the player's scene frame: the camera places it
    Node* targetNode; // what it follows
    Vector3d offset[kRaceCameraSlots]; // in the target's frame
    float offsetDistance[kRaceCameraSlots];
    float distanceFactor[kRaceCameraSlots];
    Vector3d interestOffset[kRaceCameraSlots];
    float linearSpeed[kRaceCameraSlots];
    float tiltAmount[kRaceCameraSlots];
    float shakeAmount[kRaceCameraSlots];
    Vector3d cameraPosition; // where it was put last
    Vector3d viewDirection;  // smoothed
    Vector3d viewUp;
    Vector3d desiredPosition; // the chase's latest
    Vector3d chaseDirection;  // the last usable direction from the target to the chase point
    uint32_t mode;
    Vector3d offsetRear;
    Vector3d interestOffsetRear;
    uint32_t fixedPointIndex;
    uint32_t snap; // the next update places the camera without smoothing
    uint32_t slot;
    uint32_t doPick[kRaceCameraSlots];
    uint32_t pickOverride[kRaceCameraSlots]; // lasts one update
    uint32_t useSlot[kRaceCameraSlots];
    uint32_t simple;
    float radius[kRaceCameraSlots];
    float radiusSquared[kRaceCameraSlots];
    float smoothing;
    float dropValue;
    float pickInterval;
    float pickTimer;
    uint32_t pickHit;
    Vector3d pickHitPoint;
    Scene* animScene;
    uint32_t trackCamEnabled;
    uint32_t trackCamOverride;
    uint32_t trackCamCount;
    uint32_t trackCamIndex;
    Vector3d trackCamPosition;
    Vector3d trackCamLookPoint;
    Matrix trackCamMatrix;
    TrackCamEntry* trackCamCurrent; // none until an enabled entry is selected
    TrackCamEntry trackCams[kTrackCameras];
    uint32_t rearCamEnabled;
    uint32_t autoRearCamEnabled;
};

// The modes' updates, each with the capped frame time.
void RaceCamera_UpdateFullChase(RaceCamera* camera, float dt);
void RaceCamera_UpdateSimpleChase(RaceCamera* camera, float dt);
void RaceCamera_UpdateTrackCam(RaceCamera* camera, float dt);
void RaceCamera_UpdateRearView(RaceCamera* camera);
// 0 when the level placed no fixed points.
int RaceCamera_UpdateFixedPoints(RaceCamera* camera);
void RaceCamera_UpdateWatch(RaceCamera* camera);
void RaceCamera_UpdateAnimated(RaceCamera* camera);

// Geometry shared by the modes.
struct TargetFrame
{
    Vector3d position; // T: the target's world position
    Vector3d facing;   // A: its world facing, unit
    Vector3d up;       // its world up, unit
    Matrix h;          // its world rotation with the up row upright
};
// flat: the facing and right rows of h flattened onto the ground too.
TargetFrame RaceCamera_Target(const RaceCamera* camera, int flat);
// T + h × v.
Vector3d RaceCamera_FromTarget(const TargetFrame& t, const Vector3d& v);
// The unit vector from a to b, or the fallback when they (nearly) meet.
Vector3d RaceCamera_Direction(const Vector3d& a, const Vector3d& b, const Vector3d& fallback);
// The frame at p looking along at with the up; an unusable at (none, or
// along up) keeps the frame's orientation.
void RaceCamera_Place(RaceCamera* camera, const Vector3d& p, const Vector3d& at, const Vector3d& up);
