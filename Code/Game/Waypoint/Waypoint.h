// The racing line of the current track: one ring of up to 150 waypoints,
// kept sorted by their order values (the race runs in ascending order and
// wraps from the last to the first). The track loader adds one waypoint for
// each "__Waypoint" node of the level and prepares the path once; the
// computer drivers steer along it, the vehicles find their nearest waypoint
// on it every frame and the standings count the waypoints passed.
#pragma once

#include "Engine/Base/Maths.h"

#include <cstdint>

struct Waypoint;

constexpr uint32_t kWaypointCapacity = 150;

// Adds a waypoint from a node's world position, forward and up vectors, its
// order value and its full name, "__Waypoint<order>[_width[_brake[_corner
// [_straight]]]]": the fields after the order, when present, are the full
// track width, the brake distance and the corner and straight speed factors
// (a field that is no finite number reads 0; prepare fills what is 0). The
// flags are kept, not read. Adds beyond the capacity are ignored; a
// non-finite order value counts as 0.
void Waypoint_Add(const Vector3d* position, const Vector3d* forward, const Vector3d* up, float order,
                  uint32_t flags, const char* name);
// Derives the travel directions, sides and the values the names left at 0;
// once, after the last add.
void Waypoint_Prepare();
// Empties the path (before the track loader adds its waypoints).
void Waypoint_Reset();
// Frees the path; the next add makes a new one.
void Waypoint_FreeAll();

// None or 0 while there is no path.
Waypoint* Waypoint_GetFirst();
Waypoint* Waypoint_GetLast();
uint32_t Waypoint_GetCount();
// The neighbours in race direction: the last's next is the first and the
// first's previous the last, so a lone waypoint is its own neighbour.
Waypoint* Waypoint_GetNext(const Waypoint* waypoint);
Waypoint* Waypoint_GetPrevious(const Waypoint* waypoint);

float Waypoint_GetOrder(const Waypoint* waypoint);
const Vector3d* Waypoint_GetPosition(const Waypoint* waypoint);
// The node's forward reversed: the way the race runs here.
const Vector3d* Waypoint_GetTravelDirection(const Waypoint* waypoint);
// A unit vector across the track.
const Vector3d* Waypoint_GetSide(const Waypoint* waypoint);
// Fractions of a vehicle's top speed within the corner zone and before it.
float Waypoint_GetCornerSpeed(const Waypoint* waypoint);
float Waypoint_GetStraightSpeed(const Waypoint* waypoint);
// How far before the waypoint its corner zone begins.
float Waypoint_GetBrakeDistance(const Waypoint* waypoint);
float Waypoint_GetHalfWidth(const Waypoint* waypoint);
uint32_t Waypoint_GetFlags(const Waypoint* waypoint);

// (point − position) · travel direction: negative before the waypoint,
// positive once the point has passed its plane.
float Waypoint_GetPlaneDistance(const Waypoint* waypoint, const Vector3d* point);
// The waypoint whose approach segment (from its previous one) is nearest to
// the point, among those whose plane the point has not passed; the earlier
// one on equal distances, and the first when every one is passed. None while
// the path is empty.
Waypoint* Waypoint_FindNearest(const Vector3d* point);
