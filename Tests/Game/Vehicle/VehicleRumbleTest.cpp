// A human's pad rumbles with its kart's rumble triggers: a virtual pad with
// motors, attached before the engine starts, recording what it is asked.
#include "VehicleObjectFixture.h"

#include "Game/FrontEndData/FrontEndData.h"
#include "Support/VirtualInput.h"

#include <algorithm>
#include <memory>

namespace test
{
namespace
{
class VehicleRumbleTest : public VehicleObjectTest
{
protected:
    void SetUp() override
    {
        VirtualInput_Init();
        pad = std::make_unique<VirtualPad>("Rumble Pad", true);
        VehicleObjectTest::SetUp();
    }

    void TearDown() override
    {
        VehicleObjectTest::TearDown();
        pad.reset();
    }

    // Frames of the driver's animation and the rumble; the strongest motor
    // strength asked while the state ran, and the calls after it ended.
    struct Felt
    {
        float strongest = 0.0f;
        int framesFelt = 0;
        int callsAfter = 0;
    };

    Felt Knock(GameObject* racer)
    {
        Felt felt;
        Vehicle_PlayAnimState(racer, kVehicleAnimHit);
        EXPECT_EQ(Vehicle_GetAnimState(racer), uint32_t(kVehicleAnimHit));
        for (int frame = 0; frame < 75; ++frame)
        {
            const bool running = Vehicle_GetAnimState(racer) == kVehicleAnimHit;
            const int before = pad->LastRumble().calls;
            Vehicle_UpdateDriverAnim(racer);
            Vehicle_UpdateRumble(racer);
            const VirtualPad::Rumble r = pad->LastRumble();
            if (r.calls == before)
                continue;
            EXPECT_EQ(r.low, r.high) << "both motors alike";
            if (running)
            {
                felt.strongest = std::max(felt.strongest, r.low / 65535.0f);
                ++felt.framesFelt;
            }
            else
                ++felt.callsAfter;
        }
        EXPECT_NE(Vehicle_GetAnimState(racer), uint32_t(kVehicleAnimHit)) << "the knock ended";
        return felt;
    }

    std::unique_ptr<VirtualPad> pad;
};

TEST_F(VehicleRumbleTest, AHumansPadFollowsTheKnocksRumbleAndStopsWithIt)
{
    ASSERT_TRUE(pad->Attached());
    GameObject* human = Create(0);
    ASSERT_NE(human, nullptr);
    ASSERT_NE(KiController_GetDevice(Vehicle_GetController(human), INPUT_PAD), nullptr);
    const Felt felt = Knock(human);
    // The trigger node's scale peaks at 1.9: a strength of 0.9, eased between keys.
    EXPECT_GT(felt.strongest, 0.6f);
    EXPECT_LE(felt.strongest, 0.9f + 1e-3f);
    EXPECT_GT(felt.framesFelt, 2);
    EXPECT_EQ(felt.callsAfter, 0);
}

TEST_F(VehicleRumbleTest, AComputersKartAndAKeyboardPlayerSendNone)
{
    GameObject* computer = Create(1);
    ASSERT_NE(computer, nullptr);
    const Felt byComputer = Knock(computer);
    EXPECT_EQ(byComputer.framesFelt + byComputer.callsAfter, 0);
    // The second player's slot has its own controller, whose pad is not
    // plugged in: keys only, and the first pad is not its.
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
        FrontEnd_GetData()->controllerOfSlot[slot] = static_cast<int32_t>(slot);
    GameObject* keys = Create(0);
    ASSERT_NE(keys, nullptr);
    const Felt byKeys = Knock(keys);
    EXPECT_EQ(byKeys.framesFelt + byKeys.callsAfter, 0);
}
} // namespace
} // namespace test
