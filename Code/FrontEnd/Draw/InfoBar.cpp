// The info bar across the foot of the page and the star count beside its star.
#include "FrontEnd/Draw/FrontEndDraw.h"

#include "FrontEnd/Core/FrontEnd.h"
#include "Game/Data/GameData.h"
#include "Game/Data/Progress.h"
#include "Scene/Sprite/Font.h"
#include "Scene/Sprite/Sprite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
constexpr SpriteRect kInfoBarRect{0.0f, 400.0f, 640.0f, 48.0f};
constexpr float kStarSize = 40.0f;
constexpr float kStarGap = 60.0f;

uint8_t Byte(float value)
{
    // The fraction is dropped before clamping: 99.9 gives 99, 300 gives 255 and -3 gives 0.
    return static_cast<uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
}

void DrawStarCount(FrontEndData* data, const FrontEndPage& page)
{
    const bool demo = GameData_IsDemo() != 0;
    // A demo shows its text even without a star image; otherwise the image is required.
    if (data->currentPage < FRONTEND_PAGE_MAIN || data->currentPage > 34 || GameData_IsCodeBuild() ||
        !(data->starGraphic || demo))
        return;
    Font* font = data->primaryFont;
    if (!font)
        return;
    // Written once and then kept, until StepTransition empties it at a page change and the next
    // draw fills it again. A non-empty override replaces the number of stars.
    if (demo && !data->starCountOverride[0])
        std::snprintf(data->starCountOverride, sizeof data->starCountOverride, "DEMO");
    char text[kStarTextSize];
    if (data->starCountOverride[0])
        std::snprintf(text, sizeof text, "%s", data->starCountOverride);
    else
        std::snprintf(text, sizeof text, "%d", static_cast<int>(Progress_GetStars()));

    // Size and spacing are set before the width is measured, as the layout below rests on that
    // width.
    Font_SetSize(font, data->starCountScale);
    Font_SetCharSpacing(font, 0.0f);
    const float width = Font_GetTextWidth(font, text);
    float x = data->starPos[0];
    float y = data->starPos[1];
    if (data->starGraphic)
    {
        // By default the text is placed from the middle of the star image at its own size, not the
        // drawn size of 40. A given starCountPos replaces both coordinates.
        x += static_cast<float>(Sprite_GetWidth(data->starGraphic) / 2);
        y += static_cast<float>(Sprite_GetHeight(data->starGraphic) / 2);
    }
    if (data->starCountPosGiven)
    {
        x = data->starCountPos[0];
        y = data->starCountPos[1];
    }
    y += 0.5f * Font_GetHeight(font);
    // With x at 520 and a width of 60, justify 2 starts the text at 460, 1 at 520 and other values
    // at 490.
    if (data->starCountJustify == 2)
        x -= width;
    else if (data->starCountJustify != 1)
        x -= 0.5f * width;
    Font_SetColour(font, Byte(page.textColour[0]), Byte(page.textColour[1]), Byte(page.textColour[2]), 255);
    Font_PrintAt(font, x, y, text, 0);
    Font_SetColour(font, 255, 255, 255, 255);
    if (data->starGraphic)
    {
        // The star moves left as the text grows: from a starPos of 500, a width of 20 puts it at
        // 540 and a width of 60 at 500.
        const SpriteRect star{data->starPos[0] - width + kStarGap, data->starPos[1], kStarSize, kStarSize};
        Sprite_Render(data->starGraphic, 0, &star, 0);
    }
}
} // namespace

void FrontEnd_RenderInfoBar()
{
    FrontEndData* data = FrontEnd_GetData();
    const FrontEndPage* page = FrontEnd_GetCurrentPage();
    if (!page || data->currentPage == FRONTEND_PAGE_NONE || data->currentPage == FRONTEND_PAGE_LAUNCH)
        return;
    if (data->infoBar)
        Sprite_Render(data->infoBar, 0, &kInfoBarRect, 0);
    DrawStarCount(data, *page);
}
