// The one record the game and the front end share for the whole program: the
// main view, the fonts, the loading-screen images, the volumes, what each
// player slot chose and the vehicle names of each engine class.
#pragma once

#include <cstdint>

struct Font;
struct Node;
struct Sprite;
struct Viewport;

constexpr uint32_t kPlayerSlots = 16;
constexpr uint32_t kEngineClassMax = 4;
constexpr uint32_t kVehiclesPerClass = 24;
constexpr uint32_t kVehicleNameSize = 128;
constexpr uint32_t kSecondaryFonts = 4;
constexpr uint32_t kLoadingImages = 12;
constexpr uint32_t kFileNameSize = 260;

enum : uint32_t
{
    kLoadingImageMain = 0, // then 1 to 8 "LoadingScreen01" to "08"
    kLoadingImageBoss1 = 9,
    kLoadingImageBoss2 = 10,
    kLoadingImageDemo = 11,
};

struct FrontEndData
{
    Viewport* mainViewport; // the whole screen, near 0.5, far 700, cleared to transparent black
    Node* sceneRoot;        // the tree the main viewport draws
    Node* cameraNode;       // first child of the root: places the main viewport's camera
    Font* defaultFont;      // the placeholder font
    Font* primaryFont;
    Font* secondaryFonts[kSecondaryFonts];

    Sprite* loadingImage; // what the loading screen shows
    int32_t loadingImageIndex; // -1 for none
    char loadingImageNames[kLoadingImages][kFileNameSize];
    Sprite* loadingFrame;
    Sprite* loadingBar;
    Sprite* loadingIndicator; // drawn in place of a bar when the bar has no image
    float loadingFramePos[2];
    float loadingFrameSize[2];
    float loadingBarPos[2];
    float loadingBarSize[2];
    uint32_t animatingFont; // secondary fonts 0 to 2 differ and animate

    float soundVolume; // 0..1
    float musicVolume;

    uint32_t chosenVehicle[kPlayerSlots]; // index into the chosen engine class's names
    uint32_t computerFlag[kPlayerSlots];  // 1 computer-driven, 0 human
    int32_t controllerOfSlot[kPlayerSlots]; // -1 none
    uint32_t controllerIdle[kPlayerSlots];  // by controller: nonzero takes no part

    // What the engine, cup and level-select pages chose last, read by the
    // progress rules after a race.
    uint32_t chosenEngineClass;
    uint32_t chosenCup;
    uint32_t chosenLevel;

    char vehicleNames[kEngineClassMax][kVehiclesPerClass][kVehicleNameSize];
    uint32_t vehicleCount; // of engine class 0
};

// None before the start-up set-up and after the shut-down.
FrontEndData* FrontEnd_GetData();
// A zeroed record (no loading image chosen); an existing one is freed first.
FrontEndData* FrontEndData_Create();
// Frees the record only; what it points at belongs to its owners.
void FrontEndData_Free();
