/*
 * Keeps a raster together with its names, sampling modes and a reference count, and builds such
 * textures from image files. A read by name goes through a replaceable callback; the built-in one
 * loads the image, shrinks it if needed, fills a new raster and wraps that in a texture. File-wide
 * settings hold the callback and the mipmap switches, which the built-in reader consults at each
 * read. The texture owns its raster, so dropping the last reference or swapping rasters destroys
 * the old one. Anisotropy is kept on the root raster, not in the texture.
 */
#include "Kits/Graphics/Core/KitGL.h"
#include "Kits/Graphics/Core/KitInternal.h"
#include "Kits/Graphics/Image/RwImage.h"
#include "Kits/Graphics/Image/RwTexture.h"

#include <algorithm>
#include <cstring>
#include <new>

// One allocation from kit::Alloc, released with kit::Free. Both name arrays stay zero-terminated
// because they are zeroed at creation and later written only through CopyName.
struct RwTexture
{
    RwRaster* raster;
    RwChar name[rwTEXTUREBASENAMELENGTH];
    RwChar mask[rwTEXTUREBASENAMELENGTH];
    RwTextureFilterMode filter;
    RwTextureAddressMode addressU;
    RwTextureAddressMode addressV;
    RwInt32 refCount;
};

namespace
{
// Declared ahead of its body because Settings uses it as the default callback.
RwTexture* ReadDefault(const RwChar* name, const RwChar* maskName);

// State shared by all reads. The read pointer is never null: it starts at ReadDefault and the
// setter refuses null, so RwTextureRead calls it unchecked.
struct Settings
{
    RwTextureCallBackRead read = ReadDefault;
    bool mipmapping = false;
    bool autoMipmapping = false;
};
Settings g_settings;

// Copies at most 127 characters and always terminates, so a 130-character name keeps its first
// 127. A null source gives an empty name. The array reference keeps sizeof equal to the whole
// buffer; with a plain pointer it would be the pointer's size.
void CopyName(RwChar (&to)[rwTEXTUREBASENAMELENGTH], const RwChar* from)
{
    std::strncpy(to, from ? from : "", sizeof to - 1);
    to[sizeof to - 1] = '\0';
}

// Takes a plain integer so that a value cast into the enum from outside its range can still be
// tested. Both ends are accepted, and the test relies on the modes being numbered without gaps.
bool ValidFilter(RwInt32 filter)
{
    return filter >= rwFILTERNEAREST && filter <= rwFILTERLINEARMIPLINEAR;
}

bool ValidAddressing(RwInt32 addressing)
{
    return addressing >= rwTEXTUREADDRESSWRAP && addressing <= rwTEXTUREADDRESSBORDER;
}

// The image halved until it fits the largest texture size.
RwImage* Fit(RwImage* image)
{
    RwInt32 width, height, depth, format;
    if (!RwImageFindRasterFormat(image, rwRASTERTYPETEXTURE, &width, &height, &depth, &format))
        return nullptr;
    // An image that already has the size found is handed back as it is, so the caller goes on with
    // the same pointer.
    if (width == RwImageGetWidth(image) && height == RwImageGetHeight(image))
        return image;
    RwImage* smaller = RwImageCreateResample(image, width, height);
    // The resampled image replaces the source, which is released even if resampling gave null; the
    // caller then has one pointer to look after.
    RwImageDestroy(image);
    return smaller;
}

// Runs image, raster, texture in that order, and each later failure releases what the earlier
// steps made. Names are set last, once the texture exists.
RwTexture* ReadDefault(const RwChar* name, const RwChar* maskName)
{
    RwImage* image = Fit(RwImageReadMaskedImage(name, maskName));
    if (!image)
        return nullptr;
    RwInt32 format = rwRASTERFORMAT8888;
    // Automatic generation is only a modifier: with mipmapping off, the autoMipmapping switch has
    // no effect here. The flags chosen also decide the filter, since RwTextureCreate looks for the
    // mipmap bit.
    if (g_settings.mipmapping)
        format |= rwRASTERFORMATMIPMAP | (g_settings.autoMipmapping ? rwRASTERFORMATAUTOMIPMAP : 0);
    RwRaster* raster =
        RwRasterCreate(RwImageGetWidth(image), RwImageGetHeight(image), 32, rwRASTERTYPETEXTURE | format);
    const bool filled = raster && RwRasterSetFromImage(raster, image);
    // The pixels are in the raster by now, or the fill has failed, so the image goes in both
    // cases.
    RwImageDestroy(image);
    if (!filled)
    {
        RwRasterDestroy(raster);
        return nullptr;
    }
    RwTexture* texture = RwTextureCreate(raster);
    if (!texture)
    {
        // No texture took ownership, so the raster must be destroyed here.
        RwRasterDestroy(raster);
        return nullptr;
    }
    RwTextureSetName(texture, name);
    RwTextureSetMaskName(texture, maskName);
    return texture;
}
} // namespace

namespace kit
{
// Puts back the built-in reader and turns both mipmap switches off. Existing textures are
// untouched.
void TexturesReset()
{
    g_settings = Settings{};
}
} // namespace kit

RwTexture* RwTextureCreate(RwRaster* raster)
{
    void* place = kit::Alloc(sizeof(RwTexture));
    if (!place)
        return nullptr;
    // The empty braces zero the raw block, which gives both names their terminators before anyone
    // sets them.
    RwTexture* texture = new (place) RwTexture{};
    texture->raster = raster;
    // A null raster is allowed and gets plain linear filtering. The filter is chosen only here;
    // RwTextureSetRaster does not revisit it when the raster changes.
    texture->filter = raster && (RwRasterGetFormat(raster) & rwRASTERFORMATMIPMAP) ? rwFILTERLINEARMIPLINEAR
                                                                                 : rwFILTERLINEAR;
    texture->addressU = texture->addressV = rwTEXTUREADDRESSWRAP;
    texture->refCount = 1;
    return texture;
}

RwBool RwTextureDestroy(RwTexture* texture)
{
    if (!texture)
        return FALSE;
    // With two holders the count goes from 2 to 1 and the raster stays; the next call reaches 0
    // and frees both. TRUE therefore means a reference was dropped, not that the texture is gone.
    if (--texture->refCount > 0)
        return TRUE;
    RwRasterDestroy(texture->raster);
    kit::Free(texture);
    return TRUE;
}

RwTexture* RwTextureAddRef(RwTexture* texture)
{
    if (texture)
        ++texture->refCount;
    return texture;
}

RwInt32 RwTextureGetRefCount(const RwTexture* texture)
{
    return texture ? texture->refCount : 0;
}

RwRaster* RwTextureGetRaster(const RwTexture* texture)
{
    return texture ? texture->raster : nullptr;
}

RwTexture* RwTextureSetRaster(RwTexture* texture, RwRaster* raster)
{
    if (!texture)
        return nullptr;
    // Setting the raster it already holds must not destroy it, or the texture would keep a
    // dangling pointer. Null is accepted and leaves the texture without a raster.
    if (texture->raster != raster)
        RwRasterDestroy(texture->raster);
    texture->raster = raster;
    return texture;
}

RwTexture* RwTextureSetName(RwTexture* texture, const RwChar* name)
{
    if (!texture)
        return nullptr;
    CopyName(texture->name, name);
    return texture;
}

const RwChar* RwTextureGetName(const RwTexture* texture)
{
    return texture ? texture->name : "";
}

RwTexture* RwTextureSetMaskName(RwTexture* texture, const RwChar* maskName)
{
    if (!texture)
        return nullptr;
    CopyName(texture->mask, maskName);
    return texture;
}

const RwChar* RwTextureGetMaskName(const RwTexture* texture)
{
    return texture ? texture->mask : "";
}

RwTexture* RwTextureSetFilterMode(RwTexture* texture, RwTextureFilterMode filter)
{
    // A refused mode returns null and leaves the texture as it was; the addressing setters behave
    // the same way.
    if (!texture || !ValidFilter(filter))
        return nullptr;
    texture->filter = filter;
    return texture;
}

RwTextureFilterMode RwTextureGetFilterMode(const RwTexture* texture)
{
    return texture ? texture->filter : rwFILTERLINEAR;
}

RwTexture* RwTextureSetAddressing(RwTexture* texture, RwTextureAddressMode addressing)
{
    if (!texture || !ValidAddressing(addressing))
        return nullptr;
    texture->addressU = texture->addressV = addressing;
    return texture;
}

RwTexture* RwTextureSetAddressingU(RwTexture* texture, RwTextureAddressMode addressing)
{
    if (!texture || !ValidAddressing(addressing))
        return nullptr;
    texture->addressU = addressing;
    return texture;
}

RwTexture* RwTextureSetAddressingV(RwTexture* texture, RwTextureAddressMode addressing)
{
    if (!texture || !ValidAddressing(addressing))
        return nullptr;
    texture->addressV = addressing;
    return texture;
}

RwTextureAddressMode RwTextureGetAddressingU(const RwTexture* texture)
{
    return texture ? texture->addressU : rwTEXTUREADDRESSWRAP;
}

RwTextureAddressMode RwTextureGetAddressingV(const RwTexture* texture)
{
    return texture ? texture->addressV : rwTEXTUREADDRESSWRAP;
}

RwBool RwTextureSetMipmapping(RwBool enable)
{
    g_settings.mipmapping = enable != 0;
    return TRUE;
}

RwBool RwTextureGetMipmapping()
{
    return g_settings.mipmapping ? TRUE : FALSE;
}

RwBool RwTextureSetAutoMipmapping(RwBool enable)
{
    g_settings.autoMipmapping = enable != 0;
    return TRUE;
}

RwBool RwTextureGetAutoMipmapping()
{
    return g_settings.autoMipmapping ? TRUE : FALSE;
}

RwBool RwTextureSetReadCallBack(RwTextureCallBackRead callBack)
{
    if (!callBack)
        return FALSE;
    g_settings.read = callBack;
    return TRUE;
}

RwTextureCallBackRead RwTextureGetReadCallBack()
{
    return g_settings.read;
}

RwTexture* RwTextureRead(const RwChar* name, const RwChar* maskName)
{
    if (!name || !*name)
        return nullptr;
    // The mask name is passed on unchecked, so a replacement callback has to cope with a null or
    // empty one.
    return g_settings.read(name, maskName);
}

RwTexture* RpAnisotTextureSetMaxAnisotropy(RwTexture* texture, RwInt32 anisotropy)
{
    if (!texture || !texture->raster || anisotropy < 1)
        return nullptr;
    // Stored on the root raster, so textures whose rasters share a root share the setting. Asking
    // for 16 where the device allows 8 stores 8; without device support it stores 1, which is off.
    kit::RasterRoot(texture->raster)->anisotropy = std::min(anisotropy, RpAnisotGetMaxSupportedMaxAnisotropy());
    return texture;
}

RwInt32 RpAnisotTextureGetMaxAnisotropy(const RwTexture* texture)
{
    const RwRaster* root = texture ? kit::RasterRoot(texture->raster) : nullptr;
    return root && root->anisotropy > 1 ? root->anisotropy : 1;
}

RwInt32 RpAnisotGetMaxSupportedMaxAnisotropy()
{
    // The device test comes first because the extension query needs a live GL context. Callers get
    // 1 when there is no device, which turns anisotropy off when clamped against.
    if (!kit::DeviceReady() || !epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        return 1;
    // Starts at 1 so that a query that writes nothing still yields a usable limit.
    GLfloat most = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
    return std::max(1, static_cast<RwInt32>(most));
}
