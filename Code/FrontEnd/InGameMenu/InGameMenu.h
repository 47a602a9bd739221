// In-game menus: a small stack of menu pages described by a configuration
// file ("MenuData": one block a page, one block an item), with texts and
// images that grow and recolour while highlighted, links from item to page
// with a back history, and items that end the menu with a named result. A
// game opens a menu on a page, updates it once a frame, draws it and compares
// the result with the names it knows (InGameMenu_IsName). Pages hook their own
// behaviour in through callbacks found by name in the named-callback registry.
//
// Typical use: InGameMenu_Load with the level; on pause InGameMenu_SelectByName
// (menu, page, 1) and InGameMenu_SetActive (menu, 1, 1); every frame
// InGameMenu_Update, acting on a non-zero result; InGameMenu_Render; the menu
// is closed once InGameMenu_IsActive turns 0. Every call accepts none.
#pragma once

#include <cstddef>
#include <cstdint>

struct ConfigEntry;
struct Font;
struct Sprite;
struct InGameMenu;
struct InGameMenuPage;

constexpr size_t kInGameMenuTextSize = 1024;
constexpr uint8_t kInGameMenuAllPlayers = 255;

// (page, menu, the configuration at the page for initialise, else none).
typedef void (*InGameMenuPageFn)(InGameMenuPage* page, InGameMenu* menu, ConfigEntry* config);

enum InGameMenuCallback : uint32_t
{
    IGM_CALLBACK_INITIALISE = 0,
    IGM_CALLBACK_SHUTDOWN,
    IGM_CALLBACK_UPDATE,
    IGM_CALLBACK_ENTER, // looked up and kept; nothing calls them
    IGM_CALLBACK_EXIT,
    IGM_CALLBACK_RENDER,
    kInGameMenuCallbacks,
};

// Item flags.
enum : uint32_t
{
    IGM_ITEM_LINK = 0x1,
    IGM_ITEM_RESULT = 0x2,
    IGM_ITEM_SELECTABLE = 0x4,
    IGM_ITEM_ADD_TO_HISTORY = 0x8,
    IGM_ITEM_INIT_SELECTED = 0x10,
    IGM_ITEM_BACK = 0x20,
    IGM_ITEM_ON_SELECT = 0x40,
    IGM_ITEM_ON_ACTION5 = 0x80,
    IGM_ITEM_ON_ACTION6 = 0x100,
};

enum : uint32_t
{
    IGM_TEXT_CENTRED = 0x1,
    IGM_TEXT_SECONDARY = 0x2, // drawn in the secondary fonts, cycling ten times a second
    IGM_IMAGE_SUBTRACTIVE = 0x1,
    IGM_IMAGE_ADDITIVE = 0x2,
    IGM_PAGE_CLOSE_ON_PAUSE = 0x2,
    IGM_MENU_INPUT_LATCH = 0x1, // set on opening and closing, cleared once Back, Select and Start are all up
};

struct InGameMenuText
{
    uint32_t flags;
    uint32_t textKey; // LocalText_HashKey; 0: the buffer's own text
    uint32_t occurrence;
    char* buffer; // kInGameMenuTextSize, when no key is given; empty until code fills it
    Font* font;   // the primary font unless secondary
    float x;
    float y;
    float scale;
    float selectedScale;
    float rateToSelected; // scale a second
    float rateFromSelected;
    uint8_t colour[4]; // red, green, blue, alpha
    uint8_t selectedColour[4];
    float currentScale;
};

struct InGameMenuImage
{
    uint32_t flags;
    Sprite* sprite; // shared by name: its blend mode and tint are set at each draw
    float x;
    float y;
    float size[2]; // -1: the image's own
    float selectedSize[2];
    float rateToSelected[2]; // units a second, per axis
    float rateFromSelected[2];
    float currentSize[2];
    uint8_t tint[4]; // red, green, blue, alpha; opaque white without ImageColour and ImageAlpha
};

struct InGameMenuItem
{
    uint32_t nameHash;
    InGameMenuImage* image; // none without a loadable file, colour or alpha
    InGameMenuText* text;   // none without a text position
    float* values;          // FPVal0 and FPVal1, when either is given
    uint32_t flags;
    uint32_t target; // the linked page's or the result's name hash
    uint32_t* companions; // items that, under the cursor, highlight this one too
    uint32_t companionCount;
};

struct InGameMenuPage
{
    uint32_t cursor;
    uint32_t nameHash;
    void* userData; // the page callbacks' own Mem_Alloc block; freed with the menu if they leave it
    InGameMenuPageFn callbacks[kInGameMenuCallbacks];
    InGameMenuItem* items;
    uint32_t itemCount;
    uint32_t flags;
};

struct InGameMenu
{
    uint32_t pageCount;
    InGameMenuPage* pages;
    uint32_t historyCount;
    uint32_t* history; // page indices, the last on top
    uint32_t currentPage;
    uint32_t active;
    uint8_t player; // whose presses drive it; every slot
    uint32_t flags;
    uint32_t soundGroup; // "SOUNDS": moveFocus, back, select
};

// None when the file cannot be loaded; inactive, on page 0, for every player.
InGameMenu* InGameMenu_Load(const char* path);
void InGameMenu_Free(InGameMenu** menu);
// A change of state clears the history when asked and latches the input;
// closing gives the menu to every player again.
void InGameMenu_SetActive(InGameMenu* menu, int active, int clearHistory);
int InGameMenu_IsActive(const InGameMenu* menu);
// The page becomes current, with its default item under the cursor when
// asked; 0 for no such page.
int InGameMenu_SelectIndex(InGameMenu* menu, uint32_t page, int selectDefault);
int InGameMenu_SelectByHash(InGameMenu* menu, uint32_t nameHash, int selectDefault);
int InGameMenu_SelectByName(InGameMenu* menu, const char* name, int selectDefault);
// One frame of the menu: the page's update callback, cursor moves, back,
// close on Start, and the item under the cursor triggered. A result's name
// hash once, as the menu closes; else 0.
uint32_t InGameMenu_Update(InGameMenu* menu);
// Whether the hash is the name's, as menus hash their names.
int InGameMenu_IsName(const char* name, uint32_t hash);
uint32_t InGameMenu_HashName(const char* name);
void InGameMenu_Render(InGameMenu* menu);
InGameMenuPage* InGameMenu_GetCurrentPage(InGameMenu* menu);
// The page's item of that name, or none.
InGameMenuItem* InGameMenu_FindItem(InGameMenuPage* page, const char* name);
// The index of the page's item of that name, or 0 when it has none.
uint32_t InGameMenu_FindItemIndex(const InGameMenuPage* page, const char* name);

// Registers the pause page's volume callbacks in the named-callback registry.
void InGameMenu_RegisterCallbacks();
