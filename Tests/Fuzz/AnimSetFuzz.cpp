// Animation-set files of any bytes, over a small scene their clips may name
// ("a"); trigger names go to the trigger module first (rumble names need no
// resources), the rest to a counting resolver.
#include "Engine/Data/FileSys.h"
#include "FuzzSupport.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/AnimTrigger.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"

#include <cstring>

namespace
{
void Count(AnimSet*, const char*, Node*, uint32_t, float, float, uint32_t data)
{
    static volatile uint32_t calls;
    calls = calls + data;
}

AnimTriggerFn Resolve(AnimSet*, const char*, uint32_t* data)
{
    *data = 1;
    return Count;
}

const char kScene[] = "LWSC\n3\n\nPreviewFirstFrame 0\nPreviewLastFrame 30\nFramesPerSecond 30\n\n"
                      "AddNullObject Base\n\nAddNullObject Arm\nParentItem 10000000\n\n";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        fuzz::EnterWorkingFolder();
        fuzz::WriteInput("DATA/a.lws", reinterpret_cast<const uint8_t*>(kScene), std::strlen(kScene));
        FileSys_Init();
        Node_InitPool();
        Scene_Init();
        AnimSet_Init();
        AnimTrigger_Init();
        ready = true;
    }
    fuzz::WriteInput("DATA/input.atf", data, size);
    AnimSet* set = AnimSet_ReadFile(Resolve, "input.atf", nullptr);
    if (set)
    {
        AnimSet_SetTime(set, 0.0f);
        AnimSet_Advance(set, 0.6f, kAnimEndWrap);
        AnimSet_SwitchClip(set, 1);
        AnimSet_Advance(set, 0.6f, kAnimEndStop);
        AnimSet* clone = AnimSet_Clone(set, nullptr);
        AnimSet_Advance(clone, 2.0f, kAnimEndStop);
        AnimSet_Destroy(&set);
        AnimSet_Destroy(&clone);
    }
    Scene_DestroyAll();
    return 0;
}
