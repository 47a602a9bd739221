// The graphics kit's rasters and cameras: render targets, sub-rasters, view
// windows and projections, clears and present.
#pragma once

#include "Kits/Graphics/Core/RwMaths.h"

struct RwRGBA
{
    RwUInt8 red;
    RwUInt8 green;
    RwUInt8 blue;
    RwUInt8 alpha;
};

struct RwRect
{
    RwInt32 x;
    RwInt32 y;
    RwInt32 w;
    RwInt32 h;
};

enum RwRasterType : RwInt32
{
    rwRASTERTYPENORMAL = 0x00,
    rwRASTERTYPEZBUFFER = 0x01,
    rwRASTERTYPECAMERA = 0x02,
    rwRASTERTYPETEXTURE = 0x04,
    rwRASTERTYPECAMERATEXTURE = 0x05,
    rwRASTERTYPEMASK = 0x07,
    rwRASTERDONTALLOCATE = 0x80,
};

// Formats of texture rasters. The device keeps every texture as red, green,
// blue and alpha bytes; the format records what was asked.
enum : RwInt32
{
    rwRASTERFORMATDEFAULT = 0x0000,
    rwRASTERFORMAT1555 = 0x0100,
    rwRASTERFORMAT565 = 0x0200,
    rwRASTERFORMAT4444 = 0x0300,
    rwRASTERFORMAT8888 = 0x0500, // texture pixels: red, green, blue, alpha bytes
    rwRASTERFORMAT888 = 0x0600,
    rwRASTERFORMATPIXELFORMATMASK = 0x0F00,
    rwRASTERFORMATAUTOMIPMAP = 0x1000, // the kit makes the smaller levels
    rwRASTERFORMATPAL8 = 0x2000,
    rwRASTERFORMATPAL4 = 0x4000,
    rwRASTERFORMATMIPMAP = 0x8000,
};

enum : RwInt32
{
    rwRASTERLOCKWRITE = 0x1,
    rwRASTERLOCKREAD = 0x2,
};

enum : RwInt32
{
    rwCAMERACLEARIMAGE = 0x1,
    rwCAMERACLEARZ = 0x2,
};

enum : RwUInt32
{
    rwRASTERFLIPDONTWAIT = 0,
    rwRASTERFLIPWAITVSYNC = 1,
};

enum RwCameraProjection : RwInt32
{
    rwPERSPECTIVE = 1,
    rwPARALLEL = 2,
};

struct RwRaster;
struct RwCamera;
struct RwFrame;

// Rasters: pixel buffers. Camera rasters are drawn into, z-buffer rasters hold
// depth, texture rasters are drawn with; a camera texture is both. With
// rwRASTERDONTALLOCATE the raster has no pixels until it is made a sub-raster.
RwRaster* RwRasterCreate(RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 flags);
RwBool RwRasterDestroy(RwRaster* raster);
// Makes raster the rectangle of parent's pixels (clipped to the parent).
RwRaster* RwRasterSubRaster(RwRaster* raster, RwRaster* parent, const RwRect* rect);
RwRaster* RwRasterGetParent(const RwRaster* raster);
RwInt32 RwRasterGetWidth(const RwRaster* raster);
RwInt32 RwRasterGetHeight(const RwRaster* raster);
RwInt32 RwRasterGetType(const RwRaster* raster);
RwInt32 RwRasterGetDepth(const RwRaster* raster);
// The format flags it was created with.
RwInt32 RwRasterGetFormat(const RwRaster* raster);
// A texture raster with a pixel whose alpha is below 255, as last unlocked.
RwBool RwRasterHasAlpha(const RwRaster* raster);
// Rectangle of the raster in its topmost parent's pixels.
RwRect* RwRasterGetRect(const RwRaster* raster, RwRect* out);
// Texture rasters: rows top down, four bytes a pixel; unlock hands them to the device.
RwUInt8* RwRasterLock(RwRaster* raster, RwUInt8 level, RwInt32 lockMode);
RwRaster* RwRasterUnlock(RwRaster* raster);
RwInt32 RwRasterGetStride(const RwRaster* raster);
// Reads width by height pixels at (x, y), rows top down, into out.
RwBool RwRasterReadPixels(RwRaster* raster, RwInt32 x, RwInt32 y, RwInt32 width, RwInt32 height, RwRGBA* out);
// Raster drawing goes into the camera raster on top of the context stack.
RwRaster* RwRasterPushContext(RwRaster* raster);
RwRaster* RwRasterPopContext();
RwRaster* RwRasterGetCurrentContext();
// Clears the context raster to a packed colour (alpha, red, green, blue from the top byte).
RwBool RwRasterClear(RwUInt32 pixelValue);
// Draws a camera raster of another buffer stretched over rect of the context.
RwRaster* RwRasterRenderScaled(RwRaster* raster, const RwRect* rect);

RwCamera* RwCameraCreate();
RwBool RwCameraDestroy(RwCamera* camera);
RwCamera* RwCameraSetRaster(RwCamera* camera, RwRaster* raster);
RwRaster* RwCameraGetRaster(const RwCamera* camera);
RwCamera* RwCameraSetZRaster(RwCamera* camera, RwRaster* raster);
RwRaster* RwCameraGetZRaster(const RwCamera* camera);

// The view window is the half-size of the view at distance 1. A negative
// horizontal half-size puts the frame's right row on the right of the picture;
// a positive one mirrors it.
RwCamera* RwCameraSetViewWindow(RwCamera* camera, const RwV2d* viewWindow);
const RwV2d* RwCameraGetViewWindow(const RwCamera* camera);
RwCamera* RwCameraSetNearClipPlane(RwCamera* camera, RwReal distance);
RwReal RwCameraGetNearClipPlane(const RwCamera* camera);
RwCamera* RwCameraSetFarClipPlane(RwCamera* camera, RwReal distance);
RwReal RwCameraGetFarClipPlane(const RwCamera* camera);
RwCamera* RwCameraSetProjection(RwCamera* camera, RwCameraProjection projection);
RwCameraProjection RwCameraGetProjection(const RwCamera* camera);
// Linear fog runs from this distance to the far clip plane.
RwCamera* RwCameraSetFogDistance(RwCamera* camera, RwReal distance);
RwReal RwCameraGetFogDistance(const RwCamera* camera);
// The view volume's corners in the world: four on the near plane, then the
// same four on the far plane.
RwBool RwCameraGetFrustumCorners(RwCamera* camera, RwV3d corners[8]);
// The world-space segment from the near to the far plane through a pixel of
// the camera's raster (x right, y down).
RwLine* RwCameraCalcPixelRay(RwCamera* camera, RwLine* line, const RwV2d* pixel);

// One camera is updated at a time; drawing goes to the updating camera.
RwCamera* RwCameraBeginUpdate(RwCamera* camera);
RwCamera* RwCameraEndUpdate(RwCamera* camera);
RwCamera* RwCameraGetCurrentCamera();
// Clears the camera's rasters: the image to the colour, the depth to far.
RwCamera* RwCameraClear(RwCamera* camera, const RwRGBA* colour, RwInt32 clearMode);
// Shows the camera's raster in the window, stretched over it.
RwCamera* RwCameraShowRaster(RwCamera* camera, void* window, RwUInt32 flags);
