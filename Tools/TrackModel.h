// The shape of a described level: its centre line sampled into rows, the
// cross-section of each row (road, verge and wall on either side) and the
// ground around it, which the objects, nodes and markers are made from.
#pragma once

#include "Tools/TrackText.h"

#include <string>
#include <vector>

// The two sides of the road, by the loop: towards its inside or away.
enum
{
    kTrackInner = 0,
    kTrackOuter = 1,
};

struct TrackModel
{
    const TrackDesc* desc = nullptr;
    TrackLine line;
    std::vector<TrackPoint> rows;  // every step or less round the lap, from 0
    float inside = 1;              // 1 when the inside of the loop is left of travel, else -1
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0; // of the terrain
    float lowest = 0;              // the lowest ground anywhere
    uint32_t seed = 0;             // of the level's hills
    std::vector<LwoVec3> infield;  // the inner verge's edge, with "infield"
};

// False with "LINE: what" when the description makes no track, or its sides
// reach past the middle of a corner.
bool TrackModel_Build(const TrackDesc& desc, TrackModel* out, std::string* error);

// The sign across (left positive) of a side.
float TrackModel_SideSign(const TrackModel& model, int side);
// Left of travel, flat.
LwoVec3 TrackModel_Left(const TrackPoint& p);
// Where a side's verge ends, the wall's foot on it.
LwoVec3 TrackModel_VergeEdge(const TrackModel& model, const TrackPoint& p, int side);
// The point on the road or verge across the row, left positive; past the
// verge the ground keeps the verge's outer height.
LwoVec3 TrackModel_Surface(const TrackModel& model, const TrackPoint& p, float across);
// Metres across from the centre line to a side's outer face of the wall.
float TrackModel_Reach(const TrackModel& model, const TrackPoint& p, int side);

// The row nearest to the point, with the point's distance across it.
const TrackPoint& TrackModel_Nearest(const TrackModel& model, float x, float z, float* across);
// Whether the point lies on the floor inside the loop (with "infield").
bool TrackModel_OnInfield(const TrackModel& model, float x, float z);
// The height of the terrain, below the track wherever the track is.
float TrackModel_TerrainHeight(const TrackModel& model, float x, float z);
// The height a node stands on: the road, verge or floor where they are, else the terrain.
float TrackModel_GroundHeight(const TrackModel& model, float x, float z);
