/*
 * Manages rasters and the GL objects behind them. GL objects are made on first use as a target or
 * texture, and can be dropped and made again while the raster lives on. Texture rasters keep their
 * pixels on the CPU and upload them when changed; camera rasters are drawn through a framebuffer
 * and, when multisampled, resolved into their texture before being read. Sub-rasters are
 * rectangles that use their root's objects. The last target set up is remembered to skip repeated
 * binding, so code that binds another draw framebuffer must call ForgetTarget.
 */
#include "Kits/Graphics/Core/KitGL.h"
#include "Kits/Graphics/Core/KitInternal.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// Every raster from RwRasterCreate until RwRasterDestroy, so that device objects can be dropped
// and references to a dying raster cleared.
std::vector<RwRaster*> g_rasters;
// A stack of plain pointers that own nothing; RwRasterDestroy removes the raster from it.
std::vector<RwRaster*> g_contexts;

// What the last BindTarget set up, with a null root when nothing is known. The depth is the root
// that was asked for, even if it did not fit and was not attached.
struct BoundTarget
{
    RwRaster* root;
    RwRaster* depth;
    RwRect rect;
};
BoundTarget g_bound;

RwInt32 TypeOf(const RwRaster* r)
{
    return r->type & rwRASTERTYPEMASK;
}

bool IsCamera(const RwRaster* r)
{
    return TypeOf(r) == rwRASTERTYPECAMERA || TypeOf(r) == rwRASTERTYPECAMERATEXTURE;
}

bool IsTexture(const RwRaster* r)
{
    return TypeOf(r) == rwRASTERTYPETEXTURE || TypeOf(r) == rwRASTERTYPECAMERATEXTURE;
}

// A raster made without pixels has some only as a sub-raster.
bool HasPixels(const RwRaster* r)
{
    return !(r->type & rwRASTERDONTALLOCATE) && r->width > 0 && r->height > 0;
}

// Four bytes a pixel whatever depth the raster was created with: 256 by 128 takes 131072. Widening
// before multiplying keeps large sizes from overflowing 32 bits.
size_t PixelBytes(const RwRaster* r)
{
    return static_cast<size_t>(r->width) * static_cast<size_t>(r->height) * 4;
}

// Camera textures are left out even with the flag set, so they are sampled from level 0 alone.
bool HasMipmaps(const RwRaster* r)
{
    return TypeOf(r) == rwRASTERTYPETEXTURE && (r->type & rwRASTERFORMATMIPMAP) != 0;
}

// Without mipmaps only the filtering inside a level counts, so the mipmap modes fall back to plain
// nearest or linear. With them, rwFILTERMIPLINEAR is nearest inside a level and linear between
// levels.
GLint MinFilter(RwInt32 filter, bool mipmapped)
{
    if (!mipmapped)
        return filter == rwFILTERNEAREST || filter == rwFILTERMIPNEAREST || filter == rwFILTERMIPLINEAR ? GL_NEAREST
                                                                                                           : GL_LINEAR;
    switch (filter)
    {
    case rwFILTERNEAREST: return GL_NEAREST;
    case rwFILTERMIPNEAREST: return GL_NEAREST_MIPMAP_NEAREST;
    case rwFILTERMIPLINEAR: return GL_NEAREST_MIPMAP_LINEAR;
    case rwFILTERLINEARMIPNEAREST: return GL_LINEAR_MIPMAP_NEAREST;
    case rwFILTERLINEARMIPLINEAR: return GL_LINEAR_MIPMAP_LINEAR;
    default: return GL_LINEAR;
    }
}

GLint Wrap(RwInt32 addressing)
{
    switch (addressing)
    {
    case rwTEXTUREADDRESSMIRROR: return GL_MIRRORED_REPEAT;
    case rwTEXTUREADDRESSCLAMP: return GL_CLAMP_TO_EDGE;
    case rwTEXTUREADDRESSBORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

// Sampling of the bound texture; GL is told only what changed.
void SetSampling(RwRaster* r, RwInt32 filter, RwInt32 addressU, RwInt32 addressV)
{
    // Uploads fill level 0 only, so the smaller levels are built on first use and again after each
    // upload. The raster's texture must already be bound.
    if (HasMipmaps(r) && !r->glMipmapsValid)
    {
        glGenerateMipmap(GL_TEXTURE_2D);
        r->glMipmapsValid = true;
    }
    if (r->glFilter != filter)
    {
        const GLint mag =
            filter == rwFILTERNEAREST || filter == rwFILTERMIPNEAREST || filter == rwFILTERMIPLINEAR ? GL_NEAREST
                                                                                                      : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(filter, HasMipmaps(r)));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        r->glFilter = filter;
    }
    if (r->glAddressU != addressU)
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Wrap(addressU));
        r->glAddressU = addressU;
    }
    if (r->glAddressV != addressV)
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Wrap(addressV));
        r->glAddressV = addressV;
    }
    // Values below 1 count as 1, which is GL's own default and means no anisotropy.
    const RwInt32 anisotropy = r->anisotropy > 1 ? r->anisotropy : 1;
    if (r->glAnisotropy != anisotropy && epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
    {
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<GLfloat>(anisotropy));
        r->glAnisotropy = anisotropy;
    }
}

// Null pixels only reserve storage, as for a camera raster that will be drawn into. The new
// texture is left bound.
void MakeTexture(RwRaster* r, const void* pixels)
{
    glGenTextures(1, &r->glTexture);
    glBindTexture(GL_TEXTURE_2D, r->glTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, r->width, r->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // GL expects a full chain of levels by default; limiting it to level 0 makes a texture without
    // mipmaps complete.
    if (!HasMipmaps(r))
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    const GLfloat border[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    // A new GL texture has none of the remembered sampling state, so it is reset for SetSampling
    // to send the filter and addressing afresh.
    r->glFilter = r->glAddressU = r->glAddressV = 0;
    r->glAnisotropy = 1;
    r->glMipmapsValid = false;
    SetSampling(r, rwFILTERLINEAR, rwTEXTUREADDRESSCLAMP, rwTEXTUREADDRESSCLAMP);
}

// A camera raster owns a colour texture and the framebuffer it is drawn through.
bool MakeColourObjects(RwRaster* r)
{
    // The framebuffer's name doubles as the sign that all the colour objects exist.
    if (r->glFramebuffer)
        return true;
    if (!kit::DeviceReady() || !HasPixels(r))
        return false;
    MakeTexture(r, nullptr);
    glGenFramebuffers(1, &r->glFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, r->glFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, r->glTexture, 0);
    const RwUInt32 samples = RwEngineGetMultiSamplingLevels();
    // Drawing then goes into a multisampled renderbuffer with its own framebuffer. It cannot be
    // sampled as a texture, so ResolveRaster copies it into the texture when that is needed.
    if (samples > 1)
    {
        glGenRenderbuffers(1, &r->glMsColour);
        glBindRenderbuffer(GL_RENDERBUFFER, r->glMsColour);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samples), GL_RGBA8, r->width,
                                         r->height);
        glGenFramebuffers(1, &r->glMsFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, r->glMsFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, r->glMsColour);
    }
    // The bindings made here replaced whatever target was bound, so the remembered one no longer
    // holds.
    kit::ForgetTarget();
    return true;
}

// The framebuffer that drawing into the raster goes through.
GLuint DrawFramebuffer(const RwRaster* r)
{
    return r->glMsFramebuffer ? r->glMsFramebuffer : r->glFramebuffer;
}

// After pixels were written to the texture directly, the samples take them too.
void Unresolve(RwRaster* r)
{
    if (!r->glMsFramebuffer)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r->glFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r->glMsFramebuffer);
    // Blits obey the scissor, and one left from a sub-raster would copy only part of the surface.
    kit::gl::Scissor(false);
    glBlitFramebuffer(0, 0, r->width, r->height, 0, 0, r->width, r->height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Texture and samples now hold the same picture, so a resolve would gain nothing.
    r->unresolved = false;
    kit::ForgetTarget();
}

bool MakeDepthObjects(RwRaster* r)
{
    if (r->glRenderbuffer)
        return true;
    if (!kit::DeviceReady() || !HasPixels(r))
        return false;
    glGenRenderbuffers(1, &r->glRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, r->glRenderbuffer);
    // Depth matches the camera rasters it is drawn with.
    const RwUInt32 samples = RwEngineGetMultiSamplingLevels();
    if (samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samples), GL_DEPTH_COMPONENT24,
                                         r->width, r->height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, r->width, r->height);
    return true;
}

// Frees the GL side and resets all that was remembered about it; the CPU pixels stay, so a texture
// can be uploaded again. Without a ready device the names are only forgotten, not deleted.
void DropObjects(RwRaster* r)
{
    if (kit::DeviceReady())
    {
        if (r->glFramebuffer)
            glDeleteFramebuffers(1, &r->glFramebuffer);
        if (r->glTexture)
            glDeleteTextures(1, &r->glTexture);
        if (r->glRenderbuffer)
            glDeleteRenderbuffers(1, &r->glRenderbuffer);
        if (r->glMsFramebuffer)
            glDeleteFramebuffers(1, &r->glMsFramebuffer);
        if (r->glMsColour)
            glDeleteRenderbuffers(1, &r->glMsColour);
    }
    r->glFramebuffer = r->glTexture = r->glRenderbuffer = 0;
    r->glMsFramebuffer = r->glMsColour = 0;
    r->unresolved = false;
    r->glFilter = r->glAddressU = r->glAddressV = 0;
    r->glAnisotropy = 1;
    r->glMipmapsValid = false;
    // The attachment belonged to the framebuffer that is gone, so the next one must be given its
    // depth again.
    r->attachedDepth = nullptr;
    r->pixelsChanged = r->pixels != nullptr;
}

// Gives GL's lowest row for a band of raster rows. In a root 480 high, the 100 rows from y 10
// start at GL row 480 - (10 + 100) = 370.
GLint GlRow(const RwRaster* root, RwInt32 y, RwInt32 height)
{
    // Raster rows run top down; GL's run bottom up.
    return root->height - (y + height);
}
} // namespace

namespace kit
{
// The rasters themselves survive and make new objects on their next use. It has to run while the
// device is still ready if the GL objects are to be deleted.
void RasterDropDeviceObjects()
{
    for (RwRaster* r : g_rasters)
        DropObjects(r);
    ForgetTarget();
}

// Follows the parents to the raster that owns the GL objects; null gives null. The loop ends
// because RwRasterSubRaster refuses cycles.
RwRaster* RasterRoot(RwRaster* raster)
{
    while (raster && raster->parent)
        raster = raster->parent;
    return raster;
}

// Makes no GL call; it only forces the next BindTarget to bind and set everything again.
void ForgetTarget()
{
    g_bound = BoundTarget{};
}

// Copies the samples into the texture, and does nothing for a raster without samples or with
// nothing drawn since the last copy.
void ResolveRaster(RwRaster* root)
{
    if (!root || !root->glMsFramebuffer || !root->unresolved)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, root->glMsFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, root->glFramebuffer);
    gl::Scissor(false);
    // A multisampled source allows no scaling, so both rectangles are the same full surface.
    glBlitFramebuffer(0, 0, root->width, root->height, 0, 0, root->width, root->height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    root->unresolved = false;
    ForgetTarget();
}

// Makes the colour raster's rectangle the place drawing goes to, creating the root's objects if
// needed. A depth raster that does not fit is not a failure: drawing goes on without depth.
bool BindTarget(RwRaster* colour, RwRaster* depth)
{
    RwRaster* root = RasterRoot(colour);
    if (!root || !IsCamera(root) || !MakeColourObjects(root))
        return false;
    RwRaster* depthRoot = RasterRoot(depth);
    const RwRect rect{colour->x, colour->y, colour->width, colour->height};
    // This comes before the early return because drawing into an already bound target also makes
    // the texture out of date.
    root->unresolved = root->glMsFramebuffer != 0; // whoever binds it draws into it
    if (g_bound.root == root && g_bound.depth == depthRoot && g_bound.rect.x == rect.x && g_bound.rect.y == rect.y &&
        g_bound.rect.w == rect.w && g_bound.rect.h == rect.h)
        return true;
    glBindFramebuffer(GL_FRAMEBUFFER, DrawFramebuffer(root));
    // GL keeps the attachment with the framebuffer, so it is touched only when the wanted depth
    // differs.
    if (depthRoot != root->attachedDepth)
    {
        GLuint renderbuffer = 0;
        // Only a Z-buffer raster of exactly the root's size is attached; otherwise the name stays
        // 0, which detaches any earlier depth.
        if (depthRoot && TypeOf(depthRoot) == rwRASTERTYPEZBUFFER && depthRoot->width == root->width &&
            depthRoot->height == root->height && MakeDepthObjects(depthRoot))
            renderbuffer = depthRoot->glRenderbuffer;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
        root->attachedDepth = renderbuffer ? depthRoot : nullptr;
    }
    const GLint glY = GlRow(root, rect.y, rect.h);
    // The viewport places the drawing in the rectangle, while the scissor also confines clears,
    // which ignore the viewport.
    glViewport(rect.x, glY, rect.w, rect.h);
    glScissor(rect.x, glY, rect.w, rect.h);
    gl::Scissor(true);
    g_bound = BoundTarget{root, depthRoot, rect};
    return true;
}

// Binds the root's texture with its pixels up to date, then fills uvMap with scale and offset for
// u, followed by scale and offset for v. On false uvMap is left untouched.
bool BindTexture(RwRaster* raster, RwInt32 filter, RwInt32 addressU, RwInt32 addressV, float uvMap[4])
{
    RwRaster* root = RasterRoot(raster);
    if (!root || !IsTexture(root) || !DeviceReady() || !HasPixels(root) || raster->width <= 0 ||
        raster->height <= 0)
        return false;
    const bool camera = TypeOf(root) == rwRASTERTYPECAMERATEXTURE;
    if (camera)
    {
        if (!MakeColourObjects(root))
            return false;
        // Sampling reads the texture, so anything still held only in the samples must be copied
        // there first.
        ResolveRaster(root);
        glBindTexture(GL_TEXTURE_2D, root->glTexture);
    }
    else if (!root->glTexture)
    {
        MakeTexture(root, root->pixels);
        root->pixelsChanged = false;
    }
    else
    {
        glBindTexture(GL_TEXTURE_2D, root->glTexture);
        // Changes are not tracked by area: after any write lock the whole of level 0 is sent
        // again, and the mipmaps are marked for rebuilding.
        if (root->pixelsChanged && root->pixels)
        {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, root->width, root->height, GL_RGBA, GL_UNSIGNED_BYTE,
                            root->pixels);
            root->glMipmapsValid = false;
        }
        root->pixelsChanged = false;
    }
    SetSampling(root, filter, addressU, addressV);
    // A sub-raster samples its rectangle of the root; camera rows run bottom up.
    const float rw = static_cast<float>(root->width);
    const float rh = static_cast<float>(root->height);
    // A 64 by 64 sub-raster at x 128, y 0 of a 256 by 256 root gets 0.25, 0.5, 0.25, 0, so u runs
    // from 0.5 to 0.75.
    uvMap[0] = raster->width / rw;
    uvMap[1] = raster->x / rw;
    uvMap[2] = raster->height / rh;
    uvMap[3] = raster->y / rh;
    if (camera)
    {
        // Flips v. In the same example the scale becomes -0.25 and the offset 1, so v 0 samples 1,
        // the top row in GL, and v 1 samples 0.75.
        uvMap[2] = -uvMap[2];
        uvMap[3] = 1.0f - uvMap[3];
    }
    return true;
}
} // namespace kit

// Only records size and flags: pixels come with the first lock and GL objects with the first use.
// A zero size is accepted, as for a raster that becomes a sub-raster later.
RwRaster* RwRasterCreate(RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 flags)
{
    if (width < 0 || height < 0)
        return nullptr;
    void* place = kit::Alloc(sizeof(RwRaster));
    if (!place)
        return nullptr;
    // kit::Alloc gives raw memory, so the raster is constructed in place; RwRasterDestroy calls
    // the destructor by hand to match.
    RwRaster* r = new (place) RwRaster{};
    r->width = width;
    r->height = height;
    r->depth = depth;
    r->type = flags;
    g_rasters.push_back(r);
    return r;
}

// Clears the references held by the camera, the render states, other rasters and the context stack
// before the memory is freed. Null gives FALSE.
RwBool RwRasterDestroy(RwRaster* raster)
{
    if (!raster)
        return FALSE;
    DropObjects(raster);
    kit::ForgetTarget();
    kit::CameraForgetRaster(raster);
    kit::RenderStatesForgetRaster(raster);
    for (RwRaster* r : g_rasters)
    {
        // Sub-rasters are not destroyed with their parent; they stay allocated and become roots
        // themselves.
        if (r->parent == raster)
            r->parent = nullptr;
        if (r->attachedDepth == raster)
        {
            // Deleting a renderbuffer detaches it only from the bound framebuffer.
            if (kit::DeviceReady())
            {
                glBindFramebuffer(GL_FRAMEBUFFER, DrawFramebuffer(r));
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            }
            r->attachedDepth = nullptr;
        }
    }
    g_rasters.erase(std::remove(g_rasters.begin(), g_rasters.end(), raster), g_rasters.end());
    // A raster may have been pushed more than once, so all its entries go, not just the top one.
    g_contexts.erase(std::remove(g_contexts.begin(), g_contexts.end(), raster), g_contexts.end());
    kit::Free(raster->pixels);
    raster->~RwRaster();
    kit::Free(raster);
    return TRUE;
}

// Turns an existing raster into a rectangle of the parent, cut to the parent's bounds. The result
// can be empty, which BindTexture then refuses.
RwRaster* RwRasterSubRaster(RwRaster* raster, RwRaster* parent, const RwRect* rect)
{
    if (!raster || !parent || !rect || raster == parent)
        return nullptr;
    // Refuses a parent that already descends from this raster, since the cycle would make
    // RasterRoot loop forever.
    for (const RwRaster* up = parent; up; up = up->parent)
        if (up == raster)
            return nullptr;
    // In a parent 100 wide, x 80 with width 50 gives left 80 and right 100, so 20 columns remain;
    // x -10 with width 50 gives 0 to 40. Using left as the lower bound for right keeps the width
    // from going negative.
    const RwInt32 left = std::clamp(rect->x, 0, parent->width);
    const RwInt32 top = std::clamp(rect->y, 0, parent->height);
    const RwInt32 right = std::clamp(rect->x + std::max(rect->w, 0), left, parent->width);
    const RwInt32 bottom = std::clamp(rect->y + std::max(rect->h, 0), top, parent->height);
    // From now on the root's objects are used, so any of its own would only take up memory.
    DropObjects(raster);
    kit::ForgetTarget();
    raster->parent = parent;
    // The parent's position already counts from the root, so one addition is enough however deep
    // the nesting.
    raster->x = parent->x + left;
    raster->y = parent->y + top;
    raster->width = right - left;
    raster->height = bottom - top;
    return raster;
}

// A raster without a parent returns itself, so only a null argument gives null.
RwRaster* RwRasterGetParent(const RwRaster* raster)
{
    return raster ? (raster->parent ? raster->parent : const_cast<RwRaster*>(raster)) : nullptr;
}

RwInt32 RwRasterGetWidth(const RwRaster* raster)
{
    return raster ? raster->width : 0;
}

RwInt32 RwRasterGetHeight(const RwRaster* raster)
{
    return raster ? raster->height : 0;
}

RwInt32 RwRasterGetType(const RwRaster* raster)
{
    return raster ? TypeOf(raster) : 0;
}

RwInt32 RwRasterGetDepth(const RwRaster* raster)
{
    return raster ? raster->depth : 0;
}

RwInt32 RwRasterGetFormat(const RwRaster* raster)
{
    return raster ? raster->type & ~(rwRASTERTYPEMASK | rwRASTERDONTALLOCATE) : 0;
}

RwBool RwRasterHasAlpha(const RwRaster* raster)
{
    const RwRaster* root = kit::RasterRoot(const_cast<RwRaster*>(raster));
    return root && root->hasAlpha ? TRUE : FALSE;
}

RwRect* RwRasterGetRect(const RwRaster* raster, RwRect* out)
{
    if (!raster || !out)
        return nullptr;
    *out = RwRect{raster->x, raster->y, raster->width, raster->height};
    return out;
}

// Gives the CPU pixels of a root texture raster, level 0 only; camera rasters are read through
// RwRasterReadPixels instead. A write lock only marks the pixels as changed, and BindTexture
// uploads them later.
RwUInt8* RwRasterLock(RwRaster* raster, RwUInt8 level, RwInt32 lockMode)
{
    if (!raster || level != 0 || raster->parent || TypeOf(raster) != rwRASTERTYPETEXTURE || !HasPixels(raster))
        return nullptr;
    if (!raster->pixels)
    {
        raster->pixels = static_cast<RwUInt8*>(kit::Alloc(PixelBytes(raster)));
        if (!raster->pixels)
            return nullptr;
        // A first lock therefore shows transparent black rather than leftover memory.
        std::memset(raster->pixels, 0, PixelBytes(raster));
    }
    if (lockMode & rwRASTERLOCKWRITE)
        raster->pixelsChanged = true;
    return raster->pixels;
}

RwRaster* RwRasterUnlock(RwRaster* raster)
{
    if (!raster || !raster->pixels)
        return nullptr;
    if (raster->pixelsChanged)
    {
        raster->hasAlpha = false;
        const size_t bytes = PixelBytes(raster);
        // Looks at every fourth byte from 3, the alphas at 3, 7, 11 and so on, and stops at the
        // first that is not 255. One such pixel is enough for the raster to count as having alpha.
        for (size_t i = 3; i < bytes && !raster->hasAlpha; i += 4)
            raster->hasAlpha = raster->pixels[i] != 0xFF;
    }
    return raster;
}

RwInt32 RwRasterGetStride(const RwRaster* raster)
{
    return raster && TypeOf(raster) == rwRASTERTYPETEXTURE ? raster->width * 4 : 0;
}

// Copies a rectangle of a camera raster into out, top row first, with width times height entries
// that the caller provides. The rectangle must lie wholly within the raster; nothing is clipped.
RwBool RwRasterReadPixels(RwRaster* raster, RwInt32 x, RwInt32 y, RwInt32 width, RwInt32 height, RwRGBA* out)
{
    RwRaster* root = kit::RasterRoot(raster);
    if (!root || !out || !IsCamera(root) || !MakeColourObjects(root) || x < 0 || y < 0 || width <= 0 ||
        height <= 0 || x + width > raster->width || y + height > raster->height)
        return FALSE;
    const RwInt32 left = raster->x + x;
    const RwInt32 top = raster->y + y;
    kit::ResolveRaster(root);
    // Only the read binding changes here, so the remembered draw target stays valid.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, root->glFramebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<RwRGBA> rows(static_cast<size_t>(width) * static_cast<size_t>(height));
    glReadPixels(left, GlRow(root, top, height), width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL delivers the bottom row first, so the rows are turned over: with height 4, output row 0
    // comes from GL row 3.
    for (RwInt32 row = 0; row < height; ++row)
        std::copy_n(&rows[static_cast<size_t>(height - 1 - row) * static_cast<size_t>(width)],
                    static_cast<size_t>(width), &out[static_cast<size_t>(row) * static_cast<size_t>(width)]);
    return TRUE;
}

RwRaster* RwRasterPushContext(RwRaster* raster)
{
    if (!raster || !IsCamera(kit::RasterRoot(raster)))
        return nullptr;
    g_contexts.push_back(raster);
    return raster;
}

// Changes no GL state; the next clear or scaled copy binds whichever raster is then on top.
RwRaster* RwRasterPopContext()
{
    if (g_contexts.empty())
        return nullptr;
    RwRaster* top = g_contexts.back();
    g_contexts.pop_back();
    return top;
}

RwRaster* RwRasterGetCurrentContext()
{
    return g_contexts.empty() ? nullptr : g_contexts.back();
}

// Fills the current context with a colour packed as alpha, red, green, blue from the top byte
// down: 0x80FF8000 is red 1, green 128/255, blue 0, alpha 128/255. The scissor from BindTarget
// keeps a sub-raster's clear inside its rectangle.
RwBool RwRasterClear(RwUInt32 pixelValue)
{
    RwRaster* target = RwRasterGetCurrentContext();
    if (!target || !kit::BindTarget(target, nullptr))
        return FALSE;
    glClearColor(((pixelValue >> 16) & 0xFF) / 255.0f, ((pixelValue >> 8) & 0xFF) / 255.0f,
                 (pixelValue & 0xFF) / 255.0f, (pixelValue >> 24) / 255.0f);
    // Clears obey the colour mask, so a channel masked off by earlier drawing would keep its old
    // value.
    kit::gl::ColourMask(true);
    glClear(GL_COLOR_BUFFER_BIT);
    return TRUE;
}

// Stretches the raster into a rectangle of the current context, given relative to that context.
// Both must be camera rasters with different roots, since GL leaves a blit between overlapping
// areas of one surface undefined.
RwRaster* RwRasterRenderScaled(RwRaster* raster, const RwRect* rect)
{
    RwRaster* target = RwRasterGetCurrentContext();
    RwRaster* source = kit::RasterRoot(raster);
    RwRaster* targetRoot = kit::RasterRoot(target);
    if (!raster || !rect || !target || !source || source == targetRoot || !IsCamera(source) ||
        !MakeColourObjects(source) || !kit::BindTarget(target, nullptr))
        return nullptr;
    const RwInt32 dx = target->x + rect->x;
    const RwInt32 dy = GlRow(targetRoot, target->y + rect->y, rect->h);
    const RwInt32 sy = GlRow(source, raster->y, raster->height);
    // A scaled copy cannot go into samples: it goes into the resolved
    // texture, which the samples then take.
    kit::ResolveRaster(source);
    // Unresolve later overwrites all the target's samples from its texture, so what was drawn
    // there earlier must reach the texture first or it would be lost.
    kit::ResolveRaster(targetRoot);
    const GLint glY = GlRow(targetRoot, target->y, target->height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source->glFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targetRoot->glFramebuffer);
    // The target raster's rectangle bounds the drawing.
    glScissor(target->x, glY, target->width, target->height);
    kit::gl::Scissor(true);
    glBlitFramebuffer(raster->x, sy, raster->x + raster->width, sy + raster->height, dx, dy, dx + rect->w,
                      dy + rect->h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // Unresolve returns early for a target without samples, so the changed binding has to be
    // forgotten here.
    kit::ForgetTarget();
    Unresolve(targetRoot);
    return raster;
}
