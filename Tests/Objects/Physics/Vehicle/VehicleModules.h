// The engine modules a vehicle is assembled from its files through: files and
// cache folders, configuration, LightWave objects, nodes and scenes. Started
// in the working folder that holds DATA.
#pragma once

#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"
#include "Scene/Lwo/Lwo.h"

namespace test
{
inline void VehicleModules_Start()
{
    FileSys_Init();
    Cache_Init(6);
    Config_Init();
    Lwo_Init();
    Node_InitPool();
    Scene_Init();
}

inline void VehicleModules_Stop()
{
    Scene_Shutdown();
    Node_DestroyAll();
    FileSys_Shutdown();
}
} // namespace test
