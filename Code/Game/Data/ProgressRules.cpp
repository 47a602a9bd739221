// What changes progress: the rules after a race and the cheats; and the
// save slots' information lines.
#include "Game/Data/Progress.h"

#include "Engine/Data/LocalText.h"
#include "Game/Data/GameData.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Game/Mode/GameMode.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Game/Setup/Fonts.h"
#include "Scene/Sprite/Font.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
uint32_t g_debugCounter = 0; // nothing in the game counts it
// Room for the ten digits of the largest 32-bit value and the terminator.
char g_debugText[16] = "";

// The first human slot at one of the places, or -1.
int32_t HumanAtPlace(uint32_t firstPlace, uint32_t lastPlace)
{
    const FrontEndData* data = FrontEnd_GetData();
    // Slot order outranks finishing order: with slot 2 first and slot 0 second, both human, places
    // 0 to 1 give slot 0.
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
    {
        // Without front-end data every slot passes as human.
        if (data && data->computerFlag[slot])
            continue;
        for (uint32_t place = firstPlace; place <= lastPlace; ++place)
            if (RaceSetup_GetSlotAtPlace(place) == slot)
                return static_cast<int32_t>(slot);
    }
    return -1;
}

void PrintLine(Font* font, float y, const char* key)
{
    char text[kLocalTextSize];
    LocalText_Get(key, 0, text, sizeof text);
    Font_PrintAt(font, 170.0f, y, text, 0);
}
} // namespace

void Progress_UpdateAfterRace(uint32_t levelIndex)
{
    // Added in 64 bits and clamped before the cast, so a negative sum becomes 0 instead of a huge
    // unsigned count. Stars are banked in every mode, before the mode's own rule.
    const int64_t stars = static_cast<int64_t>(Progress_GetStars()) + RaceSetup_GetStarAward();
    Progress_SetStars(static_cast<uint32_t>(std::clamp<int64_t>(stars, 0, kProgressMaxStars)));
    const FrontEndData* data = FrontEnd_GetData();
    switch (GameMode_Get())
    {
    case GAME_MODE_QUALIFY:
        // Only the first player's vehicle and time count, and a time equal to the track time is
        // enough.
        if (data && !Progress_IsVehicleQualified(data->chosenVehicle[0]) &&
            RaceSetup_GetRaceTime(0) <= Game_GetTrackTime())
            Progress_SetVehicleQualified(data->chosenVehicle[0], 1);
        break;
    case GAME_MODE_CUP:
        // "NONE" ends the setup's level list, so this holds only after the cup's last race: with
        // levels at 0 to 3, only index 3 passes. A human must also be at place 0, the winner's.
        if (std::strcmp(RaceSetup_GetLevel(levelIndex + 1), "NONE") == 0 && HumanAtPlace(0, 0) >= 0)
            Progress_UnlockAfterCupWin();
        break;
    case GAME_MODE_SINGLE_RACE:
        // First or second place is enough here.
        if (HumanAtPlace(0, 1) >= 0)
        {
            // The two schemes exclude each other: either the unlocked count grows by one, up to
            // the level count, or the chosen level is marked beaten.
            if (GameData_GetLevelUnlocking())
                Progress_SetLevelsUnlocked(Progress_GetLevelsUnlocked() + 1);
            else if (data)
                Progress_SetLevelBeaten(data->chosenLevel, 1);
        }
        break;
    default:
        break;
    }
}

void Progress_UnlockAfterCupWin()
{
    const FrontEndData* data = FrontEnd_GetData();
    const uint32_t classes = Progress_GetEngineClassesUnlocked();
    // Zero classes would wrap the index classes - 1 below.
    if (!data || classes == 0)
        return;
    const uint32_t cups = Progress_GetCupsUnlocked(classes - 1);
    // Both values are counts, so the newest class and cup sit at count - 1. Winning an earlier cup
    // again unlocks nothing.
    if (data->chosenEngineClass != classes - 1 || cups == 0 || data->chosenCup != cups - 1)
        return;
    // With 4 cups per class and 3 classes, winning cup 1 while 2 are open opens a third. Winning
    // cup 3 with all 4 open moves on to the next class instead.
    if (cups < GameData_GetCupCount())
        Progress_SetCupsUnlocked(classes - 1, cups + 1);
    else if (classes < GameData_GetEngineCount())
    {
        // The old class count is also the index of the class being opened, which starts with one
        // cup.
        Progress_SetCupsUnlocked(classes, 1);
        Progress_SetEngineClassesUnlocked(classes + 1);
    }
    // Reached even when the last cup of the last class was won and neither branch above opened
    // anything.
    if (GameData_GetLevelUnlocking())
        Progress_SetLevelsUnlocked(Progress_GetLevelsUnlocked() + 1);
}

void Cheat_AddStars()
{
    Progress_SetStars(Progress_GetStars() + 1000);
}

// Covers both vehicle schemes: full stars meet the prices, and the qualified marks serve the time
// unlock. In demo and code builds the stars stay at 0.
void Cheat_UnlockAll()
{
    Progress_SetStars(kProgressMaxStars);
    for (uint32_t k = 0; k < kProgressEngineClasses; ++k)
        Progress_SetCupsUnlocked(k, GameData_GetCupCount());
    Progress_SetLevelsUnlocked(GameData_GetLevelCount());
    Progress_SetEngineClassesUnlocked(GameData_GetEngineCount());
    for (uint32_t i = 0; i < kGameVehicleSlots; ++i)
    {
        Progress_SetVehicleFlag(i, 1);
        Progress_SetVehicleQualified(i, 1);
    }
    for (uint32_t level = 0; level < kProgressLevels; ++level)
        Progress_SetLevelBeaten(level, 1);
}

void Cheat_UnlockEverything()
{
    Cheat_UnlockAll();
}

void Cheat_ShowDebugNumber()
{
    std::snprintf(g_debugText, sizeof g_debugText, "%u", g_debugCounter);
}

const char* Cheat_GetDebugText()
{
    return g_debugText;
}

void Progress_DrawSaveFileInfo(const ProgressSummary* save)
{
    Font* font = Game_GetPrimaryFont();
    if (!font || !save)
        return;
    Font_SetColour(font, 255, 255, 255, 255);
    Font_SetSize(font, 0.5f);
    // Measured at the small size and reused for the percentage, so the larger text keeps the same
    // offset.
    const float height = Font_GetHeight(font);
    // The rows have fixed places 16 units apart; a line that does not apply leaves its row empty
    // and the others do not move up.
    if (GameData_GetUseCurrentStars() || GameData_GetSingleRaceAwardCount() || GameData_GetCupRaceAwardCount() ||
        GameData_GetUseTimeUnlock())
        PrintLine(font, height + 315.0f, "LS_MEMCARD_FILEINFO1");
    if (GameData_GetCupCount() > 0)
        PrintLine(font, height + 331.0f, "LS_MEMCARD_FILEINFO2");
    if (GameData_GetEngineCount() >= 2 || GameData_GetLevelUnlocking())
        PrintLine(font, height + 347.0f, "LS_MEMCARD_FILEINFO3");
    Font_SetSize(font, 0.85f);
    Font_Printf(font, 92.0f, height + 311.0f, "%u%%", Progress_GetCompletion(save));
}
