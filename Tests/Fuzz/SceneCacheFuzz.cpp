// Compiled scene caches of any bytes.
#include "Engine/Data/FileSys.h"
#include "FuzzCache.h"
#include "FuzzSupport.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"

#include <string>

// Writes the input over the cache entry for the scene "input" and loads it through Scene_Load,
// then poses, queries, clones and destroys what loads. The static path doubles as the mark that
// the one-time setup is done.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string path;
    if (path.empty())
    {
        fuzz::EnterWorkingFolder();
        FileSys_Init();
        Cache_Init(6);
        Node_InitPool();
        Scene_Init();
        path = fuzz::CacheFile("input.lws8", "lsf");
    }
    fuzz::WriteInput(path.c_str(), data, size);
    Scene* scene = Scene_Load("input", nullptr, kSceneNoShare);
    if (scene)
    {
        for (float t : {0.0f, 0.5f, 1e6f})
            Scene_SetTime(scene, t);
        float fieldOfView = 0.0f;
        Scene_GetCameraNode(scene, 0, &fieldOfView);
        Scene_CreateLights(scene);
        Scene* clone = Scene_Clone(scene, nullptr);
        // The original goes first, so the clone has to survive the end of the scene it was made
        // from.
        Scene_Destroy(&scene);
        Scene_Destroy(&clone);
    }
    return 0;
}
