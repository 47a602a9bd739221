// The string buttons and the strum: the actions' edges of this frame, and the
// buttons' looks that follow them.
#include "MusicGame/Player/MusicPlayer.h"

#include "Interface/KiController.h"
#include "Scene/Anim/AnimSet.h"

namespace
{
void Play(AnimSet* button, const char* clip)
{
    if (button)
        AnimSet_SwitchClipByName(button, clip);
}
} // namespace

// A held string sets both its pressed and held bits, so a chord can be fretted one string at a
// time before the strum: with string 0 held and string 2 just pressed, pressed is 5 and held is 1.
// A string without an action sets no bits.
MusicStringInput MusicPlayer_ReadInput(MusicPlayer* p, uint32_t buttonsRunning)
{
    MusicStringInput input{};
    input.strum = KiController_GetActionState(p->strumAction) == KI_ACTION_PRESSED;
    for (int32_t s = 0; s < kMusicStrings; ++s)
    {
        KiControllerAction* action = p->stringActions[s];
        if (!action)
            continue;
        AnimSet* button = p->stringButtonAnims[s];
        const uint32_t bit = 1u << s;
        // "Held" and "Off" wait for the running clip to end, so "Press" and "Release" play out; a
        // new press or release cuts in at once.
        const bool ended = !(buttonsRunning & bit);
        switch (KiController_GetActionState(action))
        {
        case KI_ACTION_PRESSED:
            input.pressed |= bit;
            Play(button, "Press");
            break;
        case KI_ACTION_HELD:
            input.pressed |= bit;
            input.held |= bit;
            if (ended)
                Play(button, "Held");
            break;
        case KI_ACTION_RELEASED:
            input.released |= bit;
            Play(button, "Release");
            break;
        default:
            if (ended)
                Play(button, "Off");
            break;
        }
    }
    return input;
}
