/*
 * Connects the jukebox to the interface through three named callbacks. One compares the current
 * track with the one it saw last and holds its element in the display state for a while after a
 * change; the other two write the artist or the title into their element. The remembered track and
 * the timer are file-wide state, which the reset clears when the jukebox shuts down.
 */
#include "Engine/Core/Process.h"
#include "Engine/Data/VariableList.h"
#include "FrontEnd/Jukebox/Jukebox.h"
#include "FrontEnd/Jukebox/JukeboxInternal.h"
#include "Interface/KiCallback.h"
#include "Interface/KiElement.h"
#include "Interface/KiInterface.h"

#include <algorithm>

namespace
{
const JukeboxTrack* g_shownTrack = nullptr;
float g_showTimer = 0.0f;

KiElement* OwnerElement(void* owner)
{
    return KiElement_IsElement(owner) ? static_cast<KiElement*>(owner) : nullptr;
}

// Accepts a whole number or a float; without an argument it gives 0, which shows the element for a
// single call.
float DisplayTime(const VariableList* args)
{
    Variable* v = nullptr;
    if (VariableList_GetValues(args, &v, 1) < 1 || !v)
        return 0.0f;
    return v->type == VARIABLE_S32 ? float(Variable_GetS32(v)) : Variable_GetFloat(v);
}

// The owner element's text: the current artist or title.
void ShowTrackInfo(void* owner, bool artist)
{
    char texts[2][kJukeboxTextSize];
    Jukebox_GetTrackInfo(texts[0], texts[1]);
    // The text goes through "%s" so that a percent sign in a title is not read as a format.
    if (KiElement* e = OwnerElement(owner))
        KiElement_SetText(e, "%s", texts[artist ? 0 : 1]);
}
} // namespace

void Jukebox_RegisterCallbacks()
{
    KiCallback_Register("Jukebox_UpdateDisplay", Jukebox_UpdateDisplay);
    KiCallback_Register("Jukebox_GetArtistName", Jukebox_GetArtistName);
    KiCallback_Register("Jukebox_GetTrackName", Jukebox_GetTrackName);
}

void Jukebox_ResetDisplay()
{
    g_shownTrack = nullptr;
    g_showTimer = 0.0f;
}

uint32_t Jukebox_UpdateDisplay(VariableList* args, void* owner, KiFrontEnd*)
{
    const JukeboxTrack* current = Jukebox_GetCurrentTrack();
    uint32_t state = KI_STATE_CUSTOM;
    // With a display time of 1 s and frames of 0.4 s, the timer goes 1, 0.6, 0.2, 0 over four
    // calls, all in the display state. The fifth call finds it at 0 and makes the element
    // inactive.
    if (current != g_shownTrack)
        g_showTimer = DisplayTime(args);
    else if (g_showTimer > 0.0f)
        g_showTimer = std::max(0.0f, g_showTimer - Process_GetFrameTime());
    else
        state = KI_STATE_INACTIVE;
    g_shownTrack = current;
    if (KiElement* e = OwnerElement(owner))
        KiElement_SetState(e, state);
    return 1;
}

uint32_t Jukebox_GetArtistName(VariableList*, void* owner, KiFrontEnd*)
{
    ShowTrackInfo(owner, true);
    return 0;
}

uint32_t Jukebox_GetTrackName(VariableList*, void* owner, KiFrontEnd*)
{
    ShowTrackInfo(owner, false);
    return 0;
}
