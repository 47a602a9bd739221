/*
 * Checks how a start arrives at its video mode and settings: the list built from a mode table, the
 * lookup by size, the device and advanced dialogs, and whole runs through WinMain. The list tests
 * pass in their own table and need no kit. KitOpen opens the kit on a window so that dialogs can
 * be driven by simulated clicks, and Start runs the program in a temporary folder with a command
 * line or a queued key press. Outcomes are read back from global state, so set-up and teardown
 * have to keep their order.
 */
#include "EngineOnlyStart.h"

#include "Engine/Core/App.h"
#include "Engine/Core/EngineFlags.h"
#include "Engine/Core/VideoMode.h"
#include "Engine/Input/Input.h"
#include "Kits/Graphics/Core/RwCore.h"
#include "Main/Main.h"
#include "Support/TestSupport.h"
#include "Support/VirtualInput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kExclusive = rwVIDEOMODEEXCLUSIVE;

// A mode's position in this table is its mode number, and the tests below expect those numbers.
// Inserting or moving a row changes their results; the trailing comments give the index.
const RwVideoMode kModes[] = {
    {640, 480, 32, 0, 0},           // 0: the window
    {640, 480, 16, kExclusive, 60}, // 1
    {640, 480, 32, kExclusive, 60}, // 2
    {800, 600, 32, kExclusive, 60}, // 3
    {1024, 768, 32, kExclusive, 60},  // 4
    {1280, 960, 32, kExclusive, 60},  // 5
    {1280, 1024, 32, kExclusive, 60}, // 6: ratio 1.25
    {1600, 1200, 32, kExclusive, 60}, // 7: too large
    {800, 600, 16, kExclusive, 60},   // 8
    {1024, 768, 32, 0, 0},            // 9: another window mode
    {1024, 768, 16, kExclusive, 60},  // 10
};
constexpr int kModeCount = static_cast<int>(sizeof kModes / sizeof kModes[0]);

std::vector<std::string> Texts(const std::vector<VideoModeListItem>& items)
{
    std::vector<std::string> texts;
    for (const VideoModeListItem& item : items)
        texts.push_back(item.text);
    return texts;
}

// Offers a buffer of maxItems entries and cuts the vector to the count that was written, so size()
// in the tests is the function's return value.
std::vector<VideoModeListItem> MakeList(const RwVideoMode* modes, int count, int showAll, int* preselected,
                                        int maxItems = 32)
{
    std::vector<VideoModeListItem> items(static_cast<size_t>(maxItems));
    const int written = App_MakeVideoModeList(modes, count, showAll, items.data(), maxItems, preselected);
    items.resize(static_cast<size_t>(written));
    return items;
}

// With showAll at 0 the 16 bit modes, 1280 x 1024 and 1600 x 1200 drop out. The remaining
// exclusive modes come first and the window modes follow, each group in table order.
TEST(VideoModeList, UsualFullscreenModesThenWindows)
{
    int preselected = -1;
    const std::vector<VideoModeListItem> items = MakeList(kModes, kModeCount, 0, &preselected);
    const std::vector<std::string> expected = {
        "640 x 480 - 32 bit (Fullscreen)", "800 x 600 - 32 bit (Fullscreen)", "1024 x 768 - 32 bit (Fullscreen)",
        "1280 x 960 - 32 bit (Fullscreen)", "640 x 480 - (Window)", "1024 x 768 - (Window)",
    };
    EXPECT_EQ(Texts(items), expected);
    const int32_t modes[] = {2, 3, 4, 5, 0, 9};
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].mode, modes[i]) << i;
    // This is a position in the list, not a mode number: entry 1 is 800 x 600, which is mode 3.
    EXPECT_EQ(preselected, 1);
}

TEST(VideoModeList, AllModesKeepTheKitOrder)
{
    int preselected = -1;
    const std::vector<VideoModeListItem> items = MakeList(kModes, kModeCount, 1, &preselected);
    // Nothing is filtered, but window modes 0 and 9 still move behind the exclusive ones.
    const int32_t modes[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 0, 9};
    ASSERT_EQ(items.size(), sizeof modes / sizeof modes[0]);
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].mode, modes[i]) << i;
    EXPECT_STREQ(items[7].text, "800 x 600 - 16 bit (Fullscreen)");
    // Both mode 3 at position 2 and mode 8 at position 7 are 800 x 600; the 32 bit one is
    // preselected.
    EXPECT_EQ(preselected, 2);
}

TEST(VideoModeList, PreselectionWithout800By600AndAFullList)
{
    const RwVideoMode noDefault[] = {{640, 480, 32, 0, 0}, {1024, 768, 32, kExclusive, 60}};
    int preselected = -1;
    EXPECT_EQ(MakeList(noDefault, 2, 0, &preselected).size(), 2u);
    EXPECT_EQ(preselected, 0);

    // Room for two entries holds modes 1 and 2, both 640 x 480, so the preselection falls back to
    // the first entry.
    const std::vector<VideoModeListItem> cut = MakeList(kModes, kModeCount, 1, &preselected, 2);
    EXPECT_EQ(cut.size(), 2u);
    EXPECT_EQ(preselected, 0); // 800 by 600 did not fit

    const RwVideoMode windowOnly[] = {{320, 200, 32, 0, 0}};
    const std::vector<VideoModeListItem> window = MakeList(windowOnly, 1, 0, &preselected);
    ASSERT_EQ(window.size(), 1u);
    EXPECT_STREQ(window[0].text, "320 x 200 - (Window)");
    EXPECT_EQ(preselected, 0);
}

// Mode 0 doubles as the answer for a size that no exclusive mode has, as 1152 x 864 shows.
TEST(VideoModeList, FullscreenSizeTakesTheLastExclusiveMatch)
{
    struct Case
    {
        int width, height;
        int32_t mode;
    } cases[] = {
        {1024, 768, 10}, // two exclusive depths: the last listed
        {800, 600, 8},
        {1600, 1200, 7},
        {1152, 864, 0}, // nothing of that size
        {640, 480, 2},  // the window has that size too, but is not exclusive
    };
    for (const Case& c : cases)
        EXPECT_EQ(App_FindExclusiveMode(kModes, kModeCount, c.width, c.height), c.mode) << c.width << "x" << c.height;
}

// The kit open on a window, as App_StartEngine has it when it chooses the mode.
class KitOpen : public ::testing::Test
{
protected:
    static intptr_t Proc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        return Window_DefaultProc(window, message, wParam, lParam);
    }
    // The window has to exist before RwEngineOpen, which takes its native handle, and the kit has
    // to be open before its sub-systems are read. A failed assertion here skips the test body, but
    // TearDown still runs.
    void SetUp() override
    {
        test::VirtualInput_Init();
        App_InitGlobals();
        App_InitRecord();
        Window_RegisterClass("KitOpen", Proc);
        window = Window_Create("KitOpen", "kit", WS_POPUP | WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT, 640, 480);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
        ASSERT_TRUE(RwEngineOpen(Window_GetNativeHandle(window)));
        EngineFlags_Load();
        ASSERT_EQ(App_ReadSubSystems(), 1);
    }
    // Undoes SetUp from the top down: the dialog goes before the window it was created on, the kit
    // closes before that window is destroyed, and the class is unregistered last. Pads that a test
    // holds as locals are already gone by now.
    void TearDown() override
    {
        if (dialog)
            Dialog_Destroy(dialog);
        Input_Shutdown();
        Input_ResetForTests();
        RwEngineClose();
        RwEngineTerm();
        Window_Destroy(window);
        Window_UnregisterClass("KitOpen");
    }

    // Keeps the handle in the fixture, so TearDown destroys the dialog even when a failed
    // assertion leaves the test early.
    HDLG OpenDeviceDialog()
    {
        dialog = Dialog_Create(window, App_GetDialogTemplate(IDD_DEVICESELECTION), App_DeviceDialogProc, 0);
        return dialog;
    }

    HWND window = nullptr;
    HDLG dialog = nullptr;
};

TEST_F(KitOpen, DeviceDialogOpensOnThePreselectedMode)
{
    ASSERT_NE(OpenDeviceDialog(), nullptr);
    // The kit has one sub-system and, without a display to take over, only the window mode.
    EXPECT_EQ(Dialog_GetCurSel(dialog, IDC_OUTPUTDEVICE), 0);
    // An assertion rather than an expectation, because the next line reads entry 0.
    ASSERT_EQ(Dialog_GetCount(dialog, IDC_RESOLUTION), 1);
    EXPECT_STREQ(Dialog_GetItemText(dialog, IDC_RESOLUTION, 0), "640 x 480 - (Window)");
    EXPECT_EQ(Dialog_GetCurSel(dialog, IDC_RESOLUTION), 0);
    EXPECT_EQ(App_GetVideoModeChoice()->videoMode, 0);
    EXPECT_EQ(Dialog_IsButtonChecked(dialog, IDC_SHOWALLMODES), 0);
    EXPECT_EQ(Dialog_GetFocus(dialog), IDC_OUTPUTDEVICE);

    Dialog_Click(dialog, IDC_SHOWALLMODES);
    EXPECT_EQ(App_GetVideoModeChoice()->showAllModes, 1);
    EXPECT_EQ(Dialog_GetCount(dialog, IDC_RESOLUTION), 1); // refilled, not added to
    EXPECT_EQ(Dialog_GetCurSel(dialog, IDC_RESOLUTION), 0);
    Dialog_Select(dialog, IDC_OUTPUTDEVICE, 0); // the same device: nothing to refill
    EXPECT_EQ(Dialog_GetCount(dialog, IDC_RESOLUTION), 1);
}

TEST_F(KitOpen, DeviceDialogWithoutAControllerPlaysOnTheKeyboard)
{
    OpenDeviceDialog();
    EXPECT_EQ(Dialog_IsButtonChecked(dialog, IDC_KEYBOARD), 1);
    EXPECT_EQ(Dialog_IsButtonChecked(dialog, IDC_CONTROLLER), 0);
    EXPECT_EQ(Dialog_IsItemEnabled(dialog, IDC_CONTROLLER), 0);
    EXPECT_EQ(Dialog_IsItemEnabled(dialog, IDC_PADMODEL), 0);
    EXPECT_EQ(Dialog_GetCount(dialog, IDC_PADMODEL), 0);
    // A click on a disabled control must change nothing, so the keyboard stays chosen.
    Dialog_Click(dialog, IDC_CONTROLLER); // disabled
    EXPECT_EQ(App_GetVideoModeChoice()->keyboardChosen, 1);

    // The choice takes effect when the dialog is accepted: it ends with 1, and with the keyboard
    // chosen the pad limit is 0.
    Dialog_Click(dialog, IDOK);
    intptr_t result = -1;
    ASSERT_EQ(Dialog_GetResult(dialog, &result), 1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Input_GetPadLimit(), 0u);
}

TEST_F(KitOpen, DeviceDialogOffersAnAttachedControllerAndItsModel)
{
    // The pad has to be attached before the dialog opens, since the checks that follow look at the
    // state the dialog starts in.
    test::VirtualPad pad("Mad Catz Wired Pad");
    ASSERT_TRUE(pad.Attached());
    OpenDeviceDialog();
    EXPECT_EQ(Dialog_IsButtonChecked(dialog, IDC_CONTROLLER), 1);
    EXPECT_EQ(Dialog_IsButtonChecked(dialog, IDC_KEYBOARD), 0);
    EXPECT_EQ(Dialog_IsItemEnabled(dialog, IDC_PADMODEL), 1);
    EXPECT_EQ(App_GetVideoModeChoice()->keyboardChosen, 0);
    const char* names[] = {"Generic Controller",    "MadCatz Controller", "Boom PSX-USB Converter",
                           "Gravis Destroyer Tilt", "Saitek Controller",  "Nintendo Wii Controller (ppjoy)"};
    ASSERT_EQ(Dialog_GetCount(dialog, IDC_PADMODEL), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(Dialog_GetItemText(dialog, IDC_PADMODEL, i), names[i]);
    // List positions and pad model numbers are the same thing. Selecting entry 4, the Saitek one,
    // therefore makes Input_GetPadModel return 4 below, and reordering the names would break that.
    EXPECT_EQ(Dialog_GetCurSel(dialog, IDC_PADMODEL), static_cast<int>(Input_GetPadModel()));

    Dialog_Select(dialog, IDC_PADMODEL, 4);
    Dialog_Click(dialog, IDOK);
    EXPECT_EQ(Input_GetPadModel(), 4u);
    EXPECT_EQ(Input_GetDeviceCount(INPUT_PAD), 1u);
}

TEST_F(KitOpen, KeyboardChosenOverAControllerHidesThePads)
{
    test::VirtualPad pad("Generic");
    OpenDeviceDialog();
    // Switching to the keyboard, back and to the keyboard again shows that the model list follows
    // each click. The attached pad disappears from the input devices once the dialog is accepted.
    Dialog_Click(dialog, IDC_KEYBOARD);
    EXPECT_EQ(Dialog_IsItemEnabled(dialog, IDC_PADMODEL), 0);
    EXPECT_EQ(App_GetVideoModeChoice()->keyboardChosen, 1);
    Dialog_Click(dialog, IDC_CONTROLLER);
    EXPECT_EQ(Dialog_IsItemEnabled(dialog, IDC_PADMODEL), 1);
    Dialog_Click(dialog, IDC_KEYBOARD);
    Dialog_Click(dialog, IDOK);
    EXPECT_EQ(Input_GetDeviceCount(INPUT_PAD), 0u);
    EXPECT_EQ(Input_GetDevice(INPUT_PAD, 0), nullptr);
}

TEST_F(KitOpen, DeviceDialogExitEndsWithZero)
{
    OpenDeviceDialog();
    Dialog_Click(dialog, IDC_EXIT);
    intptr_t result = -1;
    ASSERT_EQ(Dialog_GetResult(dialog, &result), 1);
    // Zero tells the exit apart from the play button, which ends the dialog with 1.
    EXPECT_EQ(result, 0);
}

// What the hook saw each time it ran: whether the black backdrop was up.
std::vector<bool> g_backdropAtMovies;

// Adds one entry per call, so the length of the vector also tells how often the hook ran.
void RecordMovies()
{
    g_backdropAtMovies.push_back(App_GetBackdrop() != nullptr);
}

TEST_F(KitOpen, TheStartupMoviesPlayBehindTheBackdropInFullScreenOnly)
{
    // The fixture creates its window directly, so the record has to be told about it before the
    // mode is selected.
    App_GetRecord()->window = window;
    App_SetStartupMoviesHook(RecordMovies);
    for (const char* line : {"-quiet", "-fullscreen"})
    {
        g_backdropAtMovies.clear();
        App_SetCommandLine(line);
        ASSERT_EQ(App_SelectVideoMode(), 1) << line;
        const bool fullscreen = App_GetRecord()->fullscreen != 0;
        // The second character is f only in "-fullscreen".
        EXPECT_EQ(fullscreen, line[1] == 'f');
        // Full screen expects exactly one call with the backdrop up; the quiet window start
        // expects no call at all.
        EXPECT_EQ(g_backdropAtMovies, fullscreen ? std::vector<bool>{true} : std::vector<bool>{}) << line;
        EXPECT_EQ(App_GetBackdrop(), nullptr) << line; // taken down after them
    }
    // The hook outlives the test, and later starts would go on recording through it.
    App_SetStartupMoviesHook(nullptr);
}

// Each case starts from the loaded flags, clicks through the dialog and compares what is on
// afterwards. Reflections start from 2 and add 32 and 1, giving 35. Flag 64 changes only while 128
// is on: with 64 merely available the click does nothing.
TEST_F(KitOpen, AdvancedSettings)
{
    struct Case
    {
        const char* name;
        uint32_t extraAvailable; // made available before the dialog opens
        uint32_t extraEnabled;
        std::vector<int> clicks;
        uint32_t enabled; // the flags on afterwards, of 1 to 128
    } cases[] = {
        {"nothing changed", 0, 0, {}, 2},
        {"reflections bring viewport effects", 0, 0, {IDC_REFLECTIONS}, 2 | 32 | 1},
        {"lighting brings viewport effects", 0, 0, {IDC_LIGHTING}, 2 | 16 | 1},
        {"anti-aliasing alone", 0, 0, {IDC_ANTIALIASING}, 2 | 4},
        {"anisotropic on and off", 0, 0, {IDC_ANISOTROPIC, IDC_ANISOTROPIC}, 2},
        {"dynamic content cannot change", 64, 0, {IDC_DYNAMICCONTENT}, 2},
        {"dynamic content may change", 64 | 128, 128, {IDC_DYNAMICCONTENT}, 2 | 64 | 128},
    };
    for (const Case& c : cases)
    {
        EngineFlags_Load();
        for (uint32_t bit = 1; bit <= 128; bit <<= 1)
        {
            // Availability comes first, because turning on an unavailable flag has no effect.
            if (c.extraAvailable & bit)
                EngineFlags_SetAvailable(bit, 1);
            if (c.extraEnabled & bit)
                EngineFlags_SetEnabled(bit, 1);
        }
        HDLG advanced = Dialog_Create(window, App_GetDialogTemplate(IDD_ADVANCEDSETTINGS), App_AdvancedDialogProc, 0);
        for (int id : c.clicks)
            Dialog_Click(advanced, id);
        // Return and Escape do not close it: there is no default button and no cancel.
        Dialog_Click(advanced, IDOK);
        // Sent straight to the procedure, since the dialog has no cancel control that could be
        // clicked.
        App_AdvancedDialogProc(advanced, WM_COMMAND, IDCANCEL, 0);
        intptr_t result = -1;
        // A return of 0 means the dialog is still open.
        EXPECT_EQ(Dialog_GetResult(advanced, &result), 0) << c.name;
        Dialog_Click(advanced, IDC_OKAY);
        ASSERT_EQ(Dialog_GetResult(advanced, &result), 1) << c.name;
        EXPECT_EQ(result, 1);
        uint32_t enabled = 0;
        for (uint32_t bit = 1; bit <= 128; bit <<= 1)
            enabled |= EngineFlags_IsEnabled(bit) ? bit : 0;
        EXPECT_EQ(enabled, c.enabled) << c.name;
        Dialog_Destroy(advanced);
    }
}

TEST_F(KitOpen, AdvancedSettingsShowTheFlags)
{
    // Both flags are set before the dialog is created, so that its controls come up showing them.
    // The unavailable flag gives a disabled box, the enabled one a checked box.
    EngineFlags_SetAvailable(RWKILN_FLAGS_ANISOTROPIC, 0);
    EngineFlags_SetEnabled(RWKILN_FLAGS_ANTIALIASING, 1);
    dialog = Dialog_Create(window, App_GetDialogTemplate(IDD_ADVANCEDSETTINGS), App_AdvancedDialogProc, 0);
    struct Case
    {
        int id;
        int enabled, checked;
    } cases[] = {
        {IDC_DYNAMICCONTENT, 0, 0}, {IDC_ANISOTROPIC, 0, 0}, {IDC_ANTIALIASING, 1, 1},
        {IDC_LIGHTING, 1, 0},       {IDC_REFLECTIONS, 1, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Dialog_IsItemEnabled(dialog, c.id), c.enabled) << c.id;
        EXPECT_EQ(Dialog_IsButtonChecked(dialog, c.id), c.checked) << c.id;
    }
}

// The whole start with its command line: the kit, the choice, the engine,
// in a working folder that holds game data.
class Start : public ::testing::Test
{
protected:
    void SetUp() override { std::filesystem::create_directory(dir / "DATA"); }

    // Each start claims an instance lock of its own.
    void Run(const char* line)
    {
        // Names run lock0, lock1 and so on, so a second Run in one test does not meet the lock of
        // the first.
        lock.Set((dir / ("lock" + std::to_string(runs++))).c_str());
        WinMain(nullptr, nullptr, line, SW_SHOWNORMAL);
        // WinMain has returned here, yet input state and a queued quit message remain in the
        // process. Both are cleared so the next start does not inherit them.
        Input_ResetForTests();
        test::PumpMessages(); // the quit message the main window left
    }

    // The working folder is built from dir.Path(), so dir has to be declared before it.
    // Destruction runs in reverse and ends cwd while dir still exists.
    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};
    test::ScopedEnv lock{"KILN_INSTANCE_LOCK", nullptr};
    test::EngineOnlyStart engineOnly;
    int runs = 0;
};

TEST_F(Start, QuietRunsInTheWindowWithoutADialog)
{
    Run("-quiet -Width 800 -Height 600");
    EXPECT_EQ(App_GetQuit(), 1); // the engine ran
    EXPECT_EQ(App_GetVideoModeChoice()->videoMode, 0);
    EXPECT_EQ(App_GetRecord()->fullscreen, 0);
    EXPECT_EQ(App_GetWidth(), 800);
    EXPECT_EQ(App_GetHeight(), 600);
    int count = 0;
    char** args = App_GetArgs(&count);
    // The five tokens, the two sizes included, were consumed by their readers, which leaves null
    // entries behind.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(args[i], nullptr) << i;
}

// Without a display to take over there is no exclusive mode, so either size
// keeps the window mode but the run is full-screen all the same.
TEST_F(Start, FullscreenAloneRunsFullscreenInTheWindowMode)
{
    Run("-fullscreen");
    EXPECT_EQ(App_GetQuit(), 1);
    EXPECT_EQ(App_GetVideoModeChoice()->videoMode, 0);
    EXPECT_EQ(App_GetRecord()->fullscreen, 1);
    EXPECT_EQ(App_GetBackdrop(), nullptr); // shown and taken down again
}

TEST_F(Start, FullscreenWithASizeNoModeHasRunsFullscreenInTheWindowMode)
{
    Run("-fullscreen -Width 1024 -Height 768");
    EXPECT_EQ(App_GetQuit(), 1);
    EXPECT_EQ(App_GetVideoModeChoice()->videoMode, 0);
    EXPECT_EQ(App_GetRecord()->fullscreen, 1);
    int count = 0;
    char** args = App_GetArgs(&count);
    // The size tokens are consumed even though no mode matched them.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(args[i], nullptr) << i;
}

TEST_F(Start, TheDialogsPlayButtonStartsTheEngine)
{
    // The key is queued beforehand because Run does not return until the dialog has been answered
    // and the start is over.
    test::PushKeyPress("Return");
    Run("");
    EXPECT_EQ(App_GetQuit(), 1);
    EXPECT_EQ(App_GetVideoModeChoice()->subSystemCount, 1);
    EXPECT_EQ(App_GetVideoModeChoice()->videoMode, 0);
    EXPECT_EQ(App_GetRecord()->fullscreen, 0);
}

TEST_F(Start, TheDialogsExitButtonStopsTheStart)
{
    test::PushKeyPress("X", true);
    Run("");
    EXPECT_EQ(App_GetVideoModeChoice()->subSystemCount, 1); // the choice began
    EXPECT_EQ(App_GetQuit(), 0);                             // but the engine never ran
}
} // namespace

namespace
{
intptr_t PlainProc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return Window_DefaultProc(window, message, wParam, lParam);
}

// The kit starts multisampled at its most only when the flags file turns anti-aliasing on.
TEST(StartEngine, AntiAliasingTakesTheMostSamplesTheKitHas)
{
    for (const bool on : {false, true})
    {
        test::TempDir dir;
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::create_directories(dir / "Streams");
        if (on)
            std::ofstream(dir / "Streams/Flags.txt") << "+RWKILN_FLAGS_ANTIALIASING\n";
        // The flags file is looked up relative to the working folder, so the move has to come
        // before App_StartEngine.
        std::filesystem::current_path(dir.Path());

        App_InitGlobals();
        App_InitRecord();
        Window_RegisterClass("AntiAliasing", PlainProc);
        HWND window = Window_Create("AntiAliasing", "aa", WS_POPUP | WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT, 64, 64);
        ASSERT_NE(window, nullptr);
        App_GetRecord()->window = window;
        // Without this the device dialog would open and wait for an answer.
        App_SetCommandLine("-quiet");
        ASSERT_TRUE(App_StartEngine(window));
        EXPECT_EQ(EngineFlags_IsEnabled(RWKILN_FLAGS_ANTIALIASING), on ? 1 : 0);
        // On a kit whose most is 1 both passes expect 1, and only the flag check above tells them
        // apart.
        EXPECT_EQ(RwEngineGetMultiSamplingLevels(), on ? RwEngineGetMaxMultiSamplingLevels() : 1u);
        // The engine stops before the window it was started on is destroyed.
        App_StopEngine();
        Window_Destroy(window);
        Window_UnregisterClass("AntiAliasing");
        // Goes back before dir is destroyed at the end of this pass.
        std::filesystem::current_path(previous);
    }
}
} // namespace
