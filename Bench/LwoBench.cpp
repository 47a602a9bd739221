/*
 * Times loading a 20,000-triangle object from disk, once as read and once with its normals
 * computed as well. The object is made from a short text description and written into a working
 * folder before the clock starts, so the loop holds just the load, the optional smoothing and the
 * destruction.
 */
#include "BenchFolder.h"

#include "Engine/Data/FileSys.h"
#include "Scene/Lwo/Lwo.h"
#include "Tools/LwoShapes.h"
#include "Tools/LwoText.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace
{
// Reading the sample track of 20,000 triangles, made as the build makes it;
// and smoothing its normals.
void BM_LwoLoad(benchmark::State& state)
{
    bench::ScopedWorkingFolder folder;
    std::filesystem::create_directories("DATA/Tracks");
    LwoSource source;
    std::string error;
    if (!LwoText_Parse("clip asphalt.bmp\nsurface Road\n smoothing 30\n texture COLR asphalt.bmp uv main\n"
                       "track 20000 12 Road uv main\n",
                       &source, &error) ||
        !LwoWrite_File(source.object, "DATA/Tracks/Track.lwo", &error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    FileSys_Init();
    Lwo_Init();
    const bool normals = state.range(0) != 0;
    for (auto _ : state)
    {
        // The load name leaves out both the DATA folder and the extension: Tracks\Track finds the
        // DATA/Tracks/Track.lwo written above.
        LwoObject* object = Lwo_Load("Tracks\\Track", -1);
        if (!object)
        {
            state.SkipWithError("the track did not load");
            break;
        }
        if (normals)
            Lwo_ComputeNormals(object);
        benchmark::DoNotOptimize(object->polygonCount);
        // Destroyed in every pass, so loaded tracks don't pile up in memory; the time this takes
        // is counted too.
        Lwo_Destroy(&object);
    }
    state.SetItemsProcessed(state.iterations() * 20000);
    FileSys_Shutdown();
}
BENCHMARK(BM_LwoLoad)->ArgName("normals")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
