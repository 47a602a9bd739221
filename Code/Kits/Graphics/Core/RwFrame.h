// The graphics kit's frames (modelling matrices in a hierarchy) and its world.
#pragma once

#include "Kits/Graphics/Core/RwMaths.h"

struct RwFrame;
struct RpWorld;
struct RwCamera;

RwFrame* RwFrameCreate();
// Destroys the frame alone; its children become roots.
RwBool RwFrameDestroy(RwFrame* frame);
// Destroys the frame and every frame below it.
RwBool RwFrameDestroyHierarchy(RwFrame* frame);
// Links child as the first child of parent, taking it from its old parent.
RwFrame* RwFrameAddChild(RwFrame* parent, RwFrame* child);
RwFrame* RwFrameRemoveChild(RwFrame* child);
RwFrame* RwFrameGetParent(const RwFrame* frame);
// The frame's own matrix, relative to its parent.
RwMatrix* RwFrameGetMatrix(RwFrame* frame);
// The frame's matrix in the world: modelling times every parent's.
RwMatrix* RwFrameGetLTM(RwFrame* frame);
// Tells the objects on the frame and below it that it has moved.
RwFrame* RwFrameUpdateObjects(RwFrame* frame);

RwCamera* RwCameraSetFrame(RwCamera* camera, RwFrame* frame);
RwFrame* RwCameraGetFrame(const RwCamera* camera);

RpWorld* RpWorldCreate(const RwBBox* boundingBox);
// Cameras still in the world leave it.
RwBool RpWorldDestroy(RpWorld* world);
RpWorld* RpWorldAddCamera(RpWorld* world, RwCamera* camera);
RpWorld* RpWorldRemoveCamera(RpWorld* world, RwCamera* camera);
RwInt32 RpWorldGetNumCameras(const RpWorld* world);
RpWorld* RwCameraGetWorld(const RwCamera* camera);
