// The raycast vehicle model: one chassis body carried by wheel rays, stepped
// by a kit action once per sub-step before the solve. Components are built
// from plain blueprint records; each reads the others through its vehicle.
#pragma once

#include "Kits/Physics/Havok.h"

#include <cmath>
#include <cstdint>
#include <vector>

using Havok::Vector;

inline Vector operator+(Vector a, Vector b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector operator-(Vector a, Vector b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector operator-(Vector a) { return {-a.x, -a.y, -a.z}; }
inline Vector operator*(Vector a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vector& operator+=(Vector& a, Vector b) { return a = a + b; }
inline float Dot(Vector a, Vector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector Cross(Vector a, Vector b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(Vector a) { return std::sqrt(Dot(a, a)); }
// Unit length unless it is zero.
inline Vector Normalised(Vector a)
{
    float l = Length(a);
    return l > 0 ? a * (1.0f / l) : a;
}
// rows: a 3×3 matrix by rows.
inline Vector MulRows(const Vector rows[3], Vector v) { return {Dot(rows[0], v), Dot(rows[1], v), Dot(rows[2], v)}; }

// A time as a whole part and a fraction, as the simulation keeps it.
struct VehicleTime
{
    uint32_t whole = 0;
    float fraction = 0;
};

// b − a, in f32.
inline float VehicleTime_Elapsed(VehicleTime a, VehicleTime b)
{
    return (b.fraction - a.fraction) + float(b.whole - a.whole);
}

// The model's copy of a body's state. axes[k] is the world image of local axis k.
struct VehicleBodyState
{
    Vector axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vector position = {0, 0, 0};
    Vector linearVelocity = {0, 0, 0};
    Vector angularVelocity = {0, 0, 0};
    float mass = 0;
    bool contact = false;

    Vector ToWorld(Vector local) const { return axes[0] * local.x + axes[1] * local.y + axes[2] * local.z; }
    Vector PointToWorld(Vector local) const { return position + ToWorld(local); }
};

struct VehicleWheelState : VehicleBodyState
{
    Vector contactPoint = {0, 0, 0};
    Vector contactNormal = {0, 0, 0};
    float groundFriction = 0;
    float spinRate = 0;
    float spinAngle = 0;
    float skidForce = 0;
    float lateralForce = 0;
    float slipVelocity = 0;
};

class RaycastVehicle;

class VehicleComponent : public Havok::BaseObject
{
  public:
    virtual void Update() {}
    RaycastVehicle* vehicle = nullptr;
};

// Chassis.
struct VehicleChassisData
{
    uint32_t coordinateSystem = 0;
    float mass = 1000.0f;
};

enum : uint32_t
{
    kVehicleCoordinateSystems = 12,
};

// The forward, up and right axes of a coordinate system; false outside 0..11.
bool VehicleChassis_Axes(uint32_t coordinateSystem, Vector* forward, Vector* up, Vector* right);
// The index of the one non-zero component of an axis.
uint32_t VehicleChassis_AxisIndex(Vector axis);

class VehicleChassis : public VehicleComponent
{
  public:
    explicit VehicleChassis(const VehicleChassisData& data);
    uint32_t coordinateSystem;
    Vector forward, up, right; // chassis-local
    VehicleBodyState body;

    Vector WorldForward() const { return body.ToWorld(forward); }
    Vector WorldUp() const { return body.ToWorld(up); }
    float ForwardSpeed() const { return Dot(WorldForward(), body.linearVelocity); }
};

// Wheels.
struct VehicleWheelsData
{
    explicit VehicleWheelsData(uint32_t count);
    uint32_t wheelCount;
    std::vector<uint32_t> axle;
    std::vector<float> radius, width, friction, viscosityFriction, mass;
    std::vector<Havok::RigidBody*> bodies; // followers, not in the world; none allowed
};

class VehicleWheels : public VehicleComponent
{
  public:
    explicit VehicleWheels(const VehicleWheelsData& data);
    void ReloadParameters(const VehicleWheelsData& data);
    // Moves each wheel body to its wheel's pose.
    void SyncBodies();

    uint32_t wheelCount;
    std::vector<float> radius, width, friction, viscosityFriction;
    std::vector<uint32_t> axle;
    uint32_t axleCount = 0;
    std::vector<uint32_t> wheelsPerAxle;
    std::vector<VehicleWheelState> records;
    std::vector<Havok::RigidBody*> bodies;
};

// Driver input.
struct VehicleDriverInputData
{
    float kneeInput = 0.7f;
    float firstSlope = 0.5f;
    float deadZone = 0.0f;
    bool automaticReverse = false;
};

class VehicleDriverInput : public VehicleComponent
{
  public:
    explicit VehicleDriverInput(const VehicleDriverInputData& data);
    void Update() override;
    // The steering curve: half sensitivity up to the knee, steep beyond.
    float Shape(float input) const;
    // The throttle as the pedals take it: negative drives, positive brakes;
    // automatic reverse swaps them while the transmission is in reverse.
    float PedalValue(float throttle) const;

    float accelerator = 0, brake = 0, steering = 0;
    bool handbrake = false, reverse = false;
    // The controls as last set: throttle negative drives, positive brakes.
    float steeringInput = 0, throttleInput = 0;
    bool handbrakeInput = false, reverseRequest = false;
    float kneeInput, firstSlope, secondSlope, kneeOutput, deadZone;
    bool automaticReverse;
};

// Steering.
struct VehicleSteeringData
{
    explicit VehicleSteeringData(uint32_t count) : wheelCount(count), doesSteer(count, 0) {}
    uint32_t wheelCount;
    float maxSteeringAngle = 0;          // radians
    float maxSpeedFullSteeringAngle = 0; // m/s
    std::vector<uint8_t> doesSteer;
};

class VehicleSteering : public VehicleComponent
{
  public:
    explicit VehicleSteering(const VehicleSteeringData& data);
    void Update() override;
    void Reinit(const VehicleSteeringData& data);

    float angle = 0;
    std::vector<float> wheelAngles;
    uint32_t wheelCount;
    float maxAngle = 0, fullAngleSpeed = 0;
    std::vector<uint8_t> doesSteer;
};

// Engine.
struct VehicleEngineData
{
    float minimumRPM = 1000.0f, optimumRPM = 4000.0f, maximumRPM = 6000.0f;
    float torque = 800.0f;
    float torqueMinimumRPM = 1.0f, torqueMaximumRPM = 1.0f;
    float resistanceMinimumRPM = 0.0f, resistanceOptimumRPM = 0.0f, resistanceMaximumRPM = 0.0f;
    float clutchSlipRPM = 2000.0f;
};

class VehicleEngine : public VehicleComponent
{
  public:
    explicit VehicleEngine(const VehicleEngineData& data) : d(data) {}
    void Update() override;
    // Engine speed from the transmission speed and the pedal, then the net torque.
    static float SpeedFor(const VehicleEngineData& d, float transmissionRPM, float accelerator);
    static float TorqueFor(const VehicleEngineData& d, float rpm, float transmissionRPM, float accelerator);

    float torque = 0, rpm = 0;
    VehicleEngineData d;
};

// Transmission. The five values without defaults must be given.
struct VehicleTransmissionData
{
    VehicleTransmissionData(uint32_t wheels, uint32_t gears);
    uint32_t wheelCount, gearCount;
    float downShiftRPM = 0, upShiftRPM = 0, primaryRatio = 0, clutchDelay = 0, reverseRatio = 0;
    bool manualGearbox = false;
    std::vector<float> gearRatios, wheelTorqueRatios;
    std::vector<float> changeUpSpeeds, changeDownSpeeds; // mph, one per gear
};

class VehicleTransmission : public VehicleComponent
{
  public:
    explicit VehicleTransmission(const VehicleTransmissionData& data);
    void Update() override;

    uint32_t gear = 0;
    bool reverse = false;
    float transmissionRPM = 0, mainTorque = 0;
    std::vector<float> wheelTorques;
    bool shifting = false;
    VehicleTime shiftTime;
    VehicleTransmissionData d;
};

// Brake.
struct VehicleBrakeData
{
    explicit VehicleBrakeData(uint32_t count)
        : wheelCount(count), maxBrakingTorque(count, 0.0f), minPedalInput(count, 1.1f), minimumTime(count, 0.0f),
          connectedToHandbrake(count, 0)
    {
    }
    uint32_t wheelCount;
    std::vector<float> maxBrakingTorque, minPedalInput, minimumTime;
    std::vector<uint8_t> connectedToHandbrake;
};

class VehicleBrake : public VehicleComponent
{
  public:
    explicit VehicleBrake(const VehicleBrakeData& data)
        : brakingTorques(data.wheelCount, 0.0f), blocked(data.wheelCount, 0), d(data), timers(data.wheelCount)
    {
    }
    void Update() override;

    std::vector<float> brakingTorques;
    std::vector<uint8_t> blocked;
    VehicleBrakeData d;
    std::vector<VehicleTime> timers; // zero: not running
};

// Suspension: hard points and directions chassis-local.
struct VehicleSuspensionData
{
    explicit VehicleSuspensionData(uint32_t count)
        : wheelCount(count), hardPoints(count, Vector{0, 0, 0}), directions(count, Vector{0, -1, 0}),
          lengths(count, 0.0f), strength(count, 0.0f), dampingCompression(count, 0.0f),
          dampingRelaxation(count, 0.0f)
    {
    }
    uint32_t wheelCount;
    std::vector<Vector> hardPoints, directions;
    std::vector<float> lengths, strength, dampingCompression, dampingRelaxation;
};

class VehicleSuspension : public VehicleComponent
{
  public:
    explicit VehicleSuspension(const VehicleSuspensionData& data) : forces(data.wheelCount, 0.0f), d(data) {}
    void Update() override;
    // One wheel's force per unit chassis mass before the floor at 0: spring
    // over the normal's share, less the damper on the relative speed s.
    static float SpringDamper(float strength, float compression, float normalShare, float s, float dampCompression,
                              float dampRelaxation);

    std::vector<float> forces;
    VehicleSuspensionData d;
};

// Aerodynamics.
struct VehicleAerodynamicsData
{
    float airDensity = 0, frontalArea = 0, dragCoefficient = 0, liftCoefficient = 0;
    Vector extraGravity = {0, 0, 0}; // world
};

class VehicleAerodynamics : public VehicleComponent
{
  public:
    explicit VehicleAerodynamics(const VehicleAerodynamicsData& data) : d(data) {}
    void Update() override;

    Vector force = {0, 0, 0}, torque = {0, 0, 0};
    VehicleAerodynamicsData d;
};

// The extra component: damps the chassis spin.
struct VehicleVelocityDamperData
{
    float normalSpinDamping = 0, collisionSpinDamping = 0, collisionThreshold = 1.0f;
};

class VehicleVelocityDamper : public Havok::BaseObject
{
  public:
    explicit VehicleVelocityDamper(const VehicleVelocityDamperData& data) : d(data) {}
    void Apply(RaycastVehicle& vehicle) const;
    // ω × e^(−k dt), k by whether |ω| is above the threshold.
    Vector Damped(Vector omega, float dt) const;

    VehicleVelocityDamperData d;
};

// Friction.
struct VehicleAxleFriction
{
    Vector contactPoint = {0, 0, 0};
    Vector lateral = {0, 0, 0};
    Vector forward = {0, 0, 0};
    float friction = 0, viscosityFriction = 0, normalForce = 0, driveForce = 0, wheelMass = 0;
    bool blocked = false;
};

// The chassis as the solver pushes it: velocities changed by impulses at once.
struct VehicleImpulseBody
{
    void Load(const Havok::RigidBody& body);
    void Store(Havok::RigidBody& body) const;
    void ApplyImpulse(Vector impulse, Vector point);
    void ApplyAngularImpulse(Vector impulse) { angular += MulRows(inverseInertia, impulse); }
    Vector PointVelocity(Vector point) const { return Ending() + Cross(angular, point - centre); }
    // The linear velocity the sub-step ends with: the kit's solve adds the
    // pending part (gravity) after the vehicle's action.
    Vector Ending() const { return linear + pending; }

    Vector linear, angular, centre, pending = {0, 0, 0};
    Vector inverseInertia[3];
    Vector axes[3]; // world images of the local axes
    float mass = 0, inverseMass = 0;
};

struct VehicleFrictionAxleOutput
{
    float slipVelocity = 0, skidForce = 0, lateralForce = 0, longitudinalImpulse = 0;
};

struct VehicleFrictionParameters
{
    float pitchFactorTorque = 0, rollFactorTorque = 0, yawFactorTorque = 0;
    float frictionEqualiser = 0, extraAngularImpulseFactor = 0, extraTorqueFactor = 0;
};

struct VehicleFrictionWorkspace
{
    VehicleAxleFriction axles[2];
    uint32_t upIndex = 1, forwardIndex = 2, rightIndex = 0;
    VehicleFrictionParameters p;
    float steeringAngle = 0, steeringInput = 0;
    VehicleFrictionAxleOutput out[2];
    float previousSteeringTerm = 0;
    float wheelbase = 1000000.0f;
};

// One solve of both axles on the chassis (decays the slip velocities first).
void VehicleFriction_Solve(VehicleFrictionWorkspace& w, VehicleImpulseBody& chassis, float dt);

// The whole vehicle.
struct RaycastVehicleData
{
    VehicleChassis* chassis = nullptr;
    VehicleWheels* wheels = nullptr;
    VehicleDriverInput* driverInput = nullptr;
    VehicleSteering* steering = nullptr;
    VehicleEngine* engine = nullptr;
    VehicleTransmission* transmission = nullptr;
    VehicleBrake* brake = nullptr;
    VehicleAerodynamics* aerodynamics = nullptr;
    VehicleSuspension* suspension = nullptr;
    Havok::RigidBody* chassisBody = nullptr;
    const Havok::IntersectionSolver* segmentSolver = nullptr;
    std::vector<VehicleVelocityDamper*> extraComponents;
    VehicleFrictionParameters factors;
    float yawInertia = 1.0f, rollInertia = 1.0f, pitchInertia = 1.0f;
};

class RaycastVehicle : public Havok::BaseObject
{
  public:
    // Takes ownership of the components and extra components.
    explicit RaycastVehicle(const RaycastVehicleData& data);
    ~RaycastVehicle() override;
    // One sub-step ending at the time, dt since the previous one.
    void Step(Havok::Toolkit& toolkit, VehicleTime time, float dt);
    void UpdateBodies(Havok::Toolkit& toolkit);
    void ApplyFriction();

    VehicleWheels* wheels;
    VehicleChassis* chassis;
    VehicleDriverInput* driverInput;
    VehicleSteering* steering;
    VehicleEngine* engine;
    VehicleTransmission* transmission;
    VehicleBrake* brake;
    VehicleSuspension* suspension;
    VehicleAerodynamics* aerodynamics;
    VehicleTime time;
    float dt = 1.0f, inverseDt = 1.0f;
    const Havok::IntersectionSolver* segmentSolver;
    std::vector<VehicleAxleFriction> axleFriction;
    VehicleFrictionWorkspace friction;
    std::vector<VehicleVelocityDamper*> extraComponents;
    Havok::RigidBody* chassisBody;
    bool frictionEnabled = false;

  private:
    void Setup(const RaycastVehicleData& data);
    void ApplyWheels(VehicleImpulseBody& body);
    VehicleImpulseBody m_body;
};

// Every blueprint of one vehicle; the vehicle data's component references are filled by Build.
struct VehicleBlueprints
{
    VehicleBlueprints(uint32_t wheelCount, uint32_t gearCount)
        : wheels(wheelCount), steering(wheelCount), transmission(wheelCount, gearCount), brake(wheelCount),
          suspension(wheelCount)
    {
    }
    // The components and the vehicle on the chassis body, its rays cast through the solver.
    RaycastVehicle* Build(Havok::RigidBody* chassisBody, const Havok::IntersectionSolver* solver) const;

    VehicleWheelsData wheels;
    VehicleChassisData chassis;
    VehicleSteeringData steering;
    VehicleEngineData engine;
    VehicleTransmissionData transmission;
    VehicleBrakeData brake;
    VehicleSuspensionData suspension;
    VehicleAerodynamicsData aerodynamics;
    VehicleVelocityDamperData damper;
    VehicleDriverInputData driverInput;
    RaycastVehicleData vehicle;
};

// Steps its vehicle once per sub-step; does not own it.
class VehicleAction : public Havok::Action
{
  public:
    explicit VehicleAction(RaycastVehicle* v) : vehicle(v) {}
    void apply(Havok::Toolkit& toolkit, double time, double previousTime) override;
    bool acts(const Havok::RigidBody* body) const override { return body == vehicle->chassisBody; }
    RaycastVehicle* vehicle;
};

// Skid-mark store: one zeroed track of points per wheel, kept for the vehicle's life.
struct VehicleFrameworkData
{
    RaycastVehicle* vehicle = nullptr;
    uint32_t word = 0;
    uint32_t numberOfSkidPoints = 0;
    float minimumSkidmarkEnergy = 0, maximumSkidmarkEnergy = 0;
    const char* name = nullptr;
};

struct VehicleSkidPoint
{
    float values[8] = {};
};

struct VehicleSkidTrack
{
    uint32_t writePosition = 0;
    std::vector<VehicleSkidPoint> points;
};

class VehicleFramework : public Havok::BaseObject
{
  public:
    explicit VehicleFramework(const VehicleFrameworkData& data);
    uint32_t word;
    RaycastVehicle* vehicle;
    char name[32] = {};
    VehicleTime timeStamp;
    std::vector<VehicleSkidTrack> tracks;
    float minimumSkidmarkEnergy, maximumSkidmarkEnergy;
};
