// The pad sequences typed on the credits page: twelve presses of Up, Down,
// Left, Right, Select and the fifth action, each within a second of the last.
#include "FrontEnd/Input/FrontEndInput.h"

#include "FrontEnd/Core/FrontEnd.h"
#include "Game/Data/Progress.h"

#include <cstring>
#include <strings.h>

namespace
{
// Every string in kSequences has to be exactly this long, since the whole entry is compared with
// it.
constexpr int kEntryLength = 12;
constexpr float kEntryWindow = 1.0f;

struct Sequence
{
    const char* letters;
    void (*effect)();
};

void ShowDebugNumber()
{
    Cheat_ShowDebugNumber();
    if (FrontEndData* data = FrontEnd_GetData())
    {
        // strncpy writes no terminator when the text fills the space, so the last byte is set by
        // hand.
        std::strncpy(data->starCountOverride, Cheat_GetDebugText(), kStarTextSize - 1);
        data->starCountOverride[kStarTextSize - 1] = '\0';
    }
}

const Sequence kSequences[] = {
    {"RBLAUUABLRDD", Cheat_AddStars},
    {"DDLLAUBURRBA", Cheat_UnlockAll},
    {"ALBRDUALBRDU", Cheat_UnlockEverything},
    {"BRBRDLDLAUUA", ShowDebugNumber},
    {"LLBBRRAADUUD", Cheat_EnableSkipWaypoint},
};

// A sliding window over the latest twelve presses, oldest first. The extra character keeps it a
// terminated string.
struct Entry
{
    char letters[kEntryLength + 1];
    float timer;
};

// No sequence contains a space, so a match needs twelve real presses.
Entry g_entry{"            ", 0.0f};

// The letter of the first press of this frame, or 0.
char PressedLetter()
{
    // One frame yields one letter, and the order of the tests decides which: Up and Select pressed
    // together give U, and the Select is lost.
    if (FrontEnd_IsUpPressed(kAllSlots))
        return 'U';
    if (FrontEnd_IsDownPressed(kAllSlots))
        return 'D';
    if (FrontEnd_IsLeftPressed(kAllSlots))
        return 'L';
    if (FrontEnd_IsRightPressed(kAllSlots))
        return 'R';
    if (FrontEnd_IsSelectPressed(kAllSlots))
        return 'A';
    if (FrontEnd_IsAction5Pressed(kAllSlots))
        return 'B';
    return 0;
}
} // namespace

void FrontEnd_CheckCheats(float frameTime)
{
    // The timer runs before the page test, so an unfinished entry also expires away from the
    // credits page.
    g_entry.timer -= frameTime;
    if (g_entry.timer <= 0.0f)
    {
        g_entry.timer = 0.0f;
        std::memset(g_entry.letters, ' ', kEntryLength);
    }
    const FrontEndData* data = FrontEnd_GetData();
    if (!data || data->currentPage != FRONTEND_PAGE_CREDITS)
        return;
    if (const char letter = PressedLetter())
    {
        // The ranges overlap, hence memmove. An entry ending in RB followed by Left ends in RBL,
        // and its oldest letter drops out.
        std::memmove(g_entry.letters, g_entry.letters + 1, kEntryLength - 1);
        g_entry.letters[kEntryLength - 1] = letter;
        g_entry.timer = kEntryWindow;
    }
    for (const Sequence& sequence : kSequences)
        if (strcasecmp(g_entry.letters, sequence.letters) == 0)
        {
            FrontEnd_PlaySound(FRONTEND_SOUND_CHEAT);
            sequence.effect();
            // Makes the next call blank the entry. Otherwise the same letters would match again on
            // each frame until the second ran out, repeating the effect.
            g_entry.timer = 0.0f;
            return;
        }
}

void FrontEnd_ResetCheats()
{
    g_entry = Entry{"            ", 0.0f};
}
