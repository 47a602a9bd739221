/*
 * Runs the last moments of the menus on one clock. Entering silences the jukebox and resets the
 * clock, each update advances it and triggers the choice of picture and then the departure, and
 * rendering derives the fade from the same clock. Leaving the page is what hands over to the game.
 */
#include "FrontEnd/Launch/LaunchPage.h"

#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/Jukebox/Jukebox.h"
#include "FrontEnd/Loading/LoadingScreen.h"
#include "Game/Data/GameData.h"
#include "Kits/Graphics/Core/RwMaths.h"

#include <algorithm>

namespace
{
constexpr float kChooseAt = 0.7f; // the picture is chosen and starts to fade in
constexpr float kLeaveAt = 1.7f;

struct LaunchState
{
    float timer;
    int32_t imageChosen;
};

LaunchState g_launch;

// One of pictures 1 to 3 at random; else the picture of the one human's kart, or the main one.
int32_t ChooseImage(const FrontEndData* data)
{
    // Picture 0 is the main one, hence the 1 added in both cases: the remainder 0 to 2 becomes 1
    // to 3, and vehicle 4 shows picture 5.
    if (GameData_GetUseRandomLoadScreens())
        return 1 + static_cast<int32_t>(RpRandom() % 3u);
    if (Game_GetHumanPlayerCount() == 1 && data)
        return 1 + static_cast<int32_t>(data->chosenVehicle[0]);
    return 0;
}
} // namespace

void FrontEnd_Launch_Enter(float*)
{
    Jukebox_Pause();
    g_launch = LaunchState{};
}

void FrontEnd_Launch_Update(float* frameTime)
{
    g_launch.timer += frameTime ? *frameTime : 0.0f;
    if (g_launch.timer > kLeaveAt)
        FrontEnd_GotoPage(FRONTEND_PAGE_NONE, 0, 0);
    else if (g_launch.timer > kChooseAt && !g_launch.imageChosen)
    {
        LoadingScreen_Select(ChooseImage(FrontEnd_GetData()), 0);
        // Keeps the choice to one per visit; otherwise a random picture could change on every
        // frame of the fade.
        g_launch.imageChosen = 1;
    }
}

void FrontEnd_Launch_Render(float*)
{
    const FrontEndData* data = FrontEnd_GetData();
    // The fade lasts the one second between the two times: at 1.2 s it is half done, and at 1.7 s
    // complete.
    const float t = std::clamp(g_launch.timer - kChooseAt, 0.0f, 1.0f);
    LoadingScreen_Draw(data && data->titleSeen == 1, t, 1);
}

void FrontEnd_Launch_Exit(float*)
{
    FrontEnd_LeaveToGame();
}
