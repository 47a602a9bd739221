// Assembly of a raycast vehicle from its configuration: bodies, blueprints
// from each section, the model and its action in the world; and its removal.
#include "Objects/Physics/Vehicle/VehicleWrapper.h"

#include "Engine/Data/Config.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Beyond these a file is refused rather than sized.
const uint32_t kMaxWheels = 16;
const uint32_t kMaxGears = 32;
const uint32_t kMaxSkidPoints = 65536;
const float kTwoPi = 6.2831854820251465f;
const float kMphPerMetrePerSecond = 2.237f;

// Lookups under "KHRaycastVehicle::<section>"; absent keys keep the value given.
class Section
{
  public:
    // The section is state of the config itself, not of this object, and the destructor clears it.
    // Two of these must therefore not overlap on one config: the inner one would redirect the
    // outer one's lookups and then leave them with no section.
    Section(ConfigEntry* config, const char* name) : m_config(config)
    {
        Config_SetSection(config, "KHRaycastVehicle");
        Config_SetSubSection(config, name);
    }
    ~Section()
    {
        Config_SetSection(m_config, nullptr);
        Config_SetSubSection(m_config, nullptr);
    }
    bool Has(const char* key) const { return Config_GetValue(m_config, key) != nullptr; }
    float Float(const char* key, float value) const
    {
        Config_GetFloat(m_config, key, &value);
        return value;
    }
    uint32_t UInt(const char* key, uint32_t value) const
    {
        Config_GetUInt(m_config, key, &value);
        return value;
    }
    bool Bool(const char* key, bool value) const
    {
        // Config_GetBool works on an int32_t, so the default passes through one and comes back as
        // a bool.
        int32_t v = value;
        Config_GetBool(m_config, key, &v);
        return v != 0;
    }
    const char* Text(const char* key) const { return Config_GetValue(m_config, key); }
    // Per-wheel or per-gear keys: the pattern with the number.
    static const char* Key(const char* pattern, uint32_t n)
    {
        static char key[64];
        std::snprintf(key, sizeof key, pattern, unsigned(n));
        return key;
    }

  private:
    ConfigEntry* m_config;
};

bool SectionExists(ConfigEntry* config, const char* name)
{
    return Config_FindEntry(config, Config_Path({"KHRaycastVehicle", name})) != nullptr;
}

// The number at the start of the text, in the unit its suffix names.
float ReadAngle(const char* text)
{
    if (!text)
        return 0;
    float v = std::strtof(text, nullptr);
    // Degrees become radians, so "90deg" gives 90 / 360 * 2 pi, about 1.571; text without "deg" is
    // taken as radians already.
    return std::strstr(text, "deg") ? v / 360.0f * kTwoPi : v;
}

float ReadSpeed(const char* text)
{
    if (!text)
        return 0;
    float v = std::strtof(text, nullptr);
    // Miles per hour become metres per second, so "22.37mph" gives 10; text without "mph" is taken
    // as metres per second.
    return std::strstr(text, "mph") ? v / kMphPerMetrePerSecond : v;
}

// Fills the wheel blueprint and the vehicle's own viscosity lists. It returns false on the first
// unusable wheel, leaving the later ones unread, and also when either axle has no wheel, so a
// single wheel can never pass.
bool ReadWheels(ConfigEntry* config, VehicleWheelsData& d, KhRaycastVehicle& r)
{
    Section s(config, "Wheel");
    bool axles[2] = {false, false};
    for (uint32_t i = 0; i < d.wheelCount; ++i)
    {
        d.axle[i] = s.UInt(Section::Key("Wheel%dAttachedToAxle", i), d.axle[i]);
        d.radius[i] = s.Float(Section::Key("Wheel%dRadius", i), d.radius[i]);
        d.width[i] = s.Float(Section::Key("Wheel%dWidth", i), d.width[i]);
        d.friction[i] = s.Float(Section::Key("Wheel%dFriction", i), d.friction[i]);
        d.viscosityFriction[i] = s.Float(Section::Key("Wheel%dViscosityFriction", i), d.viscosityFriction[i]);
        d.mass[i] = s.Float(Section::Key("Wheel%dMass", i), d.mass[i]);
        r.normalViscosity[i] = d.viscosityFriction[i];
        // Without its own key the brake viscosity equals the normal viscosity just read, not a
        // fixed number.
        r.brakeViscosity[i] = s.Float(Section::Key("Wheel%dBrakeViscosityFriction", i), d.viscosityFriction[i]);
        // Axles are 0 and 1, and the test also keeps the index into axles in range. Writing !(x >
        // 0) instead of x <= 0 refuses NaN as well as zero and negative values.
        if (d.axle[i] > 1 || !(d.radius[i] > 0) || !(d.mass[i] > 0))
            return false;
        axles[d.axle[i]] = true;
    }
    return axles[0] && axles[1];
}

// Unlike the wheel values, a missing angle or speed becomes 0 here rather than keeping the
// blueprint's default, and a wheel without its key does not steer.
void ReadSteering(ConfigEntry* config, VehicleSteeringData& d, KhRaycastVehicle& r)
{
    Section s(config, "Steering");
    d.maxSteeringAngle = r.maxSteeringAngle = ReadAngle(s.Text("MaxSteeringAngle"));
    d.maxSpeedFullSteeringAngle = r.fullSteeringSpeed = ReadSpeed(s.Text("MaxSpeedFullSteeringAngle"));
    for (uint32_t i = 0; i < d.wheelCount; ++i)
        d.doesSteer[i] = s.UInt(Section::Key("Wheel%dDoesSteer", i), 0) != 0;
}

void ReadEngine(ConfigEntry* config, VehicleEngineData& d, KhRaycastVehicle& r)
{
    Section s(config, "Engine");
    d.minimumRPM = s.Float("MinimumRPM", d.minimumRPM);
    d.optimumRPM = s.Float("OptimumRPM", d.optimumRPM);
    d.maximumRPM = s.Float("MaximumRPM", d.maximumRPM);
    d.torque = s.Float("Torque", d.torque);
    d.torqueMinimumRPM = s.Float("TorqueMinimumRPM", d.torqueMinimumRPM);
    d.torqueMaximumRPM = s.Float("TorqueMaximumRPM", d.torqueMaximumRPM);
    d.resistanceMinimumRPM = s.Float("ResistanceFactorMinimumRPM", d.resistanceMinimumRPM);
    d.resistanceOptimumRPM = s.Float("ResistanceFactorOptimumRPM", d.resistanceOptimumRPM);
    d.resistanceMaximumRPM = s.Float("ResistanceFactorMaximumRPM", d.resistanceMaximumRPM);
    d.clutchSlipRPM = s.Float("ClutchSlipRPM", d.clutchSlipRPM);
    r.minimumRPM = d.minimumRPM;
    r.optimumRPM = d.optimumRPM;
    r.maximumRPM = d.maximumRPM;
    // Falls back to the engine maximum, so it has to be read after MaximumRPM.
    r.maxDisplayRPM = s.Float("MaximumDisplayRPM", d.maximumRPM);
    r.extraPushStrength = s.Float("ExtraPushStrength", 0);
    r.extraPushMaxSpeedMph = s.Float("ExtraPushMaxSpeed", 0);
}

// The five ratios and shift speeds have no defaults.
bool ReadTransmission(ConfigEntry* config, VehicleTransmissionData& d, KhRaycastVehicle& r)
{
    Section s(config, "Transmission");
    for (const char* key : {"DownShiftRPM", "UpShiftRPM", "PrimaryTransmissionRatio", "ClutchDelayTime",
                            "ReverseGearRatio"})
        if (!s.Has(key))
            return false;
    d.downShiftRPM = s.Float("DownShiftRPM", 0);
    d.upShiftRPM = s.Float("UpShiftRPM", 0);
    d.primaryRatio = s.Float("PrimaryTransmissionRatio", 0);
    d.clutchDelay = s.Float("ClutchDelayTime", 0);
    d.reverseRatio = s.Float("ReverseGearRatio", 0);
    bool manual = s.Bool("ManualGearbox", false);
    bool autoReverse = s.Bool("AutoReverse", true);
    // A nonzero caller flag overrides the file: the gearbox is automatic and reverse is automatic
    // too.
    if (r.callerFlag)
    {
        manual = false;
        autoReverse = true;
    }
    d.manualGearbox = manual;
    // A manual gearbox rules out automatic reverse even if the file asks for both; the caller
    // later copies this result into the driver input blueprint.
    r.automaticReverse = !manual && autoReverse;
    for (uint32_t g = 0; g < d.gearCount; ++g)
    {
        d.gearRatios[g] = s.Float(Section::Key("Gear%dRatio", g), 1.0f);
        // Gear ratios are numbered from 0 in the file but shift speeds from 1, so the first gear
        // reads Gear0Ratio together with ChangupSpeed1 and ChangdownSpeed1.
        d.changeUpSpeeds[g] = s.Float(Section::Key("ChangupSpeed%d", g + 1), 0.0f);
        d.changeDownSpeeds[g] = s.Float(Section::Key("ChangdownSpeed%d", g + 1), 10000.0f);
    }
    for (uint32_t i = 0; i < d.wheelCount; ++i)
        d.wheelTorqueRatios[i] = s.Float(Section::Key("Wheel%dTorqueRatio", i), d.wheelTorqueRatios[i]);
    return true;
}

void ReadBrakes(ConfigEntry* config, VehicleBrakeData& d)
{
    Section s(config, "Brake");
    for (uint32_t i = 0; i < d.wheelCount; ++i)
    {
        d.maxBrakingTorque[i] = s.Float(Section::Key("Wheel%dMaxBrakingTorque", i), d.maxBrakingTorque[i]);
        d.minPedalInput[i] = s.Float(Section::Key("Wheel%dMinPedalInput", i), d.minPedalInput[i]);
        d.minimumTime[i] = s.Float(Section::Key("Wheel%dMinimumTime", i), d.minimumTime[i]);
        d.connectedToHandbrake[i] = s.UInt(Section::Key("Wheel%dIsConnectedToHandbrake", i), 0) != 0;
    }
}

const char* const kAxleTops[4] = {"LFrontAxleTop", "RFrontAxleTop", "LRearAxleTop", "RRearAxleTop"};
const char* const kWheelNulls[4] = {"LFWheel", "RFWheel", "LRWheel", "RRWheel"};

// The first item of the wheel's own name (wheels 0 to 3), else of the numbered one.
bool FindNull(const Scene* scene, const char* const named[4], const char* numbered, uint32_t i, Vector3d* out)
{
    // Wheels from 4 on have no name of their own and go straight to the numbered one, such as
    // "AxleTop4"; the i < 4 test also guards the array.
    Node* node = i < 4 ? Scene_FindNodeIndexed(scene, named[i], 0) : nullptr;
    if (!node)
        node = Scene_FindNodeIndexed(scene, Section::Key(numbered, i), 0);
    if (!node)
        return false;
    // This is the position relative to the node's parent, so any transform on a parent is not
    // included.
    Node_GetLocalPosition(node, out);
    return true;
}

// The hard points and travel from the scene's axle-top and wheel nulls, x mirrored.
bool ReadSuspension(ConfigEntry* config, VehicleSuspensionData& d, const Scene* scene, Vector shift)
{
    Section s(config, "Suspension");
    for (uint32_t i = 0; i < d.wheelCount; ++i)
    {
        d.strength[i] = s.Float(Section::Key("Wheel%dStrength", i), 0);
        d.dampingCompression[i] = s.Float(Section::Key("Wheel%dDampingCompression", i), 0);
        d.dampingRelaxation[i] = s.Float(Section::Key("Wheel%dDampingRelaxation", i), 0);
        Vector3d top, wheel;
        // Both nulls are required for each wheel, and a missing one fails the whole assembly.
        if (!FindNull(scene, kAxleTops, "AxleTop%d", i, &top) || !FindNull(scene, kWheelNulls, "Wheel%d", i, &wheel))
            return false;
        // Subtracting the shift makes the points relative to the chassis's centre of mass; it
        // cancels out in travel. With no shift, a top at (0.8, 1, 1.5) and a wheel at (0.8, 0.6,
        // 1.5) give the hard point (-0.8, 1, 1.5), length 0.4 and direction (0,-1,0).
        Vector h = Vector{-top.x, top.y, top.z} - shift;
        Vector w = Vector{-wheel.x, wheel.y, wheel.z} - shift;
        Vector travel = w - h;
        float length = Length(travel);
        d.hardPoints[i] = h;
        d.lengths[i] = length;
        // When both nulls coincide the direction stays the zero vector, which avoids a division by
        // zero.
        d.directions[i] = length > 0 ? travel * (1.0f / length) : travel;
    }
    return true;
}

void ReadAerodynamics(ConfigEntry* config, VehicleAerodynamicsData& d)
{
    Section s(config, "Aerodynamics");
    d.airDensity = s.Float("AirDensity", 0);
    d.frontalArea = s.Float("FrontalArea", 0);
    d.dragCoefficient = s.Float("DragCoefficient", 0);
    d.liftCoefficient = s.Float("LiftCoefficient", 0);
    d.extraGravity = {s.Float("ExtraGravityX", 0), s.Float("ExtraGravityY", 0), s.Float("ExtraGravityZ", 0)};
}

void ReadVelocityDamper(ConfigEntry* config, VehicleVelocityDamperData& d)
{
    Section s(config, "AngularVelocityDamper");
    d.normalSpinDamping = s.Float("NormalSpinDamping", 0);
    d.collisionSpinDamping = s.Float("CollisionSpinDamping", 0);
    d.collisionThreshold = s.Float("CollisionThreshold", 1.0f);
}

// Missing factors become 0, but the three inertias default to 1.
void ReadVehicleData(ConfigEntry* config, RaycastVehicleData& d)
{
    Section s(config, "RaycastVehicle");
    VehicleFrictionParameters& p = d.factors;
    p.frictionEqualiser = s.Float("FrictionEqualiser", 0);
    p.rollFactorTorque = s.Float("RollFactorTorque", 0);
    p.pitchFactorTorque = s.Float("PitchFactorTorque", 0);
    p.yawFactorTorque = s.Float("YawFactorTorque", 0);
    p.extraTorqueFactor = s.Float("ExtraTorqueFactor", 0);
    p.extraAngularImpulseFactor = s.Float("ExtraAngularImpulseFactor", 0);
    d.yawInertia = s.Float("YawInertia", 1.0f);
    d.rollInertia = s.Float("RollInertia", 1.0f);
    d.pitchInertia = s.Float("PitchInertia", 1.0f);
}

// All three keys must be present. A skid point count of 0 passes, while one above kMaxSkidPoints
// is refused.
bool ReadFramework(ConfigEntry* config, VehicleFrameworkData& d)
{
    Section s(config, "Framework");
    if (!s.Has("NumberOfSkidPoints") || !s.Has("MinimumSkidmarkEnergy") || !s.Has("MaximumSkidmarkEnergy"))
        return false;
    d.numberOfSkidPoints = s.UInt("NumberOfSkidPoints", 0);
    d.minimumSkidmarkEnergy = s.Float("MinimumSkidmarkEnergy", 0);
    d.maximumSkidmarkEnergy = s.Float("MaximumSkidmarkEnergy", 0);
    return d.numberOfSkidPoints <= kMaxSkidPoints;
}

// The chassis from "ChassisP", in the world; none when it cannot be built.
KhRigidBody* BuildChassis(ConfigEntry* config, KhWorld* world)
{
    Section s(config, "General");
    const char* model = s.Text("ChassisP");
    if (!model)
        return nullptr;
    // Without the key the chassis is built as a hull; the mesh mode has to be asked for with
    // ChassisConvex set to false.
    int32_t mode = s.Bool("ChassisConvex", true) ? kKhModelHull : kKhModelMesh;
    KhRigidBody* body = KhRigidBody_CreateFromModelUnscaled(model, world, s.Float("ChassisMass", 100.0f), mode);
    if (!body)
        return nullptr;
    float offset[3];
    // Reads from the General section that s has selected, so s must still be alive. The offset has
    // to be applied before the suspension is read, because the hard points are taken relative to
    // the resulting shift.
    if (Config_GetVector3(config, "ChassisCOMOffset", offset))
        KhRigidBody_GetKitBody(body)->shiftCentreOfMass({offset[0], offset[1], offset[2]});
    // Friction and restitution are set only when their keys exist; otherwise the body keeps the
    // values it was created with.
    if (s.Has("ChassisFriction"))
        KhRigidBody_SetFriction(body, s.Float("ChassisFriction", 0));
    if (s.Has("ChassisRestitution"))
        KhRigidBody_SetRestitution(body, s.Float("ChassisRestitution", 0));
    const Vector3d origin = {0, 0, 0}, forward = {0, 0, 1}, up = {0, 1, 0};
    KhWorld_AddRigidBody(world, body, &origin, &forward, &up);
    return body;
}

// Each wheel needs a model of its own and starts with mass 1; the masses in the Wheel section go
// to the blueprint instead. Unlike the chassis, these bodies are not passed to
// KhWorld_AddRigidBody here.
bool BuildWheelBodies(ConfigEntry* config, KhWorld* world, KhRaycastVehicle& r)
{
    Section s(config, "General");
    for (uint32_t i = 0; i < r.wheelCount; ++i)
    {
        const char* model = s.Text(Section::Key("Wheel%dP", i));
        KhRigidBody* body = model ? KhRigidBody_CreateFromModelUnscaled(model, world, 1.0f, kKhModelHull) : nullptr;
        if (!body)
            return false;
        // Stored at once, so that if a later wheel fails Dismantle can find and destroy the ones
        // already made.
        r.wheelBodies[i] = body;
        KhRigidBody_SetCollisionGroup(body, 8);
        KhWorld_SetFrameSync(world, body, 1);
    }
    return true;
}

// Deletes what a partial or whole assembly made.
void Dismantle(KhWorld* world, KhRaycastVehicle* r)
{
    if (r->action)
    {
        KhWorld_GetToolkit(world)->removeAction(r->action);
        delete r->action;
    }
    delete r->framework;
    delete r->vehicle;
    for (KhRigidBody* body : r->wheelBodies)
        if (body)
            KhRigidBody_Destroy(world, body);
    if (r->chassisBody)
        KhRigidBody_Destroy(world, r->chassisBody);
    delete r;
}
} // namespace

// Checks the sections and counts, builds the bodies, fills the blueprints from the config and
// scene, and only then builds the vehicle, its framework and the action. It returns null on any
// failure. Before the bodies exist a plain delete is enough; afterwards failures go through
// Dismantle. The config and the scene still belong to the caller.
KhRaycastVehicle* KhRaycastVehicle_CreateFromConfig(ConfigEntry* config, KhWorld* world,
                                                    Havok::IntersectionSolver* solver, uint32_t flag,
                                                    const Scene* scene)
{
    if (!config || !world || !scene)
        return nullptr;
    for (const char* section : {"General", "Wheel", "Chassis", "Steering", "Engine", "Transmission", "Brake",
                                "Suspension", "Aerodynamics", "AngularVelocityDamper", "RaycastVehicle",
                                "Framework"})
        if (!SectionExists(config, section))
            return nullptr;

    auto* r = new KhRaycastVehicle;
    r->callerFlag = flag;
    {
        Section transmission(config, "Transmission");
        r->gearCount = transmission.UInt("NumberOfGears", 0);
    }
    {
        Section general(config, "General");
        r->wheelCount = general.UInt("NumberOfWheels", 0);
        r->maxSpeedMph = general.Float("MaxSpeed", 1e8f);
        r->extraComponentCount = general.UInt("NumberOfEVCs", 0);
    }
    // The counts are checked before they size anything. Absent counts read as 0 and are refused,
    // and NumberOfEVCs has to be exactly 1, so a file must state it.
    if (r->wheelCount == 0 || r->wheelCount > kMaxWheels || r->gearCount == 0 || r->gearCount > kMaxGears ||
        r->extraComponentCount != 1)
    {
        delete r;
        return nullptr;
    }
    // Sized with nulls before any wheel is built, since BuildWheelBodies writes by index and
    // Dismantle skips the empty entries.
    r->wheelBodies.assign(r->wheelCount, nullptr);
    r->normalViscosity.assign(r->wheelCount, 0.0f);
    r->brakeViscosity.assign(r->wheelCount, 0.0f);

    r->chassisBody = BuildChassis(config, world);
    if (!r->chassisBody || !BuildWheelBodies(config, world, *r))
    {
        Dismantle(world, r);
        return nullptr;
    }

    r->blueprints.reset(new VehicleBlueprints(r->wheelCount, r->gearCount));
    VehicleBlueprints& b = *r->blueprints;
    // Collects the verdict of every reader; a failure does not stop the reading but is acted on
    // once, before anything is built from the blueprints.
    bool whole = ReadWheels(config, b.wheels, *r);
    // The blueprint needs the kit bodies, not the records around them, and must have them before
    // Build is called.
    for (uint32_t i = 0; i < r->wheelCount; ++i)
        b.wheels.bodies[i] = KhRigidBody_GetKitBody(r->wheelBodies[i]);
    {
        Section s(config, "Chassis");
        b.chassis.coordinateSystem = s.UInt("CoordinateSystem", 0);
        b.chassis.mass = s.Float("Mass", 1000.0f);
        whole = whole && b.chassis.coordinateSystem < kVehicleCoordinateSystems && b.chassis.mass > 0;
    }
    ReadSteering(config, b.steering, *r);
    ReadEngine(config, b.engine, *r);
    // The reader stands to the left of && so that it still runs when an earlier section has
    // failed.
    whole = ReadTransmission(config, b.transmission, *r) && whole;
    ReadBrakes(config, b.brake);
    // Read from the finished chassis body, so it takes in any ChassisCOMOffset applied in
    // BuildChassis.
    Vector shift = KhRigidBody_GetKitBody(r->chassisBody)->centreOfMassShift();
    whole = ReadSuspension(config, b.suspension, scene, shift) && whole;
    ReadAerodynamics(config, b.aerodynamics);
    ReadVelocityDamper(config, b.damper);
    ReadVehicleData(config, b.vehicle);
    VehicleFrameworkData framework;
    whole = ReadFramework(config, framework) && whole;
    if (!whole)
    {
        Dismantle(world, r);
        return nullptr;
    }

    // Known only after ReadTransmission has weighed the file's settings against the caller's flag.
    b.driverInput.automaticReverse = r->automaticReverse;
    r->vehicle = b.Build(KhRigidBody_GetKitBody(r->chassisBody), solver);
    // The framework data was read earlier but needs the built vehicle, so the pointer is filled in
    // between Build and the framework's construction.
    framework.vehicle = r->vehicle;
    r->framework = new VehicleFramework(framework);
    r->action = new VehicleAction(r->vehicle);
    // Registered last, so the toolkit never holds an action whose vehicle is incomplete.
    KhWorld_GetToolkit(world)->addAction(r->action);
    return r;
}

// Returns null when the config names no scene, which KhRaycastVehicle_CreateFromConfig then
// refuses. The caller owns the scene; it is loaded without meshes, as only the positions of its
// nulls are read.
Scene* KhRaycastVehicle_LoadScene(ConfigEntry* config)
{
    Section s(config, "General");
    const char* name = s.Text("VehicleLws");
    return name ? Scene_Load(name, nullptr, kSceneNoMeshes) : nullptr;
}

// Loads the config and scene just for the assembly and lets both go afterwards, whether it
// succeeded or not. Nothing in the vehicle may therefore keep a pointer into either, including
// texts returned by Section::Text.
KhRaycastVehicle* KhRaycastVehicle_Create(const char* path, KhWorld* world, Havok::IntersectionSolver* solver,
                                          uint32_t flag)
{
    ConfigEntry* config = path ? Config_Load(path) : nullptr;
    if (!config)
        return nullptr;
    Scene* scene = KhRaycastVehicle_LoadScene(config);
    KhRaycastVehicle* vehicle = KhRaycastVehicle_CreateFromConfig(config, world, solver, flag, scene);
    Scene_Destroy(&scene);
    Config_Release(config);
    return vehicle;
}

// Accepts a null handle or a handle to null, and clears the caller's pointer so that a second call
// does nothing. The world must be the one the vehicle was created in, since its action and bodies
// are removed from there.
void KhRaycastVehicle_Destroy(KhWorld* world, KhRaycastVehicle** vehicle)
{
    if (!vehicle || !*vehicle)
        return;
    Dismantle(world, *vehicle);
    *vehicle = nullptr;
}
