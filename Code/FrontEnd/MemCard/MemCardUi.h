// The memory-card screens: the save and load dialogue drawn as a panel over
// the front end or a finished race. A child process shows a title, a
// message, a line of button hints and, by the message, a yes/no choice, a grid
// of eight cards, a grid of eight save slots or a progress bar. Four modes
// run their own message flows: the boot load (find a save and load it, or
// start one), Load, Save, and the autosave to the card and slot of the last
// successful save or load. Saves are 828-byte records (SaveRecord.h), one a
// card letter and slot in a folder of "SaveGame".
#pragma once

#include "FrontEnd/SaveRecord/SaveRecord.h"

#include <cstddef>
#include <cstdint>

struct Process;
struct Sprite;

enum MemCardUiMode : int32_t
{
    MEMCARD_MODE_NONE = 0,
    MEMCARD_MODE_BOOT = 1,    // "MemCardUIMode_Boot"
    MEMCARD_MODE_LOAD = 2,    // "MemCardUIMode_Load"
    MEMCARD_MODE_SAVE = 3,    // "MemCardUIMode_Save"
    MEMCARD_MODE_IN_GAME = 4, // "MemCardUIMode_InGame": the autosave
    kMemCardModeCount = 5,
};

// What the last save-file operation left.
enum MemCardResult : uint32_t
{
    MEMCARD_RESULT_DONE = 0,
    MEMCARD_RESULT_NO_CARD = 4,
    MEMCARD_RESULT_NO_SPACE = 8,
    MEMCARD_RESULT_FAILED = 16,
};

// What a message shows and does each frame.
enum MemCardMessageKind : uint32_t
{
    MEMCARD_KIND_TEXT = 0,
    MEMCARD_KIND_YES_NO = 1,    // Left yes, Right no
    MEMCARD_KIND_CARD_GRID = 2, // the card list kept current; the card under the cursor is chosen
    MEMCARD_KIND_SLOT_GRID = 3,
    MEMCARD_KIND_SLOT_CHECK = 4, // a progress bar while each slot's header is read
    MEMCARD_KIND_SAVE = 5,       // the work steps: done on the message's third frame
    MEMCARD_KIND_LOAD = 6,
    MEMCARD_KIND_DELETE = 8,
};

constexpr uint32_t kMemCardSlots = 8;
constexpr uint32_t kMemCardIcons = 9;
constexpr uint32_t kMemCardLetters = 32;

struct MemCardUiState
{
    uint32_t disabled; // from the configuration: no mode can be requested
    uint32_t mode;     // MemCardUiMode; the process ends when it is none
    uint32_t messageKind;
    uint32_t titleId; // 0: no title
    uint32_t titleHash;
    uint32_t messageId; // 0: no message text; the flows decide by it
    uint32_t messageHash;
    uint8_t infoNumber; // the button-hint line, 0 for none
    // The yes/no choice (0 yes), the grid cell, the slots checked or a work
    // step's frame counter (0 to 2).
    uint32_t cursor;
    float messageTimer; // seconds since the message was set
    uint32_t rescan;    // read the card list at once
    char chosenCard;    // 0 for none
    char cardLetters[kMemCardLetters]; // ascending
    uint8_t cardCount;
    Process* process;
    Sprite* cardIcons[kMemCardIcons];
    Sprite* slotIcon;
    Sprite* dimmer;
    Sprite* frame;
    Sprite* bar;
    float dimmerAlpha;
    Sprite* panel;
    float panelFade; // 0..0.8
    Sprite* progressBack;
    Sprite* progressBar;
    float titleSize;
    float messageSize;
    float infoSize;
    uint32_t currentSlot; // 0..7: the slot a save, load or delete works on
    uint32_t slotUsed;    // bit k: slot k holds a save with a valid header
    SaveHeader slotHeaders[kMemCardSlots];
    SaveRecord record;
    uint32_t lastResult; // MemCardResult; every new message clears it
    uint32_t remembered; // the autosave's card and slot, set by a successful save or load
    char rememberedCard;
    uint8_t rememberedSlot;
};

// Reads "Configs\FrontEnd\MemCard.cfg" into a zeroed state; once, at start-up.
void MemCardUi_Init();
// The state and its sprites freed; the screens are then disabled.
void MemCardUi_Shutdown();
// Read only; none before MemCardUi_Init.
const MemCardUiState* MemCardUi_GetState();

// The mode of that name without regard to case; 0 when none.
int32_t MemCardUi_FindMode(const char* name);
// Nothing when disabled or out of range. Load and Save lock the menu input to
// the player slot that pressed last; InGame without a remembered card is
// dropped.
void MemCardUi_RequestMode(int32_t mode);
// The mode set now; none once the screens have closed.
int32_t MemCardUi_GetRequestedMode();
// The screens' process while a mode is set (made once, the same later), to
// be pushed as the caller's child; none otherwise.
Process* MemCardUi_CreateProcess();
// The kilobytes a save takes on the device: 1.
int32_t MemCardUi_GetSaveSizeKb();
// The panel, the dimmer and the frame colour; any out may be none.
void MemCardUi_GetPanelImages(Sprite** panel, Sprite** dimmer, Sprite** frame);

// What the screens show: the cursor goes to 0 (1, no, for a question), the
// timer and the last result to 0.
void MemCardUi_SetMessage(uint32_t titleId, uint32_t messageId, uint32_t titleHash, uint32_t messageHash,
                          uint8_t infoNumber, uint32_t kind);
// The boot's look for saves, again on every frame of its first two
// messages: any save leads to the card selection (81); without, a card with
// room offers a new save (76); otherwise there is no room at all (78).
void MemCardUi_BootCheck();
// The device's card letters, ascending and terminated; the count.
int MemCardUi_ScanCards(char* letters);
// Clears the last result; 1.
int MemCardUi_IsCardReady(char card);

// The localised name of slot 0..7 ("LS_MEMCARD_FILENAME1" ...).
void MemCardUi_GetSlotText(uint32_t slot, char* out, size_t size);
// The save files of a card letter and a slot text (the save's name is the
// letter followed by the text). An empty slot text, or one holding "\", "/",
// ":" or "..", names no save.
int MemCardUi_SaveExists(char card, const char* slotText);
// Each clears the last result first and leaves the outcome there; 1 on success.
// Unless overwriting, a save needs 1024 free bytes.
int MemCardUi_WriteSave(char card, const char* slotText, int overwriting);
// Restores the progress and the volumes from a whole, unchanged save.
int MemCardUi_ReadSave(char card, const char* slotText);
int MemCardUi_ReadSaveHeader(char card, const char* slotText, SaveHeader* header);
