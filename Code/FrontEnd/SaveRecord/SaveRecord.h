// The save file: one 828-byte record of a header that sums the progress up,
// the two volumes and the whole progress, stored as it lies in memory
// (little-endian words). The header carries a hash of itself; a checksum over
// the three parts closes the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

constexpr size_t kSaveDateSize = 64;
constexpr uint32_t kSaveVehicleBits = 24;
constexpr uint32_t kSaveLevels = 128;

struct SaveHeader
{
    char date[kSaveDateSize]; // "Wed Jun 05 14:03:09 2024\n", zero after it
    uint32_t timeMs;           // the millisecond clock at saving
    uint32_t unused0[3];
    uint32_t stars;
    uint32_t unused1;
    uint32_t cupsUnlocked[3]; // engine classes 0 to 2
    uint32_t engineClassesUnlocked;
    uint32_t levelsUnlocked;
    uint32_t vehiclesUnlocked; // how many
    uint32_t vehicleFlags;     // bit i: vehicle i's flag
    uint32_t qualified;        // bit i: vehicle i qualified
    uint32_t hash;             // of the bytes before it
};

struct SaveSettings
{
    uint32_t soundVolume; // 0..255
    uint32_t musicVolume;
    uint32_t unused[4];
};

struct SaveProgress
{
    uint32_t stars;
    uint32_t unused0;
    uint32_t cupsUnlocked[3];
    uint32_t engineClassesUnlocked;
    uint32_t levelsUnlocked;
    uint32_t vehicleFlags;
    uint32_t qualified;
    uint32_t unused1[128];
    uint8_t levelBeaten[kSaveLevels];
};

struct SaveRecord
{
    SaveHeader header;
    SaveSettings settings;
    SaveProgress progress;
    uint32_t checksum; // the sum of the three parts' hashes
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "save records are stored as they lie in memory");
static_assert(sizeof(SaveHeader) == 124 && offsetof(SaveHeader, stars) == 80 && offsetof(SaveHeader, hash) == 120);
static_assert(sizeof(SaveSettings) == 24 && sizeof(SaveProgress) == 676 && offsetof(SaveProgress, levelBeaten) == 548);
static_assert(sizeof(SaveRecord) == 828 && offsetof(SaveRecord, progress) == 148 && offsetof(SaveRecord, checksum) == 824);

constexpr uint32_t kSaveRecordSize = sizeof(SaveRecord);
constexpr uint32_t kSaveHeaderSize = sizeof(SaveHeader);

// The date text of a save: the C library's calendar form with the day of the
// month in two digits ("Sun Mar 01 09:05:00 2026\n", 25 characters), English
// names, zero after it.
void SaveRecord_FormatDate(const std::tm* when, char out[kSaveDateSize]);

// Fills the three parts of a zeroed record from the progress and the
// volumes of the shared front-end record, dated now.
void Progress_Pack(SaveHeader* header, SaveProgress* progress, SaveSettings* settings);
// Restores the progress through its setters, then the volumes (the sound
// effects' applied at once). The header is not read.
void Progress_Unpack(const SaveProgress* progress, const SaveSettings* settings);

void MemCardUi_SetHeaderHash(SaveRecord* record);
int MemCardUi_CheckHeader(const SaveHeader* header);
void MemCardUi_SetChecksum(SaveRecord* record);
int MemCardUi_CheckChecksum(const SaveRecord* record);
