// The interface layer started over the engine modules it reads (files,
// configuration, input, sound lists, text) in a working folder of its own,
// with input values set by hand and a process clock stepped by the test.
#pragma once

#include "Engine/Core/App.h"
#include "Engine/Core/Process.h"
#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Data/LocalText.h"
#include "Engine/Data/VariableList.h"
#include "Engine/Input/Input.h"
#include "Engine/Sound/Music.h"
#include "Engine/Sound/Sound.h"
#include "Engine/Sound/SoundList.h"
#include "Interface/KiFrontEnd.h"
#include "Interface/KiInterface.h"
#include "Platform/Audio/Audio.h"
#include "Support/TestSupport.h"
#include "Tools/ConfigSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace test
{
// Compiles a configuration source to where Config_Load finds the name.
inline void WriteInterfaceConfig(const char* name, const std::string& source)
{
    std::vector<ConfigSourceEntry> entries;
    std::string error;
    ASSERT_TRUE(ConfigSource_Parse(source, &entries, &error)) << error;
    char path[64];
    Cache_PathForName(path, sizeof path, name, 0, "cfb");
    std::string file = std::string("DATA/") + path;
    for (char& c : file)
        c = c == '\\' ? '/' : c;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    ASSERT_TRUE(ConfigSource_Write(entries, file.c_str()));
}

// The texts that the callback "Test_Event" was called with, in order.
inline std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

inline uint32_t RecordEvent(VariableList* args, void*, KiFrontEnd*)
{
    const char* text = Variable_GetString(VariableList_GetAt(args, 0));
    Events().push_back(text ? text : "?");
    return 0;
}

class InterfaceTest : public ::testing::Test
{
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override
    {
        cwd_ = std::make_unique<ScopedWorkingDir>(dir_.Path());
        std::filesystem::create_directories("DATA");
        App_InitGlobals();
        App_InitRecord();
        App_SetScreenSize(640, 480);
        FileSys_Init();
        if (!gameData_.empty())
            for (const char* folder : {"DATA", "Streams"})
                std::filesystem::copy(gameData_ + "/" + folder, folder, std::filesystem::copy_options::recursive);
        Cache_Init(gameData_.empty() ? 1 : 6); // the game's data is built for 64 cache folders
        Config_Init();
        Process_Init();
        // The input devices are made once a process and stay.
        Input_Init();
        ClearInput();
        LocalText_Init();
        Audio_SetPulledByCaller(1);
        Sound_Init();
        SoundList_Init();
        Music_Init();
        KiInterface_Init();
    }

    void TearDown() override
    {
        KiInterface_Shutdown();
        Music_Shutdown();
        SoundList_Shutdown();
        Sound_Shutdown();
        Audio_SetPulledByCaller(0);
        LocalText_Shutdown();
        ClearInput();
        FileSys_Shutdown();
        cwd_.reset();
    }

    static InputDevice* Keyboard() { return Input_GetDevice(INPUT_KEYBOARD, 0); }
    static InputDevice* Mouse() { return Input_GetDevice(INPUT_MOUSE, 0); }

    static void ClearInput()
    {
        for (InputDevice* d : {Keyboard(), Mouse()})
            if (d)
            {
                std::memset(d->current, 0, sizeof d->current);
                std::memset(d->previous, 0, sizeof d->previous);
            }
    }

    // The next frame: the clock moves on and this frame's inputs become last frame's.
    static void Frame(float dt = kFrame, std::vector<InputDevice*> more = {})
    {
        Process_Update(dt);
        more.push_back(Keyboard());
        more.push_back(Mouse());
        for (InputDevice* d : more)
            std::memcpy(d->previous, d->current, sizeof d->current);
    }

    static void Key(uint32_t code, bool down) { Keyboard()->current[code] = down ? 1.0f : 0.0f; }

    static void WriteConfig(const char* name, const std::string& source) { WriteInterfaceConfig(name, source); }

    // A front end of one configuration source, loaded and not yet ticked.
    static KiFrontEnd* LoadFrontEnd(const std::string& source, const char* name = "Configs\\Interface\\Test.cfg")
    {
        WriteConfig(name, source);
        KiFrontEnd* fe = KiFrontEnd_Create();
        EXPECT_NE(fe, nullptr);
        EXPECT_EQ(KiFrontEnd_Load(fe, name), 1);
        return fe;
    }

    std::string gameData_; // a working folder whose DATA the test starts with
    TempDir dir_;
    std::unique_ptr<ScopedWorkingDir> cwd_;
};
} // namespace test
