// The sample kart assembled from its files, as the game loads it: its
// configuration, chassis and wheel objects and scene written into a test's
// data folder, over the file, configuration, object and scene layers.
#pragma once

#include "KartFiles.h"
#include "KartFixture.h"

#include "Engine/Data/Config.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"
#include "Scene/Lwo/Lwo.h"
#include "Tools/LwoText.h"
#include "Tools/LwoWrite.h"

#include <filesystem>
#include <string>
#include <vector>

namespace test
{
// Builds the sample kart from files in a temporary folder for tests derived from it. SetUp makes
// the object folder, starts the engine modules, then KartTest's world, and last converts the two
// text objects to .lwo files and writes the scene. The configuration is not written there: a test
// calls WriteConfig, with a replacement if it wants one, before Create reads it. Create keeps what
// it makes in a list for TearDown.
class SampleKartTest : public KartTest
{
  protected:
    void SetUp() override
    {
        std::filesystem::create_directories("DATA/Objects/Vehicles");
        FileSys_Init();
        Cache_Init(6);
        Config_Init();
        Lwo_Init();
        Node_InitPool();
        Scene_Init();
        KartTest::SetUp();
        for (const char* name : {"KartChassis", "KartWheel"})
        {
            LwoSource source;
            std::string error;
            ASSERT_TRUE(LwoText_Parse(KartSource(std::string("Objects/Vehicles/") + name + ".lwd"), &source, &error))
                << error;
            ASSERT_TRUE(LwoWrite_File(source.object, std::string("DATA/Objects/Vehicles/") + name + ".lwo", &error))
                << error;
        }
        WriteKartScene("Kart");
    }

    void TearDown() override
    {
        // Karts go while world still exists; the modules they were loaded through stop last.
        for (KhRaycastVehicle*& v : made)
            KhRaycastVehicle_Destroy(world, &v);
        KartTest::TearDown();
        Scene_Shutdown();
        Node_DestroyAll();
        FileSys_Shutdown();
    }

    void WriteConfig(const std::string& from = "", const std::string& to = "") { WriteKartConfig(from, to); }

    KhRaycastVehicle* Create(uint32_t flag = 0)
    {
        KhRaycastVehicle* v = KhRaycastVehicle_Create(kKartConfig, world, KhPick_GetSolver(), flag);
        if (v)
            made.push_back(v);
        return v;
    }

    // Declared before cwd, whose initialiser needs its path, and therefore destroyed after it.
    TempDir dir;
    ScopedWorkingDir cwd{dir.Path()};
    std::vector<KhRaycastVehicle*> made;
};
} // namespace test
