// A menu's frame: opening and closing with the input latch, pages chosen by
// index or name, cursor moves that never wrap, the back history, Start on a
// page that closes on it, and the item under the cursor triggered.
#include "FrontEnd/InGameMenu/InGameMenuInternal.h"

#include "Engine/Base/Memory.h"
#include "Engine/Sound/SoundList.h"
#include "FrontEnd/Input/FrontEndInput.h"

namespace
{
// The index must be below itemCount; the callers' loops see to that.
bool Selectable(const InGameMenuPage* page, uint32_t index)
{
    return page->items[index].flags & IGM_ITEM_SELECTABLE;
}

// The page's default item: the first selectable one marked initially
// selected, else the first selectable one; the cursor stays without any.
void CursorToDefault(InGameMenuPage* page)
{
    int32_t first = -1;
    for (uint32_t i = 0; i < page->itemCount; ++i)
    {
        if (!Selectable(page, i))
            continue;
        if (page->items[i].flags & IGM_ITEM_INIT_SELECTED)
        {
            page->cursor = i;
            return;
        }
        // Remembered only as a fallback, since a marked item may still follow.
        if (first < 0)
            first = static_cast<int32_t>(i);
    }
    if (first >= 0)
        page->cursor = static_cast<uint32_t>(first);
}

void CursorToNext(InGameMenuPage* page)
{
    for (uint32_t i = page->cursor + 1; i < page->itemCount; ++i)
        if (Selectable(page, i))
        {
            page->cursor = i;
            return;
        }
}

void CursorToPrevious(InGameMenuPage* page)
{
    // The test comes before the decrement, so the search starts one above the cursor: from 3 it
    // tries 2, 1 and 0, and from 0 nothing. A cursor beyond the end starts from the last item.
    for (uint32_t i = page->cursor < page->itemCount ? page->cursor : page->itemCount; i-- > 0;)
        if (Selectable(page, i))
        {
            page->cursor = i;
            return;
        }
}

int32_t FindPage(const InGameMenu* menu, uint32_t nameHash)
{
    // With two pages of the same name the first in the file is found.
    for (uint32_t p = 0; p < menu->pageCount; ++p)
        if (menu->pages[p].nameHash == nameHash)
            return static_cast<int32_t>(p);
    return -1;
}

void Push(InGameMenu* menu, uint32_t page)
{
    // Sized from the current count alone. Popping only lowers the count and keeps the block, which
    // InGameMenu_Free releases.
    menu->history =
        static_cast<uint32_t*>(Mem_Realloc(menu->history, 4, (menu->historyCount + 1) * sizeof(uint32_t)));
    menu->history[menu->historyCount++] = page;
}

// The top page of the history becomes current, with its cursor where it was left.
void GoBack(InGameMenu* menu)
{
    // The history must not be empty: the unsigned count would wrap below 0. Both callers check it
    // first.
    const uint32_t page = menu->history[--menu->historyCount];
    if (page < menu->pageCount)
        menu->currentPage = page;
}

void Close(InGameMenu* menu, int clearHistory)
{
    // Through InGameMenu_SetActive, so that closing also latches the input and gives the menu back
    // to every player.
    InGameMenu_SetActive(menu, 0, clearHistory);
}

bool Triggered(const InGameMenuItem& item, uint8_t player)
{
    // An item can answer to one button only, as ReadTriggers sets at most one of these flags.
    return ((item.flags & IGM_ITEM_ON_SELECT) && FrontEnd_IsSelectPressed(player)) ||
           ((item.flags & IGM_ITEM_ON_ACTION5) && FrontEnd_IsAction5Pressed(player)) ||
           ((item.flags & IGM_ITEM_ON_ACTION6) && FrontEnd_IsAction6Pressed(player));
}

// A triggered item's effect; its result's name hash, or 0.
uint32_t Trigger(InGameMenu* menu, const InGameMenuItem& item)
{
    InGameMenu_PlaySound(menu, "select");
    if (item.flags & IGM_ITEM_LINK)
    {
        // The current page is pushed before the selection replaces it. If the linked page does not
        // exist the push is undone, else Back would lead to the page already shown.
        const bool pushed = item.flags & IGM_ITEM_ADD_TO_HISTORY;
        if (pushed)
            Push(menu, menu->currentPage);
        const int32_t target = FindPage(menu, item.target);
        if (target >= 0)
            InGameMenu_SelectIndex(menu, static_cast<uint32_t>(target), 1);
        else if (pushed)
            --menu->historyCount;
    }
    else if (item.flags & IGM_ITEM_RESULT)
    {
        // The history survives a result; it goes only if the caller clears it at the next change
        // of state.
        Close(menu, 0);
        return item.target;
    }
    else if (item.flags & IGM_ITEM_BACK)
    {
        // With nothing to go back to, a back item closes the menu.
        if (menu->historyCount)
            GoBack(menu);
        else
            Close(menu, 1);
    }
    return 0;
}

void ClearLatchWhenUp(InGameMenu* menu)
{
    // All three must be up in the same frame; letting go of one while holding another keeps the
    // latch.
    if (!FrontEnd_IsBackPressed(menu->player) && !FrontEnd_IsSelectPressed(menu->player) &&
        !FrontEnd_IsStartPressed(menu->player))
        menu->flags &= ~IGM_MENU_INPUT_LATCH;
}
} // namespace

void InGameMenu_PlaySound(const InGameMenu* menu, const char* name)
{
    SoundList_PlayByName(name, menu->soundGroup, 0, 1.0f, 0, 0.0f, nullptr);
}

void InGameMenu_SetActive(InGameMenu* menu, int active, int clearHistory)
{
    // Without a change of state nothing happens at all: asking an open menu to open with a cleared
    // history leaves the history as it is.
    if (!menu || (menu->active != 0) == (active != 0))
        return;
    menu->active = active ? 1 : 0;
    if (clearHistory)
        menu->historyCount = 0;
    // Keeps the press that opened the menu from also triggering the item under the cursor.
    menu->flags |= IGM_MENU_INPUT_LATCH;
    if (!active)
        menu->player = kInGameMenuAllPlayers;
}

int InGameMenu_IsActive(const InGameMenu* menu)
{
    return menu && menu->active ? 1 : 0;
}

int InGameMenu_SelectIndex(InGameMenu* menu, uint32_t page, int selectDefault)
{
    if (!menu || page >= menu->pageCount)
        return 0;
    menu->currentPage = page;
    // Without the default, the page keeps the cursor it had, since each page stores its own.
    if (selectDefault)
        CursorToDefault(&menu->pages[page]);
    return 1;
}

int InGameMenu_SelectByHash(InGameMenu* menu, uint32_t nameHash, int selectDefault)
{
    const int32_t page = menu ? FindPage(menu, nameHash) : -1;
    return page >= 0 && InGameMenu_SelectIndex(menu, static_cast<uint32_t>(page), selectDefault);
}

int InGameMenu_SelectByName(InGameMenu* menu, const char* name, int selectDefault)
{
    return name && InGameMenu_SelectByHash(menu, InGameMenu_HashName(name), selectDefault);
}

InGameMenuPage* InGameMenu_GetCurrentPage(InGameMenu* menu)
{
    return menu && menu->currentPage < menu->pageCount ? &menu->pages[menu->currentPage] : nullptr;
}

uint32_t InGameMenu_Update(InGameMenu* menu)
{
    if (!menu)
        return 0;
    InGameMenuPage* page = menu->active ? InGameMenu_GetCurrentPage(menu) : nullptr;
    // Runs while the input is latched too. If it closes the menu, the latch set by closing ends
    // the frame below; if it selects another page, the rest of this frame still works on the old
    // one.
    if (page && page->callbacks[IGM_CALLBACK_UPDATE])
        page->callbacks[IGM_CALLBACK_UPDATE](page, menu, nullptr);
    // A closed menu comes through here as well, so its latch can clear while it is still being
    // updated.
    if (!page || (menu->flags & IGM_MENU_INPUT_LATCH))
    {
        ClearLatchWhenUp(menu);
        return 0;
    }
    const uint8_t player = menu->player;
    // The item triggered below is the one under the cursor when the frame began: Down and Select
    // in one frame move the cursor but trigger the old item.
    const uint32_t start = page->cursor;
    if (FrontEnd_IsUpPressed(player))
        CursorToPrevious(page);
    if (FrontEnd_IsDownPressed(player))
        CursorToNext(page);
    if (page->cursor != start)
        InGameMenu_PlaySound(menu, "moveFocus");

    // On the keyboard Escape is both Back and Start: one press goes back, it does not also close.
    bool wentBack = false;
    // With an empty history Back does nothing here.
    if (FrontEnd_IsBackPressed(player) && menu->historyCount)
    {
        GoBack(menu);
        InGameMenu_PlaySound(menu, "back");
        wentBack = true;
    }
    // Start closes only from a page reached without history; deeper in, the player has to go back
    // first.
    if (!wentBack && FrontEnd_IsStartPressed(player) && (page->flags & IGM_PAGE_CLOSE_ON_PAUSE) &&
        !menu->historyCount)
    {
        InGameMenu_PlaySound(menu, "back");
        Close(menu, 1);
        return 0;
    }
    // The range check comes first, as a page without items still has a cursor of 0. Only a result
    // returns here; links and back items give 0 and go on.
    if (start < page->itemCount && (page->items[start].flags & IGM_ITEM_SELECTABLE) &&
        Triggered(page->items[start], player))
        if (const uint32_t result = Trigger(menu, page->items[start]))
            return result;
    ClearLatchWhenUp(menu);
    return 0;
}
