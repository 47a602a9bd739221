// The table of page callbacks, by page id. A page built in its own module
// names its callbacks here; empty slots are skipped.
#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/Core/FrontEndInternal.h"
#include "FrontEnd/Hybrid/HybridPage.h"
#include "FrontEnd/Launch/LaunchPage.h"
#include "FrontEnd/Pages/Pages.h"

namespace
{
// A set with seven null slots. It differs from a null pointer: in g_replaced this set silences a
// page, while null gives the page its own callbacks back.
constexpr FrontEndPageCallbacks kNoCallbacks{};

// The values are positional, so their order must follow the fields of FrontEndPageCallbacks. Load
// and unload are null here, and all the work lies in enter, exit, update and render.
constexpr FrontEndPageCallbacks kLaunch{nullptr,
                                        nullptr,
                                        FrontEnd_Launch_Enter,
                                        FrontEnd_Launch_Exit,
                                        FrontEnd_Launch_Update,
                                        FrontEnd_Launch_Render,
                                        FrontEnd_PageNoop};

// The one set with load and unload callbacks, because this page builds its own interface objects
// and has to release them again.
constexpr FrontEndPageCallbacks kHybrid1{FrontEnd_Hybrid1_Load,  FrontEnd_Hybrid1_Unload, FrontEnd_Hybrid1_Enter,
                                         FrontEnd_Hybrid1_Exit,  FrontEnd_Hybrid1_Update, FrontEnd_Hybrid1_Render,
                                         nullptr};

// Slots in table order: load, unload, enter, exit, update, render, render2.
constexpr FrontEndPageCallbacks kPlayGame{nullptr, nullptr, FrontEnd_PlayGame_Enter, FrontEnd_PlayGame_Exit,
                                          FrontEnd_Options_Update, FrontEnd_PageNoop, FrontEnd_PageNoop};
// Shares its update with kPlayGame above, so a change to FrontEnd_Options_Update reaches both
// pages.
constexpr FrontEndPageCallbacks kOptions{nullptr, nullptr, FrontEnd_Options_Enter, FrontEnd_PageNoop,
                                         FrontEnd_Options_Update, FrontEnd_PageNoop, FrontEnd_PageNoop};
// Besides kInformation, the only set whose render2 slot does real drawing work; the others hold
// the no-op or null there.
constexpr FrontEndPageCallbacks kControllerOptions{
    nullptr, nullptr, FrontEnd_ControllerOptions_Enter, FrontEnd_ControllerOptions_Exit,
    FrontEnd_ControllerOptions_Update, FrontEnd_ControllerOptions_Render, FrontEnd_ControllerOptions_Render2};
constexpr FrontEndPageCallbacks kControllerOptions2{
    nullptr, nullptr, FrontEnd_ControllerOptions2_Enter, FrontEnd_ControllerOptions2_Exit,
    FrontEnd_ControllerOptions2_Update, FrontEnd_ControllerOptions2_Render, FrontEnd_PageNoop};
constexpr FrontEndPageCallbacks kSoundOptions{nullptr, nullptr, FrontEnd_SoundOptions_Enter,
                                              FrontEnd_SoundOptions_Exit, FrontEnd_SoundOptions_Update,
                                              FrontEnd_SoundOptions_Render, FrontEnd_PageNoop};
// Only the update does anything here; entering and leaving go through the no-op.
constexpr FrontEndPageCallbacks kVehicleSetup{nullptr, nullptr, FrontEnd_PageNoop, FrontEnd_PageNoop,
                                              FrontEnd_VehicleSetup_Update, FrontEnd_PageNoop, FrontEnd_PageNoop};
// The ten pages of the extras gallery share one set.
constexpr FrontEndPageCallbacks kInformation{nullptr, nullptr, Information_Enter, FrontEnd_PageNoop,
                                             Information_Update, nullptr, Information_Render2};
// Only leaving the page runs code of its own; kMoneyGame below has the same shape with its own
// exit.
constexpr FrontEndPageCallbacks kTimeGame{nullptr, nullptr, FrontEnd_PageNoop, FrontEnd_TimeGame_Exit,
                                          nullptr, nullptr, nullptr};
constexpr FrontEndPageCallbacks kMoneyGame{nullptr, nullptr, FrontEnd_PageNoop, FrontEnd_MoneyGame_Exit,
                                           nullptr, nullptr, nullptr};
// The update is the only slot with code of its own, and the null exit is skipped by
// FrontEnd_CallPage.
constexpr FrontEndPageCallbacks kQuitGame{nullptr, nullptr, FrontEnd_PageNoop, nullptr,
                                          FrontEnd_QuitGame_Update, nullptr, FrontEnd_PageNoop};

// Pages without callbacks of their own: None, Title, Main, LoadSave, Credits
// (its pad sequences are the core's) and Tutorial_Main; those of pages still
// to come are empty too. The comments give the first id of each row.
const FrontEndPageCallbacks* const kTable[kFrontEndPageCount] = {
    &kNoCallbacks,       &kLaunch,        &kNoCallbacks,  &kNoCallbacks, &kPlayGame,     &kOptions,     // 0
    &kNoCallbacks,       &kNoCallbacks,   &kNoCallbacks,  &kNoCallbacks, &kNoCallbacks,  &kNoCallbacks, // 6
    &kNoCallbacks,       &kNoCallbacks,   &kNoCallbacks,  &kNoCallbacks, &kNoCallbacks,  &kNoCallbacks, // 12
    &kNoCallbacks,       &kNoCallbacks,   &kControllerOptions, &kControllerOptions2, &kNoCallbacks,     // 18
    &kSoundOptions,      &kVehicleSetup,  &kInformation,  &kInformation, &kInformation,  &kInformation, // 23
    &kInformation,       &kInformation,   &kInformation,  &kInformation, &kInformation,  &kInformation, // 29
    &kNoCallbacks,       &kNoCallbacks,   &kTimeGame,     &kMoneyGame,   &kQuitGame,     &kNoCallbacks, // 35
    &kHybrid1,                                                                                          // 41
};

// Callbacks a test has put in place of a page's own.
const FrontEndPageCallbacks* g_replaced[kFrontEndPageCount] = {};
} // namespace

// Null for an id outside the table, which FrontEnd_CallPage takes as nothing to call.
const FrontEndPageCallbacks* FrontEnd_GetPageCallbacks(int32_t pageId)
{
    if (pageId < 0 || pageId >= kFrontEndPageCount)
        return nullptr;
    // A replacement stands in for the whole set. The two are not merged: if the replacement has a
    // null update, the page has no update, even when its own set has one.
    return g_replaced[pageId] ? g_replaced[pageId] : kTable[pageId];
}

// The pointer is stored, not the callbacks behind it, so the set must outlive its use here, until
// it is replaced or FrontEnd_RestorePageTable runs. An id out of range is ignored.
void FrontEnd_SetPageCallbacks(int32_t pageId, const FrontEndPageCallbacks* callbacks)
{
    // A null argument becomes the empty set, because a null entry would bring the page's own
    // callbacks back instead of silencing it.
    if (pageId >= 0 && pageId < kFrontEndPageCount)
        g_replaced[pageId] = callbacks ? callbacks : &kNoCallbacks;
}

void FrontEnd_RestorePageTable()
{
    // The loop variable is a reference to the pointer; a plain copy would leave the array
    // unchanged.
    for (const FrontEndPageCallbacks*& entry : g_replaced)
        entry = nullptr;
}

// Fills a slot that has nothing to do. It ignores its argument and drops the pointer it fetches;
// for the caller, a null slot does the same job.
void FrontEnd_PageNoop(float*)
{
    FrontEnd_GetData();
}

// frameTime is handed on as it came. FrontEnd_StepTransition passes null for enter and exit, so a
// callback that reads the time must allow for null or be called only with a real one.
void FrontEnd_CallPage(int32_t pageId, FrontEndPageSlot slot, float* frameTime)
{
    const FrontEndPageCallbacks* callbacks = FrontEnd_GetPageCallbacks(pageId);
    if (!callbacks)
        return;
    // The order of this array must match the values of FrontEndPageSlot, since slot is used
    // directly as the index. Swapping two entries would, for example, run the exit callback on
    // entry.
    const FrontEndPageFn slots[] = {callbacks->load,   callbacks->unload, callbacks->enter,  callbacks->exit,
                                    callbacks->update, callbacks->render, callbacks->render2};
    if (const FrontEndPageFn fn = slots[slot])
        fn(frameTime);
}
