// The path's life and shape: adding waypoints read from their node names into
// the sorted list, preparing the derived values, emptying and freeing it, and
// the neighbour and value getters.
#include "Game/Waypoint/WaypointInternal.h"

#include "Engine/Base/Memory.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
constexpr uint32_t kNameFields = 8;
// Counting starts at the empty pieces before the leading underscores: "__Waypoint12_30_8" is cut
// into "", "", "Waypoint12", "30" and "8", which puts the width at index 3.
constexpr uint32_t kWidthField = 3; // then brake, corner, straight

WaypointPath* g_path;

// The leading decimal number of a field; 0 when there is none or it is not finite.
float FieldNumber(const char* begin, const char* end)
{
    // std::from_chars does not accept a leading plus sign, so "+5" would read as 0 without this
    // step.
    if (begin < end && *begin == '+')
        ++begin;
    float value = 0.0f;
    const std::from_chars_result r = std::from_chars(begin, end, value, std::chars_format::general);
    return r.ec == std::errc() && std::isfinite(value) ? value : 0.0f;
}

// The width, brake, corner and straight fields of a name cut at every "_".
void ReadNameFields(const char* name, float values[4])
{
    // Fields missing from the name stay 0, which PrepareOne takes as a request to derive the
    // value.
    std::fill(values, values + 4, 0.0f);
    if (!name)
        return;
    const char* start = name;
    for (uint32_t field = 0; field < kNameFields; ++field)
    {
        const char* end = std::strchr(start, '_');
        if (!end)
            end = start + std::strlen(start);
        if (field >= kWidthField && field < kWidthField + 4)
            values[field - kWidthField] = FieldNumber(start, end);
        // The last field ends at the terminator; stepping past it would read beyond the string.
        if (!*end)
            break;
        start = end + 1;
    }
}

// Inserts into a list sorted by order, open at both ends. The waypoint's own links must be null on
// entry, as Waypoint_Add leaves them. A value equal to the first's goes in front of it; other
// equal values go behind those already there.
void Link(WaypointPath* path, Waypoint* w)
{
    Waypoint* first = path->first;
    Waypoint* last = path->last;
    if (!first)
    {
        path->first = path->last = w;
        return;
    }
    if (first->order >= w->order)
    {
        w->next = first;
        first->previous = w;
        path->first = w;
        return;
    }
    if (last->order <= w->order)
    {
        w->previous = last;
        last->next = w;
        path->last = w;
        return;
    }
    // Between the ends: after every waypoint of a lower or equal value.
    Waypoint* before = first;
    // No null test is needed: the last waypoint is known to have a higher order here, so the walk
    // stops before it at the latest.
    while (before->next->order <= w->order)
        before = before->next;
    w->previous = before;
    w->next = before->next;
    before->next->previous = w;
    before->next = w;
}

// Reads both neighbours' positions, so the whole path must be linked before this runs.
void PrepareOne(Waypoint* w)
{
    const Waypoint* n = Waypoint_GetNext(w);
    Vector3d u;
    Vec3_Sub(&u, &n->position, &w->position);
    // A zero length (one waypoint, or two at one place) leaves u zero and t 1.
    const float length = Vec3_Normalize(&u);
    Vec3_Scale(&w->travel, &w->forward, -1.0f);
    Vec3_Cross(&w->side, &w->travel, &g_upAxis);
    Vec3_Normalize(&w->side);
    // t is 2 when the next waypoint lies straight along the travel direction, 1 at a right angle
    // and 0 straight behind. Going straight on thus derives a corner speed of 1 and a brake
    // distance of 0, a right angle 0.5 and 20.
    const float t = Vec3_Dot(&w->travel, &u) + 1.0f;
    if (w->cornerSpeed == 0.0f)
        w->cornerSpeed = 0.5f * t;
    if (w->brakeDistance == 0.0f)
        w->brakeDistance = (2.0f - t) * 20.0f;
    // A gap of 6 units gives 0.6; from 10 units on, the limit below holds it at 1.
    if (w->straightSpeed == 0.0f)
        w->straightSpeed = length / 10.0f;
    // The limits apply to values from the names as well. As the corner speed is never 0 after
    // this, a second prepare keeps it.
    w->cornerSpeed = std::clamp(w->cornerSpeed, 0.1f, 1.0f);
    w->straightSpeed = std::min(w->straightSpeed, 1.0f);
    const Waypoint* p = Waypoint_GetPrevious(w);
    Vec3_Lerp(&w->approachMiddle, &p->position, &w->position, 0.5f);
    w->approachHalf = 0.5f * Vec3_Distance(&p->position, &w->position);
}
} // namespace

WaypointPath* WaypointPath_Get()
{
    return g_path;
}

void Waypoint_Add(const Vector3d* position, const Vector3d* forward, const Vector3d* up, float order,
                  uint32_t flags, const char* name)
{
    if (!g_path)
    {
        g_path = static_cast<WaypointPath*>(Mem_Calloc(sizeof(WaypointPath), alignof(WaypointPath)));
        if (!g_path)
            return;
    }
    if (g_path->count >= kWaypointCapacity)
        return;
    // The links point into this fixed array, so slots must not move while the path is in use.
    Waypoint* w = &g_path->slots[g_path->count++];
    *w = Waypoint{};
    w->order = std::isfinite(order) ? order : 0.0f;
    w->position = *position;
    w->forward = *forward;
    w->up = *up;
    w->flags = flags;
    float values[4];
    ReadNameFields(name, values);
    // The name carries the full width: 30 is stored as 15.
    w->halfWidth = values[0] * 0.5f;
    w->brakeDistance = values[1];
    w->cornerSpeed = values[2];
    w->straightSpeed = values[3];
    Link(g_path, w);
    // Cleared by every add, because a new neighbour makes the stored approaches wrong;
    // Waypoint_FindNearest uses them only while this is set.
    g_path->prepared = 0;
}

void Waypoint_Prepare()
{
    if (!g_path)
        return;
    for (Waypoint* w = g_path->first; w; w = w->next)
        PrepareOne(w);
    g_path->prepared = 1;
}

// Keeps the memory for the next track. Old slots are cleared when Waypoint_Add reuses them, so
// waypoint pointers must not be held across a reset.
void Waypoint_Reset()
{
    if (!g_path)
        return;
    g_path->count = 0;
    g_path->first = g_path->last = nullptr;
    g_path->prepared = 0;
}

void Waypoint_FreeAll()
{
    Mem_Free(g_path);
    g_path = nullptr;
}

Waypoint* Waypoint_GetFirst()
{
    return g_path ? g_path->first : nullptr;
}

Waypoint* Waypoint_GetLast()
{
    return g_path ? g_path->last : nullptr;
}

uint32_t Waypoint_GetCount()
{
    return g_path ? g_path->count : 0;
}

// The result wraps around and is never null for a waypoint of the path, so a loop using it needs
// its own end condition.
Waypoint* Waypoint_GetNext(const Waypoint* waypoint)
{
    if (!g_path || !waypoint)
        return nullptr;
    return waypoint->next ? waypoint->next : g_path->first;
}

Waypoint* Waypoint_GetPrevious(const Waypoint* waypoint)
{
    if (!g_path || !waypoint)
        return nullptr;
    return waypoint->previous ? waypoint->previous : g_path->last;
}

// This and the value getters below need a valid waypoint; they do not test for null.
float Waypoint_GetOrder(const Waypoint* waypoint)
{
    return waypoint->order;
}

const Vector3d* Waypoint_GetPosition(const Waypoint* waypoint)
{
    return &waypoint->position;
}

// A zero vector until the path is prepared.
const Vector3d* Waypoint_GetTravelDirection(const Waypoint* waypoint)
{
    return &waypoint->travel;
}

const Vector3d* Waypoint_GetSide(const Waypoint* waypoint)
{
    return &waypoint->side;
}

float Waypoint_GetCornerSpeed(const Waypoint* waypoint)
{
    return waypoint->cornerSpeed;
}

float Waypoint_GetStraightSpeed(const Waypoint* waypoint)
{
    return waypoint->straightSpeed;
}

float Waypoint_GetBrakeDistance(const Waypoint* waypoint)
{
    return waypoint->brakeDistance;
}

float Waypoint_GetHalfWidth(const Waypoint* waypoint)
{
    return waypoint->halfWidth;
}

uint32_t Waypoint_GetFlags(const Waypoint* waypoint)
{
    return waypoint->flags;
}
