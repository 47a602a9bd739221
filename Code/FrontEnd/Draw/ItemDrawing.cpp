// The current page's item images and texts, its title and its info line.
#include "FrontEnd/Draw/FrontEndDraw.h"

#include "FrontEnd/Core/FrontEnd.h"
#include "Engine/Core/Process.h"
#include "Engine/Data/LocalText.h"
#include "Scene/Sprite/Font.h"
#include "Scene/Sprite/Sprite.h"

#include <algorithm>

namespace
{
// 114.75 on the scale of 0 to 255 that Sprite_SetColour takes here.
constexpr float kDisabledAlpha = 0.45f * 255.0f;
constexpr float kLockAlpha = 155.0f;
// A divisor: an item scale of 0.9 gives small text a size of 0.6.
constexpr float kSmallText = 1.5f;
constexpr float kInfoTextSize = 0.55f;
constexpr float kInfoTextPos[2] = {55.0f, 433.0f};

// Out-of-range values are held at the ends; without the clamp, a colour slightly above 255 would
// wrap round to nearly black.
uint8_t Byte(float value)
{
    return static_cast<uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
}

void DrawOverlay(Sprite* overlay, const SpriteRect& rect, float alpha)
{
    if (!overlay)
        return;
    Sprite_SetColour(overlay, 255.0f, 255.0f, 255.0f, alpha);
    Sprite_Render(overlay, 0, &rect, 0);
}

void DrawImage(const FrontEndData* data, FrontEndItem& item)
{
    Sprite* sprite = item.imageSprite;
    float w = item.imageSize[0];
    float h = item.imageSize[1];
    // Both sizes must be zero to fall back on the sprite's own; a single zero is used as given.
    if (w == 0.0f && h == 0.0f)
    {
        w = static_cast<float>(Sprite_GetWidth(sprite));
        h = static_cast<float>(Sprite_GetHeight(sprite));
    }
    SpriteRect rect{item.imagePos[0], item.imagePos[1], w, h};
    if (item.style & kItemStyleScaleIcon)
    {
        // The image grows about its centre. At x 200 with a width of 100 and a scale of 1.2, it
        // starts at 190 and is 120 wide.
        const float s = item.scaleIcon;
        rect = SpriteRect{item.imagePos[0] - w * (s - 1.0f) * 0.5f, item.imagePos[1] - h * (s - 1.0f) * 0.5f, w * s,
                          h * s};
    }
    const float grey = item.dullIcon * 255.0f;
    // dullIcon is 1 when its style is not set, which leaves the image at full brightness. A
    // disabled image is also made translucent.
    Sprite_SetColour(sprite, grey, grey, grey, item.disabled ? kDisabledAlpha : 255.0f);
    Sprite_Render(sprite, 0, &rect, 0);
    // The colour is kept by the sprite, so it is put back to white for the next draw that uses it.
    Sprite_SetColour(sprite, 255.0f, 255.0f, 255.0f, 255.0f);
    // The lock takes the scaled rectangle and so follows the image as it grows.
    if (item.disabled)
        DrawOverlay(data->lockGraphic, rect, kLockAlpha);
}

void DrawSecondaryImages(const FrontEndData* data, const FrontEndItem& item)
{
    for (int k = 0; k < kItemSecondaryImages; ++k)
    {
        Sprite* sprite = item.secondarySprite[k];
        if (!sprite)
            continue;
        const float* pos = item.secondaryPos[k];
        const float* size = item.secondarySize[k];
        Sprite_SetColour(sprite, 255.0f, 255.0f, 255.0f, 255.0f);
        SpriteRect rect{pos[0], pos[1], size[0], size[1]};
        if (size[0] == 0.0f && size[1] == 0.0f)
        {
            // Drawn at its natural size; the rectangle is still filled in because the overlay
            // below needs it.
            Sprite_RenderAt(sprite, pos[0], pos[1], 0);
            rect.w = static_cast<float>(Sprite_GetWidth(sprite));
            rect.h = static_cast<float>(Sprite_GetHeight(sprite));
        }
        else
            Sprite_Render(sprite, 0, &rect, 0);
        // On the main information page only the first secondary image is covered when the item is
        // disabled; on other pages each one present is.
        const bool unknown = data->currentPage != FRONTEND_PAGE_INFORMATION_MAIN || k == 0;
        if (item.disabled && unknown)
            DrawOverlay(data->unknownGraphic, rect, 255.0f);
    }
}

// The secondary font in use this tenth of a second.
Font* AnimatedFont(const FrontEndData* data)
{
    // At 12.34 seconds the count is 123, which with four fonts would pick index 3. A negative
    // remainder falls back to font 0.
    const int k = static_cast<int>(Process_GetTotalTime() * 10.0f) % static_cast<int>(kSecondaryFonts);
    return data->secondaryFonts[k < 0 ? 0 : k];
}

void DrawItemText(const FrontEndData* data, const FrontEndPage& page, const FrontEndItem& item, float pageAlpha)
{
    Font* font = (item.style & kItemStyleSecondary) ? AnimatedFont(data) : data->primaryFont;
    if (!font)
        return;
    char text[kLocalTextSize];
    LocalText_GetByHash(item.text, 0, text, sizeof text);
    // Dull darkens the colour while the item's fade and the page's fade multiply into the alpha. A
    // colour of 200 with a dull of 0.5 gives 100, and a fade of 0.8 at half page alpha gives 102.
    Font_SetColour(font, Byte(page.textColour[0] * item.dull), Byte(page.textColour[1] * item.dull),
                   Byte(page.textColour[2] * item.dull), Byte(item.fade * pageAlpha * 255.0f));
    // The size must be set before the width and height are measured below.
    Font_SetSize(font, (item.style & kItemStyleTextSmall) ? item.scale / kSmallText : item.scale);
    float offset = 0.0f;
    // Right wins if both styles are set. At x 320 with a width of 100, right starts at 220, centre
    // at 270 and neither at 320.
    if (item.style & kItemStyleTextRight)
        offset = -Font_GetTextWidth(font, text);
    else if (item.style & kItemStyleTextCentre)
        offset = -0.5f * Font_GetTextWidth(font, text);
    Font_PrintAt(font, item.pos[0] + offset + item.bobOffset[0],
                 item.pos[1] + 0.5f * Font_GetHeight(font) + item.bobOffset[1], text, 0);
    Font_SetColour(font, 255, 255, 255, 255);
}

void DrawTitle(const FrontEndData* data, const FrontEndPage& page, float pageAlpha)
{
    Font* font = data->primaryFont;
    if (!page.titleText || !font)
        return;
    char text[kLocalTextSize];
    LocalText_GetByHash(page.titleText, 0, text, sizeof text);
    Font_SetSize(font, page.titleScale);
    Font_SetColour(font, Byte(page.textColour[0]), Byte(page.textColour[1]), Byte(page.textColour[2]),
                   Byte(pageAlpha * 255.0f));
    Font_SetCharSpacing(font, 0.0f);
    // Without a given x the title is centred on the 640-wide screen: a width of 200 starts at 220.
    const float x = page.titleUseXPos ? page.titlePos[0] : 320.0f - 0.5f * Font_GetTextWidth(font, text);
    Font_PrintAt(font, x, page.titlePos[1], text, 0);
    Font_SetColour(font, 255, 255, 255, 255);
}

void DrawInfoLine(const FrontEndData* data, const FrontEndPage& page)
{
    Font* font = AnimatedFont(data);
    if (!page.infoText || !font)
        return;
    char text[kLocalTextSize];
    LocalText_GetByHash(page.infoText, 0, text, sizeof text);
    // This line takes no page alpha, so it is opaque from the first frame.
    Font_SetColour(font, 255, 255, 255, 255);
    Font_SetSize(font, kInfoTextSize);
    Font_PrintAt(font, kInfoTextPos[0], kInfoTextPos[1], text, 0);
}
} // namespace

void FrontEnd_RenderItemImages()
{
    const FrontEndData* data = FrontEnd_GetData();
    FrontEndPage* page = FrontEnd_GetCurrentPage();
    if (!page)
        return;
    for (int32_t i = 0; i < page->itemCount; ++i)
    {
        FrontEndItem& item = page->items[i];
        if (item.imageSprite)
            DrawImage(data, item);
        // Drawn inside the loop, so images of later items lie over the focused item's secondary
        // ones.
        if (i == page->selectedItem)
            DrawSecondaryImages(data, item);
    }
}

void FrontEnd_RenderItemTexts()
{
    const FrontEndData* data = FrontEnd_GetData();
    const FrontEndPage* page = FrontEnd_GetCurrentPage();
    if (!page)
        return;
    // StepTransition resets timeInPage on entry: 0.25 seconds gives half alpha, and from 0.5 on it
    // is full.
    const float pageAlpha = std::min(2.0f * page->timeInPage, 1.0f);
    for (int32_t i = 0; i < page->itemCount; ++i)
        if (page->items[i].text)
            DrawItemText(data, *page, page->items[i], pageAlpha);
    DrawTitle(data, *page, pageAlpha);
    DrawInfoLine(data, *page);
}
