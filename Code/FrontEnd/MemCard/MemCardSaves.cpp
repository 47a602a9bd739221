/*
 * Finds, writes, reads and deletes the save files. A card letter and a slot text make the save's
 * name, which is looked up in the device's listing and turned into a folder path. Reads and writes
 * of a whole save pass through the one record in the MemCardUiState, so each replaces what the
 * last one left there. The operations put their outcome in lastResult and return 1 or 0, while the
 * two existence checks leave it alone. MemCardUi_Init must have made the state first.
 */
#include "FrontEnd/MemCard/MemCardInternal.h"

#include "Engine/Data/LocalText.h"
#include "Engine/Data/SaveDevice.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
// A slot text comes from the language files: one that could leave its save
// folder, or that is empty (every slot would share one save), names none.
int IsSafeSlotText(const char* text)
{
    return text && *text && !std::strpbrk(text, "\\/:") && !std::strstr(text, "..");
}

// The save's name: the card letter and the slot text.
int SaveName(char card, const char* slotText, char* out)
{
    if (!IsSafeSlotText(slotText))
        return 0;
    const int length = std::snprintf(out, kSaveDevicePathSize, "%c%s", card, slotText);
    // snprintf returns the length it wanted, so a name that would be cut short is refused instead
    // of matching another save. Card C with the text "Slot1" gives "CSlot1".
    return length > 0 && size_t(length) < kSaveDevicePathSize;
}

int HasCard(char card)
{
    // The device is asked again here, since the list in the state may be older than a card's
    // removal.
    char letters[kMemCardLetters];
    const int count = MemCardUi_ScanCards(letters);
    return card && count > 0 && std::memchr(letters, card, size_t(count)) != nullptr;
}

// Returns 0 so that a caller can set the result and leave in one statement.
uint32_t Fail(uint32_t result)
{
    MemCardUi_State()->lastResult = result;
    return 0;
}

// Steps shared by every operation on an existing save: the card listed, the
// save there, its folder's device path and a file of a whole record.
int OpenSave(char card, const char* slotText, char* name, char* path)
{
    // Tested first, so that a missing card reports 4 and not the general failure 16.
    if (!HasCard(card))
        return Fail(MEMCARD_RESULT_NO_CARD);
    // The order matters: the folder call comes once the save is known to exist, and it supplies
    // the path that the size test and the caller's read need.
    if (!SaveName(card, slotText, name) || !MemCardUi_SaveExists(card, slotText) ||
        !SaveDevice_CreateFolder(card, name, path, nullptr) ||
        SaveDevice_GetFileSize(path, name) != int32_t(kSaveRecordSize))
        return Fail(MEMCARD_RESULT_FAILED);
    return 1;
}
} // namespace

void MemCardUi_GetSlotText(uint32_t slot, char* out, size_t size)
{
    // The 19 letters, any 32-bit number and the terminator fit in 32 bytes.
    char key[32];
    std::snprintf(key, sizeof key, "LS_MEMCARD_FILENAME%u", slot + 1);
    LocalText_Get(key, 0, out, size);
}

int MemCardUi_SaveExists(char card, const char* slotText)
{
    char name[kSaveDevicePathSize];
    char found[kSaveDevicePathSize];
    if (!SaveName(card, slotText, name))
        return 0;
    const intptr_t search = SaveDevice_FindFirst(card, found);
    if (search == -1)
        return 0;
    // FindFirst has already filled in the first entry, so the comparison comes before FindNext. A
    // search that was opened is closed on both outcomes.
    int exists = 0;
    do
        exists = strcasecmp(found, name) == 0;
    while (!exists && SaveDevice_FindNext(search, found));
    SaveDevice_FindClose(search);
    return exists;
}

int MemCardUi_AnySaveExists()
{
    char letters[kMemCardLetters];
    const int cards = MemCardUi_ScanCards(letters);
    // The eight texts are fetched once, before the listing, and not again for each entry.
    char slotTexts[kMemCardSlots][kSaveDevicePathSize];
    for (uint32_t slot = 0; slot < kMemCardSlots; ++slot)
        MemCardUi_GetSlotText(slot, slotTexts[slot], sizeof slotTexts[slot]);

    char found[kSaveDevicePathSize];
    const intptr_t search = cards > 0 ? SaveDevice_FindFirst(letters[0], found) : -1;
    if (search == -1)
        return 0;
    int exists = 0;
    do
    {
        // An entry counts when its first character is a listed card and the rest is a slot text:
        // with cards C and D, "DSlot1" is compared as "Slot1".
        const char* card = std::memchr(letters, found[0], size_t(cards)) ? found : nullptr;
        for (uint32_t slot = 0; card && !exists && slot < kMemCardSlots; ++slot)
            exists = IsSafeSlotText(slotTexts[slot]) && strcasecmp(card + 1, slotTexts[slot]) == 0;
    } while (!exists && SaveDevice_FindNext(search, found));
    SaveDevice_FindClose(search);
    return exists;
}

int MemCardUi_WriteSave(char card, const char* slotText, int overwriting)
{
    MemCardUiState* s = MemCardUi_State();
    s->lastResult = MEMCARD_RESULT_DONE;
    if (!HasCard(card))
        return Fail(MEMCARD_RESULT_NO_CARD);
    // An overwritten save already has its room, so a full card can still take it.
    if (!overwriting && SaveDevice_GetFreeSpace(card) < MemCardUi_NeededBytes())
        return Fail(MEMCARD_RESULT_NO_SPACE);
    char name[kSaveDevicePathSize];
    char path[kSaveDevicePathSize];
    if (!SaveName(card, slotText, name) || !SaveDevice_CreateFolder(card, name, path, nullptr))
        return Fail(MEMCARD_RESULT_FAILED);

    // The record may hold an earlier load; clearing it keeps old bytes out of whatever
    // Progress_Pack does not fill.
    std::memset(&s->record, 0, sizeof s->record);
    Progress_Pack(&s->record.header, &s->record.progress, &s->record.settings);
    // The hash and the checksum are set on the packed record, so they follow Progress_Pack, with
    // the checksum last before the write.
    MemCardUi_SetHeaderHash(&s->record);
    MemCardUi_SetChecksum(&s->record);
    if (!SaveDevice_WriteFile(path, name, &s->record, kSaveRecordSize))
        return Fail(MEMCARD_RESULT_FAILED);
    return 1;
}

int MemCardUi_ReadSave(char card, const char* slotText)
{
    MemCardUiState* s = MemCardUi_State();
    s->lastResult = MEMCARD_RESULT_DONE;
    char name[kSaveDevicePathSize];
    char path[kSaveDevicePathSize];
    if (!OpenSave(card, slotText, name, path))
        return 0;
    // A failure here may already have changed the record, but the running progress is untouched
    // until the checksum has passed.
    if (!SaveDevice_ReadFile(path, name, &s->record, kSaveRecordSize) || !MemCardUi_CheckChecksum(&s->record))
        return Fail(MEMCARD_RESULT_FAILED);
    Progress_Unpack(&s->record.progress, &s->record.settings);
    return 1;
}

int MemCardUi_DeleteSave(char card, const char* slotText)
{
    MemCardUi_State()->lastResult = MEMCARD_RESULT_DONE;
    char name[kSaveDevicePathSize];
    // The card list is not consulted, so a missing card also ends as 16, not 4.
    if (!SaveName(card, slotText, name) || !SaveDevice_DeleteSave(card, name))
        return Fail(MEMCARD_RESULT_FAILED);
    return 1;
}

int MemCardUi_ReadSaveHeader(char card, const char* slotText, SaveHeader* header)
{
    MemCardUi_State()->lastResult = MEMCARD_RESULT_DONE;
    char name[kSaveDevicePathSize];
    char path[kSaveDevicePathSize];
    if (!OpenSave(card, slotText, name, path))
        return 0;
    // Just the header is read, into the caller's memory and not the shared record. A header that
    // fails its check has already been copied there, so callers must go by the return value.
    if (!header || !SaveDevice_ReadFile(path, name, header, kSaveHeaderSize) || !MemCardUi_CheckHeader(header))
        return Fail(MEMCARD_RESULT_FAILED);
    return 1;
}
