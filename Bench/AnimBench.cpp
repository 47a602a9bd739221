// Scenes and animation sets: loading the sample map scene from its text and
// from its cache, posing a scene of 200 items, and advancing 16 vehicles' sets
// with their triggers.
#include "BenchEngine.h"

#include "Engine/Base/Pool.h"
#include "Engine/Core/Process.h"
#include "Engine/Data/FileSys.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Node.h"
#include "Tools/AnimSetSource.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Binary mode keeps the bytes exactly as given, which the compiled set needs as much as the scene
// texts. The stream is a temporary, so the file is flushed and closed by the end of the statement
// and can be loaded as soon as this returns.
void WriteFile(const char* path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The path starts from the source folder given at build time, since by the time of the copy the
// working folder is already the temporary one.
const std::string kMapScene = std::string(KILN_SOURCE_DIR) + "/Data/DATA/Scenes/Tracks/SampleMap.lws";

// A working folder holding the map scene as DATA/map.lws, the scene module started.
class SceneFolder
{
public:
    // folder_ is a member, so the working folder has changed before this body runs and the
    // relative DATA paths land in the temporary folder.
    explicit SceneFolder(bool cacheFolders)
    {
        std::filesystem::create_directory("DATA");
        std::filesystem::copy_file(kMapScene, "DATA/map.lws");
        FileSys_Init();
        if (cacheFolders)
            Cache_Init(6);
        Node_InitPool();
        Scene_Init();
        AnimSet_Init();
    }
    ~SceneFolder()
    {
        // The modules stop in the reverse order of their start, with the nodes destroyed in
        // between. folder_ goes after this body, so the files are still there while the modules
        // shut down.
        AnimSet_Shutdown();
        Scene_Shutdown();
        Node_DestroyAll();
        FileSys_Shutdown();
    }

private:
    bench::ScopedWorkingFolder folder_;
};

// Times loading and destroying together. Each scene is gone before the next load, so no more than
// one from this loop exists at a time.
void LoadMapEachTime(benchmark::State& state)
{
    for (auto _ : state)
    {
        Scene* scene = Scene_Load("map", nullptr, kSceneNoShare);
        if (!scene)
        {
            // SkipWithError only records the failure. A range-for loop over the state has to be
            // left by hand, hence the break.
            state.SkipWithError("the map scene did not load");
            break;
        }
        Scene_Destroy(&scene);
    }
}

void BM_SceneLoadText(benchmark::State& state)
{
    // Without cache folders no cache is written, so each load reads the text.
    SceneFolder folder(false);
    LoadMapEachTime(state);
}
BENCHMARK(BM_SceneLoadText);

void BM_SceneLoadCache(benchmark::State& state)
{
    SceneFolder folder(true);
    // This untimed load writes the cache. With the text then removed, the timed loads have nothing
    // but the cache to read, and a load that still needed the text would fail and be reported
    // instead of passing for a cached one.
    Scene* first = Scene_Load("map", nullptr, kSceneNoShare);
    Scene_Destroy(&first);
    std::filesystem::remove("DATA/map.lws");
    LoadMapEachTime(state);
}
BENCHMARK(BM_SceneLoadCache);

// Builds its own scene text, so the work per call is known: 200 items of 9 channels with 5 keys
// each, sampled at a time that moves on by a sixtieth of a second per iteration.
void BM_SceneSetTime(benchmark::State& state)
{
    SceneFolder folder(false);
    std::string text = "LWSC\n3\n\nPreviewFirstFrame 0\nPreviewLastFrame 300\nFramesPerSecond 30\n\n";
    for (int i = 0; i < 200; ++i)
    {
        text += "AddNullObject Item\nObjectMotion\nNumChannels 9\n";
        for (int c = 0; c < 9; ++c)
        {
            text += "Channel " + std::to_string(c) + "\n{ Envelope\n  5\n";
            // Values differ by channel and item, while key times run from 0 to 10 s, the 300
            // preview frames at 30 a second. For item 8, channel 2, key 3 the value is 3 * 3 + 1 =
            // 10 at 7.5 s.
            for (int k = 0; k < 5; ++k)
                text += "  Key " + std::to_string((c + 1) * k + i % 7) + " " + std::to_string(k * 2.5) + " 0\n";
            text += "  Behaviors 1 1\n}\n";
        }
        // Every fourth item, 50 of the 200, also gets a dissolve envelope rising from 0 to 1 over
        // the 10 s, so the timing covers more than motion.
        text += "EndMotion\n" + std::string(i % 4 ? "" : "ObjectDissolve (envelope)\n{ Envelope\n  2\n  Key 0 0\n  Key 1 10\n  Behaviors 1 1\n}\n") + "\n";
    }
    WriteFile("DATA/items.lws", text);
    Scene* scene = Scene_Load("items", nullptr, kSceneLoop);
    // An error set before the loop makes the library run no iterations, so the loop below needs no
    // test of its own.
    if (!scene || scene->itemCount != 200)
        state.SkipWithError("the scene of 200 items did not load");
    // The time is never wound back: after 600 iterations it passes the 10 s of keys, which is why
    // the scene is loaded with kSceneLoop.
    float t = 0.0f;
    for (auto _ : state)
    {
        t += 1.0f / 60.0f;
        benchmark::DoNotOptimize(Scene_SetTime(scene, t));
    }
    Scene_Destroy(&scene);
}
BENCHMARK(BM_SceneSetTime);

// The game's sound, glow texture and spark fountain copied into the working folder.
void CopyTriggerResources()
{
    // Each file keeps its relative path, so the names in the trigger strings find it. The folders
    // come first because copy_file does not create them.
    for (const char* file : {"DATA/Sounds/Anims/Horn.wav", "DATA/Textures/Anims/Glow.png"})
    {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::filesystem::copy_file(std::filesystem::path(KILN_GAME_DIR) / file, file);
    }
    bench::CopyGameCacheFile("Configs\\Particles\\Sparks.cfg", "cfb");
}

// The update of the benchmark's process while the sets are advancing: it hands the same process
// back, where Leave gives null.
Process* Stay(Process* process, float)
{
    return process;
}

Process* Leave(Process*, float)
{
    return nullptr;
}

// 16 vehicles' sets on the started engine, one frame of each per iteration.
// Each set: two clips of its chassis null and four wheel nulls, cross-fading
// half a second, with live triggers: a looping engine sound following the
// chassis speed, a head-lamp flare, sparks from a wheel and a rumble.
void BM_AnimSetUpdate(benchmark::State& state)
{
    // Remembers whether the driver was chosen here, so that a driver set by the user is respected
    // and only our own setting is removed at the end. This has to come before the engine starts.
    const bool ownAudio = !std::getenv("SDL_AUDIODRIVER");
    if (ownAudio)
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    bench::ScopedEngine engine;
    if (!engine.Started())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    // The engine object has switched to its own working folder by now, so the copies and the files
    // written below go there.
    CopyTriggerResources();
    std::string clip = "LWSC\n3\n\nPreviewFirstFrame 0\nPreviewLastFrame 60\nFramesPerSecond 30\n\n"
                       "AddNullObject Chassis\nObjectMotion\nNumChannels 6\n";
    // Channel c goes from 0 to c + 1 at 1 s and back to 0 at 2 s. The first and last keys agree,
    // so wrapping at the end of the 60 frames makes no jump.
    for (int c = 0; c < 6; ++c)
        clip += "Channel " + std::to_string(c) + "\n{ Envelope\n  3\n  Key 0 0 0\n  Key " + std::to_string(c + 1) +
                " 1 0\n  Key 0 2 0\n  Behaviors 1 1\n}\n";
    clip += "EndMotion\n\n";
    for (int w = 0; w < 4; ++w)
        clip += "AddNullObject Wheel\nObjectMotion\nNumChannels 4\nChannel 3\n{ Envelope\n  2\n  Key 0 0 0\n"
                "  Key 12 2 0\n  Behaviors 1 1\n}\nEndMotion\nParentItem 10000000\n\n";
    WriteFile("DATA/bounce.lws", clip);
    // Each trigger string is used both where the trigger is declared and in its events, so keeping
    // it in one variable makes the two spellings identical.
    const std::string engineSound = "&Sound_Sounds\\Anims\\Horn.wav,Looping3D,0-10,5-20,20000-8000";
    const std::string lamp = "&Flare_Textures\\Anims\\Glow.png,Lamp,0.5";
    const std::string sparks = "&Particle_Configs\\Particles\\Sparks.cfg";
    const std::string rumble = "&Rumble_0.5,0.8,0.3";
    std::string bytes, error;
    // Both clips play the same motion file. Sound and lamp have events in both, sparks only in
    // Drive and rumble only in Jump, so a switch changes which triggers have work.
    AnimSetSource_CompileText("clip Drive bounce blend=0.5\nclip Jump bounce flags=8 blend=0.5\n"
                              "trigger " + engineSound + "\ntrigger " + lamp + "\ntrigger " + sparks + "\ntrigger " +
                                  rumble + "\n"
                                  "event Drive " + engineSound + " 0 0 2\nevent Jump " + engineSound + " 0 0 2\n"
                                  "event Drive " + lamp + " 0 0 2\nevent Jump " + lamp + " 0 0 2\n"
                                  "event Drive " + sparks + " 1 0.5 1.5\nevent Jump " + rumble + " 2 0.2 0.4\n",
                              &bytes, &error);
    WriteFile("DATA/vehicle.atf", bytes);
    Process* process = Process_Create();
    Process_SetUpdate(process, Stay);
    // The same step that AnimSet_Advance is given below; keep the two equal.
    process->frameTime = 1.0f / 60.0f;
    Node* root = Node_Create(nullptr);
    // Only the first set is read from the file; the other 15 are cloned from it once it has passed
    // the checks. All hang from the one root.
    std::vector<AnimSet*> sets{AnimSet_ReadFile(nullptr, "vehicle.atf", root)};
    // Clip and trigger counts alone are not enough: a trigger without a callback would do no work
    // and make the timing look better than it is, so each callback is tested as well.
    bool live = sets[0] && AnimSet_GetClipCount(sets[0]) == 2 && sets[0]->triggerCount == 4;
    for (uint32_t t = 0; live && t < sets[0]->triggerCount; ++t)
        live = sets[0]->triggers[t].callback != nullptr;
    if (!live)
        state.SkipWithError("the vehicle set or its triggers did not load");
    for (int v = 1; live && v < 16; ++v)
        sets.push_back(AnimSet_Clone(sets[0], root));
    uint32_t frame = 0;
    for (auto _ : state)
    {
        if (!live)
            break;
        ++frame;
        for (size_t v = 0; v < sets.size(); ++v)
        {
            // Each set switches every 90 frames, and the offset of 7 keeps any two from switching
            // in the same frame: set 0 at frame 90, set 1 at 83. A fade of half a second lasts 30
            // frames, so about a third of the updates blend two clips. The first letter tells
            // Drive, clip 0, from Jump, clip 1.
            if ((frame + v * 7) % 90 == 0)
                AnimSet_SwitchClip(sets[v], AnimSet_GetCurrentClipName(sets[v])[0] == 'D' ? 1 : 0);
            AnimSet_Advance(sets[v], 1.0f / 60.0f, kAnimEndWrap);
        }
        // The rest of the game frame: the sparks age, the flares are drawn and go.
        state.PauseTiming();
        Particle_UpdateAll(1.0f / 60.0f);
        QuadBatch_Reset();
        state.ResumeTiming();
    }
    // Read before the sets are destroyed. It shows how many particles were alive at the end, a
    // check that the spark trigger really ran.
    state.counters["particles"] = static_cast<double>(Pool_GetCount(Particle_GetPool()));
    for (AnimSet*& set : sets)
        AnimSet_Destroy(&set);
    Node_Destroy(&root);
    // The process gets its last update while the engine is still up, since the engine object is
    // destroyed only when the function returns.
    Process_SetUpdate(process, Leave);
    Process_Update(0.0f);
    if (ownAudio)
        unsetenv("SDL_AUDIODRIVER");
}
BENCHMARK(BM_AnimSetUpdate);
} // namespace
