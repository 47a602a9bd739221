// The choice of graphics sub-system and video mode before the kit starts:
// from the command line, or from the "Device Selection" dialog and its
// "Advanced Settings" dialog.
#pragma once

#include "Platform/Window/Dialog.h"

#include <cstdint>

struct RwVideoMode;

enum : int
{
    IDD_DEVICESELECTION = 104,
    IDD_ADVANCEDSETTINGS = 105,

    IDC_OUTPUTDEVICE = 1000,
    IDC_RESOLUTION = 1001,
    IDC_EXIT = 1002,
    IDC_KEYBOARD = 1008,
    IDC_CONTROLLER = 1009,
    IDC_SHOWALLMODES = 1012,
    IDC_ADVANCED = 1017,
    IDC_PADMODEL = 1030,

    IDC_DYNAMICCONTENT = 1018,
    IDC_ANISOTROPIC = 1020,
    IDC_ANTIALIASING = 1021,
    IDC_LIGHTING = 1022,
    IDC_OKAY = 1023,
    IDC_REFLECTIONS = 1024,
};

constexpr int kMaxSubSystems = 16;

struct VideoModeChoice
{
    int32_t subSystemCount;
    char subSystemNames[kMaxSubSystems][80];
    int32_t subSystem;     // chosen sub-system
    int32_t videoMode;     // chosen video mode
    int32_t preselected;   // list position of 800 by 600 at 32 bits
    int32_t showAllModes;  // "Display all available modes"
    int32_t keyboardChosen;
};

// Chooses and sets the sub-system and video mode, runs the start-up movies in
// full-screen mode; 0 when the start must stop.
int App_SelectVideoMode();
// What plays the start-up movies: the layer above installs it before the kit
// starts; App_SelectVideoMode calls it in full-screen mode while the black
// backdrop is up. None plays nothing.
typedef void (*StartupMoviesFn)();
void App_SetStartupMoviesHook(StartupMoviesFn play);
void App_ResetVideoModeChoice();
// Keeps the names of the kit's first sub-systems, with the current one chosen;
// returns how many were kept.
int App_ReadSubSystems();
const VideoModeChoice* App_GetVideoModeChoice();

// The last exclusive mode of that size, else 0 (the window).
int32_t App_FindExclusiveMode(const RwVideoMode* modes, int count, int width, int height);

struct VideoModeListItem
{
    char text[64];
    int32_t mode; // the kit's mode index
};

// The resolution list for these modes: the exclusive ones first (unless
// showAll, only 32-bit 4:3 sizes from 640 by 480 to 1280 by 1024), then the
// window ones. *preselected gets the position of 800 by 600 at 32 bits, 0
// without one. Returns the number of items written.
int App_MakeVideoModeList(const RwVideoMode* modes, int count, int showAll, VideoModeListItem* items, int maxItems,
                          int* preselected);

const DialogTemplate* App_GetDialogTemplate(int resource);

intptr_t App_DeviceDialogProc(HDLG dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
void App_DeviceDialogInit(HDLG dialog);
void App_FillVideoModeList(HDLG dialog);
// Follows the output-device list; force refills the modes even when the
// device is unchanged.
void App_OnDeviceSelected(HDLG dialog, int force);
void App_SelectKeyboardInput(HDLG dialog);
void App_SelectControllerInput(HDLG dialog);

intptr_t App_AdvancedDialogProc(HDLG dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
