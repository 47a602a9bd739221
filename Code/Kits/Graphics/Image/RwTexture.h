// The graphics kit's textures: a raster with a name, filtering and
// addressing, shared by reference count, read through a replaceable callback.
#pragma once

#include "Kits/Graphics/Core/RwRender.h"
#include "Kits/Graphics/Core/RwRenderState.h"

struct RwTexture;

enum : RwInt32
{
    rwTEXTUREBASENAMELENGTH = 128,
};

// Takes the raster; one reference.
RwTexture* RwTextureCreate(RwRaster* raster);
// Drops a reference; the last destroys the texture and its raster.
RwBool RwTextureDestroy(RwTexture* texture);
RwTexture* RwTextureAddRef(RwTexture* texture);
RwInt32 RwTextureGetRefCount(const RwTexture* texture);
RwRaster* RwTextureGetRaster(const RwTexture* texture);
// The old raster is destroyed.
RwTexture* RwTextureSetRaster(RwTexture* texture, RwRaster* raster);
// Names longer than rwTEXTUREBASENAMELENGTH - 1 are cut.
RwTexture* RwTextureSetName(RwTexture* texture, const RwChar* name);
const RwChar* RwTextureGetName(const RwTexture* texture);
RwTexture* RwTextureSetMaskName(RwTexture* texture, const RwChar* maskName);
const RwChar* RwTextureGetMaskName(const RwTexture* texture);

// New textures filter linearly (mipmapped when their raster has mipmaps) and wrap.
RwTexture* RwTextureSetFilterMode(RwTexture* texture, RwTextureFilterMode filter);
RwTextureFilterMode RwTextureGetFilterMode(const RwTexture* texture);
RwTexture* RwTextureSetAddressing(RwTexture* texture, RwTextureAddressMode addressing);
RwTexture* RwTextureSetAddressingU(RwTexture* texture, RwTextureAddressMode addressing);
RwTexture* RwTextureSetAddressingV(RwTexture* texture, RwTextureAddressMode addressing);
RwTextureAddressMode RwTextureGetAddressingU(const RwTexture* texture);
RwTextureAddressMode RwTextureGetAddressingV(const RwTexture* texture);

// Whether textures read from now on get mipmaps, and whether the kit makes
// them (the only way this kit has); both start off.
RwBool RwTextureSetMipmapping(RwBool enable);
RwBool RwTextureGetMipmapping();
RwBool RwTextureSetAutoMipmapping(RwBool enable);
RwBool RwTextureGetAutoMipmapping();

// Reads a texture by name through the read callback; the kit's own callback
// reads the image (with its mask when one is named), halves it until it fits
// the largest texture size and names the texture after the name given.
typedef RwTexture* (*RwTextureCallBackRead)(const RwChar* name, const RwChar* maskName);
RwBool RwTextureSetReadCallBack(RwTextureCallBackRead callBack);
RwTextureCallBackRead RwTextureGetReadCallBack();
RwTexture* RwTextureRead(const RwChar* name, const RwChar* maskName);

// Anisotropic filtering (1 off); the kit applies it only when asked.
RwTexture* RpAnisotTextureSetMaxAnisotropy(RwTexture* texture, RwInt32 anisotropy);
RwInt32 RpAnisotTextureGetMaxAnisotropy(const RwTexture* texture);
RwInt32 RpAnisotGetMaxSupportedMaxAnisotropy();
