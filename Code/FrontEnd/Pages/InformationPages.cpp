// The extras gallery: ten pages of items that each show pictures and a text
// section about one subject. An item's UserData1 is the star count that
// unlocks it, shown under its third picture; its UserData0 names a movie
// that Select plays.
#include "FrontEnd/Pages/Pages.h"

#include "Engine/Input/Input.h"
#include "Engine/Movie/Movie.h"
#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/Input/FrontEndInput.h"
#include "FrontEnd/Jukebox/Jukebox.h"
#include "FrontEnd/TextFile/FrontEndTextFile.h"
#include "Game/Data/Progress.h"
#include "Scene/Sprite/Font.h"

#include <cstdlib>

namespace
{
constexpr int32_t kRequirementImage = 2; // the requirement is printed under this secondary image
constexpr int32_t kMovieData = 0;
constexpr int32_t kStarsData = 1;

bool Given(const char* text)
{
    return text && *text;
}

FrontEndItem* FocusedItem(FrontEndPage* page)
{
    return page && page->selectedItem >= 0 && page->selectedItem < page->itemCount ? &page->items[page->selectedItem]
                                                                                   : nullptr;
}
} // namespace

void Information_Enter(float*)
{
    FrontEndPage* page = FrontEnd_GetCurrentPage();
    if (!page)
        return;
    FrontEnd_TextFile_SetSection(&page->textFile, 0);
    const uint32_t stars = Progress_GetStars();
    for (int32_t i = 0; i < page->itemCount; ++i)
    {
        FrontEndItem& item = page->items[i];
        if (Given(item.userData[kStarsData]))
            item.disabled = int64_t(stars) < std::strtoll(item.userData[kStarsData], nullptr, 10);
    }
}

void Information_Update(float*)
{
    FrontEndPage* page = FrontEnd_GetCurrentPage();
    const FrontEndItem* item = FocusedItem(page);
    if (!item)
        return;
    if (!item->disabled && Given(item->userData[kMovieData]))
    {
        if (FrontEnd_IsSelectPressed(kAllSlots))
        {
            // The generic navigation leaves the focus alone this frame, and
            // what was held during the movie is not taken as a new press.
            page->staticFocus = 1;
            Jukebox_Pause();
            Movie_Play(item->userData[kMovieData], 1, 0);
            Jukebox_Play();
            Input_Update(0.0f);
        }
        else if (!FrontEnd_IsBackPressed(kAllSlots))
            page->staticFocus = 0;
    }
    FrontEnd_TextFile_SetSection(&page->textFile, page->selectedItem);
}

void Information_Render2(float*)
{
    FrontEndPage* page = FrontEnd_GetCurrentPage();
    const FrontEndItem* item = FocusedItem(page);
    const FrontEndData* data = FrontEnd_GetData();
    Font* font = data ? data->primaryFont : nullptr;
    if (!item || !font || !Given(item->userData[kStarsData]))
        return;
    const float* pos = item->secondaryPos[kRequirementImage];
    const float* size = item->secondarySize[kRequirementImage];
    Font_SetColour(font, uint8_t(page->textColour[0]), uint8_t(page->textColour[1]), uint8_t(page->textColour[2]), 255);
    Font_PrintWrapped(font, pos[0] - 20.0f, pos[1] + size[1], size[0] + 40.0f, size[1], 1,
                      item->userData[kStarsData]);
    Font_SetColour(font, 255, 255, 255, 255);
}
