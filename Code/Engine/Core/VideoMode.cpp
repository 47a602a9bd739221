/*
 * The output device, video mode and input device are settled here, from the command line or from a
 * dialog, and then applied to the graphics kit. App_SelectVideoMode drives the sequence: it reads
 * the subsystems, takes its options, finds a mode or opens the dialog, and sets the result. The
 * dialog handlers communicate with it through the shared g_choice. List entries carry the kit's
 * mode index as item data, so a selection leads back to a mode without reading its text.
 */
#include "Engine/Core/VideoMode.h"

#include "Engine/Core/App.h"
#include "Engine/Core/CmdLine.h"
#include "Engine/Core/EngineFlags.h"
#include "Engine/Input/Input.h"
#include "Kits/Graphics/Core/RwCore.h"

#include <cstdio>
#include <vector>

namespace
{
constexpr int kMaxListItems = 256;
// These bounds lie about 0.00001 either side of 4:3, leaving room for float rounding in the
// division.
constexpr float kMinAspect = 1.3333234f;
constexpr float kMaxAspect = 1.3333434f;

VideoModeChoice g_choice;
StartupMoviesFn g_playStartupMovies = nullptr;

const DialogControl kDeviceControls[] = {
    {DLGC_TEXT, IDC_STATIC, "Choose your required output device: ", 0},
    {DLGC_DROPDOWN, IDC_OUTPUTDEVICE, "", 0},
    {DLGC_TEXT, IDC_STATIC, "Select a screen resolution:", 0},
    {DLGC_DROPDOWN, IDC_RESOLUTION, "", 0},
    {DLGC_CHECKBOX, IDC_SHOWALLMODES, "Display all available modes", 0},
    {DLGC_TEXT, IDC_STATIC, "Choose your required input device: ", 0},
    {DLGC_RADIOBUTTON, IDC_KEYBOARD, "Play using your keyboard", 0},
    {DLGC_RADIOBUTTON, IDC_CONTROLLER, "Play using game controller/joystick", 0},
    {DLGC_DROPDOWN, IDC_PADMODEL, "", 0},
    {DLGC_TEXT, IDC_STATIC,
     "If you are unsure what these settings mean, just click on the 'Play the Game' button below. This will use the "
     "recommended default settings.",
     0},
    {DLGC_BUTTON, IDC_ADVANCED, "Advanced Settings >>>", 0},
    {DLGC_DEFAULTBUTTON, IDOK, "&Play the Game", 0},
    {DLGC_BUTTON, IDC_EXIT, "E&xit", DLGF_SAMELINE},
};

const DialogControl kAdvancedControls[] = {
    {DLGC_TEXT, IDC_STATIC, "Options: ", DLGF_HEADING},
    {DLGC_TEXT, IDC_STATIC,
     "These settings may have unexpected results when used on certain PC configurations. If this occurs, close the "
     "game and launch it again with the default settings.",
     0},
    {DLGC_TEXT, IDC_STATIC, "Basic Settings: ", DLGF_HEADING},
    {DLGC_TEXT, IDC_STATIC,
     "These settings are recommended for use only on PCs running video cards with 32Mb RAM or more such as nVidia "
     "GForce2, or the ATI Radeon.",
     0},
    {DLGC_CHECKBOX, IDC_DYNAMICCONTENT, "Enable dynamic content delivery. (Recommended)", 0},
    {DLGC_CHECKBOX, IDC_ANISOTROPIC, "Improved Texture Filtering. (Anisotropic filtering)", 0},
    {DLGC_CHECKBOX, IDC_ANTIALIASING, "Enhanced Edge Smoothing. (Anti-aliasing)", 0},
    {DLGC_TEXT, IDC_STATIC, "Advanced Settings", DLGF_HEADING},
    {DLGC_TEXT, IDC_STATIC,
     "These settings are recommended for use only on PCs with a Pentium 4 processor or equivalent, and running video "
     "cards with at least 128Mb RAM, such as nVidia GForceFX, or the ATI Radeon 8500+.",
     0},
    {DLGC_CHECKBOX, IDC_LIGHTING, "Advanced Lighting Techniques.", 0},
    {DLGC_CHECKBOX, IDC_REFLECTIONS, "Realtime World Reflections.", 0},
    {DLGC_BUTTON, IDC_OKAY, "&Okay", 0},
};

// The count comes from the array's type, so a control added to a table reaches its template
// without a second edit.
template <size_t N>
constexpr int CountOf(const DialogControl (&)[N])
{
    return static_cast<int>(N);
}

const DialogTemplate kDeviceDialog = {"Device Selection", kDeviceControls, CountOf(kDeviceControls)};
const DialogTemplate kAdvancedDialog = {"Advanced Settings", kAdvancedControls, CountOf(kAdvancedControls)};

// The advanced check boxes other than dynamic content, and their flags.
struct FlagBox
{
    int id;
    uint32_t flag;
};
// One table serves both filling the boxes and reading them back, so a new row is handled in both
// directions.
constexpr FlagBox kFlagBoxes[] = {
    {IDC_ANISOTROPIC, RWKILN_FLAGS_ANISOTROPIC},
    {IDC_ANTIALIASING, RWKILN_FLAGS_ANTIALIASING},
    {IDC_LIGHTING, RWKILN_FLAGS_HDRBLOOM},
    {IDC_REFLECTIONS, RWKILN_FLAGS_FULLREFLECT},
};

// The position in the vector is the kit's own mode index, and the callers store and apply it as
// such. Every index therefore gets an entry, whatever the info call returns; skipping one would
// shift all later indices.
std::vector<RwVideoMode> KitVideoModes()
{
    std::vector<RwVideoMode> modes;
    const RwInt32 count = RwEngineGetNumVideoModes();
    for (RwInt32 i = 0; i < count; ++i)
    {
        RwVideoMode mode{};
        RwEngineGetVideoModeInfo(&mode, i);
        modes.push_back(mode);
    }
    return modes;
}

bool IsExclusive(const RwVideoMode& mode)
{
    return (mode.flags & rwVIDEOMODEEXCLUSIVE) != 0;
}

bool IsUsualFullscreenMode(const RwVideoMode& mode)
{
    // 640 x 480, 1024 x 768 and 1280 x 960 pass at 32 bits. 1280 x 1024 is within the size limits
    // but has a ratio of 1.25 and fails.
    if (mode.depth != 32 || mode.width < 640 || mode.width > 1280 || mode.height < 480 || mode.height > 1024)
        return false;
    const float aspect = static_cast<float>(mode.width) / static_cast<float>(mode.height);
    return aspect >= kMinAspect && aspect <= kMaxAspect;
}

// Selects the preselected resolution and chooses its mode.
void ChoosePreselectedMode(HDLG dialog)
{
    Dialog_SetCurSel(dialog, IDC_RESOLUTION, g_choice.preselected);
    // Storing the mode here gives g_choice a value even when the user never touches the list.
    // CB_ERR leaves the earlier mode in place.
    const intptr_t mode = Dialog_GetItemData(dialog, IDC_RESOLUTION, g_choice.preselected);
    if (mode != CB_ERR)
        g_choice.videoMode = static_cast<int32_t>(mode);
}
} // namespace

void App_ResetVideoModeChoice()
{
    g_choice = VideoModeChoice{};
}

const VideoModeChoice* App_GetVideoModeChoice()
{
    return &g_choice;
}

// Depth is not compared, and a later match replaces an earlier one, so the highest matching index
// is returned. Without a match the result is 0, which the caller applies as mode 0.
int32_t App_FindExclusiveMode(const RwVideoMode* modes, int count, int width, int height)
{
    int32_t found = 0;
    for (int i = 0; i < count; ++i)
        if (IsExclusive(modes[i]) && modes[i].width == width && modes[i].height == height)
            found = i;
    return found;
}

int App_MakeVideoModeList(const RwVideoMode* modes, int count, int showAll, VideoModeListItem* items, int maxItems,
                          int* preselected)
{
    int written = 0;
    int chosen = 0;
    auto add = [&](int index, bool exclusive) {
        // Once the list is full, further modes are dropped. Full-screen modes are added first, so
        // window modes are the first to go.
        if (written >= maxItems)
            return;
        const RwVideoMode& m = modes[index];
        VideoModeListItem& item = items[written];
        if (exclusive)
            std::snprintf(item.text, sizeof item.text, "%d x %d - %d bit %s", m.width, m.height, m.depth,
                          "(Fullscreen)");
        else
            std::snprintf(item.text, sizeof item.text, "%d x %d - %s", m.width, m.height, "(Window)");
        item.mode = index;
        // chosen is a position in the list, not a mode index. Take mode 0 as a window, mode 1 as
        // exclusive 640 x 480 and mode 2 as exclusive 800 x 600, both at 32 bits: the items hold
        // modes 1, 2, 0 and chosen is 1. Without such a mode it stays 0, the first item.
        if (exclusive && m.width == 800 && m.height == 600 && m.depth == 32)
            chosen = written;
        ++written;
    };
    // showAll lifts the size, depth and aspect filter for exclusive modes; window modes are listed
    // in either case.
    for (int i = 0; i < count; ++i)
        if (IsExclusive(modes[i]) && (showAll || IsUsualFullscreenMode(modes[i])))
            add(i, true);
    for (int i = 0; i < count; ++i)
        if (!IsExclusive(modes[i]))
            add(i, false);
    if (preselected)
        *preselected = chosen;
    return written;
}

const DialogTemplate* App_GetDialogTemplate(int resource)
{
    if (resource == IDD_DEVICESELECTION)
        return &kDeviceDialog;
    if (resource == IDD_ADVANCEDSETTINGS)
        return &kAdvancedDialog;
    return nullptr;
}

// Entries are only appended, so a caller that refills the list clears it first. The preselected
// position is merely recorded; ChoosePreselectedMode has to follow to select it and store its
// mode.
void App_FillVideoModeList(HDLG dialog)
{
    const std::vector<RwVideoMode> modes = KitVideoModes();
    std::vector<VideoModeListItem> items(kMaxListItems);
    int preselected = 0;
    const int count = App_MakeVideoModeList(modes.data(), static_cast<int>(modes.size()), g_choice.showAllModes,
                                            items.data(), kMaxListItems, &preselected);
    for (int i = 0; i < count; ++i)
    {
        const int index = Dialog_AddString(dialog, IDC_RESOLUTION, items[static_cast<size_t>(i)].text);
        // The index returned by the add call ties the mode to its own text.
        Dialog_SetItemData(dialog, IDC_RESOLUTION, index, items[static_cast<size_t>(i)].mode);
    }
    g_choice.preselected = preselected;
}

void App_DeviceDialogInit(HDLG dialog)
{
    Dialog_BringToFront(dialog);
    // The check box is read before the list is filled, because App_FillVideoModeList filters by
    // this value.
    g_choice.showAllModes = Dialog_IsButtonChecked(dialog, IDC_SHOWALLMODES);
    for (int i = 0; i < g_choice.subSystemCount; ++i)
    {
        const int index = Dialog_AddString(dialog, IDC_OUTPUTDEVICE, g_choice.subSystemNames[i]);
        Dialog_SetItemData(dialog, IDC_OUTPUTDEVICE, index, i);
    }
    Dialog_SetCurSel(dialog, IDC_OUTPUTDEVICE, 0);
    App_FillVideoModeList(dialog);
    ChoosePreselectedMode(dialog);

    // The input devices start here, to offer an attached controller and its model.
    Input_Init();
    const bool controller = Input_GetDeviceCount(INPUT_PAD) > 0;
    Dialog_CheckButton(dialog, controller ? IDC_CONTROLLER : IDC_KEYBOARD, 1);
    Dialog_EnableItem(dialog, IDC_CONTROLLER, controller);
    Dialog_EnableItem(dialog, IDC_PADMODEL, controller);
    if (controller)
    {
        // The model number travels as item data and is read back when the dialog is accepted.
        // Without a controller this list stays empty and disabled.
        for (uint32_t model = 0; model < INPUT_PAD_MODELS; ++model)
        {
            char name[64];
            Input_GetPadModelName(model, name, sizeof name);
            Dialog_SetItemData(dialog, IDC_PADMODEL, Dialog_AddString(dialog, IDC_PADMODEL, name), model);
        }
        Dialog_SetCurSel(dialog, IDC_PADMODEL, static_cast<int>(Input_GetPadModel()));
    }
    // This matches the radio button checked above, so accepting the dialog without a click on
    // either button still takes the right branch.
    g_choice.keyboardChosen = controller ? 0 : 1;
    Dialog_SetFocus(dialog, IDC_OUTPUTDEVICE);
}

void App_OnDeviceSelected(HDLG dialog, int force)
{
    const int selection = Dialog_GetCurSel(dialog, IDC_OUTPUTDEVICE);
    const intptr_t subSystem = Dialog_GetItemData(dialog, IDC_OUTPUTDEVICE, selection);
    // Choosing the same device again must not rebuild the list, as that would put the resolution
    // back to the preselected one. force is for the case where the device is unchanged but the
    // filter is not.
    if (subSystem == CB_ERR || (!force && subSystem == g_choice.subSystem))
        return;
    g_choice.subSystem = static_cast<int32_t>(subSystem);
    // The kit lists the modes of its current subsystem, so the switch has to come before the list
    // is refilled.
    RwEngineSetSubSystem(g_choice.subSystem);
    Dialog_ResetContent(dialog, IDC_RESOLUTION);
    App_FillVideoModeList(dialog);
    ChoosePreselectedMode(dialog);
}

// Only the choice is recorded here; the input module hears of it when the dialog is accepted.
void App_SelectKeyboardInput(HDLG dialog)
{
    Dialog_EnableItem(dialog, IDC_PADMODEL, 0);
    g_choice.keyboardChosen = 1;
}

void App_SelectControllerInput(HDLG dialog)
{
    Dialog_EnableItem(dialog, IDC_PADMODEL, 1);
    g_choice.keyboardChosen = 0;
}

intptr_t App_DeviceDialogProc(HDLG dialog, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_INITDIALOG)
    {
        App_DeviceDialogInit(dialog);
        // By the Win32 dialog convention, 0 keeps the focus that App_DeviceDialogInit has just
        // set.
        return 0;
    }
    if (message != WM_COMMAND)
        return 0;
    switch (Dialog_CommandId(wParam))
    {
    case IDC_OUTPUTDEVICE:
        // The notification code is not checked: for an unchanged device the call returns early.
        App_OnDeviceSelected(dialog, 0);
        return 1;
    case IDC_RESOLUTION:
        // Other notifications from this list leave the stored mode alone.
        if (Dialog_CommandCode(wParam) == CBN_SELCHANGE)
        {
            const intptr_t mode =
                Dialog_GetItemData(dialog, IDC_RESOLUTION, Dialog_GetCurSel(dialog, IDC_RESOLUTION));
            if (mode != CB_ERR)
                g_choice.videoMode = static_cast<int32_t>(mode);
        }
        return 1;
    case IDC_SHOWALLMODES:
        g_choice.showAllModes = Dialog_IsButtonChecked(dialog, IDC_SHOWALLMODES);
        // The new setting is stored first because the forced refill reads it. The refill also
        // returns the resolution to the preselected one.
        App_OnDeviceSelected(dialog, 1);
        return 1;
    case IDC_KEYBOARD:
        App_SelectKeyboardInput(dialog);
        return 1;
    case IDC_CONTROLLER:
        App_SelectControllerInput(dialog);
        return 1;
    case IDC_ADVANCED:
        // The advanced dialog writes straight to the engine flags, so what it sets remains
        // whichever button closes this one.
        Dialog_Box(Dialog_GetOwner(dialog), &kAdvancedDialog, App_AdvancedDialogProc, 0);
        return 1;
    case IDOK:
        // A pad count of 0 is how the keyboard choice takes effect. The controller branch passes
        // on the selected model, unless nothing is selected.
        if (g_choice.keyboardChosen)
        {
            Input_SetPadCount(0);
        }
        else
        {
            const intptr_t model = Dialog_GetItemData(dialog, IDC_PADMODEL, Dialog_GetCurSel(dialog, IDC_PADMODEL));
            if (model != CB_ERR)
                Input_SetPadModel(static_cast<uint32_t>(model));
        }
        // The result decides how App_SelectVideoMode goes on: 1 applies the choice, 0 makes it
        // return 0 before a mode is set.
        Dialog_End(dialog, 1);
        return 1;
    case IDC_EXIT:
        Dialog_End(dialog, 0);
        return 1;
    default:
        return 0;
    }
}

intptr_t App_AdvancedDialogProc(HDLG dialog, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_INITDIALOG)
    {
        for (const FlagBox& box : kFlagBoxes)
        {
            Dialog_EnableItem(dialog, box.id, EngineFlags_IsAvailable(box.flag));
            Dialog_CheckButton(dialog, box.id, EngineFlags_IsEnabled(box.flag));
        }
        // This box can be changed only when dynamic content is available and the flag that permits
        // the change is both available and on. Neither bit is available by default, so both depend
        // on the flags file.
        Dialog_EnableItem(dialog, IDC_DYNAMICCONTENT,
                          EngineFlags_IsAvailable(RWKILN_FLAGS_DYNAMICCONTENT) &&
                              EngineFlags_IsEnabled(RWKILN_FLAGS_CHANGEDYNAMICCONTENT));
        Dialog_CheckButton(dialog, IDC_DYNAMICCONTENT, EngineFlags_IsEnabled(RWKILN_FLAGS_DYNAMICCONTENT));
        return 1;
    }
    // Everything but a click on Okay is left unhandled, and no flag changes until then.
    if (message != WM_COMMAND || Dialog_CommandId(wParam) != IDC_OKAY || Dialog_CommandCode(wParam) != BN_CLICKED)
        return 0;
    // EngineFlags_SetEnabled refuses unavailable bits, so a checked box cannot turn on a feature
    // that is not available.
    EngineFlags_SetEnabled(RWKILN_FLAGS_DYNAMICCONTENT, Dialog_IsButtonChecked(dialog, IDC_DYNAMICCONTENT));
    for (const FlagBox& box : kFlagBoxes)
        EngineFlags_SetEnabled(box.flag, Dialog_IsButtonChecked(dialog, box.id));
    // Either of these features brings viewport effects on with it, provided that bit is available.
    // The test comes after the loop so that it sees the new settings.
    if (EngineFlags_IsEnabled(RWKILN_FLAGS_HDRBLOOM) || EngineFlags_IsEnabled(RWKILN_FLAGS_FULLREFLECT))
        EngineFlags_SetEnabled(RWKILN_FLAGS_VIEWPORTEFFECTS, 1);
    Dialog_End(dialog, 1);
    return 1;
}

int App_ReadSubSystems()
{
    const RwInt32 subSystems = RwEngineGetNumSubSystems();
    // The count is held between 0 and kMaxSubSystems, the limit for the name table filled below. A
    // negative count becomes 0, which App_SelectVideoMode treats as failure.
    g_choice.subSystemCount = subSystems < kMaxSubSystems ? (subSystems > 0 ? subSystems : 0) : kMaxSubSystems;
    for (int i = 0; i < g_choice.subSystemCount; ++i)
    {
        RwSubSystemInfo info{};
        RwEngineGetSubSystemInfo(&info, i);
        std::snprintf(g_choice.subSystemNames[i], sizeof g_choice.subSystemNames[i], "%s", info.name);
    }
    // The kit's current subsystem is the starting choice, so a run without the dialog sets the
    // same one again.
    g_choice.subSystem = RwEngineGetCurrentSubSystem();
    return g_choice.subSystemCount;
}

void App_SetStartupMoviesHook(StartupMoviesFn play)
{
    g_playStartupMovies = play;
}

int App_SelectVideoMode()
{
    if (!App_ReadSubSystems())
        return 0;

    int argCount = 0;
    char** args = App_GetArgs(&argCount);
    // These values hold for options that are absent from the command line.
    int32_t quiet = 0, fullscreen = 0, width = 800, height = 600;
    // Removing the matches takes these options out of the shared token list, so later readers do
    // not meet them.
    CmdLine_GetFlags(argCount, args, 1, {{"quiet", &quiet}, {"fullscreen", &fullscreen}});
    CmdLine_GetInts(argCount, args, 1, {{"Width", &width}, {"Height", &height}});

    int32_t fullscreenRun = 0;
    if (!fullscreen)
    {
        // With quiet alone there is no dialog and the mode already in g_choice is used; Width and
        // Height count only together with fullscreen.
        if (!quiet)
        {
            if (Dialog_Box(App_GetWindow(), &kDeviceDialog, App_DeviceDialogProc, 0) == 0)
                return 0;
            RwVideoMode mode{};
            if (RwEngineGetVideoModeInfo(&mode, g_choice.videoMode) && IsExclusive(mode))
                fullscreenRun = 1;
        }
    }
    else
    {
        const std::vector<RwVideoMode> modes = KitVideoModes();
        // "-fullscreen -Width 1024 -Height 768" comes here with 1024 and 768 and picks an
        // exclusive mode of that size without a dialog.
        g_choice.videoMode = App_FindExclusiveMode(modes.data(), static_cast<int>(modes.size()), width, height);
        fullscreenRun = 1;
    }

    AppRecord* record = App_GetRecord();
    record->fullscreen = fullscreenRun;
    // The subsystem goes first because the mode index belongs to its list. A failure of either
    // call ends the selection with 0.
    if (!RwEngineSetSubSystem(g_choice.subSystem) || !RwEngineSetVideoMode(g_choice.videoMode))
        return 0;
    RwVideoMode mode{};
    // Reading the applied mode back also covers the quiet run, which has not looked at the mode's
    // flags so far. A window mode leaves the screen size as it was.
    if (RwEngineGetVideoModeInfo(&mode, g_choice.videoMode) && IsExclusive(mode))
    {
        App_SetScreenSize(mode.width, mode.height);
        record->fullscreen = 1;
    }
    if (record->fullscreen)
    {
        Display_ShowCursor(0);
        // The backdrop is up before the movies start and goes only after the hook returns, so it
        // covers the desktop throughout. Without a hook it is shown and hidden again at once.
        App_ShowBackdrop();
        if (g_playStartupMovies)
            g_playStartupMovies();
        App_HideBackdrop();
    }
    return 1;
}
