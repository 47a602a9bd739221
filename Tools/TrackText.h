// The readable description of a level, one statement a line, "#" starting a
// comment. Distances along the track (D) are metres from where the first
// corner's arc ends; ACROSS is metres from the centre line, positive towards
// the inside of the loop; headings (turn) are degrees added to the travel's
// as LightWave turns headings.
//
//   level NAME                    the level: Levels\NAME, Configs\Levels\NAME
//   variant NAME                  another level on the same ground, holding the
//                                 nodes of every level and those "only NAME"
//   alias CONFIG                  the last level's day configuration again, under
//                                 another name (Configs\Levels\Other.cfg)
//   corner X Z radius R [bank DEG] [height H] [width W]
//                                 the corners of the centre line, in driving order
//   width W | step S | line D     road width (12), metres between rows (2) and the
//                                 start line (0)
//   verge inner|outer|both W [rise H]     rough ground beside the road
//   wall inner|outer|both HEIGHT THICKNESS
//   kerb W                        kerbs of that width in the corners
//   infield                       a floor over the inside of the loop
//   terrain MARGIN CELL HILLS     ground around, MARGIN beyond the walls
//   gantry HEIGHT                 a gantry over the start line
//   sun AZIMUTH ELEVATION         degrees, for the shading (40 50)
//   sky day|night R G B R G B     the dome's top and horizon
//   fog day|night R G B START
//   dust FILE A B C               the verge's wheel-effect picture and values
//   set KEY VALUE                 a "TrackConfig" key of every level
//   night KEY VALUE               one of the night levels only, over "set"'s
//   waypoints SPACING | cameras COUNT HEIGHT DISTANCE | grid ROW COLUMN
//   topspeed MS | grip MS2 | brake MS2    the kart the racing line is marked for
//   ramp NAME LENGTH TOP WIDTH HEIGHT     a hump object, placed by nodes of its name
//   water NAME D LENGTH           a water patch "&L_NAME" across the road
// Nodes of the level's objects, each with an optional "only LEVEL":
//   place NAME D ACROSS [up H] [turn DEG] [under NAME]
//   across NAME D COUNT SPACING [up H] [turn DEG]
//   along NAME FROM TO STEP ACROSS [up H] [turn DEG]
//   put NAME X Z [up H] [turn DEG]
//   scatter NAME COUNT NEAR FAR SEED      at random outside the walls
#pragma once

#include "Tools/TrackLine.h"

#include <cstdint>
#include <string>
#include <vector>

// Both sides, or one: towards the inside of the loop or away from it.
enum class TrackSide
{
    Both,
    Inner,
    Outer,
};

struct TrackNodeDesc
{
    enum class Kind
    {
        Place,
        Across,
        Along,
        Put,
        Scatter,
    } kind;
    std::string name;
    float d = 0, across = 0;   // place; across: d; along: from
    float to = 0, step = 0;    // along
    float x = 0, z = 0;        // put
    uint32_t count = 0;        // across, scatter
    float spacing = 0;         // across
    float near = 0, far = 0;   // scatter
    uint32_t seed = 0;
    float up = 0, turn = 0;    // metres above the ground, degrees
    std::string under;         // place: the node it hangs under
    std::string only;          // the one level it belongs to; empty for all
    int line = 0;
};

struct TrackRampDesc
{
    std::string name;
    float length, top, width, height;
};

struct TrackWaterDesc
{
    std::string name;
    float d, length;
};

struct TrackLevelDesc
{
    std::string name;
    std::vector<std::string> aliases;
};

struct TrackDesc
{
    std::vector<TrackLevelDesc> levels; // the first is the level, then its variants
    std::vector<TrackCorner> corners;
    float width = 12, step = 2, line = 0;
    float verge[2] = {0, 0}, rise[2] = {0, 0};   // inner, outer
    float wallHeight[2] = {0, 0}, wallThickness[2] = {0, 0};
    float kerb = 0;
    bool infield = false;
    float terrainMargin = 0, terrainCell = 0, hills = 0;
    float gantry = 0;
    float sunAzimuth = 40, sunElevation = 50;
    float sky[2][6] = {{70, 120, 220, 200, 220, 245}, {5, 8, 25, 30, 40, 70}}; // day, night
    float fog[2][4] = {{200, 215, 235, 120}, {20, 25, 45, 10}};
    std::string dust;
    uint32_t dustValues[3] = {0, 0, 0};
    std::string mistSprite; // none: no mist
    std::string mistColours;
    float mistDensity = 0;
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<std::pair<std::string, std::string>> nightSettings;
    float waypointSpacing = 12;
    uint32_t cameraCount = 0;
    float cameraHeight = 6, cameraDistance = 20;
    float gridRow = 6, gridColumn = 0; // 0: a quarter of the width, at most 3
    float topSpeed = 25, grip = 7, braking = 6;
    std::vector<TrackRampDesc> ramps;
    std::vector<TrackWaterDesc> waters;
    std::vector<TrackNodeDesc> nodes;
};

// False on a malformed line, with "LINE: what" in error.
bool TrackText_Parse(const std::string& text, TrackDesc* out, std::string* error);
