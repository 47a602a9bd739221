// The jukebox over the sample game's three tracks, copied into a working
// folder of its own: the discovery the start-up pays once, and a step to the
// next track and back with their pause and play.
#include "BenchFolder.h"

#include "Engine/Data/FileSys.h"
#include "Engine/Sound/Music.h"
#include "Engine/Sound/Sound.h"
#include "FrontEnd/Jukebox/Jukebox.h"
#include "Platform/Audio/Audio.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace
{
class JukeboxBenchSetup
{
public:
    JukeboxBenchSetup()
    {
        std::filesystem::copy(std::string(KILN_GAME_DIR) + "/Streams", "Streams",
                              std::filesystem::copy_options::recursive);
        FileSys_Init();
        Audio_SetPulledByCaller(1);
        Sound_Init();
        Music_Init();
    }
    ~JukeboxBenchSetup()
    {
        Jukebox_Shutdown();
        Music_Shutdown();
        Sound_Shutdown();
        Audio_SetPulledByCaller(0);
        FileSys_Shutdown();
    }

private:
    bench::ScopedWorkingFolder folder_;
};

void BM_JukeboxInit(benchmark::State& state)
{
    JukeboxBenchSetup setup;
    for (auto _ : state)
    {
        Jukebox_Init();
        if (Jukebox_GetTrackCount() != 3)
            state.SkipWithError("the sample tracks were not found");
        state.PauseTiming();
        Jukebox_Shutdown();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JukeboxInit)->Unit(benchmark::kMicrosecond);

// From the first track to the second and back, both started before.
void BM_JukeboxStep(benchmark::State& state)
{
    JukeboxBenchSetup setup;
    Jukebox_Init();
    Jukebox_SelectTrack(0);
    Jukebox_Play();
    Jukebox_NextTrack();
    Jukebox_PrevTrack();
    const JukeboxTrack* first = Jukebox_GetCurrentTrack();
    for (auto _ : state)
    {
        Jukebox_NextTrack();
        Jukebox_PrevTrack();
    }
    if (Jukebox_GetCurrentTrack() != first || !first->later || !first->later->started)
        state.SkipWithError("the steps did not go round");
}
BENCHMARK(BM_JukeboxStep)->Unit(benchmark::kMicrosecond);
} // namespace
