/*
 * Fills the front-end data's font slots, hands the fonts out and destroys them again. The first
 * secondary file decides which folder the others come from. Slots without a file of their own hold
 * a further reference to a loaded font, so the release can treat every slot alike.
 */
#include "Game/Setup/Fonts.h"

#include "Game/FrontEndData/FrontEndData.h"
#include "Game/Setup/Switches.h"
#include "Scene/Sprite/Font.h"

namespace
{
constexpr const char* kPrimary = "Language\\Fonts\\Primary\\PrimaryFont.met";
constexpr const char* kSecondary[] = {
    "Language\\Fonts\\SecondaryPC\\SecondaryFont01.met",
    "Language\\Fonts\\SecondaryPC\\SecondaryFont02.met",
    "Language\\Fonts\\SecondaryPC\\SecondaryFont03.met",
};
constexpr const char* kFallback[] = {
    "Language\\Fonts\\SecondaryPS2\\SecondaryFont01.met",
    "Language\\Fonts\\SecondaryPS2\\SecondaryFont02.met",
    "Language\\Fonts\\SecondaryPS2\\SecondaryFont03.met",
};
constexpr const char* kXbox[] = {
    "Language\\Fonts\\SecondaryXbox\\SecondaryFont01.met",
    "Language\\Fonts\\SecondaryXbox\\SecondaryFont02.met",
    "Language\\Fonts\\SecondaryXbox\\SecondaryFont03.met",
};

// The archive build touches every platform's fonts once.
void TouchFonts(const char* const (&paths)[3])
{
    for (const char* path : paths)
    {
        // Loading is the whole purpose here, so the font is dropped at once.
        Font* font = Font_Load(path);
        Font_Destroy(&font);
    }
}
} // namespace

void Game_LoadFonts()
{
    FrontEndData* data = FrontEnd_GetData();
    if (!data)
        return;
    data->defaultFont = Font_Load(nullptr);
    data->primaryFont = Font_Load(kPrimary);
    Font** secondary = data->secondaryFonts;
    secondary[0] = Font_Load(kSecondary[0]);
    // Only slot 0 tries both folders; its result is carried over so that the set is not mixed.
    const bool pc = secondary[0] != nullptr;
    if (!pc)
        secondary[0] = Font_Load(kFallback[0]);
    if (data->animatingFont)
    {
        secondary[1] = Font_Load(pc ? kSecondary[1] : kFallback[1]);
        secondary[2] = Font_Load(pc ? kSecondary[2] : kFallback[2]);
        // Slot 3 has no file and shares slot 1's font.
        secondary[3] = Font_AddRef(secondary[1]);
    }
    else
    {
        for (uint32_t i = 1; i < kSecondaryFonts; ++i)
            secondary[i] = Font_AddRef(secondary[0]);
    }
    if (Game_IsWadProcess())
    {
        TouchFonts(kFallback);
        TouchFonts(kXbox);
    }
}

void Game_ReleaseFonts()
{
    FrontEndData* data = FrontEnd_GetData();
    if (!data)
        return;
    Font_Destroy(&data->defaultFont);
    Font_Destroy(&data->primaryFont);
    for (Font*& font : data->secondaryFonts)
        Font_Destroy(&font);
}

Font* Game_GetPrimaryFont()
{
    const FrontEndData* data = FrontEnd_GetData();
    return data ? data->primaryFont : nullptr;
}

Font* Game_GetSecondaryFont()
{
    return Game_GetSecondaryFontByIndex(0);
}

Font* Game_GetSecondaryFontByIndex(uint32_t index)
{
    const FrontEndData* data = FrontEnd_GetData();
    // An index past the last slot gives null, as does missing front-end data.
    return data && index < kSecondaryFonts ? data->secondaryFonts[index] : nullptr;
}
