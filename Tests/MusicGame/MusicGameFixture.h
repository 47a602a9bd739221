// The music game's process on the started game, over a copy of the built
// game data: sound pulled by the test (each frame mixes its own share of
// the song, so song positions follow the frames exactly), input set on the
// devices by hand, the process's update and render driven frame by frame.
#pragma once

#include "FrontEnd/FrontEndFixture.h"

#include "Engine/Sound/Music.h"
#include "FrontEnd/InGameMenu/InGameMenu.h"
#include "FrontEnd/Loading/LoadingScreen.h"
#include "Game/Data/GameData.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "MusicGame/Main/MusicMain.h"
#include "MusicGame/Player/MusicPlayer.h"
#include "Platform/Audio/Audio.h"
#include "Scene/Batch/QuadBatch.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace test
{
constexpr const char* kTestLevel = "Configs\\Levels\\Test.cfg";
constexpr uint32_t kMixRate = 44100;

class MusicGameTest : public FrontEndTest
{
protected:
    void SetUp() override
    {
        Audio_SetPulledByCaller(1);
        FrontEndTest::SetUp();
        data_ = FrontEnd_GetData();
    }

    void TearDown() override
    {
        Stop();
        FrontEndTest::TearDown();
        Audio_SetPulledByCaller(0);
    }

    // A level of the sample's highway, song and screens, with keys of its own
    // ("Key = value" lines) in place of the sample's.
    static void WriteLevel(const std::string& keys)
    {
        std::ifstream sample(std::string(KILN_DATA_SOURCE_DIR) + "/DATA/Configs/Levels/M01_Cascade.cfg");
        std::string source, line;
        while (std::getline(sample, line))
        {
            const size_t equals = line.find(" = ");
            const std::string key = equals == std::string::npos ? "" : line.substr(line.find_first_not_of(' '));
            const std::string name = key.substr(0, key.find(' '));
            if (!name.empty() && keys.find(name + " = ") != std::string::npos)
                continue;
            if (line == "}")
                source += keys + "\n";
            source += line + "\n";
        }
        WriteConfigFile(kTestLevel, source);
    }

    // A song of that many seconds of a quiet tone, at Streams/Songs/NAME.wav.
    static void WriteSong(const char* name, double seconds)
    {
        const uint32_t frames = uint32_t(seconds * 22050);
        std::string bytes = "RIFF....WAVEfmt ";
        auto u32 = [&](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
        u32(16), u16(1), u16(1), u32(22050), u32(44100), u16(2), u16(16);
        bytes += "data";
        u32(frames * 2);
        for (uint32_t f = 0; f < frames; ++f)
            u16(uint16_t(int16_t(2000.0 * std::sin(f * 0.05))));
        const uint32_t riff = uint32_t(bytes.size() - 8);
        std::memcpy(&bytes[4], &riff, 4);
        WriteFile(std::string("Streams/Songs/") + name + ".wav", bytes);
    }

    void Start(uint32_t players = 1, const char* level = kTestLevel)
    {
        Game_SetHumanPlayerCount(players);
        RaceSetup_SetLevel(level, 0);
        process_ = MusicMain_Create(0);
        ASSERT_NE(process_, nullptr);
        MusicMain_Init(process_);
        state_ = MusicMain_GetState();
        ASSERT_NE(state_, nullptr);
    }

    void Stop()
    {
        if (!process_)
            return;
        MusicMain_Shutdown(process_);
        LoadingScreen_End();
        process_ = nullptr;
        state_ = nullptr;
    }

    // One frame: the sound device's share of it, the update, then the
    // render as the process stack runs it. The update's result.
    Process* Frame(float dt = kFrame)
    {
        std::vector<int16_t> out(2 * size_t(std::lround(dt * kMixRate)) + 2);
        Audio_Mix(out.data(), uint32_t(out.size() / 2));
        Sound_Update(dt);
        if (beforeUpdate)
            beforeUpdate();
        Process* next = MusicMain_Update(process_, dt);
        Camera_MainUpdate(1);
        MusicMain_Render(process_);
        Camera_MainUpdate(0);
        QuadBatch_Reset();
        ClearInput();
        return next;
    }

    void Frames(int n, float dt = kFrame)
    {
        for (int i = 0; i < n; ++i)
            Frame(dt);
    }

    // The level-start screen's Play, pressed with the player's key.
    void PressPlay()
    {
        Frames(30); // the screen comes in
        PressKey(kKeyReturn);
        Frame();
        Frames(2);
    }

    // Escape opens the pause menu; the press is let go the frame after.
    void Pause()
    {
        PressKey(kKeyEscape);
        Frame();
        Frame();
        ASSERT_EQ(InGameMenu_IsActive(state_->pauseMenu), 1);
    }

    // Picks the pause menu's item of that name with the keys and selects it;
    // the update's result.
    Process* Choose(const char* item)
    {
        InGameMenuPage* page = InGameMenu_GetCurrentPage(state_->pauseMenu);
        while (page->cursor < InGameMenu_FindItemIndex(page, item))
        {
            PressKey(kKeyDown);
            Frame();
        }
        PressKey(kKeyReturn);
        return Frame();
    }

    MusicPlayer& Player(uint32_t i = 0) const { return state_->players[i]; }
    int32_t Position() const { return state_->song ? Music_GetPositionMs(state_->song) : -1; }

    Process* process_ = nullptr;
    const MusicMainState* state_ = nullptr;
    std::function<void()> beforeUpdate; // each frame, once its sound has played
};
} // namespace test
