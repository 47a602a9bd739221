/*
 * Makes and deletes the kit's one GL context, on a window it borrows and may switch to full
 * screen. The context pointer doubles as the sign that the device is ready. Starting also makes
 * the kit forget its remembered GL state and target, which would be wrong for a new context.
 */
#include "Kits/Graphics/Core/KitGL.h"
#include "Kits/Graphics/Core/KitInternal.h"

#include "Platform/Window/OpenGL.h"

#include <SDL.h>

namespace
{
SDL_GLContext g_context = nullptr;
SDL_Window* g_window = nullptr;
// The value -2 is none of SDL's intervals (-1, 0, 1), so the first request after a start gets
// through.
int g_swapInterval = -2;
} // namespace

namespace kit
{
bool DeviceStart(SDL_Window* window, bool exclusive, const RwVideoMode& mode)
{
    if (!window)
        return false;
    if (exclusive)
    {
        SDL_DisplayMode wanted{};
        wanted.w = mode.width;
        wanted.h = mode.height;
        wanted.refresh_rate = mode.refRate;
        SDL_DisplayMode closest{};
        const int display = SDL_GetWindowDisplayIndex(window);
        // SDL picks the nearest mode the display really has, so the size may differ from the one
        // asked for.
        if (!SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest) ||
            SDL_SetWindowDisplayMode(window, &closest) != 0 ||
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)
            return false;
    }
    g_context = OpenGL_CreateContext(window);
    if (!g_context)
        return false;
    g_window = window;
    g_swapInterval = -2;
    // Flat shading takes the first vertex's colour; depth passes when nearer or equal.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glDepthFunc(GL_LEQUAL);
    kit::gl::Forget();
    kit::ForgetTarget();
    return true;
}

void DeviceStop()
{
    if (g_context)
    {
        // The context is released from the thread before it is deleted.
        SDL_GL_MakeCurrent(g_window, nullptr);
        OpenGL_DeleteContext(g_context);
    }
    if (g_window && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN))
        SDL_SetWindowFullscreen(g_window, 0);
    g_context = nullptr;
    g_window = nullptr;
}

bool DeviceReady()
{
    return g_context != nullptr;
}

RwUInt32 DeviceMaxSamples(SDL_Window* window)
{
    if (!window)
        return 1;
    if (g_context)
    {
        GLint samples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &samples);
        return samples > 1 ? static_cast<RwUInt32>(samples) : 1;
    }
    // Asked before the device starts: a short-lived context on the window answers.
    GLint samples = 0;
    void* probe = nullptr;
    {
        // The inner block ends the life of keep before the probe context is deleted.
        OpenGLKeepCurrent keep;
        probe = OpenGL_CreateContext(window);
        if (probe)
            glGetIntegerv(GL_MAX_SAMPLES, &samples);
    }
    OpenGL_DeleteContext(probe);
    return samples > 1 ? static_cast<RwUInt32>(samples) : 1;
}

void DeviceSetSwapInterval(int interval)
{
    // Showing a raster asks for an interval each time; only a change reaches SDL.
    if (interval == g_swapInterval)
        return;
    g_swapInterval = interval;
    SDL_GL_SetSwapInterval(interval);
}
} // namespace kit

RwBool RwEngineFinish()
{
    if (!kit::DeviceReady())
        return FALSE;
    glFinish();
    return TRUE;
}
