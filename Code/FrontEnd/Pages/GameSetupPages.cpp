// The game set-up pages: the game type, the options menu, the kart set-up
// that mirrors the chosen type, and the limits of the two taxi modes.
#include "FrontEnd/Pages/Pages.h"

#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/TextFile/FrontEndTextFile.h"
#include "Game/Data/Progress.h"
#include "Game/Mode/GameMode.h"
#include "Game/RaceSetup/RaceSetup.h"

#include <cstdlib>

namespace
{
constexpr float kDefaultTaxiTime = 6000.0f;
constexpr float kDefaultTaxiMoney = 10000.0f;

void SlotMaskingOff()
{
    if (FrontEndData* data = FrontEnd_GetData())
        data->slotMasking = 0;
}

// The game type chosen on "FrontEnd_PlayGame": its item's ReturnValue, -1
// before one is chosen.
int32_t ChosenGameType()
{
    const FrontEndPage* page = FrontEnd_GetPage(FRONTEND_PAGE_PLAY_GAME);
    return page ? page->chosenValue : -1;
}

// The focused item's first user text as a decimal number (0 when it is not
// one), or the fallback when it has none.
float FocusedLimit(float fallback)
{
    const FrontEndPage* page = FrontEnd_GetCurrentPage();
    if (!page || page->selectedItem < 0 || page->selectedItem >= page->itemCount)
        return fallback;
    const char* text = page->items[page->selectedItem].userData[0];
    return text ? float(std::strtol(text, nullptr, 10)) : fallback;
}
} // namespace

void FrontEnd_PlayGame_Enter(float*)
{
    if (FrontEndPage* page = FrontEnd_GetCurrentPage())
        FrontEnd_TextFile_SetSection(&page->textFile, int32_t(Progress_GetEngineClassesUnlocked()) - 1);
    SlotMaskingOff();
}

void FrontEnd_PlayGame_Exit(float*)
{
    // Game types in the order of the page's items.
    const uint32_t modes[] = {GAME_MODE_CUP,    GAME_MODE_TIME_TRIAL, GAME_MODE_SINGLE_RACE, GAME_MODE_GATHER,
                              GAME_MODE_STUNTS, GAME_MODE_BATTLE,     GAME_MODE_DEATH_RACE};
    const int32_t type = ChosenGameType();
    if (type >= 0 && type < int32_t(sizeof modes / sizeof modes[0]))
        GameMode_Set(modes[type]);
}

void FrontEnd_Options_Enter(float* frameTime)
{
    FrontEnd_Options_Update(frameTime);
    SlotMaskingOff();
}

void FrontEnd_Options_Update(float*)
{
    if (FrontEndPage* page = FrontEnd_GetCurrentPage())
        FrontEnd_TextFile_SetSection(&page->textFile, page->selectedItem);
}

void FrontEnd_VehicleSetup_Update(float*)
{
    FrontEndPage* page = FrontEnd_GetCurrentPage();
    const int32_t type = ChosenGameType();
    if (page && type >= 0 && type < page->itemCount)
        page->selectedItem = type;
}

void FrontEnd_TimeGame_Exit(float*)
{
    RaceSetup_SetTaxiTimeLimit(FocusedLimit(kDefaultTaxiTime));
    GameMode_Set(GAME_MODE_TAXI_TIME_LIMIT);
}

void FrontEnd_MoneyGame_Exit(float*)
{
    RaceSetup_SetTaxiMoneyTarget(FocusedLimit(kDefaultTaxiMoney));
    GameMode_Set(GAME_MODE_TAXI_MONEY_TARGET);
}
