/*
 * Plays one movie file full screen through a media graph and returns when it ends or a key stops
 * it. PlayCutscene makes a window for the keys, then the graph, runs the movie and closes both.
 * MoviePlayer_Run loops while g_player.playing is set; the completion event clears it, and so does
 * MoviePlayer_WndProc through MoviePlayer_Stop. Result codes below 0 are failures, shown in a
 * message box and handed back to the caller.
 */
#include "Engine/Movie/MoviePlayer.h"

#include "Engine/Core/App.h"
#include "Engine/Sound/Sound.h"
#include "Platform/Audio/Audio.h"
#include "Platform/Media/MediaGraph.h"
#include "Platform/Window/MessageBox.h"

#include <cstdarg>
#include <cstdio>

namespace
{
constexpr const char* kClassName = "Kiln2006 Movie Player";
constexpr const char* kCaption = "PlayCutscene Error";
constexpr uint32_t kWaitMs = 100;

struct Player
{
    MediaGraph* graph;
    HWND window; // takes the video window's keys
    HWND savedDrain;
    int32_t playing;
};

Player g_player;
// Kept outside Player, which MoviePlayer_Close resets. Until MoviePlayer_ForgetKeyAbort is called,
// later movies that play to their end also make PlayCutscene return 1.
int32_t g_keyAbort; // stays set once a key has ended a movie

// The codes as the messages print them.
unsigned Hex(int32_t code)
{
    return static_cast<uint32_t>(code);
}

// For the %lx messages. Going through 32 bits first keeps a negative code at eight digits where
// long has 64 bits: -2147467259 prints as 80004005.
unsigned long Long(int32_t code)
{
    return static_cast<uint32_t>(code);
}

// Shows the step's message when it failed; true when it did.
bool Failed(int32_t code, const char* text)
{
    if (code >= 0)
        return false;
    MoviePlayer_Error(text, Hex(code));
    return true;
}
} // namespace

int32_t PlayCutscene(const char* path, void* instance)
{
    if (!MoviePlayer_CreateWindow(path))
        return MEDIA_E_FAIL;
    // The start-up movies play before the sound system starts: the sound
    // output is then open for the movie alone.
    const bool ownOutput = !Audio_IsOpen() && Audio_Open(Sound_GetChosenOutput());
    int32_t result = MoviePlayer_CreateGraph();
    if (result >= 0)
    {
        result = MoviePlayer_Run(path);
        // Only a plain 0 turns into 1 for a key abort; failure codes pass through.
        if (result == 0 && g_keyAbort)
            result = 1;
        // Not needed when the graph could not be made, because MoviePlayer_CreateGraph has then
        // closed everything itself.
        MoviePlayer_Close();
    }
    if (ownOutput)
        Audio_Close();
    return result;
}

int MoviePlayer_CreateWindow(const char* path)
{
    if (!Window_RegisterClass(kClassName, MoviePlayer_WndProc))
        return 0;
    char title[512];
    std::snprintf(title, sizeof title, "%s: %s", kClassName, path ? path : "");
    g_player.window = Window_Create(kClassName, title, 0, 0, 0, 0, 0);
    if (!g_player.window)
    {
        // Undoes the registration, since PlayCutscene returns at once on failure without calling
        // MoviePlayer_Close.
        Window_UnregisterClass(kClassName);
        return 0;
    }
    return 1;
}

int32_t MoviePlayer_CreateGraph()
{
    const int32_t code = MediaGraph_Create(App_GetWindow(), &g_player.graph);
    if (code < 0)
    {
        MoviePlayer_Error("FAILED(hr=0x%x) in CoCreateInstance(CLSID_FilterGraph, NULL, CLSCTX_INPROC, "
                          "IID_IGraphBuilder, (void **)&pGB)\n",
                          Hex(code));
        MoviePlayer_Close();
    }
    return code;
}

// Gives 1 without a graph and 0 when the movie is already full screen. Neither is below 0, so
// MoviePlayer_Run carries on.
int32_t MoviePlayer_SetFullScreen()
{
    if (!g_player.graph)
        return 1;
    int fullscreen = 0;
    int32_t code = MediaGraph_GetFullScreenMode(g_player.graph, &fullscreen);
    if (Failed(code, "FAILED(hr=0x%x) in pVW->get_FullScreenMode(&lMode)\n"))
        return code;
    if (fullscreen)
        return 0;
    code = MediaGraph_GetMessageDrain(g_player.graph, &g_player.savedDrain);
    if (Failed(code, "FAILED(hr=0x%x) in pVW->get_MessageDrain((OAHWND *) &hDrain)\n"))
        return code;
    code = MediaGraph_SetMessageDrain(g_player.graph, g_player.window);
    if (Failed(code, "FAILED(hr=0x%x) in pVW->put_MessageDrain((OAHWND) g_hwndMain)\n"))
        return code;
    code = MediaGraph_SetFullScreenMode(g_player.graph, 1);
    Failed(code, "FAILED(hr=0x%x) in pVW->put_FullScreenMode(lMode)\n");
    return code;
}

int32_t MoviePlayer_Run(const char* path)
{
    MediaGraph* graph = g_player.graph;
    int32_t code = MediaGraph_RenderFile(graph, path);
    if (code < 0)
    {
        MoviePlayer_Error("Failed(0x%08lx) in RenderFile(%s)!\r\n", Long(code), path);
        return code;
    }
    // Sends the video window's keys to the player's window, where MoviePlayer_WndProc can see
    // them. A failure here is reported as a file without video.
    code = MediaGraph_SetMessageDrain(graph, g_player.window);
    if (code < 0)
    {
        MoviePlayer_Error("Failed(0x%08lx) to set message drain for %s.\r\n\r\nThis sample is designed to play "
                          "videos, but the file selected has no video component.",
                          Long(code), path);
        return code;
    }

    int screenWidth = 0, screenHeight = 0;
    Display_GetDesktopSize(&screenWidth, &screenHeight);
    // The chain stops at the first step that fails, and code then holds that step's result.
    if (Failed(code = MediaGraph_SetWindowStyle(graph, WS_POPUP), "FAILED(hr=0x%x) in pVW->put_WindowStyle(WS_POPUP)\n") ||
        Failed(code = MediaGraph_SetTopMost(graph, 1), "FAILED(hr=0x%x) in pVW->put_WindowStyleEx(WS_EX_TOPMOST)\n") ||
        Failed(code = MediaGraph_SetLeft(graph, 0), "FAILED(hr=0x%x) in pVW->put_Left(0)\n") ||
        Failed(code = MediaGraph_SetTop(graph, 0), "FAILED(hr=0x%x) in pVW->put_Top(0)\n") ||
        Failed(code = MediaGraph_SetWidth(graph, screenWidth),
               "FAILED(hr=0x%x) in pVW->put_Width(GetDeviceCaps(dc, HORZRES))\n") ||
        Failed(code = MediaGraph_SetHeight(graph, screenHeight),
               "FAILED(hr=0x%x) in pVW->put_Height(GetDeviceCaps(dc, VERTRES))\n"))
        return code;

    code = MoviePlayer_SetFullScreen();
    if (code < 0)
    {
        MoviePlayer_Error("Failed(%08lx) to set fullscreen!\r\n", Long(code));
        return code;
    }
    code = MediaGraph_Pause(graph);
    if (code < 0)
    {
        MoviePlayer_Error("Failed(%08lx) in Pause()!\r\n", Long(code));
        return code;
    }
    code = MediaGraph_Run(graph);
    if (code < 0)
    {
        MoviePlayer_Error("Failed(%08lx) in Run()!\r\n", Long(code));
        return code;
    }

    int32_t result = 0;
    g_player.playing = 1;
    while (g_player.playing)
    {
        int32_t event = 0;
        intptr_t param1 = 0, param2 = 0;
        bool completed = false;
        // Takes at most one event per pass. The event number is still valid after its parameters
        // are freed, so it can be tested below.
        if (MediaGraph_GetEvent(graph, &event, &param1, &param2) == 0)
        {
            // Overwritten by each event, so the function returns the result for the last one. A
            // failure is shown but does not end the movie.
            result = MediaGraph_FreeEventParams(graph, event, param1, param2);
            if (result < 0)
                MoviePlayer_Error("Failed(%08lx) to free event params (%s)!\r\n", Long(result), path);
            if (event == MEDIA_EVENT_COMPLETE)
            {
                g_player.playing = 0;
                completed = true;
            }
        }
        // The graph plays while the player waits.
        if (!completed)
            MediaGraph_Wait(graph, kWaitMs);
        MSG message{};
        // Dispatching can reach MoviePlayer_WndProc, which may clear playing; the loop then ends
        // after this pass.
        while (Message_PeekWindow(&message, g_player.window))
            Message_Dispatch(&message);
        MediaGraph_SetWindowForeground(graph);
        App_PumpBackdrop();
    }
    return result;
}

void MoviePlayer_ForgetKeyAbort()
{
    g_keyAbort = 0;
}

// Leaves the graph allocated, because MoviePlayer_Run is still using it when a key message leads
// here. MoviePlayer_Close releases it later.
void MoviePlayer_Stop()
{
    if (g_player.graph)
        MediaGraph_Stop(g_player.graph);
    g_player.playing = 0;
}

intptr_t MoviePlayer_WndProc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_KEYDOWN && (wParam == KEY_RETURN || wParam == KEY_ESCAPE || wParam == KEY_SPACE))
    {
        g_keyAbort = 1;
        MoviePlayer_Stop();
    }
    if (message == WM_DESTROY)
        return 0;
    return Window_DefaultProc(window, message, wParam, lParam);
}

// Text beyond 511 characters is cut off, which a long path can cause.
void MoviePlayer_Error(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    MessageBox_Show(nullptr, text, kCaption, MB_OK);
}

// Copes with a player that is only partly set up, as after a failed graph creation. The graph goes
// before the window, since it may still be set to send messages there.
void MoviePlayer_Close()
{
    if (g_player.graph)
        MediaGraph_Release(g_player.graph);
    if (g_player.window)
        Window_Destroy(g_player.window);
    Window_UnregisterClass(kClassName);
    // Clears the old pointers, so a later MoviePlayer_Stop or MoviePlayer_Close does not touch a
    // released graph or window.
    g_player = Player{};
}
