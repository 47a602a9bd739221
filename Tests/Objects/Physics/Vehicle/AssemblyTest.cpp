// The sample kart assembled from its configuration, refused when the
// configuration is not whole, and driven through the wrapper's controls.
#include "KartFixture.h"

#include "Engine/Config.h"
#include "Engine/FileSys.h"
#include "Engine/Pool.h"
#include "Objects/Physics/Vehicle/VehicleWrapper.h"
#include "Platform/Files.h"
#include "Scene/Node.h"
#include "Scene/Lwo.h"
#include "Support/TestSupport.h"
#include "Tools/ConfigSource.h"
#include "Tools/LwoText.h"
#include "Tools/LwoWrite.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace test
{
namespace
{
const char* const kConfig = "Configs\\Vehicles\\Kart.cfg";

// The sample kart's scene nulls, x mirrored as the scene has them.
const std::map<std::string, Vector3d> kKartNulls = {
    {"LFrontAxleTop", {-0.55f, 0, 0.55f}},   {"RFrontAxleTop", {0.55f, 0, 0.55f}},
    {"LRearAxleTop", {-0.55f, 0, -0.55f}},   {"RRearAxleTop", {0.55f, 0, -0.55f}},
    {"LFWheel", {-0.55f, -0.25f, 0.55f}},    {"RFWheel", {0.55f, -0.25f, 0.55f}},
    {"LRWheel", {-0.55f, -0.25f, -0.55f}},   {"RRWheel", {0.55f, -0.25f, -0.55f}},
};

// Every null faces +z with y up.
int FindNull(void* context, const char* name, Vector3d* position, Vector3d* at, Vector3d* up)
{
    auto* nulls = static_cast<std::map<std::string, Vector3d>*>(context);
    auto it = nulls->find(name);
    if (it == nulls->end())
        return 0;
    *position = it->second;
    if (at)
        *at = {0, 0, 1};
    if (up)
        *up = {0, 1, 0};
    return 1;
}

std::string Source(const std::string& relative)
{
    return test::ReadFile(std::string(KILN_DATA_SOURCE_DIR) + "/DATA/" + relative);
}

class AssemblyTest : public KartTest
{
  protected:
    void SetUp() override
    {
        std::filesystem::create_directories("DATA/Objects/Vehicles");
        FileSys_Init();
        Cache_Init(6);
        Config_Init();
        Lwo_Init();
        KartTest::SetUp();
        for (const char* name : {"KartChassis", "KartWheel"})
        {
            LwoSource source;
            std::string error;
            ASSERT_TRUE(LwoText_Parse(Source(std::string("Objects/Vehicles/") + name + ".lwd"), &source, &error))
                << error;
            ASSERT_TRUE(LwoWrite_File(source.object, std::string("DATA/Objects/Vehicles/") + name + ".lwo", &error))
                << error;
        }
        nulls = kKartNulls;
    }

    void TearDown() override
    {
        for (KhRaycastVehicle*& v : made)
            KhRaycastVehicle_Destroy(world, &v);
        KartTest::TearDown();
        FileSys_Shutdown();
    }

    // The sample configuration with one text replaced, compiled to where it loads from.
    void WriteConfig(const std::string& from = "", const std::string& to = "")
    {
        std::string text = Source("Configs/Vehicles/Kart.cfg");
        if (!from.empty())
        {
            size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        std::vector<ConfigSourceEntry> entries;
        std::string error;
        ASSERT_TRUE(ConfigSource_Parse(text, &entries, &error)) << error;
        char cache[64];
        Cache_PathForName(cache, sizeof cache, kConfig, 0, "cfb");
        char path[256];
        FsPath_Resolve((std::string("DATA\\") + cache).c_str(), path, sizeof path);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(ConfigSource_Write(entries, path));
    }

    KhRaycastVehicle* Create(uint32_t flag = 0)
    {
        KhVehicleNulls lookup = {FindNull, &nulls};
        KhRaycastVehicle* v = KhRaycastVehicle_Create(kConfig, world, KhPick_GetSolver(), flag, &lookup);
        if (v)
            made.push_back(v);
        return v;
    }

    KhRaycastVehicle* Placed(float z = 0)
    {
        KhRaycastVehicle* v = Create();
        if (v)
        {
            const Vector3d at = {0, 0.45f, z};
            KhRigidBody_SetPosition(KhRaycastVehicle_GetChassisBody(v), &at);
        }
        return v;
    }

    static float ForwardSpeed(KhRaycastVehicle* v)
    {
        Vector3d velocity;
        KhRigidBody_GetLinearVelocity(KhRaycastVehicle_GetChassisBody(v), &velocity);
        return velocity.z;
    }

    TempDir dir;
    ScopedWorkingDir cwd{dir.Path()};
    std::map<std::string, Vector3d> nulls;
    std::vector<KhRaycastVehicle*> made;
};
} // namespace

TEST_F(AssemblyTest, TheSampleKartDrivesLikeAKart)
{
    WriteConfig();
    Ground();
    KhRaycastVehicle* v = Placed(-300);
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(KhRaycastVehicle_GetMaxSteeringAngle(v), 0.5235988f, 1e-6f);
    EXPECT_NEAR(KhRaycastVehicle_GetMaxSpeedFullSteeringAngle(v), 10.0f, 1e-4f);
    EXPECT_EQ(KhRaycastVehicle_GetWheelCount(v), 4u);
    EXPECT_EQ(KhRaycastVehicle_GetGearCount(v), 2u);
    EXPECT_EQ(KhRaycastVehicle_GetWheelBody(v, 4), nullptr);
    EXPECT_FLOAT_EQ(KhRaycastVehicle_GetMaxDisplayRPM(v), 7000);
    EXPECT_FLOAT_EQ(KhRigidBody_GetMass(KhRaycastVehicle_GetChassisBody(v)), 150);

    float at3 = 0;
    for (int frame = 0; frame < 15 * 25; ++frame)
    {
        KhRaycastVehicle_SetControls(v, 0, -1, 0, 0);
        KhWorld_Step(world, 0.04f);
        if (frame == 3 * 25)
            at3 = ForwardSpeed(v);
    }
    EXPECT_GT(at3, 12.0f);
    EXPECT_NEAR(ForwardSpeed(v), 25.0f, 2.0f);
    EXPECT_LE(KhRaycastVehicle_GetSpeedMph(v), 61.0f) << "MaxSpeed cuts the throttle";
    EXPECT_EQ(KhRaycastVehicle_GetGearNumber(v), 2);
    EXPECT_GT(KhRaycastVehicle_GetEngineRPM(v), 4000);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(KhRaycastVehicle_IsWheelInContact(v, i));
        Vector3d point, normal;
        KhRaycastVehicle_GetWheelContactNormal(v, i, &normal);
        EXPECT_NEAR(normal.y, 1.0f, 1e-4f);
        EXPECT_NEAR(KhRaycastVehicle_GetWheelContactPoint(v, i, &point)->y, 0.0f, 1e-3f);
        // The wheel bodies follow their wheels.
        Vector3d wheel;
        KhRigidBody_GetPosition(KhRaycastVehicle_GetWheelBody(v, i), &wheel);
        EXPECT_NEAR(wheel.y, 0.15f, 0.02f) << i;
    }

    // Brake to a stop, then holding the brake backs it up.
    for (int frame = 0; frame < 8 * 25; ++frame)
    {
        KhRaycastVehicle_SetControls(v, 0, 1, 0, 0);
        KhWorld_Step(world, 0.04f);
    }
    EXPECT_TRUE(KhRaycastVehicle_IsReversing(v));
    EXPECT_LT(ForwardSpeed(v), -1.0f);
}

TEST_F(AssemblyTest, AnIncompleteVehicleIsRefused)
{
    const struct
    {
        const char* from;
        const char* to;
    } cases[] = {
        {"Wheel3AttachedToAxle = 1", "Wheel3AttachedToAxle = 2"},
        {"Wheel2AttachedToAxle = 1\n    Wheel3AttachedToAxle = 1",
         "Wheel2AttachedToAxle = 0\n    Wheel3AttachedToAxle = 0"},
        {"NumberOfEVCs = 1", "NumberOfEVCs = 2"},
        {"DownShiftRPM = 1800", ""},
        {"NumberOfGears = 2", "NumberOfGears = 0"},
        {"CoordinateSystem = 6", "CoordinateSystem = 12"},
        {"Wheel3P = Objects\\Vehicles\\KartWheel.lwo", "Wheel3P = Objects\\Vehicles\\Missing.lwo"},
        {"ChassisP = Objects\\Vehicles\\KartChassis.lwo", ""},
        {"NumberOfSkidPoints = 64", ""},
        {"  Aerodynamics {", "  Aero {"},
        {"NumberOfWheels = 4", "NumberOfWheels = 4000"},
        {"NumberOfGears = 2", "NumberOfGears = 4000000000"},
        {"NumberOfSkidPoints = 64", "NumberOfSkidPoints = 4000000000"},
        {"Wheel1Radius = 0.15", "Wheel1Radius = 0"},
    };
    const int32_t bodies = Pool_GetCount(world->rigidBodies);
    for (const auto& c : cases)
    {
        WriteConfig(c.from, c.to);
        EXPECT_EQ(Create(), nullptr) << c.from << " -> " << c.to;
        EXPECT_EQ(Pool_GetCount(world->rigidBodies), bodies) << "nothing left behind: " << c.from;
    }
    WriteConfig();
    nulls.erase("RRWheel");
    EXPECT_EQ(Create(), nullptr) << "a wheel without its null";
    EXPECT_EQ(Pool_GetCount(world->rigidBodies), bodies);
    EXPECT_EQ(KhRaycastVehicle_Create("Configs\\Missing.cfg", world, KhPick_GetSolver(), 0, nullptr), nullptr);
    nulls = kKartNulls;
    EXPECT_NE(Create(), nullptr) << "the whole file still builds";
}

TEST_F(AssemblyTest, HandbrakeSwitchesTheWheelsViscosity)
{
    WriteConfig();
    Ground();
    KhRaycastVehicle* v = Placed(-300);
    ASSERT_NE(v, nullptr);
    const VehicleWheels& wheels = *v->vehicle->wheels;
    for (int frame = 0; frame < 6 * 25; ++frame)
    {
        KhRaycastVehicle_SetControls(v, 0, -1, 0, 0);
        KhWorld_Step(world, 0.04f);
    }
    ASSERT_GT(KhRaycastVehicle_GetSpeedMph(v), 30.0f);
    KhRaycastVehicle_SetControls(v, 0, 0, 1, 0);
    EXPECT_FLOAT_EQ(wheels.viscosityFriction[2], 0.02f);
    EXPECT_FLOAT_EQ(wheels.viscosityFriction[0], 0.05f);
    bool released = false;
    for (int frame = 0; frame < 20 * 25 && !released; ++frame)
    {
        KhWorld_Step(world, 0.04f);
        KhRaycastVehicle_SetControls(v, 0, 0, 1, 0);
        released = wheels.viscosityFriction[2] == 0.05f;
        if (!released)
        {
            EXPECT_GE(KhRaycastVehicle_GetSpeedMph(v), 5.0f);
        }
    }
    EXPECT_TRUE(released) << "back under 5 mph while still held";
    KhRaycastVehicle_SetControls(v, 0, 0, 1, 0);
    EXPECT_FLOAT_EQ(wheels.viscosityFriction[2], 0.05f) << "not again while held";
}

TEST_F(AssemblyTest, FreezingStopsAndPinsIt)
{
    WriteConfig();
    Ground();
    KhRaycastVehicle* v = Placed();
    ASSERT_NE(v, nullptr);
    KhRigidBody* chassis = KhRaycastVehicle_GetChassisBody(v);
    KhRaycastVehicle_SetFrozen(world, v, 0); // running already: nothing
    KhRaycastVehicle_SetFrozen(world, v, 1);
    KhRaycastVehicle_SetFrozen(world, v, 1);
    Vector3d before = Position(chassis);
    for (int frame = 0; frame < 50; ++frame)
    {
        KhRaycastVehicle_SetControls(v, 0, -1, 0, 0);
        KhWorld_Step(world, 0.04f);
    }
    EXPECT_FLOAT_EQ(Position(chassis).z, before.z);
    KhRaycastVehicle_SetFrozen(world, v, 0);
    for (int frame = 0; frame < 50; ++frame)
    {
        KhRaycastVehicle_SetControls(v, 0, -1, 0, 0);
        KhWorld_Step(world, 0.04f);
    }
    EXPECT_GT(Position(chassis).z, before.z + 1.0f);
}

TEST_F(AssemblyTest, SteeringLimitsAndTheCallerFlag)
{
    WriteConfig("ManualGearbox = FALSE", "ManualGearbox = TRUE");
    KhRaycastVehicle* manual = Create();
    ASSERT_NE(manual, nullptr);
    KhRaycastVehicle* forced = Create(1);
    ASSERT_NE(forced, nullptr);
    auto model = [](KhRaycastVehicle* v) { return v->vehicle; };
    EXPECT_FALSE(model(manual)->driverInput->automaticReverse);
    EXPECT_TRUE(model(forced)->driverInput->automaticReverse);
    EXPECT_FALSE(model(forced)->transmission->d.manualGearbox);

    KhRaycastVehicle_SetSteeringLimits(forced, 0, 15);
    EXPECT_FLOAT_EQ(model(forced)->steering->fullAngleSpeed, 15);
    EXPECT_NEAR(model(forced)->steering->maxAngle, 0.5235988f, 1e-6f);
    EXPECT_NEAR(KhRaycastVehicle_GetMaxSpeedFullSteeringAngle(forced), 10.0f, 1e-4f) << "the configured value";

    Vector3d fast = {0, 0, 26.8225f};
    KhRigidBody_SetLinearVelocity(KhRaycastVehicle_GetChassisBody(forced), &fast);
    KhRaycastVehicle_DampVelocity(forced, 0.5f);
    Vector3d slowed;
    KhRigidBody_GetLinearVelocity(KhRaycastVehicle_GetChassisBody(forced), &slowed);
    EXPECT_NEAR(slowed.z, 13.41125f, 1e-3f);
}

class VehicleRecordTest : public AssemblyTest
{
  protected:
    void SetUp() override
    {
        AssemblyTest::SetUp();
        Node_InitPool();
        parent = Node_Create(nullptr);
    }

    void TearDown() override
    {
        for (KhVehicle*& v : records)
            KhVehicle_Destroy(world, &v);
        AssemblyTest::TearDown();
        Node_DestroyAll();
    }

    KhVehicle* Record()
    {
        KhVehicleNulls lookup = {FindNull, &nulls};
        KhVehicle* v = KhVehicle_Create(world, kConfig, parent, KhPick_GetSolver(), 0, &lookup);
        if (v)
            records.push_back(v);
        return v;
    }

    Node* parent = nullptr;
    std::vector<KhVehicle*> records;
};

TEST_F(VehicleRecordTest, CarriesTheSettingsAndNullsOfTheSampleKart)
{
    WriteConfig();
    Ground();
    char name[16];
    for (int i = 0; i < 20; ++i) // more than the 16 exhausts a vehicle can have
    {
        std::snprintf(name, sizeof name, "Exhaust_%.2d", i);
        nulls[name] = {0.1f * float(i), 0.2f, -0.9f};
    }
    nulls["Engine_00"] = {0, 0.2f, -0.6f};
    nulls["Passenger_00"] = {0, 0.3f, -0.1f};
    nulls["Passenger_02"] = {0, 0.3f, 0.3f}; // after a gap: not read
    KhVehicle* v = Record();
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(KhVehicle_GetName(v), "Sample Kart");
    EXPECT_STREQ(KhVehicle_GetShortName(v), "Kart");
    EXPECT_FLOAT_EQ(KhVehicle_GetTurboRate(v), 0.2f);
    EXPECT_EQ(KhVehicle_GetExhaustCount(v), 16u);
    EXPECT_FLOAT_EQ(KhVehicle_GetExhaustPosition(v, 15)->x, 1.5f);
    EXPECT_EQ(KhVehicle_GetEngineCount(v), 1u);
    EXPECT_EQ(KhVehicle_GetHeadLightCount(v), 0u);
    ASSERT_EQ(KhVehicle_GetPassengerCount(v), 1u);
    Vector3d at, up, seat;
    KhVehicle_GetPassenger(v, 0, &seat, &at, &up);
    EXPECT_FLOAT_EQ(at.z, 1.0f);
    EXPECT_FLOAT_EQ(KhVehicle_GetAbsoluteMaxSpeed(v), 60.0f);
    EXPECT_FLOAT_EQ(KhVehicle_GetAccelerateBrakeDecay(v), 6.0f);
    EXPECT_FLOAT_EQ(KhVehicle_GetSteerAnalogCutoffSpeed(v), 20.0f);
    const KhVehicleCamera* chase = KhVehicle_GetCamera(v, 0);
    EXPECT_FLOAT_EQ(chase->offset.z, -4.0f);
    EXPECT_FLOAT_EQ(chase->linearSpeed, 3.0f);
    EXPECT_EQ(KhVehicle_GetCamera(v, 1)->doPick, 0u);
    EXPECT_EQ(KhVehicle_GetCamera(v, 4), nullptr);
    EXPECT_FLOAT_EQ(KhVehicle_GetOtherVehicleCollisionDamage(v), 10.0f);

    // The root node follows the chassis, each wheel node its wheel.
    const Vector3d start = {0, 0.45f, 0};
    KhRigidBody_SetPosition(KhVehicle_GetChassis(v), &start);
    for (int frame = 0; frame < 50; ++frame)
    {
        KhVehicle_SetControls(v, 0, -1, 0, 0);
        KhWorld_Step(world, 0.04f);
    }
    Vector3d chassis = Position(KhVehicle_GetChassis(v)), root, wheel;
    Node_GetLocalPosition(KhVehicle_GetRootNode(v), &root);
    EXPECT_NEAR(root.z, chassis.z, 1e-4f);
    EXPECT_GT(root.z, 1.0f);
    Node_GetLocalPosition(KhVehicle_GetWheelNode(v, 2), &wheel);
    // Posed in the sub-step before the chassis moves on.
    EXPECT_NEAR(wheel.z, chassis.z - 0.55f, 0.3f);
    EXPECT_EQ(KhVehicle_GetWheelNode(v, 4), nullptr);
}

TEST_F(VehicleRecordTest, AbsentKeysKeepTheirDefaults)
{
    WriteConfig("    AccelerateBrakeDecay = 6\n", "");
    KhVehicle* v = Record();
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(KhVehicle_GetAbsoluteMaxSpeed(v), 60.0f) << "not 150";
    EXPECT_EQ(KhVehicle_GetAccelerateBrakeDecay(v), 0.0f);

    WriteConfig("    ShortName = Kart\n", "");
    v = Record();
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(KhVehicle_GetShortName(v), "Sample Kart");

    WriteConfig("    DisplayMaxSpeed = 60\n", "");
    v = Record();
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(KhVehicle_GetDisplayMaxSpeed(v), 60.0f);

    const std::string longName(300, 'k');
    WriteConfig("Name = Sample Kart", "Name = " + longName);
    v = Record();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::strlen(KhVehicle_GetName(v)), 127u);
    KhVehicle_SetShortName(v, longName.c_str());
    EXPECT_EQ(std::strlen(KhVehicle_GetShortName(v)), 127u);

    WriteConfig("NumberOfEVCs = 1", "NumberOfEVCs = 0");
    EXPECT_EQ(Record(), nullptr) << "no physics vehicle, no record";
}

TEST_F(VehicleRecordTest, TheWorldTakesItsVehiclesWithIt)
{
    WriteConfig();
    KhVehicleNulls lookup = {FindNull, &nulls};
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(KhVehicle_Create(world, kConfig, parent, KhPick_GetSolver(), 0, &lookup), nullptr);
    KhWorld_Destroy(world);
    world = nullptr;
}
} // namespace test
