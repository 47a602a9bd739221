// The table of page callbacks, by page id. A page built in its own module
// names its callbacks here; empty slots are skipped.
#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/Core/FrontEndInternal.h"
#include "FrontEnd/Hybrid/HybridPage.h"
#include "FrontEnd/Launch/LaunchPage.h"

namespace
{
constexpr FrontEndPageCallbacks kNoCallbacks{};

constexpr FrontEndPageCallbacks kLaunch{nullptr,
                                        nullptr,
                                        FrontEnd_Launch_Enter,
                                        FrontEnd_Launch_Exit,
                                        FrontEnd_Launch_Update,
                                        FrontEnd_Launch_Render,
                                        FrontEnd_PageNoop};

constexpr FrontEndPageCallbacks kHybrid1{FrontEnd_Hybrid1_Load,  FrontEnd_Hybrid1_Unload, FrontEnd_Hybrid1_Enter,
                                         FrontEnd_Hybrid1_Exit,  FrontEnd_Hybrid1_Update, FrontEnd_Hybrid1_Render,
                                         nullptr};

// Pages without callbacks of their own: None, Title, Main, LoadSave, Credits
// (its pad sequences are the core's) and Tutorial_Main; the others come with
// their pages.
const FrontEndPageCallbacks* const kTable[kFrontEndPageCount] = {
    &kNoCallbacks, &kLaunch,      &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks,
    &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks,
    &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks,
    &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks,
    &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks,
    &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kNoCallbacks, &kHybrid1,
};

// Callbacks a test has put in place of a page's own.
const FrontEndPageCallbacks* g_replaced[kFrontEndPageCount] = {};
} // namespace

const FrontEndPageCallbacks* FrontEnd_GetPageCallbacks(int32_t pageId)
{
    if (pageId < 0 || pageId >= kFrontEndPageCount)
        return nullptr;
    return g_replaced[pageId] ? g_replaced[pageId] : kTable[pageId];
}

void FrontEnd_SetPageCallbacks(int32_t pageId, const FrontEndPageCallbacks* callbacks)
{
    if (pageId >= 0 && pageId < kFrontEndPageCount)
        g_replaced[pageId] = callbacks ? callbacks : &kNoCallbacks;
}

void FrontEnd_RestorePageTable()
{
    for (const FrontEndPageCallbacks*& entry : g_replaced)
        entry = nullptr;
}

void FrontEnd_PageNoop(float*)
{
    FrontEnd_GetData();
}

void FrontEnd_CallPage(int32_t pageId, FrontEndPageSlot slot, float* frameTime)
{
    const FrontEndPageCallbacks* callbacks = FrontEnd_GetPageCallbacks(pageId);
    if (!callbacks)
        return;
    const FrontEndPageFn slots[] = {callbacks->load,   callbacks->unload, callbacks->enter,  callbacks->exit,
                                    callbacks->update, callbacks->render, callbacks->render2};
    if (const FrontEndPageFn fn = slots[slot])
        fn(frameTime);
}
