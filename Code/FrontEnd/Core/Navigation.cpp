// Page requests, the history, the change from one page to the next with its
// fades, and the generic navigation of the current page's items.
#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/Core/FrontEndInternal.h"
#include "FrontEnd/Draw/FrontEndDraw.h"
#include "FrontEnd/Input/FrontEndInput.h"
#include "FrontEnd/MemCard/MemCardUi.h"
#include "FrontEnd/TextFile/FrontEndTextFile.h"
#include "Engine/Base/Maths.h"

#include <algorithm>

namespace
{
// Serves twice: the fade value of a fully covered page, and the cap of an item's sound timer in
// AnimateItems.
constexpr float kFadeFull = 1.25f;
constexpr float kFadeRate = 4.0f; // fade units a second: 0.3125 s each way
// Seconds the focus must rest on an item before its soundHi plays.
constexpr float kHiSoundDelay = 0.5f;

bool ValidPage(int32_t pageId)
{
    return pageId >= 0 && pageId < kFrontEndPageCount;
}

bool Ignored(const FrontEndItem& item)
{
    return (item.style & kItemStyleIgnore) != 0;
}

// The nearest item before (step -1) or after (step 1) the focus that may take it.
void MoveFocus(FrontEndPage* page, int32_t step)
{
    // The walk stops at either end without wrapping, and if it finds nothing the focus and its
    // timer stay as they are, with no sound. With items 0 to 3, item 2 ignored and the focus on 1,
    // a step of 1 passes over 2 and lands on 3.
    for (int32_t i = page->selectedItem + step; i >= 0 && i < page->itemCount; i += step)
    {
        if (Ignored(page->items[i]))
            continue;
        page->selectedItem = i;
        // Zero starts the wait for soundHi; a negative timer means that the sound has been played.
        page->items[i].hiSoundTimer = 0.0f;
        FrontEnd_PlaySound(FRONTEND_SOUND_MOVE_FOCUS);
        return;
    }
}

void SelectItem(FrontEndPage* page)
{
    // The exact test against zero works because StepTransition clamps the fade there. The item
    // count is tested before selectedItem is used as an index.
    if (page->fade != 0.0f || page->overrideSelect || page->itemCount <= 0)
        return;
    const FrontEndItem& item = page->items[page->selectedItem];
    if (item.disabled)
    {
        FrontEnd_PlaySound(FRONTEND_SOUND_INVALID);
        return;
    }
    FrontEnd_PlaySound(item.sound);
    if (ValidPage(item.link))
    {
        // This only files a request, so page is still the current page on the next line. The
        // chosen value stays on the page being left until StepTransition resets it to -1 on a
        // later entry.
        FrontEnd_GotoPage(item.link, 1, 1);
        page->chosenValue = item.returnValue;
    }
    else if (item.memCardMode)
    {
        // Reached only when the item has no valid link: a link wins over a memory card mode.
        MemCardUi_RequestMode(item.memCardMode);
        FrontEnd_PlaySound(FRONTEND_SOUND_SCREEN_CHANGE);
    }
}

// The title leads to the main page, or with Horizontal set, Select to the
// tutorial when it is set up and Start to the main page.
void UpdateTitle(const FrontEndData* data, const FrontEndPage* page)
{
    if (!page->horizontal)
    {
        if (FrontEnd_IsSelectPressed(kAllSlots))
            FrontEnd_GotoPage(FRONTEND_PAGE_MAIN, 0, 1);
        return;
    }
    // A page counts as set up when the id stored in its slot equals its own index.
    const bool tutorial = data->pages[FRONTEND_PAGE_TUTORIAL_MAIN].id == FRONTEND_PAGE_TUTORIAL_MAIN;
    if (tutorial && FrontEnd_IsSelectPressed(kAllSlots))
        FrontEnd_GotoPage(FRONTEND_PAGE_TUTORIAL_MAIN, 1, 1);
    else if (FrontEnd_IsStartPressed(kAllSlots))
        FrontEnd_GotoPage(FRONTEND_PAGE_MAIN, 0, 1);
}

void AnimateItems(FrontEndPage* page, float dt)
{
    for (int32_t i = 0; i < page->itemCount; ++i)
    {
        FrontEndItem& item = page->items[i];
        const bool focused = i == page->selectedItem;
        if (!Ignored(item))
        {
            if (focused)
                FrontEnd_UpdateItemHi(&item, dt);
            else
                FrontEnd_UpdateItemLo(&item, dt);
        }
        // Ignored items glide too, towards whatever target they last had, since the update above
        // passes them by. At a dt of 1/60 an offset covers a sixtieth of the remaining distance.
        for (int axis = 0; axis < 2; ++axis)
            item.bobOffset[axis] = Math_Lerp(item.bobOffset[axis], item.bobTarget[axis], dt);
        item.phase += dt;
        if (focused && item.hiSoundTimer >= 0.0f)
        {
            // The cap lies above the half-second delay, so it cannot keep the sound from playing.
            // Setting -1 afterwards makes it play once, until MoveFocus puts the timer back to
            // zero.
            item.hiSoundTimer = std::min(item.hiSoundTimer + dt, kFadeFull);
            if (item.hiSoundTimer >= kHiSoundDelay)
            {
                FrontEnd_PlaySound(item.soundHi);
                item.hiSoundTimer = -1.0f;
            }
        }
    }
}
} // namespace

// Records the request and prepares the target's text section and focus; the page itself changes
// later, in FrontEnd_StepTransition. Calling it again before then replaces the requested page, but
// a history entry already pushed stays.
void FrontEnd_GotoPage(int32_t pageId, int32_t pushHistory, int32_t playSound)
{
    FrontEndData* data = FrontEnd_GetData();
    if (!data || !ValidPage(pageId))
        return;
    if (playSound == 1 && pageId != FRONTEND_PAGE_NONE)
        FrontEnd_PlaySound(FRONTEND_SOUND_SCREEN_CHANGE);
    data->requestedPage = pageId;
    FrontEndPage& page = data->pages[pageId];
    // Item 0 stays selected when the page has no item that may take the focus.
    page.selectedItem = 0;
    FrontEnd_TextFile_SetSection(&page.textFile, 0);
    for (int32_t i = 0; i < page.itemCount; ++i)
        if (!Ignored(page.items[i]))
        {
            page.selectedItem = i;
            break;
        }
    if (!pushHistory)
        return;
    int32_t* history = data->history;
    const int32_t* end = std::find(history, history + kFrontEndHistorySize, -1);
    const int32_t held = static_cast<int32_t>(end - history);
    // The list ends at the first -1, and its last element is kept for that mark. When it is full
    // the page is not remembered, yet the request still stands.
    if (held < kFrontEndHistorySize - 1)
    {
        history[held] = data->currentPage;
        history[held + 1] = -1;
    }
}

void FrontEnd_GoBack()
{
    FrontEndData* data = FrontEnd_GetData();
    if (!data)
        return;
    int32_t* history = data->history;
    const int32_t held = static_cast<int32_t>(std::find(history, history + kFrontEndHistorySize, -1) - history);
    if (held == 0)
        return;
    // Unlike GotoPage, this leaves the target's selectedItem alone, so the focus is not moved back
    // to the first item.
    data->requestedPage = history[held - 1];
    history[held - 1] = -1;
}

void FrontEnd_StepTransition(FrontEndData* data, float dt)
{
    FrontEndPage* current = &data->pages[data->currentPage];
    // With no change pending, the current page's cover is taken off until the fade is exactly 0,
    // the value that lets input through.
    if (data->requestedPage == data->currentPage)
    {
        if (current->fade > 0.0f)
            current->fade = std::max(current->fade - dt * kFadeRate, 0.0f);
        return;
    }
    const int32_t next = data->requestedPage;
    FrontEndPage* requested = &data->pages[next];
    data->starCountOverride[0] = '\0';
    // One page with fadeEntry is enough to fade the change. At 60 steps a second the fade grows by
    // about 0.067, so 19 steps reach 1.25 and the following call makes the switch. The requested
    // page starts fully covered and so fades in afterwards.
    if (current->fade < kFadeFull && (current->fadeEntry || requested->fadeEntry))
    {
        current->fade = std::min(current->fade + dt * kFadeRate, kFadeFull);
        requested->fade = kFadeFull;
        return;
    }
    current->fade = 0.0f;
    // The exit callback still sees the old currentPage and the enter callback the new one. The
    // target was read beforehand, so a request made inside either callback waits for the next
    // step.
    FrontEnd_CallPage(data->currentPage, kPageExit, nullptr);
    data->currentPage = next;
    if (next == FRONTEND_PAGE_NONE)
        return;
    FrontEnd_CallPage(next, kPageEnter, nullptr);
    requested->timeInPage = 0.0f;
    FrontEnd_TextFile_Restart(&requested->textFile);
    requested->chosenValue = -1;
}

void FrontEnd_UpdatePage(FrontEndData* data, float dt)
{
    FrontEndPage* page = &data->pages[data->currentPage];
    const bool settled = page->fade == 0.0f;
    // One action is taken in a step, and focus keys come first. A focus press during a fade does
    // nothing but still keeps the later branches from running.
    if (FrontEnd_IsPrevPressed())
    {
        if (settled && !page->staticFocus)
            MoveFocus(page, -1);
    }
    else if (FrontEnd_IsNextPressed())
    {
        if (settled && !page->staticFocus)
            MoveFocus(page, 1);
    }
    else if (data->currentPage == FRONTEND_PAGE_TITLE)
        UpdateTitle(data, page);
    else if (FrontEnd_IsSelectPressed(kAllSlots))
        SelectItem(page);
    else if (data->currentPage != FRONTEND_PAGE_MAIN && data->currentPage != FRONTEND_PAGE_QUIT_GAME &&
             FrontEnd_IsBackPressed(kAllSlots))
    {
        if (settled)
        {
            FrontEnd_GoBack();
            FrontEnd_PlaySound(FRONTEND_SOUND_SCREEN_CHANGE);
        }
    }
    AnimateItems(page, dt);
}
