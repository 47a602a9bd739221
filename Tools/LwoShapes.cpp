/*
 * Builds triangle meshes into a layer that may already hold other shapes. Each shape function
 * makes an LwoBuilder, which notes how many points the layer has, then adds its points and joins
 * them by the indices that Point returned. Those indices count from the builder's own first point
 * and are shifted to the layer's numbering only when a triangle is stored. Several functions
 * compute indices from the order in which they added points, so the point loops and the triangle
 * loops must change together. A track is computed as rows along a closed course and handed to the
 * ribbon function.
 */
#include "Tools/LwoShapes.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float kPi = 3.14159265358979f;

} // namespace

// The base is fixed here, so all points of a shape must be added through the same builder. With an
// empty uvMap no texture coordinates are stored.
LwoBuilder::LwoBuilder(LwoLayer* layer, uint32_t surface, const std::string& uvMap)
    : layer_(layer), surface_(surface), base_(uint32_t(layer->points.size()))
{
    if (uvMap.empty())
        return;
    // Position plus one, so that 0 can mean no map. An index also stays valid if the list of maps
    // grows, which a pointer might not. A map with the same name but another type does not match.
    for (size_t i = 0; i < layer->maps.size(); ++i)
        if (layer->maps[i].name == uvMap && std::strcmp(layer->maps[i].type, "TXUV") == 0)
            map_ = i + 1;
    if (!map_)
    {
        layer->maps.push_back(LwoMap{{'T', 'X', 'U', 'V', 0}, uvMap, {}});
        map_ = layer->maps.size();
    }
}

uint32_t LwoBuilder::Point(LwoVec3 p, float u, float v)
{
    // The map entry needs the layer's index, while the caller gets the shape's. In a layer already
    // holding 10 points, the first call stores 10 and returns 0.
    const uint32_t index = uint32_t(layer_->points.size());
    layer_->points.push_back(p);
    if (map_)
        layer_->maps[map_ - 1].values.push_back(LwoMapValue{index, -1, {u, v, 0, 0}});
    return index - base_;
}

void LwoBuilder::Triangle(uint32_t a, uint32_t b, uint32_t c)
{
    layer_->triangles.push_back(LwoTriangle{{base_ + a, base_ + b, base_ + c}, surface_});
}

// The corners must run round the outline in order; both triangles share the diagonal from a to c
// and keep the same winding.
void LwoBuilder::Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    Triangle(a, b, c);
    Triangle(a, c, d);
}


void LwoShape_Box(LwoLayer* layer, LwoVec3 size, uint32_t surface, const std::string& uvMap)
{
    // Faces do not share points, because a corner needs different texture coordinates on each of
    // its three faces: 24 points and 12 triangles.
    LwoBuilder b(layer, surface, uvMap);
    const float hx = size.x / 2, hy = size.y / 2, hz = size.z / 2;
    // Each face: its four corners in winding order, outward.
    const LwoVec3 faces[6][4] = {
        {{-hx, -hy, -hz}, {-hx, hy, -hz}, {hx, hy, -hz}, {hx, -hy, -hz}}, // -z
        {{hx, -hy, hz}, {hx, hy, hz}, {-hx, hy, hz}, {-hx, -hy, hz}},     // +z
        {{-hx, -hy, hz}, {-hx, hy, hz}, {-hx, hy, -hz}, {-hx, -hy, -hz}}, // -x
        {{hx, -hy, -hz}, {hx, hy, -hz}, {hx, hy, hz}, {hx, -hy, hz}},     // +x
        {{-hx, hy, -hz}, {-hx, hy, hz}, {hx, hy, hz}, {hx, hy, -hz}},     // +y
        {{-hx, -hy, hz}, {-hx, -hy, -hz}, {hx, -hy, -hz}, {hx, -hy, hz}}, // -y
    };
    // One pair for each corner in the order of the faces table, so every face shows the whole
    // texture; on the side faces v is 1 at the bottom and 0 at the top.
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (const auto& face : faces)
    {
        uint32_t i[4];
        for (int k = 0; k < 4; ++k)
            i[k] = b.Point(face[k], uv[k][0], uv[k][1]);
        b.Quad(i[0], i[1], i[2], i[3]);
    }
}

void LwoShape_Grid(LwoLayer* layer, float sizeX, float sizeZ, uint32_t cells, uint32_t surface,
                   const std::string& uvMap)
{
    LwoBuilder b(layer, surface, uvMap);
    if (cells == 0)
        cells = 1;
    // Points in a row, one more than the cells. Two cells give rows of 3, and the first quad joins
    // points 0, 3, 4 and 1.
    const uint32_t row = cells + 1;
    for (uint32_t j = 0; j <= cells; ++j)
        for (uint32_t i = 0; i <= cells; ++i)
        {
            // Runs from 0 to 1 and serves as texture coordinate too; taking off a half centres the
            // grid on the origin.
            const float s = float(i) / float(cells), t = float(j) / float(cells);
            b.Point({(s - 0.5f) * sizeX, 0.0f, (t - 0.5f) * sizeZ}, s, t);
        }
    for (uint32_t j = 0; j < cells; ++j)
        for (uint32_t i = 0; i < cells; ++i)
        {
            const uint32_t a = j * row + i;
            b.Quad(a, a + row, a + row + 1, a + 1);
        }
}

LwoVec3 LwoShape_RibbonPoint(const LwoRibbonRow& row, float across)
{
    // The across direction is the travel direction (cos, sin) turned a quarter: heading 0 travels
    // along +x and has +z across. A positive bank lowers the side where across is positive.
    const float ax = -std::sin(row.heading), az = std::cos(row.heading);
    const float lift = -across * std::sin(row.bank);
    const float flat = across * std::cos(row.bank);
    // A ribbon at height 0 keeps the sign of a zero lift.
    const float y = row.centre.y != 0.0f ? row.centre.y + lift : lift;
    return {row.centre.x + ax * flat, y, row.centre.z + az * flat};
}

void LwoShape_Ribbon(LwoLayer* layer, const std::vector<LwoRibbonRow>& rows, uint32_t strips, bool closed,
                     uint32_t surface, const std::string& uvMap)
{
    LwoBuilder b(layer, surface, uvMap);
    if (strips == 0)
        strips = 1;
    const uint32_t row = strips + 1;
    for (const LwoRibbonRow& r : rows)
        for (uint32_t k = 0; k < row; ++k)
        {
            // From minus to plus half the width: four strips on a width of 8 give -4, -2, 0, 2 and
            // 4.
            const float across = (float(k) / strips - 0.5f) * r.width;
            b.Point(LwoShape_RibbonPoint(r, across), float(k) / strips, r.v);
        }
    const uint32_t count = uint32_t(rows.size());
    // An open ribbon has one join fewer than rows. With no rows there are none, which also keeps
    // the modulo below from dividing by zero.
    const uint32_t joins = closed ? count : (count > 0 ? count - 1 : 0);
    for (uint32_t s = 0; s < joins; ++s)
    {
        const uint32_t here = s * row, next = ((s + 1) % count) * row;
        for (uint32_t k = 0; k < strips; ++k)
            b.Quad(here + k, here + k + 1, next + k + 1, next + k);
    }
}

void LwoShape_Track(LwoLayer* layer, uint32_t triangles, float width, uint32_t surface, const std::string& uvMap)
{
    constexpr uint32_t kStrips = 4; // quads across the road
    // Each segment takes 8 triangles, so the request is rounded down: 100 gives 12 segments and 96
    // triangles. Below 64 the minimum of 8 segments applies.
    const uint32_t segments = triangles / (2 * kStrips) < 8 ? 8 : triangles / (2 * kStrips);
    // A rounded rectangle: two straights of length 2L and two half circles of radius R.
    const float straight = 120.0f, radius = 60.0f;
    const float perimeter = 2 * (2 * straight) + 2 * kPi * radius;
    std::vector<LwoRibbonRow> rows(segments);
    for (uint32_t s = 0; s < segments; ++s)
    {
        // Distance travelled from the left end of the straight at z = -60. It stays below the
        // perimeter, so the last row does not repeat the first; the closed ribbon joins them.
        const float d = perimeter * float(s) / float(segments);
        float x, z, heading, bank; // heading: direction of travel about y; bank about it
        const float arc = kPi * radius;
        if (d < 2 * straight)
            x = -straight + d, z = -radius, heading = 0, bank = 0;
        else if (d < 2 * straight + arc)
        {
            const float a = (d - 2 * straight) / radius;
            x = straight + radius * std::sin(a), z = -radius * std::cos(a), heading = a;
            // Zero at both ends of the bend, so the road meets the flat straights without a step.
            // Across points to the inside of the bend here, so a positive bank lowers the inner
            // edge.
            bank = 0.25f * std::sin(std::fmin(a, kPi - a) * 2.0f);
        }
        else if (d < 4 * straight + arc)
            x = straight - (d - 2 * straight - arc), z = radius, heading = kPi, bank = 0;
        else
        {
            const float a = (d - 4 * straight - arc) / radius;
            x = -straight - radius * std::sin(a), z = radius * std::cos(a), heading = kPi + a;
            bank = 0.25f * std::sin(std::fmin(a, kPi - a) * 2.0f);
        }
        // Measuring v in road widths keeps the texture's proportions the same whatever the width.
        rows[s] = LwoRibbonRow{{x, 0.0f, z}, heading, bank, width, d / width};
    }
    LwoShape_Ribbon(layer, rows, kStrips, true, surface, uvMap);
}

void LwoShape_Wheel(LwoLayer* layer, float radius, float width, uint32_t sides, uint32_t surface,
                    const std::string& uvMap)
{
    LwoBuilder b(layer, surface, uvMap);
    if (sides < 3)
        sides = 3;
    const float h = width / 2;
    const uint32_t left = b.Point({-h, 0, 0}, 0.5f, 0.5f);
    const uint32_t right = b.Point({h, 0, 0}, 0.5f, 0.5f);
    // Relies on the two hub points being added first; the rim then follows in left and right
    // pairs.
    const uint32_t first = left + 2;
    for (uint32_t i = 0; i < sides; ++i)
    {
        const float a = 2 * kPi * float(i) / float(sides);
        const float y = radius * std::cos(a), z = radius * std::sin(a);
        const float u = 0.5f + 0.5f * std::cos(a), v = 0.5f + 0.5f * std::sin(a);
        b.Point({-h, y, z}, u, v);
        b.Point({h, y, z}, u, v);
    }
    for (uint32_t i = 0; i < sides; ++i)
    {
        const uint32_t l0 = first + 2 * i, r0 = l0 + 1;
        // The modulo joins the last side back to the first pair: with 8 sides, side 7 uses pairs 7
        // and 0.
        const uint32_t l1 = first + 2 * ((i + 1) % sides), r1 = l1 + 1;
        b.Quad(l0, l1, r1, r0);
        // The caps run in opposite directions round the rim so that both face outward.
        b.Triangle(left, l1, l0);
        b.Triangle(right, r0, r1);
    }
}

void LwoShape_Cone(LwoLayer* layer, float radius, float height, uint32_t sides, uint32_t surface,
                   const std::string& uvMap)
{
    LwoBuilder b(layer, surface, uvMap);
    if (sides < 3)
        sides = 3;
    const uint32_t tip = b.Point({0, height, 0}, 0.5f, 0.5f);
    const uint32_t base = b.Point({0, 0, 0}, 0.5f, 0.5f);
    // The rim follows the tip and the base centre, so rim point i is at first + i.
    const uint32_t first = base + 1;
    for (uint32_t i = 0; i < sides; ++i)
    {
        const float a = 2 * kPi * float(i) / float(sides);
        b.Point({radius * std::cos(a), 0, radius * std::sin(a)}, 0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
    }
    for (uint32_t i = 0; i < sides; ++i)
    {
        const uint32_t p0 = first + i, p1 = first + (i + 1) % sides;
        // The side and the base take p0 and p1 in opposite order, so the one faces outward and the
        // other down.
        b.Triangle(tip, p1, p0);
        b.Triangle(base, p0, p1);
    }
}

void LwoShape_SkyDome(LwoLayer* layer, float radius, uint32_t rings, uint32_t segments, uint32_t surface,
                      const std::string& uvMap)
{
    LwoBuilder b(layer, surface, uvMap);
    if (rings < 1)
        rings = 1;
    if (segments < 3)
        segments = 3;
    const uint32_t top = b.Point({0, radius, 0}, 0.5f, 0.5f);
    const uint32_t row = segments + 1; // the seam repeats so the texture wraps once
    for (uint32_t r = 1; r <= rings; ++r)
    {
        // Angle down from the zenith; the last ring is at a quarter turn, on the horizon. Three
        // rings lie at 30, 60 and 90 degrees.
        const float polar = 0.5f * kPi * float(r) / float(rings);
        for (uint32_t s = 0; s <= segments; ++s)
        {
            const float a = 2 * kPi * float(s) / float(segments);
            const float ring = radius * std::sin(polar);
            // Distance from the texture's centre grows evenly with the angle, and the horizon
            // touches the texture's edges at 0.5.
            const float reach = 0.5f * float(r) / float(rings);
            b.Point({ring * std::cos(a), radius * std::cos(polar), ring * std::sin(a)}, 0.5f + reach * std::cos(a),
                    0.5f + reach * std::sin(a));
        }
    }
    const uint32_t first = top + 1;
    // Wound to face inward, as the dome is seen from inside. No modulo is needed, because each
    // ring ends with a copy of its first point.
    for (uint32_t s = 0; s < segments; ++s)
        b.Triangle(top, first + s, first + s + 1);
    // Joins each ring to the one below it; with a single ring the loop does not run and the dome
    // is just the cap.
    for (uint32_t r = 0; r + 1 < rings; ++r)
        for (uint32_t s = 0; s < segments; ++s)
        {
            const uint32_t a = first + r * row + s, c = a + row;
            b.Quad(a, c, c + 1, a + 1);
        }
}
