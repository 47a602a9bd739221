// The slides of a page text file: their timing, the images shown and the drawing.
#include "FrontEnd/TextFile/FrontEndTextFile.h"

#include "Game/FrontEndData/FrontEndData.h"
#include "Scene/Sprite/Font.h"
#include "Scene/Sprite/Sprite.h"

#include <algorithm>

namespace
{
// Added to both x and y of the shadow pass, in the same units as the item positions.
constexpr float kShadowOffset = 2.0f;
// The shadow's share of the text's own alpha, so it fades along with the text: text at 200 has a
// shadow at about 70.
constexpr float kShadowAlpha = 0.35f;

// The shown images are the slots' own references, taken from the section or
// loaded for it when it defers its loads.
void ClearShown(FrontEndTextFile* textFile)
{
    // The whole slot array is released, not just the current section's itemCount. FillShown fills
    // only empty slots, so an image left here would still be drawn under the next section.
    for (Sprite*& shown : textFile->shown)
        Sprite_Destroy(&shown);
}

// Gives each image item of the current section a sprite in the slot with the item's own index. The
// caller must have checked that there is at least one section.
void FillShown(FrontEndTextFile* textFile)
{
    const FrontEndTextSection& section = textFile->sections[textFile->currentSection];
    for (int32_t i = 0; i < section.itemCount; ++i)
    {
        const FrontEndTextItem& item = section.items[i];
        // Runs on every update, so a filled slot must be left alone or its reference would be
        // taken again each frame. A slot still empty, as after a load that gave nothing, is tried
        // again on the next update.
        if (textFile->shown[i] || !item.image)
            continue;
        // Either way the slot holds a reference of its own, which ClearShown gives back. A
        // deferred section has no item.sprite to share, so its image is loaded only while the
        // section is current.
        textFile->shown[i] = section.deferLoad ? Sprite_Load(item.image) : Sprite_AddRef(item.sprite);
    }
}

// A finite alpha of 0..1.
float Clamp01(float value)
{
    // 1.3 gives 1 and -0.2 gives 0; a NaN fails the comparison and gives 0 too.
    return value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
}

// Derives the alpha from the section's time. With displayTime 5 and fadeTime 1, time 0.25 gives
// 0.25, time 3 gives 1, time 4.5 gives 0.5, and past 5 the next section takes over.
void AdvanceTimed(FrontEndTextFile* textFile, float dt)
{
    FrontEndTextSection& section = textFile->sections[textFile->currentSection];
    section.time += dt;
    if (section.time > section.displayTime)
    {
        // The outgoing section is wound back now, so that it starts from its fade in when its turn
        // comes round again.
        section.time = 0.0f;
        // Wraps from the last section to the first. With a single section the index does not
        // change, SetSection returns early and the same slide runs again with its images kept.
        FrontEnd_TextFile_SetSection(textFile, (textFile->currentSection + 1) % textFile->sectionCount);
        return;
    }
    // A fadeTime of 0 never reaches a division: time is not below 0 here, and it cannot exceed
    // displayTime after the test above.
    if (section.time < section.fadeTime)
        section.alpha = section.time / section.fadeTime;
    else if (section.time > section.displayTime - section.fadeTime)
        section.alpha = (section.displayTime - section.time) / section.fadeTime;
    else
        section.alpha = 1.0f; // held in full between the fades
}

// Only font number 2 picks the secondary font; every other number falls back to the primary one.
Font* FontOf(const FrontEndData* data, const FrontEndTextItem& item)
{
    return item.font == 2 ? data->secondaryFonts[0] : data->primaryFont;
}

// Prints the text twice, the black shadow first so that the coloured text lies over it. The font
// is shared, so the line spacing and the colour are put back afterwards.
void DrawText(const FrontEndData* data, const FrontEndTextSection& section, const FrontEndTextItem& item,
              float alpha)
{
    Font* font = FontOf(data, item);
    if (!font || !item.text)
        return;
    // The cast needs a value within 0..255. The item and section alphas keep to that range, so
    // overallAlpha has to stay within 0..1.
    const auto a = static_cast<uint8_t>(alpha);
    const auto shadow = static_cast<uint8_t>(alpha * kShadowAlpha);
    // Must come before the width is measured for centring below.
    Font_SetSize(font, item.textSize);
    // One non-zero dimension is enough to select the box layout.
    const bool boxed = item.boxWidth != 0.0f || item.boxHeight != 0.0f;
    for (int pass = 0; pass < 2; ++pass)
    {
        const bool isShadow = pass == 0;
        const float lift = isShadow ? kShadowOffset : 0.0f;
        if (isShadow)
            Font_SetColour(font, 0, 0, 0, shadow);
        else
            Font_SetColour(font, item.colour[0], item.colour[1], item.colour[2], a);
        if (!boxed)
        {
            // x is the middle of a centred line: a text 80 wide starts at x - 40.
            const float offset = section.centre ? -0.5f * Font_GetTextWidth(font, item.text) : 0.0f;
            Font_PrintAt(font, item.x + offset + lift, item.y + lift, item.text, 0);
            continue;
        }
        Font_SetLineSpacing(font, item.lineSpacing);
        // Right alignment wins when a section sets both right and centre. The text goes in as an
        // argument of "%s", so a percent sign in it is printed as it stands.
        if (section.right)
            Font_PrintfRightInBox(font, item.x + lift, item.y + lift, item.boxWidth, item.boxHeight, 0, "%s",
                                  item.text);
        else
            Font_PrintWrapped(font, item.x + lift, item.y + lift, item.boxWidth, item.boxHeight, section.centre,
                              item.text);
        Font_SetLineSpacing(font, 1.0f);
    }
    Font_SetColour(font, 255, 255, 255, 255);
}
} // namespace

void FrontEnd_TextFile_SetSection(FrontEndTextFile* textFile, int32_t index)
{
    if (!textFile || textFile->sectionCount <= 0)
        return;
    index = std::clamp(index, 0, textFile->sectionCount - 1);
    // Update asks for the focused item's section every frame in indexed mode; without this return
    // the images would be released and taken again each time.
    if (index == textFile->currentSection)
        return;
    // Only empties the slots. The new section's images arrive with the FillShown at the end of the
    // next Update, and Render skips empty slots until then.
    ClearShown(textFile);
    textFile->currentSection = index;
}

// The pointer leads into the sections array, so it is valid only until the text file is freed or
// loaded again.
FrontEndTextSection* FrontEnd_TextFile_GetSection(FrontEndTextFile* textFile, int32_t index)
{
    if (!textFile || index < 0 || index >= textFile->sectionCount)
        return nullptr;
    return &textFile->sections[index];
}

// The current section stays as it is; only the clocks and alphas are wound back.
void FrontEnd_TextFile_Restart(FrontEndTextFile* textFile)
{
    if (!textFile)
        return;
    for (int32_t s = 0; s < textFile->sectionCount; ++s)
    {
        textFile->sections[s].time = 0.0f;
        textFile->sections[s].alpha = 0.0f;
    }
}

void FrontEnd_TextFile_Update(FrontEndTextFile* textFile, float dt)
{
    if (!textFile || textFile->sectionCount <= 0)
        return;
    FrontEndData* data = FrontEnd_GetData();
    // Indexed is tested first, so it wins over staticText when both are set; neither of the two
    // advances the section's time.
    if (textFile->indexed)
    {
        const FrontEndPage* page =
            data && data->currentPage >= 0 && data->currentPage < kFrontEndPageCount ? &data->pages[data->currentPage]
                                                                                      : nullptr;
        // SetSection clamps the index: with three sections, a focused item 5 shows section 2 and
        // an item of -1 shows section 0.
        FrontEnd_TextFile_SetSection(textFile, page ? page->selectedItem : 0);
        // Written after SetSection, because currentSection may just have changed.
        textFile->sections[textFile->currentSection].alpha = textFile->fixedAlpha;
    }
    else if (textFile->staticText)
        textFile->sections[textFile->currentSection].alpha = textFile->fixedAlpha;
    else
        AdvanceTimed(textFile, dt);
    // Looked up afresh, as any of the branches above may have led to another section.
    FrontEndTextSection& section = textFile->sections[textFile->currentSection];
    section.alpha = Clamp01(section.alpha);
    FillShown(textFile);
}

void FrontEnd_TextFile_Render(FrontEndTextFile* textFile, int32_t textPass, int32_t imagePass)
{
    const FrontEndData* data = FrontEnd_GetData();
    if (!data || !textFile || textFile->sectionCount <= 0)
        return;
    const FrontEndTextSection& section = textFile->sections[textFile->currentSection];
    for (int32_t i = 0; i < section.itemCount; ++i)
    {
        const FrontEndTextItem& item = section.items[i];
        // Item alpha 255 in a section half faded in, with overallAlpha 1, gives 127.5: the text's
        // cast makes that 127, while the sprite receives the fraction.
        const float alpha = item.colour[3] * section.alpha * textFile->overallAlpha;
        if (textPass)
            DrawText(data, section, item, alpha);
        if (imagePass && item.image && textFile->shown[i])
        {
            // For an image the item's box is the rectangle it is drawn in, and textSize plays no
            // part.
            const SpriteRect rect{item.x, item.y, item.boxWidth, item.boxHeight};
            Sprite_SetAlpha(textFile->shown[i], alpha);
            Sprite_Render(textFile->shown[i], 0, &rect, 0);
        }
    }
}
