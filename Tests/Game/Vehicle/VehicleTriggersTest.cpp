// The chassis set's triggers as the driver's animation runs them each frame:
// the wind's looping sound on "DRIVE" and the sparks fountain on "HIT".
#include "VehicleObjectFixture.h"

#include "Engine/Base/Memory.h"
#include "Engine/Core/Process.h"
#include "Scene/Anim/AnimTrigger.h"
#include "Scene/Batch/Particle.h"

#include <cmath>
#include <vector>

namespace test
{
namespace
{
// A process on the stack for the test's life, so that frames have a length.
class RunningProcess
{
public:
    RunningProcess()
    {
        Process* p = Process_Create();
        Process_SetUpdate(p, [](Process* self, float) { return self; });
        Process_Update(kFrame); // entered: a frame of no time
    }
    ~RunningProcess()
    {
        Process_SetUpdate(Process_GetCurrent(), [](Process*, float) -> Process* { return nullptr; });
        Process_Update(kFrame);
    }
    // A frame of the length, 0 as when paused.
    static void Frame(float dt = kFrame) { Process_Update(dt); }

    static constexpr float kFrame = 0.04f;
};

// The running instances of the definitions of one trigger type.
std::vector<AnimTriggerInstance*> Instances(uint32_t type)
{
    std::vector<AnimTriggerInstance*> found;
    int32_t count = 0;
    void** defs = Pool_ToArray(AnimTrigger_GetDefinitionPool(), &count);
    for (int32_t i = 0; i < count; ++i)
    {
        auto* def = static_cast<AnimTrigger*>(defs[i]);
        if (def->type != type || !def->instances)
            continue;
        int32_t n = 0;
        void** instances = Pool_ToArray(def->instances, &n);
        for (int32_t k = 0; k < n; ++k)
            found.push_back(static_cast<AnimTriggerInstance*>(instances[k]));
        Mem_Free(instances);
    }
    Mem_Free(defs);
    return found;
}

TEST_F(VehicleObjectTest, TheWindStartsAfterItsEventAndEasesWithTheNodesSpeed)
{
    Ground();
    RunningProcess process;
    GameObject* racer = Create(0);
    ASSERT_NE(racer, nullptr);
    Vehicle* v = VehicleOf(racer);
    Place(racer, {0.0f, 1.0f, 0.0f});
    v->speed = 30.0f;
    Vehicle_PlayAnimState(racer, kVehicleAnimDrive);
    ASSERT_EQ(Vehicle_GetAnimState(racer), uint32_t(kVehicleAnimDrive));
    // The clip's start fired the event: an instance, no voice yet.
    std::vector<AnimTriggerInstance*> winds = Instances(kAnimTriggerSound);
    ASSERT_EQ(winds.size(), 1u);
    EXPECT_EQ(winds[0]->voice, nullptr);
    std::vector<float> gains;
    for (int frame = 0; frame < 30; ++frame)
    {
        // Gathering speed.
        const Vector3d velocity = {0.0f, 0.0f, float(frame)};
        KhRigidBody_SetLinearVelocity(racer->body, &velocity);
        KhWorld_Step(world, RunningProcess::kFrame);
        RunningProcess::Frame();
        Vehicle_UpdateDriverAnim(racer);
        winds = Instances(kAnimTriggerSound);
        ASSERT_EQ(winds.size(), 1u) << frame;
        EXPECT_NE(winds[0]->voice, nullptr) << "playing from the frame after the event, " << frame;
        EXPECT_TRUE(std::isfinite(winds[0]->gain) && std::isfinite(winds[0]->pitch));
        gains.push_back(winds[0]->gain);
    }
    EXPECT_EQ(gains.front(), 0.0f) << "at a standstill";
    EXPECT_GT(gains.back(), gains[gains.size() / 2]) << "the gain eases up with the node's speed";
}

TEST_F(VehicleObjectTest, TheSparksEmitOnEveryFrameOfTheKnock)
{
    RunningProcess process;
    GameObject* racer = Create(0);
    ASSERT_NE(racer, nullptr);
    Vehicle_PlayAnimState(racer, kVehicleAnimHit);
    int emitting = 0, running = 0;
    const int32_t before = Particle_GetCount();
    // Paused, the set stands still and nothing emits.
    for (int frame = 0; frame < 5; ++frame)
    {
        RunningProcess::Frame(0.0f);
        AnimTrigger_UpdateSet(racer->animSet);
    }
    EXPECT_EQ(Particle_GetCount(), before) << "paused";
    for (int frame = 0; frame < 40 && Vehicle_GetAnimState(racer) == kVehicleAnimHit; ++frame)
    {
        const int32_t count = Particle_GetCount();
        RunningProcess::Frame();
        Vehicle_UpdateDriverAnim(racer);
        const bool live = !Instances(kAnimTriggerParticle).empty();
        running += live ? 1 : 0;
        emitting += live && Particle_GetCount() > count ? 1 : 0;
    }
    EXPECT_GT(Particle_GetCount(), before);
    EXPECT_GE(running, 5) << "half a second of sparks";
    EXPECT_GE(emitting, running - 1) << "every running frame, the first perhaps still";
}
} // namespace
} // namespace test
