// LightWave scene texts of any bytes, read, posed and destroyed.
#include "Engine/Data/FileSys.h"
#include "FuzzSupport.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        // No cache folders: the cache is never written, so every load reads the text.
        fuzz::EnterWorkingFolder();
        FileSys_Init();
        Node_InitPool();
        Scene_Init();
        ready = true;
    }
    fuzz::WriteInput("DATA/input.lws", data, size);
    Scene* scene = Scene_Load("input", nullptr, kSceneNoShare);
    if (scene)
    {
        for (float t : {0.0f, 0.5f, 1e6f, -1.0f})
            Scene_SetTime(scene, t);
        Scene_GetCameraNode(scene, 0, nullptr);
        Scene_FindNodeIndexed(scene, "A", 0);
        Scene* clone = Scene_Clone(scene, nullptr);
        Scene_Destroy(&scene);
        Scene_Destroy(&clone);
    }
    return 0;
}
