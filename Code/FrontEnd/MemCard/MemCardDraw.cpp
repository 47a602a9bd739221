/*
 * Draws the memory-card screens on a 640 by 480 layout from the state that MemCardUi_State
 * returns. MemCardUi_ProcessRender paints from back to front: the parent, the dimmer, the panel,
 * the hint, a body chosen by messageKind, the title and message, and last the mode's own hooks.
 * The one cursor field serves as answer, card, slot or progress count, depending on the kind.
 * Sprites and fonts keep the colour and size last given to them, so the order of setting,
 * measuring and drawing matters.
 */
#include "FrontEnd/MemCard/MemCardInternal.h"

#include "Engine/Core/Process.h"
#include "Engine/Data/LocalText.h"
#include "Engine/Data/SaveDevice.h"
#include "Game/Data/Progress.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Scene/Sprite/Font.h"
#include "Scene/Sprite/Sprite.h"

#include <cmath>
#include <cstdio>

namespace
{
// Draws in whatever colour the sprite last had; a null sprite draws nothing.
void Fill(Sprite* sprite, float x, float y, float w, float h)
{
    if (!sprite)
        return;
    const SpriteRect rect{x, y, w, h};
    Sprite_Render(sprite, 0, &rect, 0);
}

// Gives red, green and blue the same value. The tint stays on the sprite afterwards.
void Tinted(Sprite* sprite, float x, float y, float w, float h, float grey, float alpha)
{
    if (!sprite)
        return;
    Sprite_SetColour(sprite, grey, grey, grey, alpha);
    Fill(sprite, x, y, w, h);
}

Font* SecondaryFont(uint32_t index)
{
    const FrontEndData* data = FrontEnd_GetData();
    return data && index < kSecondaryFonts ? data->secondaryFonts[index] : nullptr;
}

Font* PrimaryFont()
{
    const FrontEndData* data = FrontEnd_GetData();
    return data ? data->primaryFont : nullptr;
}

// One of the four secondary fonts, changing ten times a second.
Font* CyclingFont()
{
    // At 1.37 seconds this is 13 % 4, so font 1.
    return SecondaryFont(uint32_t(Process_GetTotalTime() * 10.0f) % kSecondaryFonts);
}

void PrintCentred(Font* font, float x, float y, const char* text)
{
    // The width depends on the font's current size, so callers set the size first. A text 100 wide
    // centred on 320 starts at 270.
    Font_PrintAt(font, x - Font_GetTextWidth(font, text) * 0.5f, y, text, 0);
}

void DrawHint(const MemCardUiState* s, uint8_t alpha)
{
    Font* font = CyclingFont();
    if (!s->infoNumber || !font)
        return;
    char key[32];
    char text[kLocalTextSize];
    // Padded to two digits: 7 gives LS_INFOTEXT_INFO07. Number 0 means no hint and has already
    // returned.
    std::snprintf(key, sizeof key, "LS_INFOTEXT_INFO%.2d", s->infoNumber);
    LocalText_Get(key, 0, text, sizeof text);
    Font_SetColour(font, 255, 255, 255, alpha);
    Font_SetSize(font, s->infoSize);
    Font_PrintAt(font, 84.0f, 399.0f + Font_GetHeight(font) * 0.5f, text, 0);
    // The font is left yellow here; DrawTexts turns fonts 0 to 2 white again later in the frame.
    Font_SetColour(font, 255, 220, 0, alpha);
}

void DrawYesNo(const MemCardUiState* s, uint8_t alpha)
{
    Font* font = PrimaryFont();
    if (!font)
        return;
    // Swings between about 0.77 and 1.23, roughly once a second. It sizes the answer under the
    // cursor, while the other stays at 0.6.
    const float pulse = std::sin(Process_GetTotalTime() * 6.0f) / 4.333333f + 1.0f;
    const char* keys[2] = {"LS_YES", "LS_NO"};
    const float centres[2] = {260.0f, 380.0f};
    Font_SetColour(font, 255, 255, 255, alpha);
    for (uint32_t i = 0; i < 2; ++i)
    {
        char text[kLocalTextSize];
        LocalText_Get(keys[i], 0, text, sizeof text);
        Font_SetSize(font, s->cursor == i ? pulse : 0.6f);
        PrintCentred(font, centres[i], 345.0f + Font_GetHeight(font) * 0.5f, text);
    }
}

void DrawCardGrid(const MemCardUiState* s, uint8_t alpha)
{
    for (uint32_t row = 0; row < 2; ++row)
    {
        Fill(s->frame, 84.0f, 161.0f + 80.0f * row, 472.0f, 83.0f);
        for (uint32_t column = 0; column < 4; ++column)
        {
            Sprite* icon = s->cardIcons[row * 4 + column];
            // The selected icon grows by 8 on each side, so its centre stays put: 132 + 40.5 and
            // 140 + 32.5 are both 172.5. Cursor 6 is row 1, column 2.
            if (s->cursor == row * 4 + column)
                Tinted(icon, 132.0f + 100.0f * column, 162.0f + 80.0f * row, 81.0f, 81.0f, 255.0f, 255.0f);
            else
                Tinted(icon, 140.0f + 100.0f * column, 170.0f + 80.0f * row, 65.0f, 65.0f, 255.0f, 127.0f);
        }
    }
    Font* font = SecondaryFont(0);
    if (!s->chosenCard || !font)
        return;
    char name[kSaveDevicePathSize];
    char label[kSaveDevicePathSize + 16];
    char measured[kSaveDevicePathSize + 16];
    SaveDevice_GetCardName(s->chosenCard, name, sizeof name);
    std::snprintf(label, sizeof label, "%s %u", name, s->cursor + 1);
    // Measured with a fixed 0 in place of the card's number, so the label does not shift sideways
    // when the cursor moves to a digit of another width.
    std::snprintf(measured, sizeof measured, "%s 0", name);
    Font_SetSize(font, 0.6f);
    Font_SetColour(font, 255, 255, 255, alpha);
    Font_PrintAt(font, 320.0f - Font_GetTextWidth(font, measured) * 0.5f, 350.0f + Font_GetHeight(font), label, 0);
}

ProgressSummary SummaryOf(const SaveHeader& header)
{
    // Filled by position, so the order here must follow the fields of ProgressSummary.
    return {header.stars,
            {header.cupsUnlocked[0], header.cupsUnlocked[1], header.cupsUnlocked[2]},
            header.engineClassesUnlocked,
            header.levelsUnlocked,
            header.vehiclesUnlocked};
}

void DrawSlotGrid(const MemCardUiState* s)
{
    Fill(s->frame, 145.0f, 145.0f, 350.0f, 163.0f);
    Fill(s->bar, 90.0f, 310.0f, 450.0f, 60.0f);
    for (uint32_t cell = 0; cell < kMemCardSlots; ++cell)
    {
        const bool used = s->slotUsed >> cell & 1u;
        // Four cells to a row: cell 5 is column 1 of row 1, at x 255 and y 230.
        const float x = 180.0f + 75.0f * (cell % 4);
        const float y = 160.0f + 70.0f * (cell / 4);
        if (cell == s->cursor)
            Tinted(s->slotIcon, x - 8.0f, y - 8.0f, 71.0f, 71.0f, used ? 255.0f : 200.0f, used ? 255.0f : 150.0f);
        else
            Tinted(s->slotIcon, x, y, 55.0f, 55.0f, used ? 225.0f : 192.0f, used ? 225.0f : 192.0f);
    }
    // The bound comes first because cursor is also a progress count that reaches kMemCardSlots,
    // one past the last header. An empty slot shows no details.
    if (s->cursor < kMemCardSlots && (s->slotUsed >> s->cursor & 1u))
    {
        const ProgressSummary summary = SummaryOf(s->slotHeaders[s->cursor]);
        Progress_DrawSaveFileInfo(&summary);
    }
}

void DrawProgress(const MemCardUiState* s)
{
    Fill(s->progressBack, 100.0f, 270.0f, 440.0f, 35.0f);
    // With half the slots checked the bar is 208 of its 416 wide. When full it ends 12 short of
    // the backing's right edge, the same gap as on the left.
    Fill(s->progressBar, 112.0f, 287.0f, float(s->cursor) / float(kMemCardSlots) * 416.0f, 7.0f);
}

void DrawMessageBody(const MemCardUiState* s, uint8_t alpha)
{
    switch (s->messageKind)
    {
    case MEMCARD_KIND_YES_NO:
        DrawYesNo(s, alpha);
        break;
    case MEMCARD_KIND_CARD_GRID:
        DrawCardGrid(s, alpha);
        break;
    case MEMCARD_KIND_SLOT_GRID:
        DrawSlotGrid(s);
        break;
    case MEMCARD_KIND_SLOT_CHECK:
        DrawProgress(s);
        break;
    // Plain texts and the load, save and delete messages have no body besides their text.
    default:
        break;
    }
}

void DrawTexts(const MemCardUiState* s, uint8_t alpha)
{
    char text[kLocalTextSize];
    Font* title = PrimaryFont();
    if (s->titleId && title)
    {
        LocalText_GetByHash(s->titleHash, 0, text, sizeof text);
        Font_SetColour(title, 255, 255, 255, alpha);
        Font_SetSize(title, s->titleSize);
        PrintCentred(title, 320.0f, 90.0f, text);
    }
    Font* body = SecondaryFont(0);
    if (s->messageId && body)
    {
        LocalText_GetByHash(s->messageHash, 0, text, sizeof text);
        Font_SetColour(body, 255, 255, 255, alpha);
        Font_SetSize(body, s->messageSize);
        Font_PrintWrapped(body, 87.5f, 105.0f + Font_GetHeight(body), 465.0f, 200.0f, 1, text);
    }
    // The fonts belong to the shared front-end data, so the fade's alpha must not stay on these
    // three for whoever prints next.
    for (uint32_t i = 0; i < 3; ++i)
        if (Font* font = SecondaryFont(i))
            Font_SetColour(font, 255, 255, 255, 255);
}
} // namespace

void MemCardUi_ProcessRender(Process* process)
{
    // The parent goes first so that the panel and texts lie over it.
    Process_RenderParent(process);
    const MemCardUiState* s = MemCardUi_State();
    // The texts' alpha follows the panel's fade.
    const uint8_t alpha = uint8_t((s->panelFade + 0.2f) * 255.0f);
    if (s->mode != MEMCARD_MODE_IN_GAME && s->dimmer)
    {
        Sprite_SetAlpha(s->dimmer, s->dimmerAlpha * 255.0f);
        Fill(s->dimmer, 0.0f, 0.0f, 640.0f, 480.0f);
    }
    if (s->panel)
    {
        Sprite_SetColour(s->panel, 255.0f, 255.0f, 255.0f, s->panelFade * 255.0f);
        Fill(s->panel, 64.0f, 48.0f, 512.0f, 384.0f);
    }
    // The frame sprite, squeezed to a height of 2, makes the rule under the title.
    Fill(s->frame, 84.0f, 100.0f, 472.0f, 2.0f);
    if (const FrontEndData* data = FrontEnd_GetData())
        Fill(data->infoBar, 64.0f, 375.0f, 512.0f, 48.0f);
    DrawHint(s, alpha);
    DrawMessageBody(s, alpha);
    DrawTexts(s, alpha);
    // A mode outside the table has no hooks. The two calls need no null test of their own, because
    // the table gives each mode a function for both, if only an empty one.
    if (const MemCardModeHooks* hooks = MemCardUi_GetModeHooks(s->mode))
    {
        hooks->render();
        hooks->text();
    }
}
