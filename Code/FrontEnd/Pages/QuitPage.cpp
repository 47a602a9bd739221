// The quit page: every item ends the program; Select first opens the web
// address of the item's own variant of "LS_FRONTEND_QUIT_WEBURL".
#include "FrontEnd/Pages/Pages.h"

#include "Engine/Core/App.h"
#include "Engine/Data/LocalText.h"
#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/Input/FrontEndInput.h"
#include "Game/App/GameProcess.h"

void FrontEnd_QuitGame_Update(float*)
{
    FrontEndData* data = FrontEnd_GetData();
    const FrontEndPage* page = FrontEnd_GetCurrentPage();
    if (!data || !page || !FrontEnd_IsSelectPressed(kAllSlots))
        return;
    const char* key = "LS_FRONTEND_QUIT_WEBURL";
    if (LocalText_Exists(key, page->selectedItem))
    {
        // A text of the language files: only a web address is opened, and
        // only as the opener's argument.
        char address[kLocalTextSize];
        LocalText_Get(key, page->selectedItem, address, sizeof address);
        App_OpenAddress(address);
    }
    Game_SetState(GAME_STATE_END);
    data->nextProcess = nullptr;
}
