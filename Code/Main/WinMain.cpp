// The application shell's start, main loop and end: one instance, the window,
// the graphics kit and the engine modules, one engine frame whenever no
// message is waiting.
#include "Main/Main.h"

#include "Engine/Core/App.h"
#include "Engine/Core/CmdLine.h"
#include "Engine/Data/FileSys.h"
#include "Platform/Window/Instance.h"
#include "Platform/Window/MessageBox.h"

namespace
{
constexpr const char* kInformation = "Important Information";

void ShowInformation(const char* text)
{
    MessageBox_Show(nullptr, text, kInformation, MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
}

// The quit message's code when the loop ends on one; 0 when the last process ended.
int RunMainLoop()
{
    MSG message{};
    // Each pass handles one message or runs one frame, so waiting messages are emptied before the
    // next frame and the quit flag is tested between them.
    while (!App_GetQuit())
    {
        if (Message_Peek(&message))
        {
            if (message.message == WM_QUIT)
                return static_cast<int>(message.wParam);
            Message_Dispatch(&message);
        }
        else if (App_IsActive())
        {
            Engine_Update();
        }
        else
        {
            // An inactive app sleeps until a message comes instead of spinning, and the game
            // stands still meanwhile.
            Message_Wait();
        }
        App_PumpBackdrop();
    }
    return 0;
}
} // namespace

int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand)
{
    // Claimed before anything else is set up, so a second instance can leave with nothing to undo.
    if (!Instance_ClaimMutex("Zolt Mutex"))
    {
        ShowInformation("Unable to run this game as another 'KILN' game is already running. Please exit the other "
                        "game, and try again.");
        return 0;
    }
    if (!App_InitGlobals() || !App_InitRecord())
        return 0;

    // The text has to be stored before App_GetArgs is asked for the arguments.
    App_SetCommandLine(commandLine);
    int argCount = 0;
    char** args = App_GetArgs(&argCount);
    // Starts from the present setting, which is written back as it is if the flag list leaves it
    // alone.
    int32_t pal = App_IsPAL();
    CmdLine_GetFlags(argCount, args, 1, {{"PAL", &pal}});
    App_SetPAL(pal);

    if (!App_RegisterClass(instance))
        return 0;
    HWND window = App_CreateWindow(instance);
    AppRecord* app = App_GetRecord();
    app->window = window;
    app->showCommand = showCommand;
    if (!window)
    {
        App_UnregisterClass();
        return 0;
    }
    app->instance = instance;
    int desktopWidth = 0;
    int desktopHeight = 0;
    Display_GetDesktopSize(&desktopWidth, &desktopHeight);
    App_SetDesktopSize(desktopWidth, desktopHeight);

    Engine_PreStart();
    if (!App_StartEngine(window))
    {
        App_DestroyWindow();
        App_UnregisterClass();
        return 0;
    }
    App_LockSystemKeys(0);
    // The style is changed before the window is shown, so it does not appear with a border first.
    if (app->fullscreen)
        Window_SetStyle(window, WS_POPUP);
    Window_Show(window, app->showCommand);

    Engine_Init();
    // Can be asked only after Engine_Init, which starts the file system and the cache.
    if (!File_Exists("[Cache]\\cache.dir"))
    {
        ShowInformation("Unable to run this game as no game data was found. Ensure that the data exists, and that "
                        "the working directory is correct.");
        App_Terminate();
    }

    const int exitCode = RunMainLoop();
    // Modules go before the kit they draw with, and the kit before the window it was opened on.
    Engine_Shutdown();
    App_StopEngine();
    App_DestroyWindow();
    App_UnregisterClass();
    return exitCode;
}
