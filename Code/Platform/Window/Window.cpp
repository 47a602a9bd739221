/*
 * Turns SDL events into window messages and keeps the windows that receive them. Events are pumped
 * from SDL, shown to the hook, translated and appended to g_queue; the caller takes messages out
 * with the Peek functions and hands them to Message_Dispatch, which calls the window's procedure.
 * WM_CREATE, WM_DESTROY and WM_ERASEBKGND skip the queue and call the procedure directly. Posted
 * messages travel through SDL's own queue first, so g_queue, which has no lock, is touched only by
 * the thread that pumps. SDL's subsystems are started on first use.
 */
#include "Platform/Window/Window.h"

#include "Platform/Window/PlatformEvents.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// One slot of g_windows. An HWND is the address of a slot, and slots are reused, so alive decides
// whether a handle counts and the same address can later stand for another window.
struct PlatformWindow
{
    SDL_Window* sdl = nullptr;
    WNDPROC proc = nullptr;
    uint32_t style = 0;
    bool alive = false;
    HWND drain = nullptr;  // receives the window's key and mouse messages
    bool invalid = false; // shown or uncovered since the last Window_Update
};

namespace
{
struct WindowClass
{
    std::string name;
    WNDPROC proc;
};

constexpr int kMaxWindows = 16;

std::vector<WindowClass> g_classes;
PlatformWindow g_windows[kMaxWindows];
// Message_PostQuit appends here directly, so unlike Message_Post it belongs on the thread that
// pumps.
std::deque<MSG> g_queue;
// Stays 0 until EventsReady has registered the event type; TranslateEvent tests for that before
// comparing.
std::atomic<uint32_t> g_postEvent{0};
std::once_flag g_postEventOnce;
platform::EventHook g_eventHook = nullptr;
void* g_eventHookData = nullptr;

// May be called repeatedly: the subsystem starts when needed, while the event type is registered
// once, because each SDL_RegisterEvents call would hand out a further number.
bool EventsReady()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS) && SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return false;
    std::call_once(g_postEventOnce, [] { g_postEvent = SDL_RegisterEvents(1); });
    return true;
}

bool VideoReady()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // Keeps the GL library loaded for the whole run rather than once per window.
    SDL_GL_LoadLibrary(nullptr);
    return EventsReady();
}

HWND FindWindow(uint32_t sdlId)
{
    for (PlatformWindow& w : g_windows)
        if (w.alive && SDL_GetWindowID(w.sdl) == sdlId)
            return &w;
    return nullptr;
}

// The range test comes first, so a null or foreign pointer is rejected before alive is read
// through it.
bool IsHandle(HWND window)
{
    return window >= g_windows && window < g_windows + kMaxWindows && window->alive;
}

// Packs two 16-bit halves, low first: 640 by 480 becomes 0x01E00280. A negative coordinate keeps
// only its low 16 bits, -1 becoming 0xFFFF, so a reader has to take each half as signed.
intptr_t MakeLParam(int lo, int hi)
{
    return static_cast<intptr_t>((static_cast<uint32_t>(hi & 0xFFFF) << 16) | static_cast<uint32_t>(lo & 0xFFFF));
}

void Queue(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    g_queue.push_back(MSG{window, message, wParam, lParam});
}

// Redirects by one step only: the drain's own drain is not followed. Input for an unknown window
// is queued with a null handle, which Message_Dispatch ignores.
void QueueInput(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (window && IsHandle(window->drain))
        window = window->drain;
    Queue(window, message, wParam, lParam);
}

void TranslateWindowEvent(const SDL_WindowEvent& e)
{
    HWND window = FindWindow(e.windowID);
    if (!window)
        return;
    const bool minimised = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) != 0;
    switch (e.event)
    {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Queue(window, WM_ACTIVATE, WA_ACTIVE, 0);
        Queue(window, WM_ACTIVATEAPP, 1, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // The upper half of the word carries the minimised state.
        Queue(window, WM_ACTIVATE, minimised ? (uintptr_t(1) << 16) | WA_INACTIVE : WA_INACTIVE, 0);
        Queue(window, WM_ACTIVATEAPP, 0, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        Queue(window, WM_ACTIVATE, (uintptr_t(1) << 16) | WA_INACTIVE, 0);
        break;
    // Being restored does not imply having the focus, so activation is reported only when SDL says
    // the window has it.
    case SDL_WINDOWEVENT_RESTORED:
        if (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_INPUT_FOCUS)
            Queue(window, WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        Queue(window, WM_SIZE, 0, MakeLParam(e.data1, e.data2));
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Queue(window, WM_CLOSE, 0, 0);
        break;
    // No message is queued here; the flag waits until Window_Update turns it into one
    // WM_ERASEBKGND, however many of these events came in between.
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
        window->invalid = true;
        break;
    default:
        break;
    }
}

// The hook runs before translation, so it also sees the events that produce no message.
void TranslateEvent(const SDL_Event& e)
{
    if (g_eventHook)
        g_eventHook(e, g_eventHookData);
    switch (e.type)
    {
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(e.window);
        break;
    case SDL_QUIT:
        // The system asks the program to end (last window closed, a signal).
        for (PlatformWindow& w : g_windows)
            if (w.alive)
                Queue(&w, WM_CLOSE, 0, 0);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        HWND window = FindWindow(e.key.windowID);
        // Keys with Alt held, and F10 by itself, arrive as system keys: Alt+Return gives
        // WM_SYSKEYDOWN with wParam 0x28, plain Return gives WM_KEYDOWN with the same value.
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0 || e.key.keysym.scancode == SDL_SCANCODE_F10;
        const bool down = e.type == SDL_KEYDOWN;
        QueueInput(window, alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP),
              static_cast<uintptr_t>(e.key.keysym.scancode), 0);
        break;
    }
    case SDL_MOUSEMOTION:
        QueueInput(FindWindow(e.motion.windowID), WM_MOUSEMOVE, 0, MakeLParam(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        uint32_t message = 0;
        if (e.button.button == SDL_BUTTON_LEFT)
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        else if (e.button.button == SDL_BUTTON_RIGHT)
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        // Buttons other than left and right leave message at 0 and are dropped.
        if (message)
            QueueInput(FindWindow(e.button.windowID), message, 0, MakeLParam(e.button.x, e.button.y));
        break;
    }
    default:
        if (g_postEvent != 0 && e.type == g_postEvent.load())
        {
            // Message_Post allocated this copy and gave it up when the push succeeded, so it is
            // freed here once its contents are in the queue.
            const MSG* posted = static_cast<const MSG*>(e.user.data1);
            g_queue.push_back(*posted);
            delete posted;
        }
        break;
    }
}

void PumpEvents()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        TranslateEvent(e);
}
} // namespace

// Returns 0 for a null name or one already registered; the first registration stays in force.
int Window_RegisterClass(const char* className, WNDPROC proc)
{
    if (!className)
        return 0;
    for (const WindowClass& c : g_classes)
        if (c.name == className)
            return 0;
    g_classes.push_back(WindowClass{className, proc});
    return 1;
}

int Window_UnregisterClass(const char* className)
{
    for (size_t i = 0; i < g_classes.size(); ++i)
    {
        if (g_classes[i].name == className)
        {
            // Existing windows are unaffected, since Window_Create copied the procedure into their
            // slot.
            g_classes.erase(g_classes.begin() + static_cast<long>(i));
            return 1;
        }
    }
    return 0;
}

HWND Window_Create(const char* className, const char* title, uint32_t style, int x, int y, int width, int height)
{
    const WindowClass* cls = nullptr;
    for (const WindowClass& c : g_classes)
        if (c.name == className)
            cls = &c;
    if (!cls || !VideoReady())
        return nullptr;

    HWND window = nullptr;
    for (PlatformWindow& w : g_windows)
        if (!w.alive)
        {
            window = &w;
            break;
        }
    if (!window)
        return nullptr;

    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    // WS_CAPTION consists of two bits, so both must be set for a border; testing for non-zero
    // would accept just one of them.
    if ((style & WS_CAPTION) != WS_CAPTION)
        flags |= SDL_WINDOW_BORDERLESS;
    // One default coordinate is enough to leave both to the system.
    if (x == CW_USEDEFAULT || y == CW_USEDEFAULT)
        x = y = SDL_WINDOWPOS_UNDEFINED;
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", x, y, width > 0 ? width : 1, height > 0 ? height : 1, flags);
    if (!sdl)
        return nullptr;
    *window = PlatformWindow{sdl, cls->proc, style, true, nullptr, false};
    // The slot is filled and alive by now, so the procedure can already use the handle during
    // WM_CREATE. Its return value is not looked at and cannot stop the creation.
    if (window->proc)
        window->proc(window, WM_CREATE, 0, 0);
    if (style & WS_VISIBLE)
        Window_Show(window, SW_SHOW);
    return window;
}

int Window_Destroy(HWND window)
{
    if (!IsHandle(window))
        return 0;
    // Called while the handle is still valid, so the procedure can query the window one last time.
    if (window->proc)
        window->proc(window, WM_DESTROY, 0, 0);
    SDL_DestroyWindow(window->sdl);
    window->sdl = nullptr;
    window->alive = false;
    window->drain = nullptr;
    // Windows that used this one as their drain get their own input back. Without this, a new
    // window in the same slot would inherit it.
    for (PlatformWindow& w : g_windows)
        if (w.drain == window)
            w.drain = nullptr;
    // Messages still queued for the window go nowhere.
    for (MSG& m : g_queue)
        if (m.hwnd == window)
            m.message = WM_NULL;
    return 1;
}

int Window_IsWindow(HWND window)
{
    return IsHandle(window) ? 1 : 0;
}

void Window_Show(HWND window, int showCommand)
{
    if (!IsHandle(window))
        return;
    if (showCommand == SW_HIDE)
    {
        SDL_HideWindow(window->sdl);
        return;
    }
    // Marked here rather than when SDL's event arrives, so a Window_Update straight after showing
    // the window already erases it. Showing a visible window again does not mark it.
    if (!(SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN))
        window->invalid = true;
    SDL_ShowWindow(window->sdl);
}

uint32_t Window_GetStyle(HWND window)
{
    return IsHandle(window) ? window->style : 0;
}

// Only the border follows the new style at once; other bits, WS_VISIBLE included, are merely
// stored for Window_GetStyle.
void Window_SetStyle(HWND window, uint32_t style)
{
    if (!IsHandle(window))
        return;
    window->style = style;
    SDL_SetWindowBordered(window->sdl, (style & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);
}

void Window_GetClientSize(HWND window, int* width, int* height)
{
    int w = 0, h = 0;
    if (IsHandle(window))
        SDL_GetWindowSize(window->sdl, &w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void Window_SetClientSize(HWND window, int width, int height)
{
    if (IsHandle(window))
        SDL_SetWindowSize(window->sdl, width, height);
}

int Window_SetFullscreen(HWND window, int fullscreen, int width, int height, int refreshRate)
{
    if (!IsHandle(window))
        return 0;
    if (!fullscreen)
        return SDL_SetWindowFullscreen(window->sdl, 0) == 0;
    SDL_DisplayMode wanted{};
    wanted.w = width;
    wanted.h = height;
    wanted.refresh_rate = refreshRate;
    SDL_DisplayMode closest{};
    // A negative index means SDL could not tell the display, and the first one is used instead.
    const int display = SDL_GetWindowDisplayIndex(window->sdl);
    if (!SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest))
        return 0;
    // The mode has to be chosen before the switch below, because SDL's exclusive full-screen uses
    // the mode stored on the window.
    if (SDL_SetWindowDisplayMode(window->sdl, &closest) != 0)
        return 0;
    return SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN) == 0;
}

int Window_HasFocus(HWND window)
{
    return IsHandle(window) && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_INPUT_FOCUS) ? 1 : 0;
}

void Window_SetTopMost(HWND window, int topMost)
{
    if (IsHandle(window))
        SDL_SetWindowAlwaysOnTop(window->sdl, topMost ? SDL_TRUE : SDL_FALSE);
}

void Window_Update(HWND window)
{
    if (!IsHandle(window) || !window->invalid)
        return;
    // Cleared before the call, so a Window_Update made inside the handler does not erase again.
    window->invalid = false;
    if (window->proc)
        window->proc(window, WM_ERASEBKGND, reinterpret_cast<uintptr_t>(window), 0);
}

void Window_FillBlack(HWND window)
{
    if (!IsHandle(window))
        return;
    // A plain surface rather than a GL one, so no context changes hands.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The surface belongs to the window and must not be freed here. Drawing on it shows only after
    // SDL_UpdateWindowSurface.
    SDL_Surface* surface = SDL_GetWindowSurface(window->sdl);
    if (!surface)
        return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window->sdl);
}

void Window_SetMessageDrain(HWND window, HWND drain)
{
    if (IsHandle(window))
        window->drain = IsHandle(drain) ? drain : nullptr;
}

HWND Window_GetMessageDrain(HWND window)
{
    return IsHandle(window) ? window->drain : nullptr;
}

void* Window_GetNativeHandle(HWND window)
{
    return IsHandle(window) ? window->sdl : nullptr;
}

// Destroys the window on WM_CLOSE, so a procedure that wants to refuse closing must handle that
// message itself.
intptr_t Window_DefaultProc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message)
    {
    case WM_CLOSE:
        Window_Destroy(window);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are ignored, so 0xF061 also counts as SC_CLOSE. The close is posted,
        // not carried out, so that the window's own procedure gets to see WM_CLOSE.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            return Message_Post(window, WM_CLOSE, 0, 0), 0;
        return 0;
    default:
        return 0;
    }
}

// Pumps only when nothing is queued, so older messages go out before new events are translated.
// WM_NULL entries, left behind by destroyed windows, are discarded on the way.
int Message_Peek(MSG* message)
{
    if (g_queue.empty())
        PumpEvents();
    while (!g_queue.empty())
    {
        MSG m = g_queue.front();
        g_queue.pop_front();
        if (m.message == WM_NULL)
            continue;
        if (message)
            *message = m;
        return 1;
    }
    return 0;
}

void Message_Wait()
{
    if (!g_queue.empty())
        return;
    if (!EventsReady())
        return;
    SDL_Event e;
    // Many events yield no message, so the wait goes on until one does. An error from
    // SDL_WaitEvent also ends it, leaving the queue empty.
    while (g_queue.empty() && SDL_WaitEvent(&e))
        TranslateEvent(e);
}

int Message_WaitTimeout(uint32_t milliseconds)
{
    // Messages already queued do not count as new: with three waiting, only a fourth makes the
    // result 1.
    const size_t waiting = g_queue.size();
    PumpEvents();
    if (g_queue.size() > waiting)
        return 1;
    if (!EventsReady())
    {
        // Without events the time is slept through, so a caller's loop keeps its pace instead of
        // spinning.
        SDL_Delay(milliseconds);
        return 0;
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(milliseconds)))
    {
        TranslateEvent(e);
        PumpEvents();
    }
    return g_queue.size() > waiting ? 1 : 0;
}

// Messages of other windows stay in the queue in their order. A window with a drain finds its
// input under the drain's handle, not its own.
int Message_PeekWindow(MSG* message, HWND window)
{
    PumpEvents();
    for (auto it = g_queue.begin(); it != g_queue.end(); ++it)
    {
        if (it->hwnd != window || it->message == WM_NULL)
            continue;
        if (message)
            *message = *it;
        g_queue.erase(it);
        return 1;
    }
    return 0;
}

// A quit message carries a null window and so reaches no procedure; the message loop has to
// recognise WM_QUIT itself.
intptr_t Message_Dispatch(const MSG* message)
{
    if (!message || !IsHandle(message->hwnd) || !message->hwnd->proc)
        return 0;
    return message->hwnd->proc(message->hwnd, message->message, message->wParam, message->lParam);
}

void Message_PostQuit(int exitCode)
{
    g_queue.push_back(MSG{nullptr, WM_QUIT, static_cast<uintptr_t>(exitCode), 0});
}

int Message_Post(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (!EventsReady())
        return 0;
    SDL_Event e{};
    e.type = g_postEvent;
    e.user.data1 = new MSG{window, message, wParam, lParam};
    // Anything but 1 means the event was filtered out or failed, so TranslateEvent will never see
    // the copy and it is freed here.
    if (SDL_PushEvent(&e) != 1)
    {
        delete static_cast<MSG*>(e.user.data1);
        return 0;
    }
    return 1;
}

void Display_GetDesktopSize(int* width, int* height)
{
    SDL_DisplayMode mode{};
    if (!VideoReady() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        mode.w = mode.h = 0;
    if (width)
        *width = mode.w;
    if (height)
        *height = mode.h;
}

void Display_ShowCursor(int show)
{
    if (VideoReady())
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

int Display_IsAvailable()
{
    if (!VideoReady())
        return 0;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        return 0;
    // A real driver settles it. For the two drivers without a screen, the answer depends on
    // whether the environment named a driver, which tells a request from a fallback.
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)
        return 1;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return asked && *asked ? 1 : 0;
}

void Display_EnableScreenSaver(int enable)
{
    if (!VideoReady())
        return;
    if (enable)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

namespace platform
{
// There is a single hook: a new one replaces the old together with its data pointer.
void SetEventHook(EventHook hook, void* data)
{
    g_eventHook = hook;
    g_eventHookData = data;
}
} // namespace platform
