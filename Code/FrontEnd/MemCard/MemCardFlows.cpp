/*
 * Decides which memory-card message comes next in the boot, load, save and in-game modes. Each
 * mode has a flow function that reads the presses and switches on the current messageId; messages
 * it does not handle go on to SharedFlow. A choice leads to a work message, and the flow then
 * waits on lastResult, cursor and messageTimer before it shows the outcome. MemCardUi_ShowMessage
 * turns a message id into its text hashes, hint number and kind, and MemCardUi_GetModeHooks gives
 * access to the flows by mode number.
 */
#include "FrontEnd/MemCard/MemCardInternal.h"

#include "Engine/Data/LocalText.h"
#include "Engine/Data/SaveDevice.h"
#include "FrontEnd/Input/FrontEndInput.h"

namespace
{
// What goes with a message id: its text key, the number of its hint, and the kind that picks the
// body drawn with it.
struct MessageEntry
{
    uint32_t id;
    const char* key;
    uint8_t info;
    uint32_t kind;
};

// Searched by id, so the order is free as long as an id appears once. The slot-check, load, save
// and delete kinds mark the messages whose outcome the flows wait for. A new save and an overwrite
// share one kind and differ in their texts and in the outcomes shown.
const MessageEntry kMessages[] = {
    {MSG_BOOT_NO_FILE, "LS_MEMCARD_MESSAGE_BOOTNOFILE", 7, MEMCARD_KIND_TEXT},
    {MSG_BOOT_NO_SPACE, "LS_MEMCARD_MESSAGE_BOOTNOSPACE", 6, MEMCARD_KIND_TEXT},
    {MSG_BOOT_SELECT_CARD, "LS_MEMCARD_MESSAGE_BOOTSELECTCARD", 3, MEMCARD_KIND_CARD_GRID},
    {MSG_BOOT_SELECT_FILE, "LS_MEMCARD_MESSAGE_BOOTSELECTFILE", 3, MEMCARD_KIND_SLOT_GRID},
    {MSG_CHECK_IN_PROGRESS, "LS_MEMCARD_MESSAGE_CHECKINPROGRESS", 8, MEMCARD_KIND_SLOT_CHECK},
    {MSG_SUCCESS_LOAD, "LS_MEMCARD_SUCCESS_LOAD", 6, MEMCARD_KIND_TEXT},
    {MSG_LOAD_WARNING, "LS_MEMCARD_MESSAGE_LOADWARNING", 2, MEMCARD_KIND_YES_NO},
    {MSG_LOAD_SELECT_CARD, "LS_MEMCARD_MESSAGE_LOADSELECTCARD", 3, MEMCARD_KIND_CARD_GRID},
    {MSG_LOAD_SELECT_FILE, "LS_MEMCARD_MESSAGE_LOADSELECTFILE", 3, MEMCARD_KIND_SLOT_GRID},
    {MSG_LOAD_IN_PROGRESS, "LS_MEMCARD_MESSAGE_LOADINPROGRESS", 8, MEMCARD_KIND_LOAD},
    {MSG_ERROR_LOAD_FAILED, "LS_MEMCARD_ERROR_LOADFAILED", 6, MEMCARD_KIND_TEXT},
    {MSG_SUCCESS_SAVE, "LS_MEMCARD_SUCCESS_SAVE", 6, MEMCARD_KIND_TEXT},
    {MSG_SAVE_WARNING, "LS_MEMCARD_MESSAGE_SAVEWARNING", 2, MEMCARD_KIND_YES_NO},
    {MSG_SAVE_SELECT_CARD, "LS_MEMCARD_MESSAGE_SAVESELECTCARD", 3, MEMCARD_KIND_CARD_GRID},
    {MSG_SAVE_SELECT_FILE, "LS_MEMCARD_MESSAGE_SAVESELECTFILE", 10, MEMCARD_KIND_SLOT_GRID},
    {MSG_SAVE_IN_PROGRESS, "LS_MEMCARD_MESSAGE_SAVEINPROGRESS", 8, MEMCARD_KIND_SAVE},
    {MSG_ERROR_SAVE_FAILED, "LS_MEMCARD_ERROR_SAVEFAILED", 6, MEMCARD_KIND_TEXT},
    {MSG_ERROR_SAVE_NO_SPACE, "LS_MEMCARD_ERROR_SAVENOSPACE", 6, MEMCARD_KIND_TEXT},
    {MSG_SUCCESS_AUTOSAVE, "LS_MEMCARD_SUCCESS_AUTOSAVE", 6, MEMCARD_KIND_TEXT},
    {MSG_AUTOSAVE_CANCEL, "LS_MEMCARD_MESSAGE_AUTOSAVECANCEL", 2, MEMCARD_KIND_YES_NO},
    {MSG_ERROR_AUTOSAVE_FAILED, "LS_MEMCARD_ERROR_AUTOSAVEFAILED", 6, MEMCARD_KIND_TEXT},
    {MSG_ERROR_AUTOSAVE_NO_SPACE, "LS_MEMCARD_ERROR_AUTOSAVENOSPACE", 6, MEMCARD_KIND_TEXT},
    {MSG_SUCCESS_OVERWRITE, "LS_MEMCARD_SUCCESS_OVERWRITE", 6, MEMCARD_KIND_TEXT},
    {MSG_OVERWRITE_IN_PROGRESS, "LS_MEMCARD_MESSAGE_OVERWRITEINPROGRESS", 8, MEMCARD_KIND_SAVE},
    {MSG_ERROR_OVERWRITE_FAILED, "LS_MEMCARD_ERROR_OVERWRITEFAILED", 6, MEMCARD_KIND_TEXT},
    {MSG_SUCCESS_DELETE, "LS_MEMCARD_SUCCESS_DELETE", 6, MEMCARD_KIND_TEXT},
    {MSG_DELETE_WARNING, "LS_MEMCARD_MESSAGE_DELETEWARNING", 2, MEMCARD_KIND_YES_NO},
    {MSG_DELETE_IN_PROGRESS, "LS_MEMCARD_MESSAGE_DELETEINPROGRESS", 8, MEMCARD_KIND_DELETE},
};

// Null for a title not listed here, which MemCardUi_ShowMessage turns into hash 0.
const char* TitleKey(uint32_t titleId)
{
    switch (titleId)
    {
    case TITLE_CHECKING:
        return "LS_MEMCARD_TITLE_CHECKING";
    case TITLE_LOAD:
        return "LS_MEMCARD_TITLE_LOAD";
    case TITLE_SAVE:
        return "LS_MEMCARD_TITLE_SAVE";
    case TITLE_AUTOSAVE:
        return "LS_MEMCARD_TITLE_AUTOSAVE";
    default:
        return nullptr;
    }
}

// Per mode: its title and the card and slot selections the others return to.
struct ModeMessages
{
    uint32_t title;
    uint32_t selectCard;
    uint32_t selectFile;
};

ModeMessages MessagesOf(uint32_t mode)
{
    switch (mode)
    {
    case MEMCARD_MODE_BOOT:
        return {TITLE_AUTOSAVE, MSG_BOOT_SELECT_CARD, MSG_BOOT_SELECT_FILE};
    case MEMCARD_MODE_LOAD:
        return {TITLE_LOAD, MSG_LOAD_SELECT_CARD, MSG_LOAD_SELECT_FILE};
    case MEMCARD_MODE_SAVE:
        return {TITLE_SAVE, MSG_SAVE_SELECT_CARD, MSG_SAVE_SELECT_FILE};
    // In-game mode lands here: it uses the save selections under the autosave title.
    default:
        return {TITLE_AUTOSAVE, MSG_SAVE_SELECT_CARD, MSG_SAVE_SELECT_FILE};
    }
}

// What the player pressed this frame: read once, by any player.
struct Presses
{
    bool select;
    bool back;
};

Presses ReadPresses()
{
    const bool select = FrontEnd_IsSelectPressed(kAllSlots) != 0;
    // Select wins when both are pressed in one frame, so at most one of the two is true and a flow
    // never has to settle a tie.
    return {select, !select && FrontEnd_IsBackPressed(kAllSlots) != 0};
}

MemCardUiState* State()
{
    return MemCardUi_State();
}

ModeMessages Mode()
{
    return MessagesOf(State()->mode);
}

// A message under the mode's own title.
void Show(uint32_t messageId)
{
    MemCardUi_ShowMessage(Mode().title, messageId);
}

void Close()
{
    // Mode none has only empty hooks, so no flow follows from here.
    State()->mode = MEMCARD_MODE_NONE;
}

void BackToCardSelection()
{
    // The message alone would leave rescan as it was; going back also asks for the cards to be
    // scanned again.
    State()->rescan = 1;
    Show(Mode().selectCard);
}

void StartSlotCheck()
{
    // Goes under the checking title instead of the mode's own. SharedFlow picks up the result and
    // opens the slot grid.
    MemCardUi_ShowMessage(TITLE_CHECKING, MSG_CHECK_IN_PROGRESS);
}

void AskAutosaveCancel()
{
    Show(MSG_AUTOSAVE_CANCEL);
}

// A card selection: Select checks the chosen card's slots.
void ChooseCard(const Presses& press, void (*back)())
{
    // Select without a chosen card does nothing. What back does depends on the mode: load and save
    // close the screens, boot and in-game ask about going without autosaves.
    if (press.select && State()->chosenCard)
        StartSlotCheck();
    else if (press.back)
        back();
}

// A work step's outcome is shown once it has been seen long enough: a
// success after a second, an error after a quarter.
bool AfterSecond()
{
    // During work, cursor counts steps instead of marking a choice, so a success needs two steps
    // as well as the time on screen.
    return State()->cursor >= 2 && State()->messageTimer > 1.0f;
}

bool AfterQuarter()
{
    // Leaves the cursor out, since work that failed may have stopped before its second step.
    return State()->messageTimer > 0.25f;
}

bool CursorSlotUsed()
{
    const MemCardUiState* s = State();
    // slotUsed holds one bit for each slot: binary 101 means that slots 0 and 2 are used. The
    // bound is needed because cursor stands at kMemCardSlots when a slot check is complete, one
    // past the last slot.
    return s->cursor < kMemCardSlots && (s->slotUsed >> s->cursor & 1u);
}

bool HasRoomForSave()
{
    // Asked for new saves only; choosing a used slot goes ahead without this test.
    return SaveDevice_GetFreeSpace(State()->chosenCard) >= MemCardUi_NeededBytes();
}

// A save's work message: its success, its failure, and for a lack of space
// its own message or (none) the card selection again.
void SaveOutcome(uint32_t success, uint32_t failed, uint32_t noSpace)
{
    const MemCardUiState* s = State();
    // DONE alone does not end the message, as AfterSecond also wants the steps. Any other result
    // moves on after a quarter of a second whatever the cursor says, so it must not stand while
    // work is still going on.
    if (s->lastResult == MEMCARD_RESULT_DONE)
    {
        if (AfterSecond())
            Show(success);
    }
    else if (AfterQuarter())
    {
        // With noSpace 0, a lack of space ends in the card selection, and so does a result not
        // named here.
        if (s->lastResult == MEMCARD_RESULT_FAILED)
            Show(failed);
        else if (s->lastResult == MEMCARD_RESULT_NO_SPACE && noSpace)
            Show(noSpace);
        else
            BackToCardSelection();
    }
}

void LoadOutcome()
{
    // A load can share this because only the result, the steps and the time are looked at. The 0
    // sends a lack of space to the card selection.
    SaveOutcome(MSG_SUCCESS_LOAD, MSG_ERROR_LOAD_FAILED, 0);
}

// Select on the slot grid of Boot, Save and InGame: a used slot to its
// question (or straight to loading), an empty one to a new save when there
// is room.
void ChooseSlotToSave(uint32_t usedNext, uint32_t usedTitle, uint32_t noSpace)
{
    MemCardUiState* s = State();
    // Free space is tested only for an empty slot. If it is lacking, currentSlot keeps its old
    // value.
    if (CursorSlotUsed())
    {
        // Copied because a Yes/No question that follows uses cursor for its own answer; from then
        // on currentSlot is what tells which slot was meant.
        s->currentSlot = s->cursor;
        MemCardUi_ShowMessage(usedTitle, usedNext);
    }
    else if (HasRoomForSave())
    {
        s->currentSlot = s->cursor;
        Show(MSG_SAVE_IN_PROGRESS);
    }
    else
        Show(noSpace);
}

// The question whether to go without autosaves: yes forgets the card and
// slot (no later autosave happens in the run) and closes the screens.
void AnswerAutosaveCancel(const Presses& press, void (*no)())
{
    MemCardUiState* s = State();
    // Back is no answer here; the question stays until Select is pressed.
    if (!press.select)
        return;
    // Cursor 0 is yes. The caller decides what no means: boot runs its check again, in-game
    // returns to the card selection.
    if (s->cursor != 0)
    {
        no();
        return;
    }
    s->remembered = 0;
    s->rememberedCard = 0;
    s->rememberedSlot = 0;
    Close();
}

// The rules every mode shares for the messages it does not handle itself.
void SharedFlow(const Presses& press)
{
    MemCardUiState* s = State();
    switch (s->messageId)
    {
    case MSG_CHECK_IN_PROGRESS:
        // The grid opens only when all slots have been gone through and the message has been up
        // for more than a second, so a quick check does not flash past.
        if (s->lastResult == MEMCARD_RESULT_DONE && s->cursor == kMemCardSlots && s->messageTimer > 1.0f)
            Show(Mode().selectFile);
        else if (s->lastResult == MEMCARD_RESULT_NO_SPACE && AfterQuarter())
            Show(s->mode == MEMCARD_MODE_SAVE ? MSG_ERROR_SAVE_NO_SPACE : MSG_ERROR_AUTOSAVE_NO_SPACE);
        break;
    case MSG_SUCCESS_LOAD:
    case MSG_SUCCESS_SAVE:
    case MSG_SUCCESS_AUTOSAVE:
    case MSG_SUCCESS_OVERWRITE:
        // Back does nothing on a success message; Select alone closes the screens.
        if (press.select)
            Close();
        break;
    case MSG_ERROR_LOAD_FAILED:
    case MSG_ERROR_SAVE_FAILED:
    case MSG_ERROR_SAVE_NO_SPACE:
    case MSG_ERROR_AUTOSAVE_FAILED:
    case MSG_ERROR_AUTOSAVE_NO_SPACE:
    case MSG_ERROR_OVERWRITE_FAILED:
        if (press.select)
            BackToCardSelection();
        break;
    case MSG_DELETE_WARNING:
        // Cursor 0 is yes. Back counts as no, and both return to the slot grid with the save
        // untouched.
        if (press.select && s->cursor == 0)
            Show(MSG_DELETE_IN_PROGRESS);
        else if (press.select || press.back)
            Show(Mode().selectFile);
        break;
    case MSG_DELETE_IN_PROGRESS:
        // A save the device could not remove stays listed.
        if (s->lastResult == MEMCARD_RESULT_DONE && AfterSecond())
        {
            // Clears this slot's bit alone, so the grid is right without another slot check: for
            // slot 3, binary 1010 becomes 0010.
            s->slotUsed &= ~(1u << s->currentSlot);
            Show(MSG_SUCCESS_DELETE);
        }
        else if (s->lastResult != MEMCARD_RESULT_DONE && AfterQuarter())
            Show(Mode().selectFile);
        break;
    case MSG_SUCCESS_DELETE:
        if (press.select)
            Show(Mode().selectFile);
        break;
    default:
        break;
    }
}


void BootFlow()
{
    MemCardUiState* s = State();
    const Presses press = ReadPresses();
    switch (s->messageId)
    {
    case MSG_BOOT_NO_FILE:
        // Repeated while the message is up, so a change of cards can change the message without a
        // press. The tests below make sure it is still the same message; otherwise the press would
        // answer one the player has not seen yet.
        MemCardUi_BootCheck();
        if (s->messageId == MSG_BOOT_NO_FILE && press.select)
            BackToCardSelection();
        else if (s->messageId == MSG_BOOT_NO_FILE && press.back)
            AskAutosaveCancel();
        break;
    case MSG_BOOT_NO_SPACE:
        MemCardUi_BootCheck();
        if (s->messageId == MSG_BOOT_NO_SPACE && press.select)
            AskAutosaveCancel();
        break;
    case MSG_BOOT_SELECT_CARD:
        ChooseCard(press, AskAutosaveCancel);
        break;
    case MSG_BOOT_SELECT_FILE:
        // A used slot is loaded at once, without a question and under the load title. An empty one
        // gets a new save, whose success is reported as an autosave.
        if (press.select)
            ChooseSlotToSave(MSG_LOAD_IN_PROGRESS, TITLE_LOAD, MSG_ERROR_SAVE_NO_SPACE);
        else if (press.back)
            BackToCardSelection();
        break;
    case MSG_LOAD_IN_PROGRESS:
        LoadOutcome();
        break;
    case MSG_SAVE_IN_PROGRESS:
        SaveOutcome(MSG_SUCCESS_AUTOSAVE, MSG_ERROR_AUTOSAVE_FAILED, MSG_ERROR_AUTOSAVE_NO_SPACE);
        break;
    case MSG_AUTOSAVE_CANCEL:
        // No goes through the check again, which picks the message that fits the cards as they are
        // now.
        AnswerAutosaveCancel(press, MemCardUi_BootCheck);
        break;
    default:
        SharedFlow(press);
        break;
    }
}

void LoadEnter()
{
    State()->rescan = 1;
    Show(MSG_LOAD_SELECT_CARD);
}

void LoadFlow()
{
    MemCardUiState* s = State();
    const Presses press = ReadPresses();
    switch (s->messageId)
    {
    case MSG_LOAD_WARNING:
        // Cursor 0 is yes. No returns to the slot grid, and Back is ignored while the question is
        // up.
        if (press.select)
            Show(s->cursor == 0 ? MSG_LOAD_IN_PROGRESS : MSG_LOAD_SELECT_FILE);
        break;
    case MSG_LOAD_SELECT_CARD:
        ChooseCard(press, Close);
        break;
    case MSG_LOAD_SELECT_FILE:
        // An empty slot has nothing to load, so Select on it does nothing. The slot is stored
        // before the warning, whose answer reuses cursor.
        if (press.select && CursorSlotUsed())
        {
            s->currentSlot = s->cursor;
            Show(MSG_LOAD_WARNING);
        }
        else if (press.back)
            BackToCardSelection();
        break;
    case MSG_LOAD_IN_PROGRESS:
        LoadOutcome();
        break;
    default:
        SharedFlow(press);
        break;
    }
}

void SaveEnter()
{
    State()->rescan = 1;
    Show(MSG_SAVE_SELECT_CARD);
}

// Save and InGame: the overwrite question and the two work messages.
bool OverwriteFlow(const Presses& press, uint32_t newSaveDone)
{
    MemCardUiState* s = State();
    switch (s->messageId)
    {
    case MSG_SAVE_WARNING:
        if (press.select)
            Show(s->cursor == 0 ? MSG_OVERWRITE_IN_PROGRESS : MSG_SAVE_SELECT_FILE);
        // True means that the message belongs here, even when nothing was pressed, so the caller
        // must leave it alone.
        return true;
    case MSG_SAVE_IN_PROGRESS:
        // The 0 means that a lack of space found during the work leads back to the card selection
        // instead of to a message.
        SaveOutcome(newSaveDone, MSG_ERROR_SAVE_FAILED, 0);
        return true;
    case MSG_OVERWRITE_IN_PROGRESS:
        SaveOutcome(MSG_SUCCESS_OVERWRITE, MSG_ERROR_OVERWRITE_FAILED, 0);
        return true;
    default:
        return false;
    }
}

void SaveFlow()
{
    MemCardUiState* s = State();
    const Presses press = ReadPresses();
    // Returning matters because OverwriteFlow may just have shown another message. After a no to
    // the warning, that is the slot grid, and the same press of Select would choose a slot on it
    // at once.
    if (OverwriteFlow(press, MSG_SUCCESS_SAVE))
        return;
    switch (s->messageId)
    {
    case MSG_SAVE_SELECT_CARD:
        ChooseCard(press, Close);
        break;
    // Back shows the card selection without asking for a new scan, unlike in the load and in-game
    // flows.
    case MSG_SAVE_SELECT_FILE:
        if (press.select)
            ChooseSlotToSave(MSG_SAVE_WARNING, TITLE_SAVE, MSG_ERROR_SAVE_NO_SPACE);
        else if (press.back)
            Show(MSG_SAVE_SELECT_CARD);
        break;
    default:
        SharedFlow(press);
        break;
    }
}

// The autosave goes straight to the remembered card and slot.
void InGameEnter()
{
    MemCardUiState* s = State();
    // No selection screen comes first, so card and slot have to be in place before the save
    // message is shown.
    s->chosenCard = s->rememberedCard;
    s->currentSlot = s->rememberedSlot;
    Show(MSG_SAVE_IN_PROGRESS);
}

void InGameFlow()
{
    MemCardUiState* s = State();
    const Presses press = ReadPresses();
    // Returns for the same reason as in SaveFlow: one press must not answer two messages.
    if (OverwriteFlow(press, MSG_SUCCESS_AUTOSAVE))
        return;
    switch (s->messageId)
    {
    case MSG_SAVE_SELECT_CARD:
        ChooseCard(press, AskAutosaveCancel);
        break;
    case MSG_SAVE_SELECT_FILE:
        // The order sets the priority: Select, then action 6, then Back. Action 6 asks whether to
        // delete the save under the cursor, and on an empty slot it is passed over.
        if (press.select)
            ChooseSlotToSave(MSG_SAVE_WARNING, TITLE_AUTOSAVE, MSG_ERROR_AUTOSAVE_NO_SPACE);
        else if (FrontEnd_IsAction6Pressed(kAllSlots) && CursorSlotUsed())
        {
            s->currentSlot = s->cursor;
            Show(MSG_DELETE_WARNING);
        }
        else if (press.back)
            BackToCardSelection();
        break;
    case MSG_AUTOSAVE_CANCEL:
        // No returns to the card selection, so the player can still find a place for the autosave.
        AnswerAutosaveCancel(press, BackToCardSelection);
        break;
    default:
        SharedFlow(press);
        break;
    }
}

// Fills the unused hooks, so that they can be called without a null test.
void Nothing()
{
}

// Indexed by mode number, so the rows must keep the order of the mode constants: none, boot, load,
// save, in-game. The first function puts up the mode's opening message and the third is its flow.
const MemCardModeHooks kModeHooks[kMemCardModeCount] = {
    {Nothing, Nothing, Nothing, Nothing, Nothing},
    {MemCardUi_BootCheck, Nothing, BootFlow, Nothing, Nothing},
    {LoadEnter, Nothing, LoadFlow, Nothing, Nothing},
    {SaveEnter, Nothing, SaveFlow, Nothing, Nothing},
    {InGameEnter, Nothing, InGameFlow, Nothing, Nothing},
};
} // namespace

const MemCardModeHooks* MemCardUi_GetModeHooks(uint32_t mode)
{
    // Null for a number outside the table, which callers have to test for.
    return mode < uint32_t(kMemCardModeCount) ? &kModeHooks[mode] : nullptr;
}

void MemCardUi_ShowMessage(uint32_t titleId, uint32_t messageId)
{
    // An id that is not in the table leaves the current message as it is.
    for (const MessageEntry& entry : kMessages)
        if (entry.id == messageId)
        {
            const char* title = TitleKey(titleId);
            MemCardUi_SetMessage(titleId, messageId, title ? LocalText_HashKey(title) : 0,
                                 LocalText_HashKey(entry.key), entry.info, entry.kind);
            return;
        }
}

void MemCardUi_BootCheck()
{
    MemCardUiState* s = State();
    if (!s)
        return;
    // An existing save comes before any question of space, since it can be loaded even from a full
    // card.
    if (MemCardUi_AnySaveExists())
    {
        s->rescan = 1;
        Show(MSG_BOOT_SELECT_CARD);
        return;
    }
    char letters[kMemCardLetters];
    const int count = MemCardUi_ScanCards(letters);
    // One card with enough room settles it. chosenCard is left alone here, because the player
    // picks the card in the selection that follows.
    for (int i = 0; i < count; ++i)
        if (SaveDevice_GetFreeSpace(letters[i]) >= MemCardUi_NeededBytes())
        {
            Show(MSG_BOOT_NO_FILE);
            return;
        }
    // Having no card at all ends here too, with chosenCard 0. Otherwise the last card scanned is
    // taken.
    s->chosenCard = count ? letters[count - 1] : 0;
    // BootFlow repeats this check while the message is up, so it is not set again when it is
    // already showing.
    if (s->messageId != MSG_BOOT_NO_SPACE)
        Show(MSG_BOOT_NO_SPACE);
}
