// The waypoint path's records, shared by the waypoint module's sources only.
#pragma once

#include "Game/Waypoint/Waypoint.h"

struct Waypoint
{
    float order;
    Vector3d position;
    Vector3d forward; // the node's, against the travel
    Vector3d up;
    Vector3d travel;
    float cornerSpeed;
    float straightSpeed;
    float brakeDistance;
    float halfWidth;
    Vector3d side;
    uint32_t flags;
    // The approach from the previous waypoint: its middle and half its
    // length, which bound the distance of a point to it.
    Vector3d approachMiddle;
    float approachHalf;
    Waypoint* previous; // none at the first
    Waypoint* next;     // none at the last
};

struct WaypointPath
{
    uint32_t count;
    Waypoint slots[kWaypointCapacity]; // in the order of adding
    Waypoint* first;
    Waypoint* last;
    uint32_t prepared; // the approaches are known: no add since the last prepare
};

// The one path; none until the first add.
WaypointPath* WaypointPath_Get();
