// The race camera: moves a racer's scene frame (the node that carries its
// view's camera) around the node it follows, in one of five modes: a chase
// (full, simple, or from a trackside camera), a rear view, a tour of the
// level's fixed camera points, a watch from where it stands, and an animated
// camera of a scene. Four view slots, each with its own offsets, speeds and
// switches from the vehicle configuration's "Camera" block, are chosen with
// the driver's ChangeView action; RearView looks back.
#pragma once

#include "Engine/Base/Maths.h"

#include <cstdint>

struct ConfigEntry;
struct GameObject;
struct Node;
struct RaceCamera;
struct Scene;

constexpr uint32_t kRaceCameraSlots = 4;
constexpr uint32_t kTrackCameras = 3;
constexpr uint32_t kFixedCameraPoints = 100;

// Modes.
enum : uint32_t
{
    kRaceCameraChase,
    kRaceCameraRearView,
    kRaceCameraFixedPoints,
    kRaceCameraWatch,
    kRaceCameraAnimated,
};

// On the player's scene frame (Game_GetFrame), following the objects' root
// node, with every slot at its defaults; none when out of memory.
RaceCamera* RaceCamera_Create(int32_t playerIndex);
// Clears the caller's pointer.
void RaceCamera_Destroy(RaceCamera** camera);

// The vehicle configuration's "KhRaycastVehicle::Camera" block and its
// "TrackCam" cameras, over the defaults; with exactly two human players the
// slots are made wide and low. The racer's fixed offset goes to fixedOffset.
// Starts in slot 0.
void RaceCamera_ReadConfig(RaceCamera* camera, ConfigEntry* config, uint32_t humanPlayers, Vector3d* fixedOffset);

// Once a frame, after the track camera's look point is written; dt is
// capped at 0.1 s.
void RaceCamera_Update(RaceCamera* camera, float dt);
// Where the track cameras look: the vehicle's world position and matrix.
void RaceCamera_SetTrackCamLook(RaceCamera* camera, const Vector3d* point, const Matrix* matrix);
// Mode 2 also starts the tour at its first point.
void RaceCamera_SetMode(RaceCamera* camera, uint32_t mode);
uint32_t RaceCamera_GetMode(const RaceCamera* camera);
// Behind the target at once, in the chase.
void RaceCamera_Reset(RaceCamera* camera);
// A human's view switching (ChangeView, RearView, reversing), from the
// vehicle object's actions and view fields.
void RaceCamera_UpdateViewControl(RaceCamera* camera, GameObject* vehicle);
// Track camera i becomes current when it is enabled.
void RaceCamera_SelectTrackCam(RaceCamera* camera, uint32_t index);
void RaceCamera_NextTrackCam(RaceCamera* camera);
void RaceCamera_SetAnimScene(RaceCamera* camera, Scene* scene);

// The level's fixed camera points, one table for every camera: point index
// (0..99; others are ignored) and one more in the count.
void RaceCamera_AddFixedPoint(const Vector3d* position, uint32_t index);
void RaceCamera_FreeFixedPoints();

// Settings; slot is 0..3.
void RaceCamera_SetTarget(RaceCamera* camera, Node* target);
// Also its length as the slot's distance, and a distance factor of 1.1.
void RaceCamera_SetOffset(RaceCamera* camera, const Vector3d* offset, uint32_t slot);
// The offset and its length, not the distance factor.
void RaceCamera_SetTwoPlayerOffset(RaceCamera* camera, const Vector3d* offset, uint32_t slot);
void RaceCamera_SetInterestOffset(RaceCamera* camera, const Vector3d* offset, uint32_t slot);
void RaceCamera_SetLinearSpeed(RaceCamera* camera, float speed, uint32_t slot);
void RaceCamera_SetDistanceFactor(RaceCamera* camera, float factor, uint32_t slot);
void RaceCamera_SetDoPick(RaceCamera* camera, uint32_t on, uint32_t slot);
// For the next update only.
void RaceCamera_SetPickOverride(RaceCamera* camera, uint32_t on, uint32_t slot);
void RaceCamera_SetUseSlot(RaceCamera* camera, uint32_t on, uint32_t slot);
void RaceCamera_SetTilt(RaceCamera* camera, float tilt, uint32_t slot);
void RaceCamera_SetShake(RaceCamera* camera, float shake, uint32_t slot);
void RaceCamera_SetDropValue(RaceCamera* camera, float drop);
void RaceCamera_SetOffsetRear(RaceCamera* camera, const Vector3d* offset);
void RaceCamera_SetInterestOffsetRear(RaceCamera* camera, const Vector3d* offset);
void RaceCamera_SetSlot(RaceCamera* camera, uint32_t slot);
uint32_t RaceCamera_GetSlot(const RaceCamera* camera);
void RaceCamera_EnableRearCam(RaceCamera* camera);
void RaceCamera_DisableRearCam(RaceCamera* camera);
void RaceCamera_SetAutoRearCam(RaceCamera* camera, uint32_t on);
uint32_t RaceCamera_IsRearCamEnabled(const RaceCamera* camera);
uint32_t RaceCamera_IsAutoRearCamEnabled(const RaceCamera* camera);
