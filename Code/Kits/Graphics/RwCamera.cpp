/*
 * Creates cameras, attaches their colour and depth rasters, and clears, updates and presents them.
 * The camera only points at its rasters; destroying it leaves them alone. Drawing is bracketed by
 * a begin and an end call, and the begin call fails if the target cannot be bound. Showing copies
 * the colour raster to the window's framebuffer and swaps.
 */
#include "Kits/Graphics/KitGL.h"
#include "Kits/Graphics/KitInternal.h"

#include <SDL.h>

#include <new>

RwCamera* RwCameraCreate()
{
    void* place = RwEngineGetMemoryFunctions()->rwmalloc(sizeof(RwCamera));
    // Memory comes from the engine's functions, so the object is built in place and
    // RwCameraDestroy runs the destructor by hand before freeing.
    return place ? new (place) RwCamera{} : nullptr;
}

RwBool RwCameraDestroy(RwCamera* camera)
{
    if (!camera)
        return FALSE;
    camera->~RwCamera();
    RwEngineGetMemoryFunctions()->rwfree(camera);
    return TRUE;
}

RwCamera* RwCameraSetRaster(RwCamera* camera, RwRaster* raster)
{
    if (!camera)
        return nullptr;
    camera->frameBuffer = raster;
    return camera;
}

RwRaster* RwCameraGetRaster(const RwCamera* camera)
{
    return camera ? camera->frameBuffer : nullptr;
}

RwCamera* RwCameraSetZRaster(RwCamera* camera, RwRaster* raster)
{
    if (!camera)
        return nullptr;
    camera->zBuffer = raster;
    return camera;
}

RwRaster* RwCameraGetZRaster(const RwCamera* camera)
{
    return camera ? camera->zBuffer : nullptr;
}

RwCamera* RwCameraBeginUpdate(RwCamera* camera)
{
    if (!camera || camera->updating || !kit::BindTarget(camera->frameBuffer, camera->zBuffer))
        return nullptr;
    camera->updating = true;
    return camera;
}

RwCamera* RwCameraEndUpdate(RwCamera* camera)
{
    if (!camera || !camera->updating)
        return nullptr;
    camera->updating = false;
    return camera;
}

RwCamera* RwCameraClear(RwCamera* camera, const RwRGBA* colour, RwInt32 clearMode)
{
    if (!camera || !kit::BindTarget(camera->frameBuffer, camera->zBuffer))
        return nullptr;
    GLbitfield mask = 0;
    if (clearMode & rwCAMERACLEARIMAGE)
    {
        const RwRGBA c = colour ? *colour : RwRGBA{0, 0, 0, 0};
        glClearColor(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f);
        // glClear obeys the write masks, so a mask left closed by earlier drawing would keep old
        // pixels.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((clearMode & rwCAMERACLEARZ) && camera->zBuffer)
    {
        glClearDepth(1.0);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    // Clearing ignores the viewport; only the scissor set by BindTarget keeps it inside a
    // sub-raster.
    glEnable(GL_SCISSOR_TEST);
    glClear(mask);
    return camera;
}

RwCamera* RwCameraShowRaster(RwCamera* camera, void* window, RwUInt32 flags)
{
    // Without focus nothing is shown, yet a valid call still reports success.
    if (!camera || !window || !RwEngineGetFocus())
        return camera && window ? camera : nullptr;
    RwRaster* raster = camera->frameBuffer;
    RwRaster* root = kit::RasterRoot(raster);
    if (!root || !kit::BindTarget(raster, nullptr))
        return nullptr;
    SDL_Window* sdl = static_cast<SDL_Window*>(window);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(sdl, &width, &height);
    // Raster y counts from the top, GL's from the bottom: in a root 200 high, y 20 and height 50
    // give 130.
    const GLint srcY = root->height - (raster->y + raster->height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, root->glFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The blit would otherwise be cut to the scissor rectangle of the camera raster.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(raster->x, srcY, raster->x + raster->width, srcY + raster->height, 0, 0, width, height,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    kit::DeviceSetSwapInterval((flags & rwRASTERFLIPWAITVSYNC) ? 1 : 0);
    SDL_GL_SwapWindow(sdl);
    return camera;
}
