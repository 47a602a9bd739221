// The interface's save and load flow: "Serialisation_*" pages driven by the
// callbacks registered here, a drive and one of eight slots, and slot files
// of one block of game data behind an 8-byte checksum header.
#pragma once

#include <cstdint>

struct KiFrontEnd;

constexpr int kKiSerialiseSlots = 8;
constexpr int kKiSerialiseHeaderSize = 8;

enum : int32_t
{
    KI_SERIALISE_NONE = -1,
    KI_SERIALISE_BOOT = 1,
    KI_SERIALISE_LOAD = 2,
    KI_SERIALISE_SAVE = 3,
    KI_SERIALISE_IN_GAME = 4,
};

enum : uint32_t
{
    KI_SERIALISE_OK = 0,
    KI_SERIALISE_UNFORMATTED = 1, // or read-only
    KI_SERIALISE_NO_DRIVE = 4,    // or removed
    KI_SERIALISE_NO_SPACE = 8,
    KI_SERIALISE_BAD_FILE = 16, // missing or damaged, or a failed write
};

struct KiSerialise
{
    uint32_t typeTag; // hash of "lpKiSerialise"
    int32_t mode;
    float lastPageChange; // the front end's clock
    uint32_t remembered;  // 1 after a successful save or load
    char rememberedDrive;
    uint8_t rememberedSlot;
    uint32_t rememberedDriveChanged;
    uint32_t rememberedDrivePresent;
    uint32_t error;
    uint32_t done; // this page's save or load succeeded
    uint32_t rescanRequest;
    char drives[kKiSerialiseSlots]; // ascending
    uint8_t driveCount;
    char selectedDrive;
    uint8_t slot; // 0 to 7; 8 once a slot scan has finished
    uint8_t slotHeaders[kKiSerialiseSlots][kKiSerialiseHeaderSize];
    uint32_t slotUsed[kKiSerialiseSlots];
    uint8_t* header; // the game's
    uint8_t* data;   // the game's
    uint32_t dataSize;
};

// The record with its tag and mode -1 (the interface layer's start-up makes it).
KiSerialise* KiSerialise_Create();
void KiSerialise_Destroy(KiSerialise** record);
// The free bytes of a drive come from fn instead of the save device (none:
// the save device again) until the record is destroyed.
typedef uint32_t (*KiSerialiseFreeSpaceFn)(char drive);
void KiSerialise_SetFreeSpaceFn(KiSerialiseFreeSpaceFn fn);
// A zero-filled header block that lives as long as the record.
uint8_t* KiSerialise_CreateHeader();
// A size whose slot file would not fit 32 bits hands over nothing.
void KiSerialise_SetSaveData(uint8_t* header, uint8_t* data, uint32_t size);
void KiSerialise_RegisterCallbacks();

// Fresh drive letters, ascending; notes whether a remembered drive came or went.
void KiSerialise_ScanDrives();
// Slot file operations; 1 on success, otherwise the record's error is set.
int KiSerialise_WriteSlot(char drive, int overwrite, const char* fileName);
int KiSerialise_LoadSlot(char drive, const char* fileName);
int KiSerialise_ReadSlot(char drive, const char* fileName, uint8_t* header);
// The flow's page change; 1 when the page was requested.
int KiSerialise_SetNewPageInternal(KiFrontEnd* frontEnd, const char* name, int history, int force);
