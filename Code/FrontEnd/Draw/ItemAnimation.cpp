// The animated styles of the items: fades, dulls, scales and bobbing, each
// moving towards its Hi end on the focused item and its Lo end on the others.
#include "FrontEnd/Draw/FrontEndDraw.h"

#include "Engine/Base/Maths.h"
#include "Game/FrontEndData/FrontEndData.h"

#include <cmath>

namespace
{
constexpr float kApproachRate = 8.0f;

struct Ends
{
    float scale, fade, dull;
    const float* bob;
    uint32_t bobStyle;
};

Ends EndsOf(const FrontEndItem& item, bool focused)
{
    return focused ? Ends{item.scaleHi, item.fadeHi, item.dullHi, item.bobHi, kItemStyleBobHi}
                   : Ends{item.scaleLo, item.fadeLo, item.dullLo, item.bobLo, kItemStyleBobLo};
}

// A styled value moved towards its end (or set to it); 1 when the style is not set.
void Step(float* value, uint32_t style, uint32_t bit, float target, float t, bool jump)
{
    if (!(style & bit))
        *value = 1.0f;
    else
        *value = jump ? target : Math_Lerp(*value, target, t);
}

void StepAll(FrontEndItem* item, bool focused, float t, bool jump)
{
    const Ends ends = EndsOf(*item, focused);
    const uint32_t style = item->style;
    Step(&item->scale, style, kItemStyleScale, ends.scale, t, jump);
    Step(&item->scaleIcon, style, kItemStyleScaleIcon, ends.scale, t, jump);
    Step(&item->fade, style, kItemStyleFade, ends.fade, t, jump);
    Step(&item->dull, style, kItemStyleDull, ends.dull, t, jump);
    Step(&item->dullIcon, style, kItemStyleDullIcon, ends.dull, t, jump);
}

void Update(FrontEndItem* item, float dt, bool focused)
{
    const Ends ends = EndsOf(*item, focused);
    if (item->style & ends.bobStyle)
    {
        item->bobTarget[0] = std::sin(2.0f * item->phase) * ends.bob[0];
        item->bobTarget[1] = std::sin(3.0f * item->phase) * ends.bob[1];
    }
    else
        item->bobTarget[0] = item->bobTarget[1] = 0.0f;
    StepAll(item, focused, dt * kApproachRate, false);
}
} // namespace

void FrontEnd_ResetItem(FrontEndItem* item, int32_t focused)
{
    if (!item)
        return;
    if (item->phase == 0.0f)
        item->phase = 0.5f + 0.5f * Math_RandomSigned();
    StepAll(item, focused != 0, 0.0f, true);
}

void FrontEnd_UpdateItemHi(FrontEndItem* item, float dt)
{
    if (item)
        Update(item, dt, true);
}

void FrontEnd_UpdateItemLo(FrontEndItem* item, float dt)
{
    if (item)
        Update(item, dt, false);
}
