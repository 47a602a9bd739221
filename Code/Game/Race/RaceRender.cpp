// The race's drawing: the racers' views, the menus, the end of race's
// results and fades, and the loading picture over the intro.
#include "Game/Race/TruckMainInternal.h"

#include "Engine/Core/Process.h"
#include "FrontEnd/InGameMenu/InGameMenu.h"
#include "FrontEnd/Loading/LoadingScreen.h"
#include "Game/Data/GameData.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Game/Racers/Players.h"
#include "Game/Setup/Switches.h"
#include "Game/Track/Track.h"
#include "Scene/Sprite/Font.h"
#include "Scene/Sprite/Sprite.h"

#include <cmath>

namespace
{
// Size of the demo's "YOU WIN!" and "YOU LOSE!" lines, set again on each draw because the font is
// the shared primary one.
constexpr float kResultsTextSize = 1.5f;
constexpr float kHalfTextY[2] = {114.0f, 340.0f}; // the top and the bottom half of the screen
constexpr float kBlankLogoX = 320.0f;             // the fourth quarter of a three-player screen
constexpr float kBlankLogoY = 240.0f;

// Without a podium the views are drawn in every end state. With one they are drawn in states 0, 1
// and 4 and left out in 3, 5, 6 and 7.
bool ViewsDrawn(const TruckMainState* state)
{
    const bool podium = GameData_GetUsePodium() != 0;
    return !(podium && state->endState >= kTruckEndAcknowledged && state->endState != kTruckEndFadeToSave);
}

// alpha runs from 0 (nothing) to 1 (opaque) and is scaled to the sprite's 0 to 255. With no fade
// sprite the fade is skipped.
void DrawFade(float alpha)
{
    FrontEndData* data = FrontEnd_GetData();
    if (!data || !data->fadeSprite)
        return;
    Sprite_SetBlendMode(data->fadeSprite, kSpriteBlendAlpha);
    Sprite_SetColour(data->fadeSprite, 255.0f, 255.0f, 255.0f, 255.0f * alpha);
    Sprite_Render(data->fadeSprite, 0, nullptr, 0);
}
} // namespace

void TruckMain_DrawResults(const TruckMainState*)
{
    FrontEndData* data = FrontEnd_GetData();
    Font* font = data ? data->primaryFont : nullptr;
    if (!Game_IsPromoDemo() || !font)
        return;
    // The colour pulses with the process's time.
    const float pulse = 0.5f + 0.5f * std::sin(Process_GetTotalTime() * 6.0f);
    Font_SetSize(font, kResultsTextSize);
    // pulse stays within 0 to 1, so the casts cannot overflow: green runs from 160 to 255 and blue
    // from 0 to 60, which swings the text between orange and yellow.
    Font_SetColour(font, 255, static_cast<uint8_t>(160.0f + 95.0f * pulse), static_cast<uint8_t>(60.0f * pulse), 255);
    for (uint32_t half = 0; half < 2; ++half)
    {
        // The half's number is also the player's slot, and place 0 is the winner. A half without a
        // player reads "YOU LOSE!".
        const Player* player = Players_Get(half);
        const bool winner = player && Player_GetPlace(player) == 0;
        Font_PrintfCentred(font, kHalfTextY[half], "%s", winner ? "YOU WIN!" : "YOU LOSE!");
    }
}

void TruckMain_Render(Process*)
{
    TruckMainState* state = TruckMain_State();
    if (!state)
        return;
    if (ViewsDrawn(state))
    {
        Players_Render(Track_GetSkyDomeNode());
        if (state->humanCount == 3 && state->blankLogo)
            Sprite_RenderAt(state->blankLogo, kBlankLogoX, kBlankLogoY, 0);
    }
    InGameMenu_Render(Track_GetMissionScreens());
    TruckMain_RenderFinish(state);
    if (state->phase == kTruckPhaseIntro)
        LoadingScreen_Draw(0, 1.0f, 1);
    // The test covers states 4 to 7, so saveFade still applies while the next level's picture
    // fades in after it.
    if (state->endState >= kTruckEndFadeToSave)
        DrawFade(state->saveFade);
    if (state->endState == kTruckEndFadeToNext)
        LoadingScreen_Draw(1, state->nextLevelFade, 1);
}
