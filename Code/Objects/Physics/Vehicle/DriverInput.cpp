// Driver input (pedals, steering curve, automatic reverse) and steering.
#include "Objects/Physics/Vehicle/VehicleModel.h"

namespace
{
// Shapes the raw controls into pedals and steering, decides when to ask for reverse, and turns the
// shaped steering into wheel angles that shrink with speed. The driver input must update before
// the steering, engine, transmission and brake, which read its results in the same step.
const float kReverseSlowSpeed = 1.3888889f; // 5 km/h
const float kReversePress = 0.1f;
} // namespace

VehicleDriverInput::VehicleDriverInput(const VehicleDriverInputData& data)
    : kneeInput(data.kneeInput), firstSlope(data.firstSlope), deadZone(data.deadZone),
      automaticReverse(data.automaticReverse)
{
    // The curve is two lines that meet at the knee. With a dead zone of 0.1, a knee at 0.5 and a
    // first slope of 0.5, the knee gives 0.2 and the second slope is 0.8 / 0.5 = 1.6, so full
    // input gives 1. The knee must lie below 1.
    kneeOutput = (kneeInput - deadZone) * firstSlope;
    secondSlope = (1.0f - kneeOutput) / ((1.0f - deadZone) - (kneeInput - deadZone));
}

float VehicleDriverInput::Shape(float input) const
{
    float u = std::fabs(input);
    if (u < deadZone)
        return 0.0f;
    float out = u < kneeInput ? (u - deadZone) * firstSlope : (u - kneeInput) * secondSlope + kneeOutput;
    return input > 0 ? out : -out;
}

float VehicleDriverInput::PedalValue(float throttle) const
{
    return vehicle->transmission->reverse && automaticReverse ? -throttle : throttle;
}

void VehicleDriverInput::Update()
{
    // The transmission updates later in the step, so this is the gear state left by the previous
    // step.
    bool inReverse = vehicle->transmission->reverse;
    float x = PedalValue(throttleInput);
    accelerator = x <= 0 ? -x : 0.0f;
    brake = x > 0 ? x : 0.0f;
    steering = Shape(steeringInput);
    handbrake = handbrakeInput;
    if (!automaticReverse)
    {
        reverse = reverseRequest;
        return;
    }
    bool slow = Length(vehicle->chassis->body.linearVelocity) < kReverseSlowSpeed;
    bool pressing = throttleInput > kReversePress;
    // Reverse starts when slow and pressing, and ends only when slow and no longer pressing. The
    // pedal can thus be released at speed without leaving reverse.
    reverse = inReverse ? (!slow || pressing) : (slow && pressing);
}

VehicleSteering::VehicleSteering(const VehicleSteeringData& data)
    : wheelAngles(data.wheelCount, 0.0f), wheelCount(data.wheelCount)
{
    Reinit(data);
}

void VehicleSteering::Reinit(const VehicleSteeringData& data)
{
    maxAngle = data.maxSteeringAngle;
    fullAngleSpeed = data.maxSpeedFullSteeringAngle;
    doesSteer = data.doesSteer;
    // The wheel count stays as constructed; wheels beyond a short list do not steer.
    doesSteer.resize(wheelCount, 0);
}

void VehicleSteering::Update()
{
    float a = vehicle->driverInput->steering * maxAngle;
    float s = vehicle->chassis->ForwardSpeed();
    // A full-angle speed of 0 or less keeps the full angle at every speed.
    if (fullAngleSpeed <= 0 || s < fullAngleSpeed)
        angle = a;
    else
    {
        // At twice the full-angle speed r is 0.5 and a quarter of the angle is left.
        float r = fullAngleSpeed / s;
        angle = a * r * r;
    }
    for (uint32_t i = 0; i < wheelCount; ++i)
        wheelAngles[i] = doesSteer[i] ? angle : 0.0f;
}
