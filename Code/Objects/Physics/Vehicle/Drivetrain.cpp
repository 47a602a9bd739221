// Engine speed and torque, and the automatic gearbox with its clutch delay.
#include "Objects/Physics/Vehicle/VehicleModel.h"

namespace
{
// Computes engine speed and torque from the accelerator and the wheels, then passes the torque
// through the gear ratio to the wheels and picks the next gear. The engine updates before the
// transmission, so it works with the transmission speed of the previous step, while the
// transmission uses this step's torque. Gear changes decided at the end of an update take effect
// in the next one.
const float kRadiansToRPM = 60.0f * 0.15915494f;
const float kMetresPerSecondToMph = 2.24f;
} // namespace

float VehicleEngine::SpeedFor(const VehicleEngineData& d, float t, float a)
{
    float m = d.minimumRPM, c = d.clutchSlipRPM;
    if (!(t < m))
        return t;
    if (t >= m / 2)
        return m + a * c * (t - m / 2) / (m - m / 2);
    return m + a * c;
}

float VehicleEngine::TorqueFor(const VehicleEngineData& d, float r, float t, float a)
{
    float m = d.minimumRPM, o = d.optimumRPM, M = d.maximumRPM, T = d.torque;
    if (r < o)
    {
        // u is 0 at the optimum speed and 1 at the minimum. With 1000 and 5000 rpm, 3000 gives
        // 0.5; a torqueMinimumRPM of 0.8 then leaves 1 − 0.2 × 0.25 = 0.95 of the torque.
        float u = (r - o) / (m - o);
        float curve = T * (1 + (d.torqueMinimumRPM - 1) * u * u);
        if (t < m)
            return a * curve - t / m;
        float resistance = T * (d.resistanceOptimumRPM + (d.resistanceMinimumRPM - d.resistanceOptimumRPM) * u);
        return a * curve - resistance;
    }
    if (r < M)
    {
        float u = (r - o) / (M - o);
        float curve = T * (1 + (d.torqueMaximumRPM - 1) * u * u);
        float resistance = T * (d.resistanceOptimumRPM + (d.resistanceMaximumRPM - d.resistanceOptimumRPM) * u);
        return a * curve - resistance;
    }
    // From the maximum speed up the accelerator has no effect and the engine only resists.
    return -T * d.resistanceMaximumRPM;
}

void VehicleEngine::Update()
{
    float t = vehicle->transmission->transmissionRPM;
    float a = vehicle->driverInput->accelerator;
    rpm = SpeedFor(d, t, a);
    torque = TorqueFor(d, rpm, t, a);
}

// The defaults share torque evenly, 0.25 each for four wheels, and set speed limits so wide that
// engine speed in effect decides the shifts of a moving vehicle.
VehicleTransmissionData::VehicleTransmissionData(uint32_t wheels, uint32_t gears)
    : wheelCount(wheels), gearCount(gears), gearRatios(gears, 1.0f),
      wheelTorqueRatios(wheels, wheels ? 1.0f / float(wheels) : 0.0f), changeUpSpeeds(gears, 0.0f),
      changeDownSpeeds(gears, 10000.0f)
{
}

VehicleTransmission::VehicleTransmission(const VehicleTransmissionData& data)
    : wheelTorques(data.wheelCount, 0.0f), d(data)
{
}

void VehicleTransmission::Update()
{
    RaycastVehicle& v = *vehicle;
    if (d.manualGearbox)
        reverse = false;
    else
    {
        reverse = v.driverInput->reverse;
        if (reverse)
            gear = 0;
    }
    // The negative reverse ratio turns the torque round, and also makes the transmission speed
    // positive when the wheels spin backwards.
    float ratio = reverse ? -(d.reverseRatio * d.primaryRatio) : d.gearRatios[gear] * d.primaryRatio;
    // No torque reaches the wheels while the clutch is out.
    mainTorque = shifting ? 0.0f : ratio * v.engine->torque;
    float spin = 0;
    for (uint32_t i = 0; i < d.wheelCount; ++i)
        spin += v.wheels->records[i].spinRate * kRadiansToRPM * d.wheelTorqueRatios[i];
    transmissionRPM = ratio * spin;
    for (uint32_t i = 0; i < d.wheelCount; ++i)
        wheelTorques[i] = d.wheelTorqueRatios[i] * mainTorque;
    if (d.manualGearbox)
        return;

    float mph = v.chassis->ForwardSpeed() * kMetresPerSecondToMph;
    // The torque was worked out above, so drive returns on the step after the delay ends.
    if (shifting && VehicleTime_Elapsed(shiftTime, v.time) > d.clutchDelay)
        shifting = false;
    if (reverse)
        return;
    // Keep downShiftRPM no higher than upShiftRPM: both tests read the same speed, and one update
    // could otherwise shift down and up again.
    if (transmissionRPM < d.downShiftRPM && gear > 0 && mph < d.changeDownSpeeds[gear])
    {
        --gear;
        shiftTime = v.time;
        shifting = true;
    }
    if (transmissionRPM > d.upShiftRPM && gear + 1 < d.gearCount && mph > d.changeUpSpeeds[gear])
    {
        ++gear;
        shiftTime = v.time;
        shifting = true;
    }
}
