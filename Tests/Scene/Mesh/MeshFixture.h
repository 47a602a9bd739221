// The engine in a temporary working folder that holds a copy of the sample objects.
#pragma once

#include "../SceneFixture.h"
#include "Support/TestSupport.h"

#include <filesystem>

namespace test
{
class MeshFixture : public SceneTest
{
protected:
    TempDir dir;
    ScopedWorkingDir cwd{dir.Path()};

    void SetUp() override
    {
        namespace fs = std::filesystem;
        fs::create_directories("DATA/Objects");
        fs::copy(fs::path(KILN_GAME_DIR) / "DATA/Objects/Samples", "DATA/Objects/Samples", fs::copy_options::recursive);
        SceneTest::SetUp();
    }
};
} // namespace test
