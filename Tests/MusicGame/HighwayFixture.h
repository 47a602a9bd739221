// One player's highway built from the sample level on the started engine, in
// a copy of the game's data, with a notes file of the test's own; it can draw
// its view and write the frame as a PNG for a look.
#pragma once

#include "Engine/Data/Config.h"
#include "Interface/KiInterface.h"
#include "MusicGame/Player/MusicPlayer.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"
#include "Scene/SceneFixture.h"
#include "Support/Png.h"
#include "Support/TestSupport.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace test
{
constexpr const char* kSampleLevel = "Configs\\Levels\\M01_Cascade.cfg";

class HighwayTest : public SceneTest
{
protected:
    HighwayTest()
    {
        width_ = 640;
        height_ = 480;
    }

    void SetUp() override
    {
        std::filesystem::copy(std::string(KILN_GAME_DIR) + "/DATA", dir_ / "DATA",
                              std::filesystem::copy_options::recursive);
        cwd_ = std::make_unique<ScopedWorkingDir>(dir_.Path());
        SceneTest::SetUp();
        KiInterface_Init();
    }

    void TearDown() override
    {
        MusicPlayer_Destroy(&player_);
        KiInterface_Shutdown();
        SceneTest::TearDown();
        cwd_.reset();
    }

    // The sample level's highway over this notes file (a count line is added).
    void Load(const std::vector<std::string>& notes)
    {
        std::string text = std::to_string(notes.size()) + "\n";
        for (const std::string& line : notes)
            text += line + "\n";
        WriteFile("DATA/MusicGame/Cascade.txt", text);
        ConfigEntry* config = Config_Load(kSampleLevel);
        ASSERT_NE(config, nullptr);
        Config_SetSection(config, "LevelConfig");
        MusicPlayer_Init(&player_, 0);
        player_.camera = Camera_CreateViewportScaled(0.0f, 0.0f, 1.0f, 1.0f, 0.1f, 350.0f);
        MusicMain_LoadPlayerConfig(&player_, config, 0);
        Config_Release(config);
    }

    // Frames of the highway at the song position, without input.
    void Show(int32_t position, int frames = 1, float frameTime = 1.0f / 60.0f)
    {
        for (int i = 0; i < frames; ++i)
            MusicMain_UpdatePlayer(&player_, position, frameTime, 0);
    }

    // The player's view drawn as the game draws it.
    void Draw()
    {
        Camera_MainUpdate(1);
        Camera_Clear(player_.camera, 1, 1);
        float fov = 0.0f;
        Node* camera = AnimSet_GetClipCamera(player_.levelAnim, AnimSet_GetCurrentClipName(player_.levelAnim), 0, &fov);
        ASSERT_NE(camera, nullptr);
        Camera_SetFov(player_.camera, fov);
        Camera_RenderSceneNested(player_.camera, player_.root, camera);
        Camera_MainUpdate(0);
        Camera_Present();
    }

    // Writes the frame beside the test binary's working folder for a look.
    void WriteLook(const std::string& name)
    {
        std::vector<uint8_t> rgba;
        for (const RwRGBA& p : Frame())
            rgba.insert(rgba.end(), {p.red, p.green, p.blue, 255});
        const std::string folder = std::string(KILN_LOOK_DIR);
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(WritePng(folder + "/" + name, width_, height_, rgba));
    }

    // Where a world point falls on the screen, in pixels (x right, y down).
    bool Project(const Vector3d& point, float* x, float* y)
    {
        float fov = 0.0f;
        Node* camera = AnimSet_GetClipCamera(player_.levelAnim, AnimSet_GetCurrentClipName(player_.levelAnim), 0, &fov);
        Matrix view;
        Node_GetWorldMatrix(camera, &view);
        Vector3d d;
        Vec3_Sub(&d, &point, &view.pos);
        const float depth = Vec3_Dot(&d, &view.at);
        if (depth <= 0.0f)
            return false;
        // The view window is tan(fov) high, square pixels.
        const float pixels = 0.5f * height_ / (0.5f * std::tan(fov));
        *x = 0.5f * width_ + pixels * Vec3_Dot(&d, &view.right) / depth;
        *y = 0.5f * height_ - pixels * Vec3_Dot(&d, &view.up) / depth;
        return true;
    }

    TempDir dir_;
    std::unique_ptr<ScopedWorkingDir> cwd_;
    MusicPlayer player_{};
};
} // namespace test
