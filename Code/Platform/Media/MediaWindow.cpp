// The video window: the graph's own window while it plays, given back as it
// was found.
#include "Platform/Media/MediaGraphInternal.h"

#include <SDL.h>

namespace
{
// A null graph, a graph without a window and one without a video decoder all fail here, so callers
// can use the window handles straight after it.
bool HasPictures(const MediaGraph* g)
{
    return g && g->window && g->video.context;
}

bool IsFullscreen(const MediaGraph* g)
{
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this mask catches
    // both kinds of fullscreen.
    return (SDL_GetWindowFlags(g->sdl) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Records the placement once, before the first change. Recording again would make a restore return
// to a placement the graph itself had set.
void SavePlacement(MediaGraph* g)
{
    if (g->saved.placement)
        return;
    g->saved.placement = true;
    SDL_GetWindowPosition(g->sdl, &g->saved.x, &g->saved.y);
    SDL_GetWindowSize(g->sdl, &g->saved.width, &g->saved.height);
}

// A null pointer means that coordinate or size stays as it is.
int32_t Place(MediaGraph* g, int* x, int* y, int* width, int* height)
{
    if (!HasPictures(g))
        return MEDIA_E_NOINTERFACE;
    // Tested before SavePlacement, so a refused size leaves nothing recorded.
    if ((width && *width <= 0) || (height && *height <= 0))
        return MEDIA_E_FAIL;
    SavePlacement(g);
    // In fullscreen the request is dropped, yet the caller still gets success.
    if (IsFullscreen(g))
        return 0;
    int left = 0, top = 0, w = 0, h = 0;
    // SDL sets coordinates in pairs, so the current values fill in for the null ones: a left of
    // 100 on a window at (40, 60) moves it to (100, 60).
    SDL_GetWindowPosition(g->sdl, &left, &top);
    SDL_GetWindowSize(g->sdl, &w, &h);
    if (x || y)
        SDL_SetWindowPosition(g->sdl, x ? *x : left, y ? *y : top);
    if (width || height)
        SDL_SetWindowSize(g->sdl, width ? *width : w, height ? *height : h);
    return 0;
}
} // namespace

namespace media
{
void ShowWindow(HWND window, SDL_Window* sdl, SavedWindow& saved)
{
    if (!window || saved.shown)
        return;
    saved.shown = true;
    // Read before Window_Show; afterwards the flag would describe the shown window and a hidden
    // one would not be hidden again.
    saved.shownValue = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) != 0;
    Window_Show(window, SW_SHOW);
}

void RestoreWindow(HWND window, SDL_Window* sdl, const SavedWindow& saved)
{
    // The window can be destroyed before the graph lets go of it, so the handle is tested before
    // any use.
    if (!window || !Window_IsWindow(window))
        return;
    if (saved.drain)
        Window_SetMessageDrain(window, saved.drainValue);
    // Fullscreen goes back before the placement, so that the saved size and position reach the
    // window in its earlier mode.
    if (saved.fullscreen)
        SDL_SetWindowFullscreen(sdl, saved.fullscreenFlags);
    if (saved.placement)
    {
        SDL_SetWindowSize(sdl, saved.width, saved.height);
        SDL_SetWindowPosition(sdl, saved.x, saved.y);
    }
    if (saved.topMost)
        Window_SetTopMost(window, saved.topMostValue);
    if (saved.style)
        Window_SetStyle(window, saved.styleValue);
    // A window that was already visible before ShowWindow stays visible.
    if (saved.shown && !saved.shownValue)
        Window_Show(window, SW_HIDE);
}
} // namespace media

int32_t MediaGraph_SetWindowStyle(MediaGraph* graph, uint32_t style)
{
    if (!HasPictures(graph))
        return MEDIA_E_NOINTERFACE;
    // The flag marks the value as captured, so a second style change still restores the first one
    // found.
    if (!graph->saved.style)
    {
        graph->saved.style = true;
        graph->saved.styleValue = Window_GetStyle(graph->window);
    }
    Window_SetStyle(graph->window, style);
    return 0;
}

int32_t MediaGraph_SetTopMost(MediaGraph* graph, int topMost)
{
    if (!HasPictures(graph))
        return MEDIA_E_NOINTERFACE;
    if (!graph->saved.topMost)
    {
        graph->saved.topMost = true;
        graph->saved.topMostValue = (SDL_GetWindowFlags(graph->sdl) & SDL_WINDOW_ALWAYS_ON_TOP) != 0;
    }
    Window_SetTopMost(graph->window, topMost);
    return 0;
}

int32_t MediaGraph_SetLeft(MediaGraph* graph, int left)
{
    return Place(graph, &left, nullptr, nullptr, nullptr);
}

int32_t MediaGraph_SetTop(MediaGraph* graph, int top)
{
    return Place(graph, nullptr, &top, nullptr, nullptr);
}

int32_t MediaGraph_SetWidth(MediaGraph* graph, int width)
{
    return Place(graph, nullptr, nullptr, &width, nullptr);
}

int32_t MediaGraph_SetHeight(MediaGraph* graph, int height)
{
    return Place(graph, nullptr, nullptr, nullptr, &height);
}

int32_t MediaGraph_GetFullScreenMode(MediaGraph* graph, int* fullscreen)
{
    if (!HasPictures(graph))
        return MEDIA_E_NOINTERFACE;
    if (!fullscreen)
        return MEDIA_E_FAIL;
    *fullscreen = IsFullscreen(graph) ? 1 : 0;
    return 0;
}

int32_t MediaGraph_SetFullScreenMode(MediaGraph* graph, int fullscreen)
{
    if (!HasPictures(graph))
        return MEDIA_E_NOINTERFACE;
    // Any nonzero request counts as fullscreen. Asking for the present mode records nothing and
    // leaves the window alone.
    if ((fullscreen != 0) == IsFullscreen(graph))
        return 0;
    if (!graph->saved.fullscreen)
    {
        graph->saved.fullscreen = true;
        // The mask gives 0 for a windowed start and otherwise the bits of the fullscreen kind in
        // use, ready to hand back to SDL_SetWindowFullscreen.
        graph->saved.fullscreenFlags = SDL_GetWindowFlags(graph->sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    if (SDL_SetWindowFullscreen(graph->sdl, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return MEDIA_E_FAIL;
    return 0;
}

int32_t MediaGraph_GetMessageDrain(MediaGraph* graph, HWND* drain)
{
    if (!HasPictures(graph))
        return MEDIA_E_NOINTERFACE;
    if (!drain)
        return MEDIA_E_FAIL;
    *drain = Window_GetMessageDrain(graph->window);
    return 0;
}

int32_t MediaGraph_SetMessageDrain(MediaGraph* graph, HWND drain)
{
    if (!HasPictures(graph))
        return MEDIA_E_NOINTERFACE;
    // Later drains replace each other, but the one found at the first call is the one restored.
    if (!graph->saved.drain)
    {
        graph->saved.drain = true;
        graph->saved.drainValue = Window_GetMessageDrain(graph->window);
    }
    Window_SetMessageDrain(graph->window, drain);
    return 0;
}

int32_t MediaGraph_SetWindowForeground(MediaGraph* graph)
{
    if (!HasPictures(graph))
        return MEDIA_E_NOINTERFACE;
    SDL_RaiseWindow(graph->sdl);
    return 0;
}
