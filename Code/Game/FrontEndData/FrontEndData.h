// The one record the game and the front end share for the whole program: the
// main view, the fonts, the loading-screen images, the volumes, what each
// player slot chose and the vehicle names of each engine class, and the front
// end's pages, items, history, sounds and menu-input switches.
#pragma once

#include <cstdint>

struct AnimSet;
struct Font;
struct Node;
struct Process;
struct Scene;
struct Sound;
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

constexpr int32_t kFrontEndPageCount = 42;
constexpr int32_t kFrontEndSoundSlots = 36; // 1 to 35; 0 is no sound
constexpr int32_t kFrontEndHistorySize = 16; // ends at the first -1: at most 15 pages
constexpr int32_t kTextFileItems = 32;
constexpr int32_t kItemSecondaryImages = 10;
constexpr int32_t kItemUserData = 16;
constexpr uint32_t kStarTextSize = 16;

// One positioned text or image of a page text file's section.
struct FrontEndTextItem
{
    float x;
    float y;
    float boxWidth; // both 0: no box
    float boxHeight;
    uint8_t colour[4]; // red, green, blue, alpha
    float textSize;
    char* text;  // owned; none for an empty item
    char* image; // owned file name
    float lineSpacing;
    int32_t font; // 2 the first secondary font, else the primary font
    Sprite* sprite; // loaded with the section unless it defers its loads
};

struct FrontEndTextSection
{
    float displayTime;
    float fadeTime;
    int32_t secondary;
    int32_t deferLoad; // images load when the section is shown
    int32_t centre;
    int32_t right;
    FrontEndTextItem items[kTextFileItems];
    int32_t itemCount;
    float time; // seconds shown
    float alpha; // 0..1
};

// A page's slide show of positioned texts and images, one section at a time.
struct FrontEndTextFile
{
    int32_t loaded;
    FrontEndTextSection* sections; // owned
    int32_t sectionCount;
    int32_t currentSection;
    int32_t staticText; // the section never changes by time
    int32_t indexed;    // the section follows the page's focused item
    float fixedAlpha;
    float overallAlpha; // multiplies every alpha of the file
    Sprite* shown[kTextFileItems]; // the current section's images
};

// Item style bits.
enum : uint32_t
{
    kItemStyleFade = 1u << 0,
    kItemStyleDull = 1u << 1,
    kItemStyleDullIcon = 1u << 2,
    kItemStyleBobHi = 1u << 3,
    kItemStyleBobLo = 1u << 4,
    kItemStyleScale = 1u << 5,
    kItemStyleScaleIcon = 1u << 6,
    kItemStyleSecondary = 1u << 7,
    kItemStyleIgnore = 1u << 8,
    kItemStyleTextLeft = 1u << 9,
    kItemStyleTextRight = 1u << 10,
    kItemStyleTextCentre = 1u << 11,
    kItemStyleTextSmall = 1u << 12,
    kItemStyleDisabled = 1u << 13,
};
constexpr int32_t kItemStyleCount = 14;

// One "Item%d" of a page section.
struct FrontEndItem
{
    uint32_t style; // kItemStyle bits
    float pos[2];
    uint32_t text; // localisation key hash, 0 for none
    int32_t link;  // page id, -1 for none
    int32_t memCardMode; // used when link names no page; 0 for none
    int32_t returnValue; // -1 unless given
    float imagePos[2];
    float imageSize[2]; // both 0: the image's own size
    char* image;        // owned file name
    Sprite* imageSprite;
    int32_t disabled;
    int32_t sound; // sound slots 1 to 35, 0 for none
    int32_t soundHi;
    float hiSoundTimer; // 0 when the item gains the focus, -1 once SoundHi played
    float secondaryPos[kItemSecondaryImages][2];
    float secondarySize[kItemSecondaryImages][2];
    char* secondaryImage[kItemSecondaryImages];
    Sprite* secondarySprite[kItemSecondaryImages];
    char* userData[kItemUserData]; // owned; none when missing
    float bobLo[2];
    float bobHi[2];
    float scaleLo, scaleHi, fadeLo, fadeHi, dullLo, dullHi;
    // Animation state.
    float phase; // seconds
    float fade, dull, dullIcon, scale, scaleIcon;
    float bobTarget[2];
    float bobOffset[2];
};

struct FrontEndScreenAnim
{
    Node* node;
    AnimSet* set;
};

// One page of the front end's fixed table; zero until its section is read.
struct FrontEndPage
{
    int32_t id; // the page's own id once its section has an entry, else 0 (not set up)
    int32_t noScene;
    char* sceneName; // owned
    Node* sceneNode;
    Scene* scene;
    float timeInPage;
    float titlePos[2];
    int32_t titleUseXPos;
    float titleScale;
    uint32_t titleText; // localisation key hashes
    uint32_t infoText;
    float textColour[3]; // 0..255
    int32_t fadeEntry; // takes part in fades
    float fade;        // 0 visible .. 1.25 white
    int32_t horizontal;
    int32_t staticFocus; // the generic navigation leaves the focus alone ("Static")
    int32_t overrideSelect; // the generic navigation leaves Select alone ("Override")
    FrontEndItem* items; // owned
    int32_t itemCount;
    int32_t selectedItem;
    char* textFileName; // owned
    FrontEndTextFile textFile;
    int32_t screenAnimCount;
    FrontEndScreenAnim* screenAnims; // owned
    uint32_t userU32Var1;
    uint32_t userU32Var2;
    char* userStringVar; // owned
    int32_t chosenValue; // ReturnValue of the item last chosen here; -1 on entry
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
    uint32_t soundOptionsSwitch; // the sound options' third entry: 1 on, 0 off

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

    // The front end's pages.
    int32_t requestedPage;
    int32_t currentPage;
    FrontEndPage pages[kFrontEndPageCount];
    Process* nextProcess; // what the front end's update returns

    // The menu input switches and the slot that passed the last test.
    int32_t lastInputSlot;
    int32_t inputDisabled; // every test answers 0
    int32_t inputLock;     // -1, or the only slot that answers
    int32_t slotMasking;   // slots whose controller is idle do not answer

    // Read from "Settings" for the level-select pages.
    int32_t totalTrackCount;
    int32_t levelSelectRows;
    int32_t levelSelectColumns;
    uint8_t lapSelectionBoxColour[4];
    uint8_t lapSelectionTagColour[4];
    uint8_t lapSelectionHiColour[4];
    uint8_t lapSelectionLoColour[4];
    int32_t lapSelectionBoxGiven;
    int32_t lapSelectionTagGiven;
    int32_t lapSelectionHiGiven;
    int32_t lapSelectionLoGiven;
    int32_t lockOffsetX;
    int32_t lockOffsetY;

    char* backgroundSceneName; // owned
    Node* backgroundNode;
    Scene* backgroundScene;
    Node* attachedNode; // the scene shown now
    Scene* attachedScene;
    Sprite* fadeSprite; // white, 1 by 1, kept for the program's life
    char* infoBarName;  // owned
    Sprite* infoBar;
    int32_t history[kFrontEndHistorySize];
    Sound* sounds[kFrontEndSoundSlots];
    int32_t musicResume;

    float starPos[2];
    int32_t starCountPosGiven;
    float starCountPos[2];
    uint32_t starCountJustify; // 1 left, 2 right, else centred
    float starCountScale;
    char* starGraphicName; // owned names
    char* lockGraphicName;
    char* unknownGraphicName;
    char* reverseGraphicName;
    Sprite* starGraphic;
    Sprite* lockGraphic;
    Sprite* unknownGraphic;
    Sprite* reverseGraphic;
    char starCountOverride[kStarTextSize]; // shown in place of the stars until the next page change

    int32_t titleSeen; // the title page has been shown in this run
    int32_t allowDemoMode;
    float attractTimeout;
    float attractGameTime;
    int32_t autoLaunchLevel;
    char graphicsFolder[16]; // "GFX"
};

// None before the start-up set-up and after the shut-down.
FrontEndData* FrontEnd_GetData();
// A zeroed record (no loading image chosen); an existing one is freed first.
FrontEndData* FrontEndData_Create();
// Frees the record only; what it points at belongs to its owners.
void FrontEndData_Free();
