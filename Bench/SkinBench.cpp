// Skinned meshes: 100 instances of the sample arm, bent by their bones, drawn
// in one view; each draw sends the arm's bone matrices.
#include "BenchEngine.h"

#include "Kits/Graphics/World/RpWorld.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

namespace
{
// The arm's scene and object, and its weights where the engine's cache keeps them.
void CopyArm()
{
    namespace fs = std::filesystem;
    const fs::path game = KILN_GAME_DIR;
    fs::create_directories("DATA/Scenes");
    fs::copy(game / "DATA/Scenes/Skinned", "DATA/Scenes/Skinned", fs::copy_options::recursive);
    bench::CopyGameCacheFile("Scenes\\Skinned\\Arm.lwo", "bwl");
}

void BM_DrawSkinnedArms(benchmark::State& state)
{
    bench::ScopedEngine engine;
    if (!engine.Started())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    CopyArm();
    std::vector<Viewport*> views = bench::MakeViews(1, 200.0f);
    Node* root = Node_Create(nullptr);
    Node* eye = Node_Create(nullptr);
    const Vector3d from{0, 12, -70}, at{0, 0, 1}, up{0, 1, 0};
    Node_SetPosition(eye, &from);
    Node_SetOrientation(eye, &at, &up);
    std::vector<Scene*> arms;
    for (int i = 0; i < 100; ++i)
    {
        Node* place = Node_Create(root);
        const Vector3d at{float(i % 10) * 3 - 13.5f, float(i / 10) * 3 - 3, 0};
        Node_SetPosition(place, &at);
        Scene* arm = Scene_Load("Scenes\\Skinned\\Arm", place, 0);
        if (!arm)
        {
            state.SkipWithError("the arm did not load");
            return;
        }
        Scene_SetTime(arm, 0.01f * float(i));
        arms.push_back(arm);
    }
    bench::DrawFrame(views, root, eye); // programs and buffers are made on first use
    const RpAtomicDrawCounts before = *RpAtomicGetDrawCounts();
    for (auto _ : state)
        bench::DrawFrame(views, root, eye);
    const RpAtomicDrawCounts& after = *RpAtomicGetDrawCounts();
    const double drawn = double(state.iterations()) * 100;
    state.counters["bones/arm"] = double(after.boneUploads - before.boneUploads) / drawn;
    state.SetItemsProcessed(int64_t(drawn));
    for (Scene*& arm : arms)
        Scene_Destroy(&arm);
    Node_Destroy(&eye);
    Node_Destroy(&root);
}
BENCHMARK(BM_DrawSkinnedArms)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace
