/*
 * Runs saving and loading as a chain of interface pages, moved along by callbacks that all work on
 * one shared record. The usual path lists the drives, takes a chosen drive, probes its slots a few
 * at a time, takes a chosen slot, writes or loads it, then opens a page for the result. A step
 * leaves its outcome in the record's error and asks for the next page; time since the last page
 * change paces the steps. The slot functions below the callbacks do the file work and can be
 * called directly, but they need the record, and the game's data must be handed over first.
 */
#include "Interface/KiSerialise.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Data/SaveDevice.h"
#include "Engine/Data/VariableList.h"
#include "Interface/KiCallback.h"
#include "Interface/KiElement.h"
#include "Interface/KiFrontEnd.h"
#include "Interface/KiInterface.h"
#include "Interface/KiPage.h"
#include "Platform/System/Files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Forced page changes skip this hold; unforced ones are refused until it has passed.
constexpr float kPageHold = 2.5f;      // every page of the flow shows this long
// Slot n waits for n intervals after the hold, so slot 7 is probed just past 2.5 + 1.75 = 4.25 on
// the page's clock.
constexpr float kSlotInterval = 0.25f; // one slot probed this often
constexpr float kDriveInterval = 0.1f;
constexpr size_t kFileNameSize = 24;

// One instance for the whole program. The record is null until KiSerialise_Create, and
// KiSerialise_Destroy puts every field back to zero, the free space hook included.
struct SerialiseState
{
    KiSerialise* record;
    // Made by the first KiSerialise_CreateHeader, reused by later calls and freed with the record.
    uint8_t* ownedHeader;
    float driveTimer; // shared by every front end
    KiSerialiseFreeSpaceFn freeSpace; // none: the save device's
};

SerialiseState g_state;

uint32_t ReadU32(const uint8_t* p)
{
    // Low byte first, whatever the machine's own order or the pointer's alignment: bytes 78 56 34
    // 12 read as 0x12345678.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

// The first word is the hash of the second, and the second is the hash of the data. A header can
// therefore be checked by itself, which lets a slot scan leave the data unread.
int HeaderCheckHolds(const uint8_t* header)
{
    return ReadU32(header) == Hash_Buffer(header + 4, 4);
}

void SlotFileName(int slot, char* out)
{
    // Slots count from 0 and file names from 1: slot 0 is FILE_01, slot 7 is FILE_08.
    std::snprintf(out, kFileNameSize, "FILE_%.2d", slot + 1);
}

int DriveListed(const KiSerialise* s, char drive)
{
    // The letters have no terminator, so the search is bounded by the count.
    return std::memchr(s->drives, drive, s->driveCount) != nullptr;
}

uint32_t FreeSpace(char drive)
{
    return g_state.freeSpace ? g_state.freeSpace(drive) : SaveDevice_GetFreeSpace(drive);
}

// Returns 0 so that a caller can record the error and report failure in one statement.
int Fail(KiSerialise* s, uint32_t error)
{
    s->error = error;
    return 0;
}

// The device path of the file's save folder when the folder exists.
int FindSaveFolder(char drive, const char* fileName, char* devicePath)
{
    char folder[kSaveDevicePathSize];
    char path[kSaveDevicePathSize];
    if (!SaveDevice_FolderName(fileName, folder))
        return 0;
    const int length = std::snprintf(path, sizeof path, "SaveGame\\%s", folder);
    // The result takes length + 5 bytes: three for the drive prefix, one for the separator and one
    // for the terminator. A path cut short by snprintf is caught too, because the returned length
    // is that of the full text.
    if (length < 0 || size_t(length) + 4 >= kSaveDevicePathSize) // room for the drive and the last separator
        return 0;
    FsDir* dir = FsDir_Open(path);
    if (!dir)
        return 0;
    FsDir_Close(dir);
    // The three bytes carry a placeholder for the drive letter and no terminator; the next line
    // fills the letter in.
    std::memcpy(devicePath, "?:\\", 3);
    devicePath[0] = drive;
    std::memcpy(devicePath + 3, path, size_t(length));
    // Two bytes, so the literal's terminator is copied along with the separator.
    std::memcpy(devicePath + 3 + length, "\\", 2);
    return 1;
}

// The folder of a slot file whose size is that of this game's data.
int OpenSlot(KiSerialise* s, char drive, const char* fileName, char* devicePath)
{
    // Cleared first, so that after this call the error tells of this file and not of an earlier
    // one.
    s->error = KI_SERIALISE_OK;
    if (!DriveListed(s, drive))
        return Fail(s, KI_SERIALISE_NO_DRIVE);
    if (!fileName || !FindSaveFolder(drive, fileName, devicePath))
        return Fail(s, KI_SERIALISE_BAD_FILE);
    const int32_t size = SaveDevice_GetFileSize(devicePath, fileName);
    // A negative size is refused before the cast could turn it into a large number. The match is
    // exact: with 1000 bytes of data, a file of 1008 passes and nothing else does.
    if (size < 0 || uint32_t(size) != s->dataSize + kKiSerialiseHeaderSize)
        return Fail(s, KI_SERIALISE_BAD_FILE);
    return 1;
}

uint32_t NeededBytes(const KiSerialise* s)
{
    // Counted in whole kilobytes and turned back into bytes, the unit of FreeSpace.
    return uint32_t(SaveDevice_SizeInKb(s->dataSize + kKiSerialiseHeaderSize)) * 1024u;
}

// The slot file's size must fit a 32-bit word.
constexpr uint32_t kMaxDataSize = 0xFFFFFFFFu - 1024u - kKiSerialiseHeaderSize;

// Age of the current page, counted from the last request by SetMode or
// KiSerialise_SetNewPageInternal.
float Elapsed(const KiSerialise* s, const KiFrontEnd* fe)
{
    return KiFrontEnd_GetClock(fe) - s->lastPageChange;
}

int AnySlotUsed(const KiSerialise* s)
{
    for (uint32_t used : s->slotUsed)
        if (used)
            return 1;
    return 0;
}

// Reads a callback's first two arguments. A missing argument, or no list, gives null text, 0 or a
// zero character, so callbacks test for those values and not for the count.
struct Args
{
    Variable* v[2] = {};
    int32_t count = 0;
    explicit Args(const VariableList* list) : count(list ? VariableList_GetValues(list, v, 2) : 0) {}
    const char* Text(int i) const { return i < count ? Variable_GetString(v[i]) : nullptr; }
    // Accepts a number in any form: 3, 3.7 and the text "3" all give 3. Text that is no number
    // gives 0, which the callers, counting slots from 1, turn into -1 and refuse.
    int32_t Integer(int i) const
    {
        if (i >= count)
            return 0;
        if (v[i]->type == VARIABLE_S32)
            return Variable_GetS32(v[i]);
        if (v[i]->type == VARIABLE_FLOAT)
            return int32_t(Variable_GetFloat(v[i]));
        const char* text = Variable_GetString(v[i]);
        return text ? std::atoi(text) : 0;
    }
    char Drive(int i) const
    {
        const char* text = Text(i);
        return text ? text[0] : '\0';
    }
};

KiSerialise* Record()
{
    return g_state.record;
}

// Drops the result: a refused request leaves the current page up, and a callback that runs again
// can ask again.
void OpenPage(KiFrontEnd* fe, const char* name, int history, int force)
{
    KiSerialise_SetNewPageInternal(fe, name, history, force);
}

// The record must exist. The flag makes the next UpdateDrives scan at once instead of waiting for
// its timer; it is set even when the page request is refused.
void Rescan(KiFrontEnd* fe)
{
    Record()->rescanRequest = 1;
    OpenPage(fe, "Serialisation_SelectCard", 0, 0);
}

uint32_t SetMode(VariableList* args, void*, KiFrontEnd* fe)
{
    KiSerialise* s = Record();
    const int32_t mode = KiSerialise_GetModeIndex(Args(args).Text(0));
    // Asking for the mode already set does nothing, so a repeated call does not restart the flow.
    if (!s || mode <= 0 || mode == s->mode)
        return 0;
    s->mode = mode;
    // In-game mode has no opening page: the mode is stored and the current page stays.
    const char* name = mode == KI_SERIALISE_BOOT                                  ? "Serialisation_BootScan"
                       : mode == KI_SERIALISE_LOAD || mode == KI_SERIALISE_SAVE ? "Serialisation_SelectCard"
                                                                                  : nullptr;
    KiPage* page = name ? KiFrontEnd_FindPageByName(fe, name) : nullptr;
    if (!page)
        return 0;
    // An earlier visit through KiSerialise_SetNewPageInternal may have left this flag on the page.
    page->flags &= ~KI_PAGE_PARENT_OF_CURRENT;
    KiFrontEnd_SetActivePage(fe, page, 0, 1);
    // This page change bypasses KiSerialise_SetNewPageInternal, so the hold and the done flag are
    // restarted here.
    s->lastPageChange = KiFrontEnd_GetClock(fe);
    s->done = 0;
    return 0;
}

uint32_t PerformBootScan(VariableList*, void*, KiFrontEnd* fe)
{
    KiSerialise* s = Record();
    if (!s)
        return 0;
    KiSerialise_ScanDrives();
    if (s->driveCount == 0)
    {
        OpenPage(fe, "Serialisation_NoCard", 0, 0);
        return 0;
    }
    char fileName[kFileNameSize];
    char devicePath[kSaveDevicePathSize];
    // A finished scan leaves the slot at 8, which names no file; the first slot's name stands in
    // for it.
    SlotFileName(s->slot < kKiSerialiseSlots ? s->slot : 0, fileName);
    for (int i = 0; i < s->driveCount; ++i)
    {
        // One drive with a save folder is enough, as the drive itself is picked on the next page.
        if (FindSaveFolder(s->drives[i], fileName, devicePath))
        {
            Rescan(fe);
            return 0;
        }
    }
    // Unforced, like the other two outcomes: before the hold is over the request is refused, and a
    // later run scans afresh and asks again.
    OpenPage(fe, "Serialisation_NoFile", 0, 0);
    return 0;
}

uint32_t SetNewPage(VariableList* args, void*, KiFrontEnd* fe)
{
    OpenPage(fe, Args(args).Text(0), 1, 1);
    return 0;
}

// The new page takes over the current page's previous page, so going back skips the page being
// left.
uint32_t SetPageNoHistory(VariableList* args, void*, KiFrontEnd* fe)
{
    OpenPage(fe, Args(args).Text(0), 0, 1);
    return 0;
}

// A fresh slot scan of the chosen drive: nothing of an earlier drive or an
// earlier failure carries over into it.
uint32_t SelectDrive(VariableList* args, void*, KiFrontEnd* fe)
{
    KiSerialise* s = Record();
    const char drive = Args(args).Drive(0);
    if (!s || !drive)
        return 0;
    s->selectedDrive = drive;
    s->slot = 0;
    s->error = KI_SERIALISE_OK;
    std::memset(s->slotUsed, 0, sizeof s->slotUsed);
    std::memset(s->slotHeaders, 0, sizeof s->slotHeaders);
    OpenPage(fe, "Serialisation_ScanDrive", 0, 1);
    return 0;
}

uint32_t UpdateDrives(VariableList*, void*, KiFrontEnd* fe)
{
    KiSerialise* s = Record();
    if (!s)
        return 0;
    if (s->rescanRequest)
    {
        // Taken before the scan, and the timer restarts, so one request gives one scan and the
        // next follows a full interval later.
        s->rescanRequest = 0;
        KiSerialise_ScanDrives();
        g_state.driveTimer = kDriveInterval;
        return 0;
    }
    // The timer starts at 0, so the first run scans at once. Without a front end no time passes;
    // with several, each run counts the shared timer down.
    g_state.driveTimer -= fe ? fe->frameTime : 0.0f;
    if (g_state.driveTimer <= 0.0f)
    {
        KiSerialise_ScanDrives();
        g_state.driveTimer = kDriveInterval;
    }
    return 0;
}

// Works over many runs: it waits out the hold, probes slots as their times come, and picks the
// next page once all eight are done. The slot field is the progress counter, so SelectDrive must
// have reset it.
uint32_t ScanDrive(VariableList*, void*, KiFrontEnd* fe)
{
    KiSerialise* s = Record();
    if (!s || Elapsed(s, fe) < kPageHold)
        return 0;
    const float since = Elapsed(s, fe) - kPageHold;
    // A loop, so that a long frame catches up: 0.6 past the hold, slots 0, 1 and 2 are due, slot 3
    // not until 0.75 has passed.
    while (s->slot < kKiSerialiseSlots && since > s->slot * kSlotInterval)
    {
        char fileName[kFileNameSize];
        char devicePath[kSaveDevicePathSize];
        SlotFileName(s->slot, fileName);
        if (FindSaveFolder(s->selectedDrive, fileName, devicePath))
        {
            // KiSerialise_ReadSlot overwrites the record's error. One unreadable file must not
            // decide the page for the whole drive, so the old error is put back and the slot stays
            // unused.
            const uint32_t before = s->error;
            if (KiSerialise_ReadSlot(s->selectedDrive, fileName, s->slotHeaders[s->slot]))
                s->slotUsed[s->slot] = 1;
            else
                s->error = before;
        }
        ++s->slot;
        // Tested once, as the count reaches 8. Loading needs no space, and with a used slot there
        // is a file to overwrite, for which KiSerialise_WriteSlot does not ask for space either.
        if (s->slot == kKiSerialiseSlots && s->mode != KI_SERIALISE_LOAD && !AnySlotUsed(s) &&
            FreeSpace(s->selectedDrive) < NeededBytes(s))
            s->error = KI_SERIALISE_NO_SPACE;
    }
    if (s->slot < kKiSerialiseSlots)
        return 0;
    switch (s->error)
    {
    case KI_SERIALISE_OK:
        // Loading from a drive without a used slot leaves nothing to select, so it gets its own
        // page.
        OpenPage(fe,
                 s->mode == KI_SERIALISE_LOAD && !AnySlotUsed(s) ? "Serialisation_LoadNoFile"
                                                                 : "Serialisation_SelectFile",
                 0, 0);
        break;
    case KI_SERIALISE_NO_DRIVE:
        OpenPage(fe, "Serialisation_CardRemoved", 0, 0);
        break;
    case KI_SERIALISE_NO_SPACE:
        if (s->mode == KI_SERIALISE_BOOT || s->mode == KI_SERIALISE_IN_GAME)
            OpenPage(fe, "Serialisation_AutosaveNoSpace", 0, 0);
        else if (s->mode == KI_SERIALISE_SAVE)
            OpenPage(fe, "Serialisation_SaveNoSpace", 0, 0);
        break;
    case KI_SERIALISE_UNFORMATTED:
        if (s->mode == KI_SERIALISE_SAVE || s->mode == KI_SERIALISE_IN_GAME)
            Rescan(fe);
        else
            OpenPage(fe, "Serialisation_UnformattedReadOnly", 0, 0);
        break;
    default:
        Rescan(fe);
        break;
    }
    return 0;
}

uint32_t UpdateDriveState(VariableList* args, void* owner, KiFrontEnd*)
{
    KiSerialise* s = Record();
    if (!s || !KiElement_IsElement(owner))
        return 0;
    auto* element = static_cast<KiElement*>(owner);
    if (!DriveListed(s, Args(args).Drive(0)))
        KiElement_SetState(element, KI_STATE_INACTIVE);
    else if (KiElement_GetState(element) == KI_STATE_INACTIVE)
        KiElement_SetState(element, KI_STATE_UNHIGHLIGHTED);
    return 0;
}

uint32_t UpdateFileState(VariableList* args, void* owner, KiFrontEnd*)
{
    KiSerialise* s = Record();
    // Slots count from 1 in the arguments: 1 is slot 0, and a missing argument becomes -1 and is
    // refused below.
    const int32_t slot = Args(args).Integer(0) - 1;
    if (!s || !KiElement_IsElement(owner) || slot < 0 || slot >= kKiSerialiseSlots || !s->slotUsed[slot])
        return 0;
    auto* element = static_cast<KiElement*>(owner);
    const uint32_t state = KiElement_GetState(element);
    // The custom state marks a used slot. Highlighted and pressed are left alone, or the mark
    // would wipe out the focus on every run.
    if (state != KI_STATE_CUSTOM && state != KI_STATE_HIGHLIGHTED && state != KI_STATE_PRESSED)
        KiElement_SetState(element, KI_STATE_CUSTOM);
    return 0;
}

uint32_t Close(VariableList*, void*, KiFrontEnd* fe)
{
    // Clearing the mode also lets SetMode accept the same mode the next time.
    if (KiSerialise* s = Record())
        s->mode = KI_SERIALISE_NONE;
    KiPage* current = KiFrontEnd_GetCurrentPage(fe);
    if (current && current->parent)
        KiFrontEnd_SetActivePage(fe, current->parent, 0, 0);
    return 0;
}

uint32_t SelectFile(VariableList* args, void*, KiFrontEnd* fe)
{
    KiSerialise* s = Record();
    const int32_t slot = Args(args).Integer(0) - 1;
    if (!s || slot < 0 || slot >= kKiSerialiseSlots)
        return 0;
    // Replaces the 8 left by the scan; SlotStep works on this slot.
    s->slot = uint8_t(slot);
    const char* name = nullptr;
    // A used slot is loaded directly at boot, after a warning in load mode, and otherwise leads to
    // the overwrite warning. An empty slot goes to saving, except in load mode, where the page
    // stays.
    if (s->slotUsed[slot])
        name = s->mode == KI_SERIALISE_BOOT   ? "Serialisation_LoadFile"
               : s->mode == KI_SERIALISE_LOAD ? "Serialisation_LoadWarning"
                                              : "Serialisation_OverwriteWarning";
    else if (s->mode != KI_SERIALISE_LOAD)
        name = "Serialisation_SaveFile";
    if (name)
        OpenPage(fe, name, 0, 1);
    return 0;
}

// The save or load of the selected slot, once per page, then its result page.
void SlotStep(KiFrontEnd* fe, int save)
{
    KiSerialise* s = Record();
    if (!s || Elapsed(s, fe) < kPageHold)
        return;
    // Success sets done and failure sets the error, so a second run on the same page does not
    // repeat the work. An error already in the record goes straight to its page.
    if (s->error == KI_SERIALISE_OK && !s->done)
    {
        int ok = 0;
        if (s->slot >= kKiSerialiseSlots || !s->data)
        {
            s->error = KI_SERIALISE_BAD_FILE;
        }
        else
        {
            char fileName[kFileNameSize];
            SlotFileName(s->slot, fileName);
            // In-game saves count as overwriting even when the slot is empty, which skips the free
            // space test.
            ok = save ? KiSerialise_WriteSlot(s->selectedDrive, s->slotUsed[s->slot] || s->mode == KI_SERIALISE_IN_GAME,
                                              fileName)
                      : KiSerialise_LoadSlot(s->selectedDrive, fileName);
        }
        if (ok)
        {
            // Remembered after success alone. The drive is noted as present, so the next scan
            // reports a change just when it has gone.
            s->done = 1;
            s->remembered = 1;
            s->rememberedDrive = s->selectedDrive;
            s->rememberedSlot = s->slot;
            s->rememberedDrivePresent = 1;
        }
    }
    const char* name = nullptr;
    switch (s->error)
    {
    case KI_SERIALISE_OK:
        name = save ? "Serialisation_SaveSuccess" : "Serialisation_LoadSuccess";
        break;
    case KI_SERIALISE_UNFORMATTED:
        name = save ? "Serialisation_Unformatted" : "Serialisation_CardUnformatted";
        break;
    case KI_SERIALISE_NO_DRIVE:
        name = "Serialisation_CardRemoved";
        break;
    case KI_SERIALISE_NO_SPACE:
        name = save ? "Serialisation_NoSpace" : nullptr;
        break;
    case KI_SERIALISE_BAD_FILE:
        name = save ? "Serialisation_SaveFailed" : "Serialisation_LoadFailed";
        break;
    default:
        break;
    }
    if (name)
    {
        OpenPage(fe, name, 0, 1);
    }
    else
    {
        // Errors without a page of their own, such as no space while loading, lead back to drive
        // selection with a fresh scan.
        s->rescanRequest = 1;
        OpenPage(fe, "Serialisation_SelectCard", 0, 1);
    }
}

uint32_t SaveFile(VariableList*, void*, KiFrontEnd* fe)
{
    SlotStep(fe, 1);
    return 0;
}

uint32_t LoadFile(VariableList*, void*, KiFrontEnd* fe)
{
    SlotStep(fe, 0);
    return 0;
}

uint32_t RequestCancel(VariableList* args, void* owner, KiFrontEnd* fe)
{
    KiSerialise* s = Record();
    if (!s)
        return 0;
    if (s->mode == KI_SERIALISE_BOOT || s->mode == KI_SERIALISE_IN_GAME)
    {
        // Forgetting the slot also stops KiSerialise_ScanDrives from tracking its drive.
        s->remembered = 0;
        OpenPage(fe, "Serialisation_CancelWarning", 0, 1);
    }
    else if (s->mode == KI_SERIALISE_LOAD || s->mode == KI_SERIALISE_SAVE)
    {
        Close(args, owner, fe);
    }
    return 0;
}
} // namespace

KiSerialise* KiSerialise_Create()
{
    // There is one record; a second call returns the same one with its contents untouched.
    if (g_state.record)
        return g_state.record;
    auto* s = static_cast<KiSerialise*>(Mem_Calloc(sizeof(KiSerialise), alignof(KiSerialise)));
    s->typeTag = KiInterface_GetSerialiseHash();
    // Zeroed memory would give mode 0, which is not the idle value.
    s->mode = KI_SERIALISE_NONE;
    g_state.record = s;
    g_state.driveTimer = 0.0f;
    return s;
}

void KiSerialise_Destroy(KiSerialise** record)
{
    if (!record || !*record)
        return;
    // The shared state goes first, while the record can still be compared with it. The game's
    // header and data are not freed here, but a header from KiSerialise_CreateHeader is and must
    // not be used afterwards.
    if (*record == g_state.record)
    {
        Mem_Free(g_state.ownedHeader);
        g_state = SerialiseState{};
    }
    Mem_Free(*record);
    *record = nullptr;
}

void KiSerialise_SetFreeSpaceFn(KiSerialiseFreeSpaceFn fn)
{
    g_state.freeSpace = fn;
}

uint8_t* KiSerialise_CreateHeader()
{
    if (!g_state.record)
        return nullptr;
    if (!g_state.ownedHeader)
        g_state.ownedHeader = static_cast<uint8_t*>(Mem_Calloc(kKiSerialiseHeaderSize, 4));
    else
        std::memset(g_state.ownedHeader, 0, kKiSerialiseHeaderSize);
    return g_state.ownedHeader;
}

// Keeps the pointers and copies nothing: both blocks must stay valid while slots can be saved or
// loaded. Null data stores a size of 0.
void KiSerialise_SetSaveData(uint8_t* header, uint8_t* data, uint32_t size)
{
    KiSerialise* s = Record();
    if (!s)
        return;
    const bool fits = size <= kMaxDataSize;
    s->header = fits ? header : nullptr;
    s->data = fits ? data : nullptr;
    s->dataSize = fits && data ? size : 0;
}

// The callbacks look the record up as they run and cope with there being none, so registration
// need not wait for KiSerialise_Create.
void KiSerialise_RegisterCallbacks()
{
    KiCallback_Register("KiSerialise_SetMode", SetMode);
    KiCallback_Register("KiSerialise_PerformBootScan", PerformBootScan);
    KiCallback_Register("KiSerialise_SetNewPage", SetNewPage);
    KiCallback_Register("KiSerialise_SetPageNoHistory", SetPageNoHistory);
    KiCallback_Register("KiSerialise_SelectDrive", SelectDrive);
    KiCallback_Register("KiSerialise_UpdateDrives", UpdateDrives);
    KiCallback_Register("KiSerialise_ScanDrive", ScanDrive);
    KiCallback_Register("KiSerialise_UpdateDriveState", UpdateDriveState);
    KiCallback_Register("KiSerialise_UpdateFileState", UpdateFileState);
    KiCallback_Register("KiSerialise_Close", Close);
    KiCallback_Register("KiSerialise_SelectFile", SelectFile);
    KiCallback_Register("KiSerialise_SaveFile", SaveFile);
    KiCallback_Register("KiSerialise_LoadFile", LoadFile);
    KiCallback_Register("KiSerialise_RequestCancel", RequestCancel);
}

void KiSerialise_ScanDrives()
{
    KiSerialise* s = Record();
    if (!s)
        return;
    char letters[kKiSerialiseSlots];
    // Keeps the sort and the copy inside the eight-letter arrays, whatever count is reported.
    const int count = std::clamp(SaveDevice_GetDriveLetters(letters), 0, kKiSerialiseSlots);
    for (int i = 1; i < count; ++i) // ascending
        for (int j = i; j > 0 && letters[j - 1] > letters[j]; --j)
            std::swap(letters[j - 1], letters[j]);
    std::memcpy(s->drives, letters, size_t(count));
    s->driveCount = uint8_t(count);
    if (s->remembered)
    {
        const uint32_t present = DriveListed(s, s->rememberedDrive) ? 1u : 0u;
        // Set for the one scan that sees the difference. When the drive is pulled, that scan gives
        // changed 1 and present 0; the next gives changed 0 again.
        s->rememberedDriveChanged = present != s->rememberedDrivePresent ? 1u : 0u;
        s->rememberedDrivePresent = present;
    }
}

int KiSerialise_WriteSlot(char drive, int overwrite, const char* fileName)
{
    KiSerialise* s = Record();
    if (!s)
        return 0;
    s->error = KI_SERIALISE_OK;
    // The list may be older than the player's last card change, so it is renewed before the drive
    // is looked up.
    KiSerialise_ScanDrives();
    if (!DriveListed(s, drive))
        return Fail(s, KI_SERIALISE_NO_DRIVE);
    if (!overwrite && FreeSpace(drive) < NeededBytes(s))
        return Fail(s, KI_SERIALISE_NO_SPACE);
    char devicePath[kSaveDevicePathSize];
    if (!s->data || !s->header || !fileName || !SaveDevice_CreateFolder(drive, fileName, devicePath, nullptr))
        return Fail(s, KI_SERIALISE_BAD_FILE);
    // The order matters: the header's first word is the hash of the second, so the data's hash has
    // to be in place before it is taken.
    WriteU32(s->header + 4, Hash_Buffer(s->data, s->dataSize));
    WriteU32(s->header, Hash_Buffer(s->header + 4, 4));
    const uint32_t size = s->dataSize + kKiSerialiseHeaderSize;
    // Header and data are joined so that the file goes out in a single write.
    auto* block = static_cast<uint8_t*>(Mem_Alloc(size, 4));
    std::memcpy(block, s->header, kKiSerialiseHeaderSize);
    std::memcpy(block + kKiSerialiseHeaderSize, s->data, s->dataSize);
    const int written = SaveDevice_WriteFile(devicePath, fileName, block, size);
    Mem_Free(block);
    return written ? 1 : Fail(s, KI_SERIALISE_BAD_FILE);
}

int KiSerialise_LoadSlot(char drive, const char* fileName)
{
    KiSerialise* s = Record();
    char devicePath[kSaveDevicePathSize];
    if (!s || !OpenSlot(s, drive, fileName, devicePath))
        return 0;
    if (!s->data)
        return Fail(s, KI_SERIALISE_BAD_FILE);
    const uint32_t size = s->dataSize + kKiSerialiseHeaderSize;
    // Read into a block of its own: the game's data stays as it was unless the read and both
    // checks succeed.
    auto* block = static_cast<uint8_t*>(Mem_Alloc(size, 4));
    const int good = SaveDevice_ReadFile(devicePath, fileName, block, size) && HeaderCheckHolds(block) &&
                     ReadU32(block + 4) == Hash_Buffer(block + kKiSerialiseHeaderSize, s->dataSize);
    if (good)
    {
        // A header is optional when loading, though KiSerialise_WriteSlot insists on one.
        if (s->header)
            std::memcpy(s->header, block, kKiSerialiseHeaderSize);
        std::memcpy(s->data, block + kKiSerialiseHeaderSize, s->dataSize);
    }
    Mem_Free(block);
    return good ? 1 : Fail(s, KI_SERIALISE_BAD_FILE);
}

int KiSerialise_ReadSlot(char drive, const char* fileName, uint8_t* header)
{
    KiSerialise* s = Record();
    char devicePath[kSaveDevicePathSize];
    if (!s || !OpenSlot(s, drive, fileName, devicePath))
        return 0;
    // Reads the 8 header bytes alone, which keeps the slot scan short. Damage in the data itself
    // shows up later, in KiSerialise_LoadSlot.
    uint8_t block[kKiSerialiseHeaderSize];
    if (!SaveDevice_ReadFile(devicePath, fileName, block, sizeof block) || !HeaderCheckHolds(block))
        return Fail(s, KI_SERIALISE_BAD_FILE);
    if (header)
        std::memcpy(header, block, sizeof block);
    return 1;
}

int KiSerialise_SetNewPageInternal(KiFrontEnd* fe, const char* name, int history, int force)
{
    KiSerialise* s = Record();
    if (!s || !fe || !name)
        return 0;
    if (!force && Elapsed(s, fe) < kPageHold)
        return 0;
    KiPage* page = KiFrontEnd_FindPageByName(fe, name);
    KiPage* current = KiFrontEnd_GetCurrentPage(fe);
    // A page already shown or on its way is refused before the clock is touched, so repeated
    // requests do not prolong the hold.
    if (!page || page == current || page == fe->pendingPage)
        return 0;
    s->lastPageChange = KiFrontEnd_GetClock(fe);
    s->done = 0;
    // The new page takes on the sub page standing of the current one, and loses any left from an
    // earlier visit if the current page is not a sub page.
    const uint32_t subFlags = KI_PAGE_SUB | KI_PAGE_PARENT_OF_CURRENT;
    if (current && (current->flags & KI_PAGE_SUB))
        page->flags |= subFlags;
    else
        page->flags &= ~subFlags;
    // Without history the new page inherits the link back, so a chain of such pages still returns
    // to where the flow was entered.
    if (!history && current)
        page->previous = current->previous;
    KiFrontEnd_SetActivePage(fe, page, history ? 1u : 0u, 1);
    return 1;
}
