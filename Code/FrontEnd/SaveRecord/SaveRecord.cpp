/*
 * Copies the live progress and volumes into a save record and back, and computes the two sums that
 * tell whether a record is intact. When writing, pack first, then set the header hash, then the
 * checksum, since each step covers the result of the one before. When reading, check before
 * Progress_Unpack, which applies the values without testing them.
 */
#include "FrontEnd/SaveRecord/SaveRecord.h"

#include "Engine/Base/Hash.h"
#include "Engine/Core/Engine.h"
#include "Engine/Sound/Sound.h"
#include "FrontEnd/Jukebox/Jukebox.h"
#include "Game/Data/Progress.h"
#include "Game/FrontEndData/FrontEndData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// 0..1 as 0..255, rounded up.
uint32_t VolumeByte(float volume)
{
    // Clamped before the conversion, as a negative float has no defined unsigned value. The trip
    // is not exact: 0.5 gives 127.5, is stored as 128 and returns as about 0.502.
    return uint32_t(std::ceil(std::clamp(volume, 0.0f, 1.0f) * 255.0f)) & 0xFFu;
}

float VolumeOf(uint32_t stored)
{
    // The cap covers stored values above 255: 510 would otherwise give a volume of 2.
    return std::min(float(stored) / 255.0f, 1.0f);
}

uint32_t RecordChecksum(const SaveRecord* record)
{
    // Hashes the raw bytes, so a change of layout in any of the three parts changes the sum. The
    // checksum field itself lies outside them.
    return Hash_Buffer(&record->header, sizeof record->header) + Hash_Buffer(&record->settings, sizeof record->settings) +
           Hash_Buffer(&record->progress, sizeof record->progress);
}

uint32_t HeaderHash(const SaveHeader* header)
{
    // Stops short of the hash field, which cannot cover itself. A header field placed after it
    // would not be covered either.
    return Hash_Buffer(header, offsetof(SaveHeader, hash));
}
} // namespace

void SaveRecord_FormatDate(const std::tm* when, char out[kSaveDateSize])
{
    // Clears the whole buffer, not just the text: the date is part of the hashed header, and stale
    // bytes behind the terminator would alter the sums.
    std::memset(out, 0, kSaveDateSize);
    // Both values index the name tables, so they are clamped to them; months count from 0, so 7 is
    // "Aug".
    const int day = std::clamp(when->tm_wday, 0, 6);
    const int month = std::clamp(when->tm_mon, 0, 11);
    std::snprintf(out, kSaveDateSize, "%s %s %02d %02d:%02d:%02d %d\n", kDayNames[day], kMonthNames[month],
                  when->tm_mday, when->tm_hour, when->tm_min, when->tm_sec, when->tm_year + 1900);
}

void Progress_Pack(SaveHeader* header, SaveProgress* progress, SaveSettings* settings)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    SaveRecord_FormatDate(&local, header->date);
    header->timeMs = Timer_GetMs();

    uint32_t flags = 0;
    uint32_t qualified = 0;
    for (uint32_t i = 0; i < kSaveVehicleBits; ++i)
    {
        // One bit per vehicle: flags on vehicles 0 and 3 give 1 + 8 = 9.
        flags |= (Progress_GetVehicleFlag(i) ? 1u : 0u) << i;
        qualified |= (Progress_IsVehicleQualified(i) ? 1u : 0u) << i;
    }
    for (uint32_t level = 0; level < kSaveLevels; ++level)
        progress->levelBeaten[level] = Progress_IsLevelBeaten(level);

    header->stars = progress->stars = Progress_GetStars();
    for (uint32_t engineClass = 0; engineClass < 3; ++engineClass)
        header->cupsUnlocked[engineClass] = progress->cupsUnlocked[engineClass] =
            Progress_GetCupsUnlocked(engineClass);
    header->engineClassesUnlocked = progress->engineClassesUnlocked = Progress_GetEngineClassesUnlocked();
    header->levelsUnlocked = progress->levelsUnlocked = Progress_GetLevelsUnlocked();
    header->vehiclesUnlocked = Progress_CountUnlockedVehicles();
    header->vehicleFlags = progress->vehicleFlags = flags;
    header->qualified = progress->qualified = qualified;

    // Without front-end data the settings keep whatever the caller put there.
    if (const FrontEndData* data = FrontEnd_GetData())
    {
        settings->soundVolume = VolumeByte(data->soundVolume);
        settings->musicVolume = VolumeByte(data->musicVolume);
    }
}

void Progress_Unpack(const SaveProgress* progress, const SaveSettings* settings)
{
    Progress_SetStars(progress->stars);
    for (uint32_t engineClass = 0; engineClass < 3; ++engineClass)
        Progress_SetCupsUnlocked(engineClass, progress->cupsUnlocked[engineClass]);
    Progress_SetEngineClassesUnlocked(progress->engineClassesUnlocked);
    Progress_SetLevelsUnlocked(progress->levelsUnlocked);
    for (uint32_t i = 0; i < kSaveVehicleBits; ++i)
    {
        // Cleared first, so a vehicle whose bit is absent loses a flag gained before the load. The
        // shift binds tighter than the mask: 9 >> 3 & 1 is 1.
        Progress_SetVehicleFlag(i, 0);
        Progress_SetVehicleQualified(i, 0);
        if (progress->vehicleFlags >> i & 1u)
            Progress_SetVehicleFlag(i, 1);
        if (progress->qualified >> i & 1u)
            Progress_SetVehicleQualified(i, 1);
    }
    for (uint32_t level = 0; level < kSaveLevels; ++level)
        Progress_SetLevelBeaten(level, progress->levelBeaten[level]);

    if (FrontEndData* data = FrontEnd_GetData())
    {
        data->soundVolume = VolumeOf(settings->soundVolume);
        data->musicVolume = VolumeOf(settings->musicVolume);
        // Storing the volumes alone would not be heard; the sound system and jukebox are told as
        // well.
        Sound_SetMasterVolume(data->soundVolume);
        Jukebox_SetVolume(data->musicVolume);
    }
}

void MemCardUi_SetHeaderHash(SaveRecord* record)
{
    // Needs the header's other fields in their final state, and must run before
    // MemCardUi_SetChecksum, whose sum includes this hash.
    record->header.hash = HeaderHash(&record->header);
}

int MemCardUi_CheckHeader(const SaveHeader* header)
{
    return header->hash == HeaderHash(header);
}

void MemCardUi_SetChecksum(SaveRecord* record)
{
    record->checksum = RecordChecksum(record);
}

int MemCardUi_CheckChecksum(const SaveRecord* record)
{
    return record->checksum == RecordChecksum(record);
}
