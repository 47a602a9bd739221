/*
 * Creates and destroys rasters, makes their GL objects the first time they are needed, and binds
 * camera rasters for drawing or reads them back. For a sub-raster, binding and reading walk up to
 * the root, use its GL objects and apply the child's rectangle within it. Live rasters are kept in
 * one list, which lets the kit drop their GL objects together and lets a destroyed raster be
 * cleared from the others that point to it.
 */
#include "Kits/Graphics/KitInternal.h"
#include "Kits/Graphics/KitGL.h"

#include <SDL.h>

#include <algorithm>
#include <new>
#include <vector>

namespace
{
std::vector<RwRaster*> g_rasters;

void* KitAlloc(size_t bytes)
{
    return RwEngineGetMemoryFunctions()->rwmalloc(bytes);
}

void KitFree(void* block)
{
    RwEngineGetMemoryFunctions()->rwfree(block);
}

bool IsCamera(const RwRaster* r)
{
    const RwInt32 type = r->type & rwRASTERTYPEMASK;
    return type == rwRASTERTYPECAMERA || type == rwRASTERTYPECAMERATEXTURE;
}

// A camera raster owns a colour texture and the framebuffer it is drawn through.
bool MakeColourObjects(RwRaster* r)
{
    // The texture and framebuffer are made together, so the texture name stands for both.
    if (r->glTexture)
        return true;
    if (!kit::DeviceReady())
        return false;
    glGenTextures(1, &r->glTexture);
    glBindTexture(GL_TEXTURE_2D, r->glTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, r->width, r->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Only level 0 exists and GL's default minifying filter wants mipmaps, so without this the
    // texture could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &r->glFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, r->glFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, r->glTexture, 0);
    return true;
}

bool MakeDepthObjects(RwRaster* r)
{
    if (r->glRenderbuffer)
        return true;
    if (!kit::DeviceReady())
        return false;
    glGenRenderbuffers(1, &r->glRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, r->glRenderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, r->width, r->height);
    return true;
}

void DropObjects(RwRaster* r)
{
    // Without a device the names are only cleared, never passed to GL.
    if (kit::DeviceReady())
    {
        if (r->glFramebuffer)
            glDeleteFramebuffers(1, &r->glFramebuffer);
        if (r->glTexture)
            glDeleteTextures(1, &r->glTexture);
        if (r->glRenderbuffer)
            glDeleteRenderbuffers(1, &r->glRenderbuffer);
    }
    r->glFramebuffer = r->glTexture = r->glRenderbuffer = 0;
    // A framebuffer made later starts with no depth attachment, so BindTarget must attach again.
    r->attachedDepth = nullptr;
}
} // namespace

namespace kit
{
void RasterDropDeviceObjects()
{
    for (RwRaster* r : g_rasters)
        DropObjects(r);
}

RwRaster* RasterRoot(RwRaster* raster)
{
    while (raster && raster->parent)
        raster = raster->parent;
    return raster;
}

bool BindTarget(RwRaster* colour, RwRaster* depth)
{
    RwRaster* root = RasterRoot(colour);
    if (!root || !IsCamera(root) || !MakeColourObjects(root))
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, root->glFramebuffer);
    RwRaster* depthRoot = RasterRoot(depth);
    // The attachment is stored in the framebuffer, so it is sent only when the depth raster
    // changes.
    if (depthRoot != root->attachedDepth)
    {
        GLuint renderbuffer = 0;
        // A raster that is not a z buffer, or has no storage, leaves 0, which detaches depth.
        if (depthRoot && (depthRoot->type & rwRASTERTYPEMASK) == rwRASTERTYPEZBUFFER && MakeDepthObjects(depthRoot))
            renderbuffer = depthRoot->glRenderbuffer;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
        root->attachedDepth = renderbuffer ? depthRoot : nullptr;
    }
    // Raster rows run top down; GL's run bottom up.
    const GLint glY = root->height - (colour->y + colour->height);
    // With a root 480 high, y 10 and height 100 give glY 370. The scissor repeats the rectangle
    // because the viewport does not limit glClear.
    glViewport(colour->x, glY, colour->width, colour->height);
    glScissor(colour->x, glY, colour->width, colour->height);
    return true;
}
} // namespace kit

RwRaster* RwRasterCreate(RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 flags)
{
    if (width < 0 || height < 0)
        return nullptr;
    void* place = KitAlloc(sizeof(RwRaster));
    if (!place)
        return nullptr;
    // Zeroed fields mean no parent and no GL objects yet.
    RwRaster* r = new (place) RwRaster{};
    r->width = width;
    r->height = height;
    r->depth = depth;
    r->type = flags;
    g_rasters.push_back(r);
    return r;
}

RwBool RwRasterDestroy(RwRaster* raster)
{
    if (!raster)
        return FALSE;
    DropObjects(raster);
    // Children lose their parent and so become roots. attachedDepth is cleared so that a new
    // raster at the same address is not taken for the one already attached.
    for (RwRaster* r : g_rasters)
    {
        if (r->parent == raster)
            r->parent = nullptr;
        if (r->attachedDepth == raster)
            r->attachedDepth = nullptr;
    }
    for (size_t i = 0; i < g_rasters.size(); ++i)
        if (g_rasters[i] == raster)
        {
            g_rasters.erase(g_rasters.begin() + static_cast<long>(i));
            break;
        }
    raster->~RwRaster();
    KitFree(raster);
    return TRUE;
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
    return raster ? raster->type & rwRASTERTYPEMASK : 0;
}

// Fills out with the top row first; it must have room for width * height pixels.
RwBool RwRasterReadPixels(RwRaster* raster, RwInt32 x, RwInt32 y, RwInt32 width, RwInt32 height, RwRGBA* out)
{
    RwRaster* root = kit::RasterRoot(raster);
    if (!root || !out || !IsCamera(root) || !MakeColourObjects(root) || x < 0 || y < 0 || width <= 0 ||
        height <= 0 || raster->x + x + width > root->width || raster->y + y + height > root->height)
        return FALSE;
    const RwInt32 left = raster->x + x;
    const RwInt32 top = raster->y + y;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, root->glFramebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<RwRGBA> rows(static_cast<size_t>(width) * static_cast<size_t>(height));
    // GL wants the lowest row: in a root 100 high, top 20 and height 10 start at 70.
    glReadPixels(left, root->height - (top + height), width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // Reverses the row order: with height 3, row 0 of out comes from row 2 of rows.
    for (RwInt32 row = 0; row < height; ++row)
        std::copy_n(&rows[static_cast<size_t>(height - 1 - row) * static_cast<size_t>(width)],
                    static_cast<size_t>(width), &out[static_cast<size_t>(row) * static_cast<size_t>(width)]);
    return TRUE;
}
