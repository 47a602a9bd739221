// The front end's name table: the 42 page names, the 14 item styles and the
// 35 sounds with their wave files.
#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/Core/FrontEndInternal.h"

#include <strings.h>

namespace
{
// Turns the names used in the configuration into numbers and back by their position in three fixed
// tables. A position is the value itself: the page id, the style's bit number or the sound slot.
// The order must therefore match the enums and the callers' constants, and a new entry in the
// middle would shift all that follow. The searches go from the front and ignore case, while the
// reverse lookups check the range and then index directly.
constexpr const char* kPageNames[kFrontEndPageCount] = {
    "FrontEnd_None",
    "FrontEnd_Launch",
    "FrontEnd_Title",
    "FrontEnd_Main",
    "FrontEnd_PlayGame",
    "FrontEnd_Options",
    "FrontEnd_LoadSave",
    "FrontEnd_Credits",
    "FrontEnd_Engine",
    "FrontEnd_PlayerSelect",
    "FrontEnd_PlayerSelect2",
    "FrontEnd_PlayerSelect3D",
    "FrontEnd_PlayerSelect3D_2",
    "FrontEnd_CupSelect",
    "FrontEnd_LevelSelect",
    "FrontEnd_LevelSelect2",
    "FrontEnd_LevelSelect3",
    "FrontEnd_LevelSelect4",
    "FrontEnd_LevelSelectLegacy",
    "FrontEnd_GatherOptions",
    "FrontEnd_ControllerOptions",
    "FrontEnd_ControllerOptions2",
    "FrontEnd_GameOptions",
    "FrontEnd_SoundOptions",
    "FrontEnd_VehicleSetup",
    "Information_Main",
    "Information_Sub1",
    "Information_Sub2",
    "Information_Sub3",
    "Information_Sub4",
    "Information_Sub5",
    "Information_Sub6",
    "Information_Sub7",
    "Information_Sub8",
    "Information_Sub9",
    "Tutorial_Main",
    "FrontEnd_GameModes",
    "FrontEnd_TimeGame",
    "FrontEnd_MoneyGame",
    "FrontEnd_QuitGame",
    "FrontEnd_Podium",
    "FrontEnd_Hybrid1",
};

// The position is a bit number, not a mask: Ignore stands at 8, so its mask is 1 << 8 = 256. The
// list must fill the whole array, since missing entries would be null pointers and the comparison
// cannot take those.
constexpr const char* kStyleNames[kItemStyleCount] = {
    "FrontEnd_ItemStyle_Fade",       "FrontEnd_ItemStyle_Dull",       "FrontEnd_ItemStyle_DullIcon",
    "FrontEnd_ItemStyle_BobHi",      "FrontEnd_ItemStyle_BobLo",      "FrontEnd_ItemStyle_Scale",
    "FrontEnd_ItemStyle_ScaleIcon",  "FrontEnd_ItemStyle_Secondary",  "FrontEnd_ItemStyle_Ignore",
    "FrontEnd_ItemStyle_TextLeft",   "FrontEnd_ItemStyle_TextRight",  "FrontEnd_ItemStyle_TextCentre",
    "FrontEnd_ItemStyle_TextSmall",  "FrontEnd_ItemStyle_Disabled",
};

// Keeps a sound's configuration name and its wave file in one row, so that a slot found by name
// also leads to the file to load.
struct SoundName
{
    // Compared in the search for every slot it passes, so it must not be null, even in the row
    // that stands for no sound.
    const char* name;
    // Null only in slot 0. The other rows point to constant text that lives as long as the program
    // and is not to be freed.
    const char* file;
};

// Slot 0 is no sound. The names and the files pair as listed, also where they differ.
constexpr SoundName kSounds[kFrontEndSoundSlots] = {
    {"", nullptr},
    {"FrontEnd_Sound_ScreenChange", "SoundFX\\FrontEnd\\ui_select.wav"},
    {"FrontEnd_Sound_Cheat", "SoundFX\\FrontEnd\\ui_screen_change.wav"},
    {"FrontEnd_Sound_MoveFocus", "SoundFX\\FrontEnd\\ui_move.wav"},
    {"FrontEnd_Sound_Invalid", "SoundFX\\FrontEnd\\ui_invalid.wav"},
    {"FrontEnd_Sound_Generic", "SoundFX\\FrontEnd\\ui_click_generic.wav"},
    {"FrontEnd_Sound_Back", "SoundFX\\FrontEnd\\ui_back.wav"},
    {"FrontEnd_Sound_Announcer_Title", "SoundFX\\InGameSpeech\\announcer_title.wav"},
    {"FrontEnd_Sound_Announcer_50cc", "SoundFX\\InGameSpeech\\announcer_engine1.wav"},
    {"FrontEnd_Sound_Announcer_100cc", "SoundFX\\InGameSpeech\\announcer_engine2.wav"},
    {"FrontEnd_Sound_Announcer_150cc", "SoundFX\\InGameSpeech\\announcer_engine3.wav"},
    {"FrontEnd_Sound_Announcer_Char1", "SoundFX\\InGameSpeech\\announcer_char1.wav"},
    {"FrontEnd_Sound_Announcer_Char2", "SoundFX\\InGameSpeech\\announcer_char2.wav"},
    {"FrontEnd_Sound_Announcer_Char3", "SoundFX\\InGameSpeech\\announcer_char3.wav"},
    {"FrontEnd_Sound_Announcer_Char4", "SoundFX\\InGameSpeech\\announcer_char4.wav"},
    {"FrontEnd_Sound_Announcer_Char5", "SoundFX\\InGameSpeech\\announcer_char5.wav"},
    {"FrontEnd_Sound_Announcer_Char6", "SoundFX\\InGameSpeech\\announcer_char6.wav"},
    {"FrontEnd_Sound_Announcer_Char7", "SoundFX\\InGameSpeech\\announcer_char7.wav"},
    {"FrontEnd_Sound_Announcer_Char8", "SoundFX\\InGameSpeech\\announcer_char8.wav"},
    {"FrontEnd_Sound_Announcer_Char9", "SoundFX\\InGameSpeech\\announcer_char9.wav"},
    {"FrontEnd_Sound_Announcer_Char10", "SoundFX\\InGameSpeech\\announcer_char10.wav"},
    {"FrontEnd_Sound_Announcer_ChooseChar", "SoundFX\\InGameSpeech\\announcer_choose_character.wav"},
    {"FrontEnd_Sound_Announcer_ChooseCourse", "SoundFX\\InGameSpeech\\announcer_choose_course.wav"},
    {"FrontEnd_Sound_Announcer_ChooseCup", "SoundFX\\InGameSpeech\\announcer_choose_cup.wav"},
    {"FrontEnd_Sound_Announcer_Cup1", "SoundFX\\InGameSpeech\\announcer_cup1.wav"},
    {"FrontEnd_Sound_Announcer_Cup2", "SoundFX\\InGameSpeech\\announcer_cup2.wav"},
    {"FrontEnd_Sound_Announcer_Cup3", "SoundFX\\InGameSpeech\\announcer_cup3.wav"},
    {"FrontEnd_Sound_Announcer_Cup4", "SoundFX\\InGameSpeech\\announcer_cup4.wav"},
    {"FrontEnd_Sound_Announcer_Cup5", "SoundFX\\InGameSpeech\\announcer_cup5.wav"},
    {"FrontEnd_Sound_Announcer_GameType1", "SoundFX\\InGameSpeech\\announcer_type1.wav"},
    {"FrontEnd_Sound_Announcer_GameType2", "SoundFX\\InGameSpeech\\announcer_type2.wav"},
    {"FrontEnd_Sound_Announcer_GameType3", "SoundFX\\InGameSpeech\\announcer_type3.wav"},
    {"FrontEnd_Sound_Announcer_Level1", "SoundFX\\InGameSpeech\\announcer_level1.wav"},
    {"FrontEnd_Sound_Announcer_Level2", "SoundFX\\InGameSpeech\\announcer_level2.wav"},
    {"FrontEnd_Sound_Announcer_Level3", "SoundFX\\InGameSpeech\\announcer_level3.wav"},
    {"FrontEnd_Sound_Announcer_Level4", "SoundFX\\InGameSpeech\\announcer_level4.wav"},
};

// Neither name may be null; the lookups check their argument first. The whole text has to match,
// so FrontEnd_PlayerSelect is not taken for FrontEnd_PlayerSelect2, although one begins with the
// other.
bool SameName(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}
} // namespace

// The returned index is the page id: "information_main" gives 25, equal to
// FRONTEND_PAGE_INFORMATION_MAIN. Page 0 is a valid result, so callers must test for -1 and not
// for zero.
int32_t FrontEnd_FindPage(const char* name)
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < kFrontEndPageCount; ++i)
        if (SameName(kPageNames[i], name))
            return i;
    return -1;
}

// Gives 13 for "frontend_itemstyle_disabled". The caller shifts a one by this number to get the
// flag, so -1 has to be sorted out before the shift.
int32_t FrontEnd_FindItemStyle(const char* name)
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < kItemStyleCount; ++i)
        if (SameName(kStyleNames[i], name))
            return i;
    return -1;
}

// The slot fits FrontEnd_PlaySound and FrontEnd_GetSoundFile: "frontend_sound_back" gives 6, whose
// file is ui_back.wav. A result of 0 is no failure but the silent slot, for which there is no
// file.
int32_t FrontEnd_FindSound(const char* name)
{
    if (!name)
        return -1;
    // The group starts at the empty entry, so an empty name finds slot 0.
    for (int32_t i = 0; i < kFrontEndSoundSlots; ++i)
        if (SameName(kSounds[i].name, name))
            return i;
    return -1;
}

// Never null, so the result can be compared or printed without a check. It points into the
// constant table and stays valid for the whole run.
const char* FrontEnd_GetPageName(int32_t pageId)
{
    return pageId >= 0 && pageId < kFrontEndPageCount ? kPageNames[pageId] : "";
}

// The lower bound leaves out slot 0, so 1 to 35 give a path, and a caller going through the slots
// can take nullptr as nothing to load.
const char* FrontEnd_GetSoundFile(int32_t index)
{
    return index > 0 && index < kFrontEndSoundSlots ? kSounds[index].file : nullptr;
}
