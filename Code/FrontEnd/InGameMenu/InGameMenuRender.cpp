// Drawing the current page: each item's image and text, growing towards
// their highlighted sizes while the cursor is on the item or one of its
// companions and back again when it leaves, then the page's own drawing.
#include "FrontEnd/InGameMenu/InGameMenuInternal.h"

#include "Engine/Base/Maths.h"
#include "Engine/Core/Process.h"
#include "Engine/Data/LocalText.h"
#include "Game/Data/GameData.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Scene/Sprite/Font.h"
#include "Scene/Sprite/Sprite.h"

#include <cstring>

namespace
{
bool Highlighted(const InGameMenuPage* page, uint32_t index)
{
    // The link between companions runs one way: the item that lights up lists the names, not the
    // one under the cursor. A label listing "play" lights up while the cursor is on "play"; the
    // reverse needs an entry of its own.
    if (index == page->cursor)
        return true;
    // The cursor may lie outside the items, and the name lookup below needs a valid index.
    if (page->cursor >= page->itemCount)
        return false;
    const uint32_t cursorName = page->items[page->cursor].nameHash;
    const InGameMenuItem& item = page->items[index];
    for (uint32_t c = 0; c < item.companionCount; ++c)
        if (item.companions[c] == cursorName)
            return true;
    return false;
}

uint32_t BlendMode(const InGameMenuImage* image)
{
    if (image->flags & IGM_IMAGE_SUBTRACTIVE)
        return kSpriteBlendSubtractive;
    if (image->flags & IGM_IMAGE_ADDITIVE)
        return kSpriteBlendAdditive;
    return kSpriteBlendAlpha;
}

void DrawImage(InGameMenuImage* image, bool highlighted, float frameTime)
{
    Sprite_SetBlendMode(image->sprite, BlendMode(image));
    Sprite_SetColour(image->sprite, image->tint[0], image->tint[1], image->tint[2], image->tint[3]);
    // A size of 0 or less on either axis, such as the default -1, means the sprite's own size,
    // with no growing.
    if (image->size[0] <= 0.0f || image->size[1] <= 0.0f)
    {
        Sprite_RenderAt(image->sprite, image->x, image->y, 1);
        return;
    }
    for (int axis = 0; axis < 2; ++axis)
    {
        const float target = highlighted ? image->selectedSize[axis] : image->size[axis];
        const float rate = highlighted ? image->rateToSelected[axis] : image->rateFromSelected[axis];
        // The size moves only while the image is drawn: at 100 units a second, a frame of 0.05
        // seconds brings it 5 units nearer. When the cursor leaves midway, it turns back from the
        // size it has reached.
        image->currentSize[axis] = Math_Approach(image->currentSize[axis], target, rate * frameTime);
    }
    const SpriteRect rect{image->x, image->y, image->currentSize[0], image->currentSize[1]};
    Sprite_Render(image->sprite, 0, &rect, 0);
}

Font* TextFont(const InGameMenuText* text)
{
    if (!(text->flags & IGM_TEXT_SECONDARY))
        return text->font;
    const FrontEndData* data = FrontEnd_GetData();
    // Ten ticks a second: at 1.27 seconds the tick is 12, and the remainder picks the font. The
    // time is global, so all secondary texts change font together.
    const uint32_t tick = static_cast<uint32_t>(Process_GetTotalTime() * 10.0f);
    return data ? data->secondaryFonts[tick % kSecondaryFonts] : nullptr;
}

void DrawText(InGameMenuText* text, bool highlighted, float frameTime)
{
    Font* font = TextFont(text);
    if (!font)
        return;
    char localised[kLocalTextSize];
    const char* shown = text->buffer;
    // A key wins over the buffer. The localised text lives on the stack and is looked up anew at
    // each draw.
    if (text->textKey)
        shown = LocalText_GetByHash(text->textKey, static_cast<int>(text->occurrence), localised, sizeof localised);
    if (!shown || !*shown)
        return;
    const uint8_t* colour = highlighted ? text->selectedColour : text->colour;
    // Texts share their font, so colour and size are set before each print. The colour switches at
    // once, while the scale moves gradually.
    Font_SetColour(font, colour[0], colour[1], colour[2], colour[3]);
    const float target = highlighted ? text->selectedScale : text->scale;
    const float rate = highlighted ? text->rateToSelected : text->rateFromSelected;
    text->currentScale = Math_Approach(text->currentScale, target, rate * frameTime);
    Font_SetSize(font, text->currentScale);
    float x = text->x;
    // Measured after Font_SetSize, so the text stays centred while it grows: at x 320 and 100 wide
    // it starts at 270.
    if (text->flags & IGM_TEXT_CENTRED)
        x -= 0.5f * Font_GetTextWidth(font, shown);
    Font_PrintAt(font, x, text->y, shown, 0);
}
} // namespace

void InGameMenu_Render(InGameMenu* menu)
{
    InGameMenuPage* page = menu && menu->active ? InGameMenu_GetCurrentPage(menu) : nullptr;
    if (!page)
        return;
    const float frameTime = Game_GetFrameTime();
    for (uint32_t i = 0; i < page->itemCount; ++i)
    {
        InGameMenuItem& item = page->items[i];
        const bool highlighted = Highlighted(page, i);
        if (item.image)
            DrawImage(item.image, highlighted, frameTime);
        if (item.text)
            DrawText(item.text, highlighted, frameTime);
    }
    // Last, after all items have been drawn and their sizes moved on for this frame.
    if (page->callbacks[IGM_CALLBACK_RENDER])
        page->callbacks[IGM_CALLBACK_RENDER](page, menu, nullptr);
}

InGameMenuItem* InGameMenu_FindItem(InGameMenuPage* page, const char* name)
{
    const uint32_t hash = InGameMenu_HashName(name);
    for (uint32_t i = 0; page && i < page->itemCount; ++i)
        if (page->items[i].nameHash == hash)
            return &page->items[i];
    return nullptr;
}

uint32_t InGameMenu_FindItemIndex(const InGameMenuPage* page, const char* name)
{
    const uint32_t hash = InGameMenu_HashName(name);
    for (uint32_t i = 0; page && i < page->itemCount; ++i)
        if (page->items[i].nameHash == hash)
            return i;
    // Also the index of the first item, so this answer cannot tell a missing name from it;
    // InGameMenu_FindItem can.
    return 0;
}
