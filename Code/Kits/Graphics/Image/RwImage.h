// The graphics kit's images: pixels on the CPU, read and written by file
// extension through a registry of formats, masks, resampling, and conversion
// to and from rasters.
#pragma once

#include "Kits/Graphics/Core/RwRender.h"

// Depth 32: four bytes a pixel (red, green, blue, alpha). Depth 4 and 8: one
// palette index a byte, with a palette of 16 or 256 colours. Rows top down.
struct RwImage;

RwImage* RwImageCreate(RwInt32 width, RwInt32 height, RwInt32 depth);
RwBool RwImageDestroy(RwImage* image);
// Pixels (and the palette of a palettised image), zeroed.
RwImage* RwImageAllocatePixels(RwImage* image);
RwImage* RwImageFreePixels(RwImage* image);
RwInt32 RwImageGetWidth(const RwImage* image);
RwInt32 RwImageGetHeight(const RwImage* image);
RwInt32 RwImageGetDepth(const RwImage* image);
RwInt32 RwImageGetStride(const RwImage* image);
RwUInt8* RwImageGetPixels(const RwImage* image);
RwRGBA* RwImageGetPalette(const RwImage* image);
// The colour of a pixel, through the palette when there is one.
RwRGBA RwImageGetPixel(const RwImage* image, RwInt32 x, RwInt32 y);

// A mask takes its alpha from its grey level; applying it gives the image
// (made 32 bits deep) the mask's alpha. Sizes must match.
RwImage* RwImageMakeMask(RwImage* image);
RwImage* RwImageApplyMask(RwImage* image, const RwImage* mask);

// Resamples source into destination's size (both 32 bits deep, or source
// palettised); a new image of width by height from source.
RwImage* RwImageResample(RwImage* destination, const RwImage* source);
RwImage* RwImageCreateResample(const RwImage* source, RwInt32 width, RwInt32 height);

// Readers and writers by file extension ("bmp", "png"), case ignored. A name
// without a registered extension is read by the format its bytes show.
typedef RwImage* (*RwImageCallBackRead)(const RwChar* imageName);
typedef RwImage* (*RwImageCallBackWrite)(RwImage* image, const RwChar* imageName);
RwBool RwImageRegisterImageFormat(const RwChar* extension, RwImageCallBackRead readFunction,
                                  RwImageCallBackWrite writeFunction);
// Folders ("a;b;"), each ending in a separator, tried before the name as
// given; empty tries the name alone.
const RwChar* RwImageSetPath(const RwChar* path);
const RwChar* RwImageGetPath();
RwImage* RwImageRead(const RwChar* imageName);
// The image with the mask's alpha; no mask name (or an empty one) reads the image alone.
RwImage* RwImageReadMaskedImage(const RwChar* imageName, const RwChar* maskName);
RwImage* RwImageWrite(RwImage* image, const RwChar* imageName);

// The kit's own formats, for registering.
RwImage* RtBMPImageRead(const RwChar* imageName);
RwImage* RtBMPImageWrite(RwImage* image, const RwChar* imageName);
RwImage* RtPNGImageRead(const RwChar* imageName);
RwImage* RtPNGImageWrite(RwImage* image, const RwChar* imageName);

// The raster size, depth and format flags an image of that size would take
// as a raster of the type, its size brought within the largest texture size.
RwImage* RwImageFindRasterFormat(RwImage* image, RwInt32 rasterType, RwInt32* width, RwInt32* height,
                                 RwInt32* depth, RwInt32* format);
// Texture rasters take the image's pixels; sizes must match.
RwRaster* RwRasterSetFromImage(RwRaster* raster, RwImage* image);
// A 32-bit image takes a texture or camera raster's pixels; sizes must match.
RwImage* RwImageSetFromRaster(RwImage* image, RwRaster* raster);

// The largest texture width and height of the device (2048 before it starts).
RwInt32 RwEngineGetMaxTextureSize();
// Lowers the largest texture size as a smaller device would; 0 gives the
// device's own back.
RwBool RwEngineSetMaxTextureSize(RwInt32 size);
