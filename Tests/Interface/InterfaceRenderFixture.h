// The engine started on a 640 by 480 (or another) offscreen window in a copy of the game's
// data, with the interface layer over it; the test's front end goes first.
#pragma once

#include "Interface/KiFrontEnd.h"
#include "Interface/KiInterface.h"
#include "Scene/SceneFixture.h"
#include "Support/TestSupport.h"

#include <filesystem>
#include <memory>
#include <string>

namespace test
{
class InterfaceRenderTest : public SceneTest
{
protected:
    void SetUp() override
    {
        std::filesystem::copy(std::string(KILN_GAME_DIR) + "/DATA", dir_ / "DATA",
                              std::filesystem::copy_options::recursive);
        cwd_ = std::make_unique<ScopedWorkingDir>(dir_.Path());
        width_ = screen_[0];
        height_ = screen_[1];
        SceneTest::SetUp();
        KiInterface_Init();
    }

    void TearDown() override
    {
        KiFrontEnd_Destroy(&fe_);
        KiInterface_Shutdown();
        SceneTest::TearDown();
        cwd_.reset();
    }

    int screen_[2] = {640, 480}; // a derived fixture may set another window size before SetUp
    TempDir dir_;
    std::unique_ptr<ScopedWorkingDir> cwd_;
    KiFrontEnd* fe_ = nullptr;
};
} // namespace test
