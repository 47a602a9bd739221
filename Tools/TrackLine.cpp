/*
 * Turns a polygon of corners into a closed line of alternating straights and arcs, and answers
 * where that line is at a given distance. TrackLine_Build checks the corners, then lays the pieces
 * end to end and notes the middle of each arc with its height and width. TrackLine_At finds the
 * piece for the plan position and, separately, the two arc middles around the distance for height
 * and width. TrackLine_Sample calls it round the lap, and TrackLine_Winding reads the direction of
 * travel from such points.
 */
#include "Tools/TrackLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr float kPi = 3.14159265358979f;

// A vector on the ground plane. Corners are laid out in x and z alone, and heights are blended in
// later by TrackLine_At.
struct Flat
{
    float x, z;
};

// The direction from a to b, with the distance in length. Two equal points give a zero direction
// instead of a division by zero, and the caller rejects them by the length.
Flat Unit(Flat a, Flat b, float* length)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    *length = std::sqrt(dx * dx + dz * dz);
    return *length > 0 ? Flat{dx / *length, dz / *length} : Flat{0, 0};
}

// Returns false so that a check can end with "return Fail(...)". A null error drops the message.
bool Fail(std::string* error, int line, const std::string& why)
{
    if (error)
        *error = std::to_string(line) + ": " + why;
    return false;
}

std::string Metres(float m)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f m", double(m));
    return text;
}

// Eases from a to b as t runs from 0 to 1, level at both ends.
float Ease(float a, float b, float t)
{
    // Half a cosine wave, whose slope is 0 at both ends, so neighbouring spans meet without a
    // kink. A quarter of the way along, only about 0.146 of the change is made.
    return a + (b - a) * (1.0f - std::cos(kPi * t)) * 0.5f;
}
} // namespace

// All checks come before the first piece is added, so a failure leaves an empty line, for which
// TrackLine_At gives a zero point.
bool TrackLine_Build(const std::vector<TrackCorner>& corners, float width, TrackLine* out, std::string* error)
{
    *out = TrackLine{};
    const size_t n = corners.size();
    if (n < 3)
        return Fail(error, corners.empty() ? 0 : corners.back().line, "a track needs at least three corners");
    std::vector<Flat> in(n), outward(n);
    std::vector<float> side(n), turn(n), tangent(n);
    for (size_t i = 0; i < n; ++i)
    {
        const TrackCorner& c = corners[i];
        const TrackCorner& next = corners[(i + 1) % n];
        outward[i] = Unit({c.x, c.z}, {next.x, next.z}, &side[i]);
        if (side[i] < 0.01f)
            return Fail(error, next.line, "this corner is where the one before it is");
        if (!(c.radius > 0.0f))
            return Fail(error, c.line, "a corner needs a radius above 0");
    }
    for (size_t i = 0; i < n; ++i)
    {
        // The way into a corner is the way out of the one before it. Corner 0 needs that of the
        // last corner, so the directions are all found in a loop of their own first.
        in[i] = outward[(i + n - 1) % n];
        const Flat u = in[i], v = outward[i];
        // The signed angle from the cross and dot products: coming along +x and leaving along +z
        // gives +90 degrees, a left turn.
        const float angle = std::atan2(u.x * v.z - u.z * v.x, u.x * v.x + u.z * v.z);
        if (std::fabs(angle) < 0.001f)
            return Fail(error, corners[i].line, "this corner does not turn");
        // Near 180 degrees the tangent of half the angle grows without limit, and the arc would
        // need an endless side.
        if (std::fabs(angle) > kPi * 179.0f / 180.0f)
            return Fail(error, corners[i].line, "this corner turns back on the line");
        turn[i] = angle;
        // How far from the corner its arc meets the sides. A radius of 20 m and a turn of 90
        // degrees take 20 m of each side.
        tangent[i] = corners[i].radius * std::tan(std::fabs(angle) / 2);
    }
    for (size_t i = 0; i < n; ++i)
    {
        const size_t j = (i + 1) % n;
        // Both arcs take their share of the same side, with a millimetre of slack for rounding
        // when they just touch.
        if (side[i] + 0.001f < tangent[i] + tangent[j])
            return Fail(error, corners[j].line,
                        "the arcs of this corner and the one before it need " + Metres(tangent[i] + tangent[j]) +
                            " of the " + Metres(side[i]) + " between them");
    }

    // From the first corner's exit: a straight, then the next corner's arc.
    float d = 0;
    std::vector<float> apex(n);
    for (size_t k = 0; k < n; ++k)
    {
        const size_t i = k, j = (k + 1) % n;
        const TrackCorner& c = corners[i];
        const Flat u = outward[i];
        TrackLine::Piece straight{};
        straight.start = d;
        // The slack above could make this slightly negative. A straight of length 0 stays in the
        // list, and TrackLine_At steps past it.
        straight.length = std::max(0.0f, side[i] - tangent[i] - tangent[j]);
        straight.from = {c.x + u.x * tangent[i], 0, c.z + u.z * tangent[i]};
        straight.heading = std::atan2(u.z, u.x);
        out->pieces.push_back(straight);
        d += straight.length;

        const TrackCorner& e = corners[j];
        TrackLine::Piece arc{};
        arc.start = d;
        arc.turn = turn[j] > 0 ? 1.0f : -1.0f;
        arc.radius = e.radius;
        arc.length = e.radius * std::fabs(turn[j]);
        arc.bank = e.bank;
        arc.line = e.line;
        arc.from = {e.x - u.x * tangent[j], 0, e.z - u.z * tangent[j]};
        arc.heading = straight.heading;
        // The centre lies to the side the arc turns to: left is (-sin, cos).
        arc.centre = {arc.from.x - u.z * e.radius * arc.turn, 0, arc.from.z + u.x * e.radius * arc.turn};
        out->pieces.push_back(arc);
        apex[j] = d + arc.length / 2;
        d += arc.length;
    }
    out->length = d;
    // Heights and widths by line order, which ends with the first corner.
    for (size_t k = 1; k <= n; ++k)
    {
        // Gives corners 1, 2, ..., n - 1, 0, the order in which the lap meets their arcs, so the
        // apex distances rise as the search in TrackLine_At needs.
        const size_t i = k % n;
        out->apex.push_back(apex[i]);
        out->heights.push_back(corners[i].height);
        out->widths.push_back(corners[i].width > 0 ? corners[i].width : width);
    }
    return true;
}

TrackPoint TrackLine_At(const TrackLine& line, float d)
{
    TrackPoint p{};
    if (line.pieces.empty() || !(line.length > 0))
        return p;
    // fmod keeps the sign, so a negative distance needs one lap added: -5 on a lap of 400 m
    // becomes 395.
    d = std::fmod(d, line.length);
    if (d < 0)
        d += line.length;
    p.d = d;
    size_t k = 0;
    while (k + 1 < line.pieces.size() && d >= line.pieces[k + 1].start)
        ++k;
    const TrackLine::Piece& piece = line.pieces[k];
    const float t = d - piece.start;
    if (piece.turn == 0)
    {
        const float ux = std::cos(piece.heading), uz = std::sin(piece.heading);
        p.position = {piece.from.x + ux * t, 0, piece.from.z + uz * t};
        p.heading = piece.heading;
    }
    else
    {
        p.heading = piece.heading + piece.turn * t / piece.radius;
        // The signed radius lets one formula serve both turns. At t = 0 it gives back the arc's
        // first point.
        const float r = piece.radius * piece.turn;
        p.position = {piece.centre.x + r * std::sin(p.heading), 0, piece.centre.z - r * std::cos(p.heading)};
        // The bank is 0 where the arc meets the straights and full in its middle, signed by the
        // turn. The limit of 1 keeps rounding from carrying the sine past the end.
        p.bank = piece.turn * piece.bank * std::sin(kPi * std::min(1.0f, t / piece.length));
        p.curvature = piece.turn / piece.radius;
        p.line = piece.line;
    }

    // Between the middles of two arcs, the last of a lap wrapping to the first.
    const size_t n = line.apex.size();
    size_t j = 0;
    while (j < n && line.apex[j] <= d)
        ++j;
    const size_t before = (j + n - 1) % n, after = j % n;
    // On a lap of 400 m with the first middle at 90 and the last at 390, distance 20 lies between
    // -10 and 90, so f is 0.3.
    float from = line.apex[before], to = line.apex[after];
    if (j == 0)
        from -= line.length;
    if (j == n)
        to += line.length;
    const float f = to > from ? (d - from) / (to - from) : 0.0f;
    p.position.y = Ease(line.heights[before], line.heights[after], f);
    p.width = Ease(line.widths[before], line.widths[after], f);
    return p;
}

LwoRibbonRow TrackLine_Row(const TrackPoint& p, float vLength)
{
    return LwoRibbonRow{p.position, p.heading, p.bank, p.width, p.d / vLength};
}

std::vector<TrackPoint> TrackLine_Sample(const TrackLine& line, float step)
{
    std::vector<TrackPoint> points;
    if (!(line.length > 0) || !(step > 0))
        return points;
    // At least three points, so that they form a ring with an area however long the step is. The
    // last stands one spacing before the end of the lap; users join it to the first.
    const size_t count = std::max<size_t>(3, size_t(std::lround(line.length / step)));
    points.reserve(count);
    for (size_t s = 0; s < count; ++s)
        points.push_back(TrackLine_At(line, line.length * float(s) / float(count)));
    return points;
}

// Sums the cross products of neighbouring points. The unit square (0,0), (1,0), (1,1), (0,1) in x
// and z gives 2; no points give 0.
float TrackLine_Winding(const std::vector<TrackPoint>& points)
{
    float sum = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const LwoVec3& a = points[i].position;
        const LwoVec3& b = points[(i + 1) % points.size()].position;
        sum += a.x * b.z - b.x * a.z;
    }
    return sum;
}
