// The page-table front end: the menu process of game state 0. It runs a
// fixed table of 42 pages, each with a fixed id and name and up to seven
// callbacks; what a page shows comes from the section of the front-end
// configuration named like the page. Page changes fade to white and back,
// keep a history of up to 15 pages, play the front end's sounds, and end in
// the hand-over to a game type or in the end of the program.
//
// The records (FrontEndPage, FrontEndItem) live in FrontEndData; a page
// callback finds its page through FrontEnd_GetCurrentPage().
#pragma once

#include "Game/FrontEndData/FrontEndData.h"

#include <cstdint>

struct Process;

enum FrontEndPageId : int32_t
{
    FRONTEND_PAGE_NONE = 0, // no page is shown
    FRONTEND_PAGE_LAUNCH = 1,
    FRONTEND_PAGE_TITLE = 2,
    FRONTEND_PAGE_MAIN = 3,
    FRONTEND_PAGE_PLAY_GAME = 4,
    FRONTEND_PAGE_OPTIONS = 5,
    FRONTEND_PAGE_LOAD_SAVE = 6,
    FRONTEND_PAGE_CREDITS = 7,
    FRONTEND_PAGE_ENGINE = 8,
    FRONTEND_PAGE_PLAYER_SELECT = 9,
    FRONTEND_PAGE_PLAYER_SELECT2 = 10,
    FRONTEND_PAGE_PLAYER_SELECT_3D = 11,
    FRONTEND_PAGE_PLAYER_SELECT_3D_2 = 12,
    FRONTEND_PAGE_CUP_SELECT = 13,
    FRONTEND_PAGE_LEVEL_SELECT = 14, // to 17
    FRONTEND_PAGE_LEVEL_SELECT_LEGACY = 18,
    FRONTEND_PAGE_GATHER_OPTIONS = 19,
    FRONTEND_PAGE_CONTROLLER_OPTIONS = 20,
    FRONTEND_PAGE_CONTROLLER_OPTIONS2 = 21,
    FRONTEND_PAGE_GAME_OPTIONS = 22,
    FRONTEND_PAGE_SOUND_OPTIONS = 23,
    FRONTEND_PAGE_VEHICLE_SETUP = 24,
    FRONTEND_PAGE_INFORMATION_MAIN = 25, // then Information_Sub1 to Sub9, 26 to 34
    FRONTEND_PAGE_TUTORIAL_MAIN = 35,
    FRONTEND_PAGE_GAME_MODES = 36,
    FRONTEND_PAGE_TIME_GAME = 37,
    FRONTEND_PAGE_MONEY_GAME = 38,
    FRONTEND_PAGE_QUIT_GAME = 39,
    FRONTEND_PAGE_PODIUM = 40,
    FRONTEND_PAGE_HYBRID1 = 41,
};

// Sound slots of the front end (FrontEnd_PlaySound); 0 is no sound.
enum FrontEndSound : int32_t
{
    FRONTEND_SOUND_SCREEN_CHANGE = 1,
    FRONTEND_SOUND_CHEAT = 2,
    FRONTEND_SOUND_MOVE_FOCUS = 3,
    FRONTEND_SOUND_INVALID = 4,
    FRONTEND_SOUND_GENERIC = 5,
    FRONTEND_SOUND_BACK = 6,
    FRONTEND_SOUND_ANNOUNCER_TITLE = 7, // the 29 announcer lines run to 35
    FRONTEND_SOUND_COUNT = 35,
};

// A page callback. Load, unload, enter, exit and render get none; update gets
// the clamped frame time, render2 the process frame time.
typedef void (*FrontEndPageFn)(float* frameTime);

// The seven slots of a page, in table order; an empty slot is skipped.
struct FrontEndPageCallbacks
{
    FrontEndPageFn load;    // once per front-end start, during its init, with the page current
    FrontEndPageFn unload;  // once at its shutdown
    FrontEndPageFn enter;   // when the page becomes current (not for the start page)
    FrontEndPageFn exit;    // when it stops being current
    FrontEndPageFn update;  // every frame while current, before the generic navigation
    FrontEndPageFn render;  // after the 3D scene, before the item images
    FrontEndPageFn render2; // after every item drawing, before the fade overlay
};

// The process: init FrontEnd_Init, update FrontEnd_Update, render
// FrontEnd_Render, shutdown FrontEnd_Shutdown. The application process pushes
// it for game state 0.
Process* FrontEnd_Create(uint32_t unused);
void FrontEnd_Init(Process* process);
// Returns itself to stay, a child (the memory-card screens) to push, or none to end.
Process* FrontEnd_Update(Process* process, float frameTime);
void FrontEnd_Render(Process* process);
void FrontEnd_Shutdown(Process* process);

// The page table: the callbacks of a page id, none from 42 on. Pages built
// elsewhere appear in the table of Core/PageTable.cpp; a test may put its own
// callbacks in place and restore the table after.
const FrontEndPageCallbacks* FrontEnd_GetPageCallbacks(int32_t pageId);
void FrontEnd_SetPageCallbacks(int32_t pageId, const FrontEndPageCallbacks* callbacks);
void FrontEnd_RestorePageTable();
// Fills slots that need no work.
void FrontEnd_PageNoop(float* frameTime);

// The current page's record; none before the shared record exists.
FrontEndPage* FrontEnd_GetCurrentPage();
FrontEndPage* FrontEnd_GetPage(int32_t pageId);

// Asks for a page; the change (with its fades) happens in FrontEnd_Update.
// The page's focus goes to its first item without the Ignore style. With
// pushHistory the current page goes on the history (a 16th is dropped); with
// playSound sound 1 plays unless the page is 0.
void FrontEnd_GotoPage(int32_t pageId, int32_t pushHistory, int32_t playSound);
// Asks for the page on top of the history and takes it off; nothing when empty.
void FrontEnd_GoBack();
// Game state 2 and no next process: the front end ends after this frame.
void FrontEnd_LeaveToGame();

// Plays a loaded sound slot (1 to 35); others do nothing.
void FrontEnd_PlaySound(int32_t index);
// The six interface sounds into empty slots, the 29 announcer lines always.
void FrontEnd_LoadSounds();
void FrontEnd_FreeSounds();

// Lookups without regard to case; -1 when the name is unknown. Pages give
// their id, styles their bit number, sounds their slot (1 to 35).
int32_t FrontEnd_FindPage(const char* name);
int32_t FrontEnd_FindItemStyle(const char* name);
int32_t FrontEnd_FindSound(const char* name);
// "" out of range.
const char* FrontEnd_GetPageName(int32_t pageId);

// A page's screen animations (loaded by the configuration, played by the
// page's callbacks); none for a page or an index out of range.
AnimSet* FrontEnd_GetScreenAnimSet(int32_t pageId, int32_t index);
Node* FrontEnd_GetScreenAnimNode(int32_t pageId, int32_t index);

// Destroys every anim set, scene and mesh, the sound lists and the quad
// batch's quads, purges the graphics kit's free lists and empties its arena,
// and builds the physics world again when there is one.
void FrontEnd_FlushSharedAssets();
