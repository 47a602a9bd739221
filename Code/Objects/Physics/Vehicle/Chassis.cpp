// The chassis's axes by coordinate system, and the skid-mark store.
#include "Objects/Physics/Vehicle/VehicleModel.h"

#include <cstring>

namespace
{
// Turns a coordinate system number into the chassis's forward, up and right axes, and gives the
// framework one skid track for each wheel of its vehicle. Other code reduces an axis to a
// component index, which drops its sign.
struct Axes
{
    Vector forward, up, right;
};

// The row number is the coordinate system, so rows must keep their order. In each row right is
// forward × up: system 0 has y × z = x.
const Axes kCoordinateSystems[kVehicleCoordinateSystems] = {
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},   {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},  {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},  {{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
};
} // namespace

bool VehicleChassis_Axes(uint32_t coordinateSystem, Vector* forward, Vector* up, Vector* right)
{
    // A refused number leaves the three outputs unwritten.
    if (coordinateSystem >= kVehicleCoordinateSystems)
        return false;
    const Axes& a = kCoordinateSystems[coordinateSystem];
    *forward = a.forward;
    *up = a.up;
    *right = a.right;
    return true;
}

uint32_t VehicleChassis_AxisIndex(Vector axis)
{
    // (0, 0, −1) gives 2, the same as (0, 0, 1); a zero vector also ends at 2.
    return axis.x != 0 ? 0 : axis.y != 0 ? 1 : 2;
}

VehicleChassis::VehicleChassis(const VehicleChassisData& data) : coordinateSystem(data.coordinateSystem)
{
    // The assembler refuses other systems; system 0 stands in for safety.
    if (!VehicleChassis_Axes(coordinateSystem, &forward, &up, &right))
        VehicleChassis_Axes(0, &forward, &up, &right);
    body.mass = data.mass;
}

VehicleFramework::VehicleFramework(const VehicleFrameworkData& data)
    : word(data.word), vehicle(data.vehicle), minimumSkidmarkEnergy(data.minimumSkidmarkEnergy),
      maximumSkidmarkEnergy(data.maximumSkidmarkEnergy)
{
    if (data.name)
        std::strncpy(name, data.name, sizeof(name) - 1);
    // Without a vehicle there are no tracks.
    uint32_t count = vehicle ? vehicle->wheels->wheelCount : 0;
    tracks.resize(count);
    for (VehicleSkidTrack& track : tracks)
        track.points.resize(data.numberOfSkidPoints);
}
