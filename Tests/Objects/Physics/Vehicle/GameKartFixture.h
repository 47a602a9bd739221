// A copy of the game folder's data, the engine started on it and a physics
// world with line picks: where the sample kart is built from its files.
#pragma once

#include "../../../Scene/SceneFixture.h"
#include "../PhysicsFixture.h"
#include "KartFiles.h"

#include "Objects/Physics/Physics.h"
#include "Scene/Graph/Node.h"

#include <filesystem>
#include <string>

namespace test
{
class GameKartTest : public SceneTest
{
  protected:
    TempDir dir;
    ScopedWorkingDir cwd{dir.Path()};

    void SetUp() override
    {
        std::filesystem::copy(std::string(KILN_GAME_DIR) + "/DATA", "DATA",
                              std::filesystem::copy_options::recursive);
        SceneTest::SetUp();
        KhPhysics_Init();
        const uint32_t sizes[kKhSizeCount] = {64, 64, 64, 4};
        world = KhWorld_Create(sizes);
        KhPick_Create();
        parent = Node_Create(nullptr);
    }

    void TearDown() override
    {
        KhPhysics_Shutdown();
        Node_Destroy(&parent);
        SceneTest::TearDown();
    }

    KhWorld* world = nullptr;
    Node* parent = nullptr;
};
} // namespace test
