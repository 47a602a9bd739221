// The vehicle object made around a built kart: its definition, its
// controller for a human and a computer, and what fails cleanly.
#include "VehicleObjectFixture.h"

#include <filesystem>

namespace test
{
namespace
{
// Racer made without the computer flag, so the human path runs. The object's node, body and
// animation set must be the built kart's own, not other ones of equal content, which is why
// pointers are compared.
TEST_F(VehicleObjectTest, CreationFillsTheDefinitionAndResets)
{
    GameObject* racer = Create(0);
    ASSERT_NE(racer, nullptr);
    const Vehicle* v = VehicleOf(racer);
    EXPECT_TRUE(Vehicle_IsVehicle(racer));
    EXPECT_EQ(racer->node, KhVehicle_GetRootNode(v->khVehicle));
    EXPECT_EQ(racer->body, KhVehicle_GetChassis(v->khVehicle));
    EXPECT_EQ(racer->animSet, KhVehicle_GetChassisAnim(v->khVehicle));
    EXPECT_NE(racer->animSet, nullptr);
    EXPECT_EQ(racer->collisionGroup, 2u);
    EXPECT_EQ(racer->gameTag, 1u);
    EXPECT_EQ(racer->definitionWord, kObjectDefinitionHits);
    EXPECT_EQ(v->damage, 100.0f);
    EXPECT_EQ(v->animState, uint32_t(kVehicleAnimNone));
    EXPECT_EQ(v->player, reinterpret_cast<Player*>(&racers[0]));
    EXPECT_EQ(v->driveState, uint32_t(kVehicleHuman));
    ASSERT_NE(v->controller, nullptr);
    for (uint32_t a : {kVehicleActionTurnLeft, kVehicleActionAccelerate, kVehicleActionRescue, kVehicleActionHorn})
        EXPECT_NE(v->actions[a], nullptr) << a;
}

TEST_F(VehicleObjectTest, AComputerHasEightForcedActions)
{
    GameObject* racer = Create(1);
    ASSERT_NE(racer, nullptr);
    const Vehicle* v = VehicleOf(racer);
    EXPECT_EQ(v->driveState, uint32_t(kVehicleComputer));
    EXPECT_EQ(v->isComputer, 1u);
    uint32_t found = 0;
    // Actions that were not bound stay null, so counting the non-null ones gives the number the
    // computer got.
    for (uint32_t a = 0; a < kVehicleActionCount; ++a)
        found += v->actions[a] ? 1 : 0;
    EXPECT_EQ(found, 8u);
}

// Frames of the whole vehicle update on the flat ground.
void Drive(GameObject* racer, KhWorld* world, int frames)
{
    // The kart is updated before the world steps and its ground is checked after, so each check
    // sees the position that step produced. At 0.04 s a step, 50 frames are two seconds.
    for (int i = 0; i < frames; ++i)
    {
        Vehicle_Update(racer, nullptr, 0);
        KhWorld_Step(world, 0.04f);
        Vehicle_CheckGround(racer, 1);
    }
}

TEST_F(VehicleObjectTest, WithoutActionsOrAChassisSetAKartStaysInert)
{
    Ground();
    const struct
    {
        const char* controls; // none: no controller file at all
        const char* kart;
    } cases[] = {
        {"KiController {\n Actions {\n FeUp = Keyboard, Up\n }\n}\n", kKart},
        {nullptr, kKart},
        {nullptr, kKartNoSet},
    };
    for (const auto& c : cases)
    {
        // The first case writes a controller file, and the next two need none at all, so the
        // folder is emptied before each case.
        std::filesystem::remove_all("DATA/Configs/Controller");
        if (c.controls)
            WriteConfigFile("Configs\\Controller\\ControllerPC_1.cfg", c.controls);
        // Create takes the slot from the list's size, so clearing it gives each case slot 0 again.
        // It also drops the record that points at the racer destroyed in the round before.
        racers.clear();
        GameObject* racer = Create(0, c.kart);
        ASSERT_NE(racer, nullptr) << c.kart;
        Place(racer, {0.0f, 1.0f, 0.0f});
        const Vehicle* v = VehicleOf(racer);
        for (uint32_t a = 0; a < kVehicleActionCount; ++a)
            EXPECT_EQ(v->actions[a], nullptr) << a;
        Drive(racer, world, 50);
        EXPECT_EQ(v->steer, 0.0f);
        EXPECT_EQ(v->throttle, 0.0f);
        EXPECT_LT(v->speed, 1.0f) << "nothing drives it";
        // Clearing the list does not destroy the object, so it is done here while the pointer is
        // still known.
        Object_Destroy(racer);
    }
}

TEST_F(VehicleObjectTest, AConfigurationThatDoesNotBuildMakesNoVehicle)
{
    EXPECT_EQ(Create(0, "Configs\\Vehicles\\Missing.cfg"), nullptr);
    // A null result alone would not show a half-made object left behind; the empty pool does.
    EXPECT_EQ(Pool_GetCount(pool), 0u);
}
} // namespace
} // namespace test
