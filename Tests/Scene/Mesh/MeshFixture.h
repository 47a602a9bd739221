// The engine in a temporary working folder that holds a copy of the sample objects.
#pragma once

#include "../SceneFixture.h"
#include "Engine/Data/FileSys.h"
#include "Support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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

    // Copies the sample configuration or settings file compiled under the name
    // from the game folder's cache.
    static void CopySampleConfig(const char* name)
    {
        namespace fs = std::filesystem;
        char path[260];
        Cache_PathForName(path, sizeof path, name, 0, "cfb");
        std::string file = std::string("DATA/") + path;
        std::replace(file.begin(), file.end(), '\\', '/');
        fs::create_directories(fs::path(file).parent_path());
        fs::copy_file(fs::path(KILN_GAME_DIR) / file, file, fs::copy_options::overwrite_existing);
    }

    // The node tree drawn from an eye at (0, 1.5, -4) looking at the origin, in
    // one full viewport cleared to (10, 20, 30); the whole frame.
    std::vector<RwRGBA> RenderFromEye(Node* root)
    {
        Viewport* view = Camera_CreateViewportScaled(0, 0, 1, 1, 0.5f, 100.0f);
        view->clearColour = RwRGBA{10, 20, 30, 255};
        Node* eye = Node_Create(nullptr);
        const Vector3d from{0, 1.5f, -4}, at{0, -1.5f, 4}, up{0, 1, 0};
        Node_SetPosition(eye, &from);
        Node_SetOrientation(eye, &at, &up);
        Camera_MainUpdate(1);
        Camera_Clear(view, 1, 1);
        Camera_RenderSceneNested(view, root, eye);
        Camera_MainUpdate(0);
        Camera_Present();
        Node_Destroy(&eye);
        Camera_Destroy(&view);
        return Frame();
    }
};
} // namespace test
