#include "BenchGame.h"

#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "FrontEnd/InGameMenu/InGameMenu.h"
#include "Game/Data/GameData.h"
#include "Kits/Graphics/Core/RwCore.h"
#include "MusicGame/Notes/MusicNotes.h"
#include "MusicGame/Player/MusicPlayer.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Scene/Graph/Camera.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace
{
using bench::kFrame;
using bench::LoadedGame;

constexpr int kSongNotes = 2000;
constexpr int32_t kNoteGap = 20; // milliseconds: a lane every 100 ms, more than its twenty slots hold

// A notes file of a note every 20 ms across the five lanes in turn, every
// seventh with a sustain and every fifth playable without a strum.
void WriteDenseNotes(const char* path, int notes)
{
    std::ofstream out(path, std::ios::trunc);
    out << notes << "\n";
    for (int i = 0; i < notes; ++i)
        out << 1000 + i * kNoteGap << ":" << (1 << (i % kMusicStrings)) << ":" << (i % 7 == 0 ? 400 : 0)
            << (i % 5 == 0 ? ":1" : "") << "\n";
}

// One player's frame on the sample level's highway as the song plays: the
// animations, the guitar placed, the input judged and the notes of full
// lanes shown; notes pass unplayed, so each is missed on its way.
void BM_MusicPlayerUpdate(benchmark::State& state)
{
    LoadedGame game;
    if (!game.Started())
    {
        state.SkipWithError("no game");
        return;
    }
    std::filesystem::create_directories("DATA/MusicGame");
    WriteDenseNotes("DATA/MusicGame/Cascade.txt", kSongNotes);
    ConfigEntry* config = Config_Load("Configs\\Levels\\M01_Cascade.cfg");
    Config_SetSection(config, "LevelConfig");
    MusicPlayer player;
    MusicPlayer_Init(&player, 0);
    MusicMain_LoadPlayerConfig(&player, config, 0);
    Config_Release(config);
    if (player.noteCount != kSongNotes || !player.slots[0][0].noteAnim)
    {
        state.SkipWithError("the sample highway did not load");
        return;
    }
    const int32_t end = 1000 + kSongNotes * kNoteGap;
    int32_t pos = 0;
    uint32_t shown = 0;
    for (auto _ : state)
    {
        pos += 16;
        if (pos > end)
        {
            state.PauseTiming();
            MusicPlayer_Reset(&player);
            pos = 0;
            state.ResumeTiming();
        }
        MusicMain_UpdatePlayer(&player, pos, kFrame, 1);
        shown += player.slots[4][kMusicSlotsPerString - 1].note != nullptr;
    }
    benchmark::DoNotOptimize(shown);
    MusicPlayer_Destroy(&player);
}
BENCHMARK(BM_MusicPlayerUpdate)->Unit(benchmark::kMicrosecond);

// A notes file of 10,000 lines read through the engine's file functions.
void BM_NotesLoad(benchmark::State& state)
{
    bench::ScopedWorkingFolder folder;
    std::filesystem::create_directories("DATA/MusicGame");
    WriteDenseNotes("DATA/MusicGame/Long.txt", 10000);
    FileSys_Init();
    uint32_t total = 0;
    for (auto _ : state)
    {
        MusicNote* notes = nullptr;
        total += MusicNotes_Load("MusicGame\\Long.txt", 150, &notes);
        MusicNotes_Free(&notes);
    }
    if (total != 10000u * uint32_t(state.iterations()))
        state.SkipWithError("the notes did not all read");
    FileSys_Shutdown();
}
BENCHMARK(BM_NotesLoad)->Unit(benchmark::kMicrosecond);

// The sample pause menu's page: its update (the volume sliders' callback)
// and its drawing, presented and waited for.
void BM_InGameMenuFrame(benchmark::State& state)
{
    LoadedGame game;
    if (!game.Started())
    {
        state.SkipWithError("no game");
        return;
    }
    NamedCallbacks_Init();
    InGameMenu_RegisterCallbacks();
    InGameMenu* menu = InGameMenu_Load("configs\\ingamemenu.cfg");
    if (!menu || !InGameMenu_SelectByName(menu, "pauseMenuMain", 1))
    {
        state.SkipWithError("the sample pause menu did not load");
        return;
    }
    InGameMenu_SetActive(menu, 1, 1);
    Game_SetFrameTime(kFrame);
    for (auto _ : state)
    {
        InGameMenu_Update(menu);
        Camera_MainUpdate(1);
        InGameMenu_Render(menu);
        Camera_MainUpdate(0);
        Camera_Present();
        RwEngineFinish();
    }
    InGameMenu_Free(&menu);
    NamedCallbacks_Shutdown();
}
BENCHMARK(BM_InGameMenuFrame)->Unit(benchmark::kMicrosecond);
} // namespace
