/*
 * Tests the application layer in two ways. The first group starts the built game as a separate
 * process and checks its exit code and error output; the rest call WinMain, the window procedure
 * and the helpers inside the test process. Those calls share global application state and one
 * message queue, so tests set up the globals first and drain leftover messages at the end. A lock
 * path in the environment keeps each started game apart from other running copies.
 */
#include "EngineOnlyStart.h"

#include "Engine/Base/Strings.h"
#include "Engine/Core/App.h"
#include "Engine/Input/Input.h"
#include "Kits/Graphics/Core/RwCore.h"
#include "Main/Main.h"
#include "Platform/System/Shell.h"
#include "Platform/Window/Instance.h"
#include "Support/TestSupport.h"
#include "Support/VirtualInput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace
{
// Compared with the whole error output, so the wording and the final line break both count.
const char* const kSecondInstanceText =
    "Important Information: Unable to run this game as another 'KILN' game is already running. Please exit the "
    "other game, and try again.\n";

TEST(Kiln, SecondInstanceShowsTheMessageAndEndsWithZero)
{
    test::TempDir dir;
    const std::string lock = dir / "instance.lock";
    test::ScopedEnv lockName("KILN_INSTANCE_LOCK", lock.c_str());
    // Claimed in this process before the child starts, and under the same lock path, so the child
    // finds it taken.
    ASSERT_EQ(Instance_ClaimMutex("Zolt Mutex"), 1); // this test is the first copy

    const test::ProcessResult second =
        test::RunProgram(KILN_EXECUTABLE, {"-quiet"}, {"KILN_INSTANCE_LOCK=" + lock}, dir.Path());
    // Being refused is not reported as a failure to whoever started the game.
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.err, kSecondInstanceText);
}

TEST(Kiln, WithoutDataShowsTheNoDataMessageAndEndsWithZero)
{
    test::TempDir dir;
    // The temporary folder is also the working directory, and it holds no game data.
    const test::ProcessResult run =
        test::RunProgram(KILN_EXECUTABLE, {"-quiet"}, {"KILN_INSTANCE_LOCK=" + (dir / "lock")}, dir.Path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "Important Information: Unable to run this game as no game data was found. Ensure that the "
                       "data exists, and that the working directory is correct.\n");
    // A refused start must not leave a data folder behind, or the next start could take it for
    // game data.
    EXPECT_FALSE(std::filesystem::exists(dir / "Data"));
}

// The game waits in its menus for a player: the system asks it to end.
constexpr int kMenuSeconds = 10;

TEST(Kiln, RunsAndEndsCleanlyInTheBuiltGameFolder)
{
    test::TempDir dir;
    // Runs in the real game folder because the menus need its data; only the lock lives in the
    // temporary one.
    const test::ProcessResult run = test::RunProgram(KILN_EXECUTABLE, {"-quiet"}, {"KILN_INSTANCE_LOCK=" + (dir / "lock")},
                                                     KILN_GAME_DIR, 60, kMenuSeconds);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(std::filesystem::exists(std::string(KILN_GAME_DIR) + "/DATA/[Cache]/cache.dir"));
}

TEST(Kiln, DoesNotHangWithoutADisplay)
{
    // Without -quiet the device dialog would wait for a player no one can see.
    test::TempDir dir;
    // Empty values hide any display of the machine running the test, so SDL has none to connect
    // to.
    const std::vector<std::string> noDisplay = {"SDL_VIDEODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY=",
                                                "KILN_INSTANCE_LOCK=" + (dir / "lock")};
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-quiet"}, std::vector<std::string>{}})
    {
        const test::ProcessResult run =
            test::RunProgram(KILN_EXECUTABLE, args, noDisplay, KILN_GAME_DIR, 50, kMenuSeconds);
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
}

TEST(App, CommandLineIsSharedAndWindowTakesItsSize)
{
    test::TempDir dir;
    // Without a data folder WinMain would stop at its message, as the test above shows.
    std::filesystem::create_directory(dir / "DATA");
    test::ScopedWorkingDir cwd(dir.Path());
    test::ScopedEnv lock("KILN_INSTANCE_LOCK", (dir / "lock").c_str());
    test::EngineOnlyStart engineOnly;
    // The line has 15 tokens but the argument array holds 10, so "f" to "j" are dropped.
    WinMain(nullptr, nullptr, "-quiet -Width 1024 -PAL -Height 768 a \"b c\" d e f g h i j", SW_SHOWNORMAL);
    Input_ResetForTests();
    test::PumpMessages(); // the quit message the main window left

    EXPECT_EQ(App_IsPAL(), 1);
    EXPECT_EQ(App_GetWidth(), 1024);
    EXPECT_EQ(App_GetHeight(), 768);
    int count = 0;
    char** args = App_GetArgs(&count);
    // Options are taken out by clearing their slots, not by closing the gaps, so the count stays
    // 10 and readers must expect null entries.
    ASSERT_EQ(count, 10);
    // "-PAL", then the video-mode options, were taken out.
    const char* expected[10] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "a", "b c", "d", "e"};
    for (int i = 0; i < 10; ++i)
    {
        if (expected[i])
            EXPECT_STREQ(args[i], expected[i]) << i;
        else
            EXPECT_EQ(args[i], nullptr) << i;
    }

    // Set to a different size from the arguments, so the check below tells which of the two the
    // window used.
    App_SetScreenSize(640, 480);
    char line[] = "-Width 1024 -Height 768";
    // Refills the application's own argument array. The tokens point into line, which must
    // therefore live until the window is created.
    String_TokeniseWhitespace(line, args, 10, 1);
    ASSERT_TRUE(App_RegisterClass(nullptr));
    HWND window = App_CreateWindow(nullptr);
    // Done before the assert, so a failed creation does not leave the class registered for later
    // tests.
    App_UnregisterClass();
    ASSERT_NE(window, nullptr);
    int width = 0, height = 0;
    Window_GetClientSize(window, &width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    Window_Destroy(window);
    test::PumpMessages();
}

TEST(App, ExitCodeIsZeroUnlessAQuitMessageGivesOne)
{
    // A window system's messages (activation, size) carry parameters; only a
    // quit message's parameter is an exit code.
    struct Case
    {
        // The first two rows carry a non-zero parameter, so returning the parameter of just any
        // last message would fail them.
        uint32_t message;
        uintptr_t wParam;
        int exitCode;
    } cases[] = {
        {WM_ACTIVATE, WA_ACTIVE, 0},
        {WM_SIZE, 0x01E00280, 0},
        {WM_QUIT, 3, 3},
    };
    for (const Case& c : cases)
    {
        test::TempDir dir;
        std::filesystem::create_directory(dir / "DATA");
        test::ScopedWorkingDir cwd(dir.Path());
        test::ScopedEnv lock("KILN_INSTANCE_LOCK", (dir / "lock").c_str());
        test::EngineOnlyStart engineOnly;
        // Posted before WinMain starts, so the message is already waiting when its loop first
        // looks.
        if (c.message == WM_QUIT)
            Message_PostQuit(static_cast<int>(c.wParam));
        else
            ASSERT_TRUE(Message_Post(nullptr, c.message, c.wParam, 0));
        EXPECT_EQ(WinMain(nullptr, nullptr, "-quiet", SW_SHOWNORMAL), c.exitCode) << c.message;
        Input_ResetForTests();
        test::PumpMessages(); // the quit message the main window left
    }
}

TEST(App, WindowProcedure)
{
    App_InitGlobals();
    App_InitRecord();
    EXPECT_EQ(App_IsActive(), 1);

    // The rows run in order and build on each other: the right button pressed in one row stays
    // down until its own release in the last.
    struct Case
    {
        uint32_t message;
        // WM_ACTIVATE keeps the activation state in the low word and the minimised flag in the
        // high word. In the minimised row the low word is 0, yet the application must stay active.
        uintptr_t wParam;
        int active, left, right;
    } cases[] = {
        {WM_ACTIVATE, WA_INACTIVE, 0, 0, 0},
        {WM_ACTIVATE, WA_ACTIVE, 1, 0, 0},
        {WM_ACTIVATE, uintptr_t(1) << 16, 1, 0, 0}, // minimised keeps running
        {WM_LBUTTONDOWN, 0, 1, 1, 0},
        {WM_RBUTTONDOWN, 0, 1, 1, 1},
        {WM_KEYDOWN, 0x1B, 1, 1, 1},
        {WM_SYSKEYDOWN, 0x73, 1, 1, 1},
        {WM_LBUTTONUP, 0, 1, 0, 1},
        {WM_RBUTTONUP, 0, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(App_WndProc(nullptr, c.message, c.wParam, 0), 0) << c.message;
        EXPECT_EQ(App_IsActive(), c.active) << c.message << " " << c.wParam;
        EXPECT_EQ(App_GetLeftButton(), c.left) << c.message;
        EXPECT_EQ(App_GetRightButton(), c.right) << c.message;
    }
    // Answering 0 here, without default handling, keeps the screen saver from starting.
    EXPECT_EQ(App_WndProc(nullptr, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);

    App_WndProc(nullptr, WM_DESTROY, 0, 0);
    MSG message{};
    ASSERT_EQ(Message_Peek(&message), 1);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 0u);
}

TEST(App, ClosingTheWindowEndsTheLoopAndLeavesTheWindowUp)
{
    App_InitGlobals();
    App_InitRecord();
    ASSERT_TRUE(App_RegisterClass(nullptr));
    HWND window = App_CreateWindow(nullptr);
    ASSERT_NE(window, nullptr);
    // Default handling would destroy the window on this message; here it only posts the quit.
    EXPECT_EQ(App_WndProc(window, WM_CLOSE, 0, 0), 0);
    MSG message{};
    ASSERT_EQ(Message_Peek(&message), 1);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(Window_IsWindow(window), 1); // the engine may still draw into it
    Window_Destroy(window);
    App_UnregisterClass();
    // Destroying the window can post another quit message, which would end the loop of a later
    // test.
    test::PumpMessages();
}

TEST(App, TimeStringHasTheCalendarForm)
{
    char text[32];
    // Leaves no zero in the buffer, so the length check also proves that the text was terminated.
    std::memset(text, 'x', sizeof text);
    App_GetTimeString(text);
    // The form is that of ctime: 24 characters and a line break, with the terminator as the 26th
    // byte.
    EXPECT_EQ(std::strlen(text), 25u);
    EXPECT_EQ(text[24], '\n');
    EXPECT_EQ(text[3], ' ');
    EXPECT_EQ(text[13], ':');
}

// A global because the opener lambda captures nothing and has no other way to report back.
const char* g_opened = nullptr;

TEST(App, WebAddressesGoToTheDesktopsOpener)
{
    Shell_SetOpener([](const char* address) {
        g_opened = address;
        return 1;
    });
    EXPECT_EQ(App_OpenAddress("https://example.org/kiln"), 1);
    EXPECT_STREQ(g_opened, "https://example.org/kiln");
    // Cleared so that a null afterwards proves the opener was not called for the file address.
    g_opened = nullptr;
    EXPECT_EQ(App_OpenAddress("file:///etc/passwd"), 0);
    EXPECT_EQ(g_opened, nullptr);
    // Takes the test's opener out again, as the setting outlasts the test.
    Shell_SetOpener(nullptr);
}

TEST(App, BackdropTakesTheKitsFocusWhileItIsUp)
{
    App_InitGlobals();
    App_InitRecord();
    // The focus flag belongs to the graphics kit, so the kit must be running before the backdrop
    // changes it.
    ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
    App_PumpBackdrop(); // nothing to pump
    App_ShowBackdrop();
    HWND backdrop = App_GetBackdrop();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(RwEngineGetFocus(), 0);
    App_ShowBackdrop();
    EXPECT_EQ(App_GetBackdrop(), backdrop); // one at a time
    App_PumpBackdrop();

    App_HideBackdrop();
    EXPECT_EQ(App_GetBackdrop(), nullptr);
    EXPECT_EQ(Window_IsWindow(backdrop), 0);
    EXPECT_EQ(RwEngineGetFocus(), 1);
    // Registering the name again can only succeed if hiding the backdrop removed its class.
    EXPECT_EQ(Window_RegisterClass("Blank", Window_DefaultProc), 1); // its class went with it
    Window_UnregisterClass("Blank");
    RwEngineTerm();
}
} // namespace
