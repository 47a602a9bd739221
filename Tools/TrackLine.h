// The centre line of a closed track, laid out as roads are: straights between
// the corners of a polygon, each corner rounded by a circular arc of its
// radius. The line starts where the first corner's arc ends and runs through
// the corners in order. A corner's arc banks its road up to the corner's bank
// in its middle and back; heights and widths given at corners blend smoothly
// from the middle of one arc to the next.
#pragma once

#include "Tools/LwoShapes.h"

#include <string>
#include <vector>

struct TrackCorner
{
    float x, z;
    float radius;
    float bank;   // radians, raising the outside of the turn
    float height; // of the road at the middle of the arc
    float width;  // of the road there; 0 takes the track's width
    int line;     // of the description, for messages
};

// The line at one distance along it.
struct TrackPoint
{
    float d;
    LwoVec3 position;
    float heading;   // travel runs along (cos, 0, sin)
    float bank;      // about the travel, as ribbons take it
    float width;
    float curvature; // 1 / radius, positive turning left (towards -sin, cos)
    int line;        // of the corner whose arc it lies on; 0 on a straight
};

struct TrackLine
{
    struct Piece
    {
        float start, length; // distance along the line
        LwoVec3 from;        // its first point; y unused
        float heading;       // at its start
        float turn;          // 1 left, -1 right, 0 straight
        float radius;
        float bank;
        LwoVec3 centre;      // of an arc
        int line;            // of an arc's corner
    };
    std::vector<Piece> pieces;
    std::vector<float> apex;    // distance of each corner's middle
    std::vector<float> heights; // each corner's height and width
    std::vector<float> widths;
    float length = 0;
};

// False with "LINE: what" when the corners cannot make a line: fewer than
// three, two in one place, a corner with no turn, or arcs that overlap.
bool TrackLine_Build(const std::vector<TrackCorner>& corners, float width, TrackLine* out, std::string* error);
// The point at the distance, wrapped into one lap.
TrackPoint TrackLine_At(const TrackLine& line, float d);
// The point as a ribbon row, its texture v the distance over the v length.
LwoRibbonRow TrackLine_Row(const TrackPoint& p, float vLength);
// Points every step or less, evenly spaced, from 0 round the lap.
std::vector<TrackPoint> TrackLine_Sample(const TrackLine& line, float step);
// Twice the area the line encloses: above 0 when it runs round to the left.
float TrackLine_Winding(const std::vector<TrackPoint>& points);
