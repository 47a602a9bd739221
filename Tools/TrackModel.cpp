/*
 * Samples a described centre line into rows and answers where things lie around it: a point across
 * a row, the nearest row, the height of the ground. TrackModel_Build comes first and fills the
 * model that the other functions read. TrackModel_Surface is the base for the rest: verge edges,
 * bounds, terrain and node heights derive from it. The model keeps a pointer to its description,
 * so the description must outlive it.
 */
#include "Tools/TrackModel.h"

#include "Engine/Base/Hash.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Below the road and verge wherever they are, so they hide it.
constexpr float kUnderTrack = 0.8f;

// Clamps before easing, so callers may pass distances out of range. The slope is zero at both
// ends: 0.25 gives 0.156, 0.5 gives 0.5.
float Smooth(float t)
{
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return t * t * (3 - 2 * t);
}

// Hashes a cell corner to 0 to 1 in wrapping unsigned arithmetic, which also takes negative
// coordinates. Cells that share a corner get the same value there, so the noise has no seams.
float Lattice(int32_t x, int32_t z, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(z) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Value noise of two octaves, 0 to 1, cells of 90 m and 45 m.
float Rolling(float x, float z, uint32_t seed)
{
    float sum = 0, weight = 0;
    for (int octave = 0; octave < 2; ++octave)
    {
        const float cell = octave ? 45.0f : 90.0f, amplitude = octave ? 0.4f : 1.0f;
        const float fx = x / cell, fz = z / cell;
        // Floor, not a plain cast, keeps the fraction in 0 to 1 left of the origin: x = -10 in a
        // 90 m cell gives cell -1 and fraction 0.89.
        const int32_t x0 = int32_t(std::floor(fx)), z0 = int32_t(std::floor(fz));
        const float tx = Smooth(fx - float(x0)), tz = Smooth(fz - float(z0));
        const uint32_t s = seed + uint32_t(octave);
        const float top = Lattice(x0, z0, s) + (Lattice(x0 + 1, z0, s) - Lattice(x0, z0, s)) * tx;
        const float bottom = Lattice(x0, z0 + 1, s) + (Lattice(x0 + 1, z0 + 1, s) - Lattice(x0, z0 + 1, s)) * tx;
        sum += (top + (bottom - top) * tz) * amplitude;
        weight += amplitude;
    }
    // Dividing by the summed amplitudes, 1.4, brings the result back to 0 to 1.
    return sum / weight;
}

bool Fail(std::string* error, int line, const std::string& why)
{
    if (error)
        *error = std::to_string(line) + ": " + why;
    return false;
}
} // namespace

float TrackModel_SideSign(const TrackModel& model, int side)
{
    return side == kTrackInner ? model.inside : -model.inside;
}

LwoVec3 TrackModel_Left(const TrackPoint& p)
{
    // Heading 0 travels along +x, so left is +z there.
    return {-std::sin(p.heading), 0, std::cos(p.heading)};
}

LwoVec3 TrackModel_Surface(const TrackModel& model, const TrackPoint& p, float across)
{
    const LwoRibbonRow row = TrackLine_Row(p, 1);
    const float half = p.width / 2;
    if (std::fabs(across) <= half)
        return LwoShape_RibbonPoint(row, across);
    const float s = across > 0 ? 1.0f : -1.0f;
    // The sign of across alone says left or right; times inside it says inner or outer, which
    // picks the verge's sizes.
    const int side = across * model.inside > 0 ? kTrackInner : kTrackOuter;
    const LwoVec3 edge = LwoShape_RibbonPoint(row, s * half);
    const LwoVec3 left = TrackModel_Left(p);
    const float verge = model.desc->verge[side], rise = model.desc->rise[side];
    const float beyond = std::fabs(across) - half;
    // The lift grows evenly over the verge and then holds: with a 4 m verge rising 0.5 m, 2 m out
    // lifts 0.25 and 6 m out lifts 0.5. A verge of zero width takes the full rise at once and
    // avoids the division.
    const float lift = verge > 0 && beyond < verge ? rise * beyond / verge : rise;
    return {edge.x + left.x * s * beyond, edge.y + lift, edge.z + left.z * s * beyond};
}

LwoVec3 TrackModel_VergeEdge(const TrackModel& model, const TrackPoint& p, int side)
{
    return TrackModel_Surface(model, p, TrackModel_SideSign(model, side) * (p.width / 2 + model.desc->verge[side]));
}

float TrackModel_Reach(const TrackModel& model, const TrackPoint& p, int side)
{
    // With an infield the inner side has no wall, so its thickness is left out.
    const bool walled = !(side == kTrackInner && model.desc->infield);
    return p.width / 2 + model.desc->verge[side] + (walled ? model.desc->wallThickness[side] : 0.0f);
}

// Scans all rows by flat distance, ignoring height; on a tie the earlier row wins. There must be
// at least one row, and the reference points into model.rows, so it lasts only while that vector
// is unchanged.
const TrackPoint& TrackModel_Nearest(const TrackModel& model, float x, float z, float* across)
{
    size_t best = 0;
    float bestSq = 1e30f;
    for (size_t i = 0; i < model.rows.size(); ++i)
    {
        const float dx = x - model.rows[i].position.x, dz = z - model.rows[i].position.z;
        if (dx * dx + dz * dz < bestSq)
            bestSq = dx * dx + dz * dz, best = i;
    }
    const TrackPoint& p = model.rows[best];
    const LwoVec3 left = TrackModel_Left(p);
    *across = (x - p.position.x) * left.x + (z - p.position.z) * left.z;
    return p;
}

bool TrackModel_OnInfield(const TrackModel& model, float x, float z)
{
    // Even-odd crossings of the inner verge's edge.
    bool in = false;
    const std::vector<LwoVec3>& edge = model.infield;
    // An empty edge skips the loop and gives false, so levels without an infield need no separate
    // test.
    const size_t n = edge.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++)
    {
        const LwoVec3& a = edge[i];
        const LwoVec3& b = edge[j];
        // The first test passes only when the edge's ends lie on different sides of z, so the
        // divisor is not zero.
        if ((a.z > z) != (b.z > z) && x < (b.x - a.x) * (z - a.z) / (b.z - a.z) + a.x)
            in = !in;
    }
    return in;
}

float TrackModel_TerrainHeight(const TrackModel& model, float x, float z)
{
    float across;
    const TrackPoint& p = TrackModel_Nearest(model, x, z, &across);
    if (TrackModel_OnInfield(model, x, z))
        return TrackModel_VergeEdge(model, p, kTrackInner).y - kUnderTrack;
    const int side = across * model.inside >= 0 ? kTrackInner : kTrackOuter;
    const float s = across >= 0 ? 1.0f : -1.0f;
    // One metre past the wall's outer face, so the hills start clear of it.
    const float reach = TrackModel_Reach(model, p, side) + 1.0f;
    if (std::fabs(across) <= reach)
    {
        // The lowest of the surface within a cell and a half, so that the
        // terrain's flat triangles pass under the track's bends across.
        const float window = 1.5f * model.desc->terrainCell;
        float low = 1e30f;
        // Samples each metre, held within the reach on both sides. A 10 m cell gives a 15 m
        // window, so at 5 m across it looks from -10 to 20.
        for (float t = across - window; t <= across + window; t += 1)
            low = std::min(low, TrackModel_Surface(model, p, std::clamp(t, -reach, reach)).y);
        return low - kUnderTrack;
    }
    const float base = TrackModel_Surface(model, p, s * reach).y - kUnderTrack;
    const float out = std::fabs(across) - reach;
    // Hills grow with the distance from the track; mountains ring the edge.
    const TrackDesc& d = *model.desc;
    const float edge = std::min({x - model.minX, model.maxX - x, z - model.minZ, model.maxZ - z});
    // The first term is zero at the wall and full 80 m out. The second starts 150 m from the
    // bounds and climbs to twice the hills' height at the edge; 75 m from it, it adds exactly one
    // hills' height.
    const float hills = d.hills * Rolling(x, z, model.seed) * Smooth(out / 80) + 2 * d.hills * Smooth(1 - edge / 150);
    return base + hills;
}

float TrackModel_GroundHeight(const TrackModel& model, float x, float z)
{
    float across;
    const TrackPoint& p = TrackModel_Nearest(model, x, z, &across);
    if (TrackModel_OnInfield(model, x, z))
        return TrackModel_VergeEdge(model, p, kTrackInner).y;
    const int side = across * model.inside >= 0 ? kTrackInner : kTrackOuter;
    if (std::fabs(across) <= p.width / 2 + model.desc->verge[side])
        return TrackModel_Surface(model, p, across).y;
    // Without terrain cells the ground stays level with the verge's outer edge.
    return model.desc->terrainCell > 0 ? TrackModel_TerrainHeight(model, x, z) : TrackModel_Surface(model, p, across).y;
}

bool TrackModel_Build(const TrackDesc& desc, TrackModel* out, std::string* error)
{
    *out = TrackModel{};
    // Set before the calls below, which read the sizes through it; inside must likewise be known
    // before sides are told apart.
    out->desc = &desc;
    if (!TrackLine_Build(desc.corners, desc.width, &out->line, error))
        return false;
    out->rows = TrackLine_Sample(out->line, desc.step);
    out->inside = TrackLine_Winding(out->rows) > 0 ? 1.0f : -1.0f;
    out->seed = Hash_String(desc.levels[0].name.c_str(), 0, 1);

    // A side reaching past the middle of a corner would fold over itself.
    for (const TrackPoint& p : out->rows)
    {
        // A straight has no radius, and the division below would be by zero.
        if (p.curvature == 0)
            continue;
        const int side = p.curvature * out->inside > 0 ? kTrackInner : kTrackOuter;
        const float reach = TrackModel_Reach(*out, p, side);
        const float radius = 1 / std::fabs(p.curvature);
        // Curvature 0.05 is a 20 m radius, so a reach over 19 m fails. The inner side of a level
        // with an infield is exempt.
        if (!(side == kTrackInner && desc.infield) && reach > radius - 1)
        {
            char why[160];
            std::snprintf(why, sizeof why,
                          "the track's inner side reaches %.1f m across, past this corner's %.1f m radius",
                          double(reach), double(radius));
            return Fail(error, p.line, why);
        }
    }

    float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f, low = 1e30f;
    for (const TrackPoint& p : out->rows)
        for (int side = 0; side < 2; ++side)
        {
            const float reach = TrackModel_Reach(*out, p, side) * TrackModel_SideSign(*out, side);
            const LwoVec3 q = TrackModel_Surface(*out, p, reach);
            minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
            minZ = std::min(minZ, q.z), maxZ = std::max(maxZ, q.z);
            // Also looks halfway out, since the lowest point need not be at the wall.
            low = std::min({low, q.y, TrackModel_Surface(*out, p, reach / 2).y});
        }
    // One point per row in lap order; TrackModel_OnInfield joins the last to the first.
    if (desc.infield)
        for (const TrackPoint& p : out->rows)
            out->infield.push_back(TrackModel_VergeEdge(*out, p, kTrackInner));
    const float margin = desc.terrainCell > 0 ? desc.terrainMargin : 20.0f;
    out->minX = minX - margin, out->maxX = maxX + margin;
    out->minZ = minZ - margin, out->maxZ = maxZ + margin;
    out->lowest = low - kUnderTrack;
    return true;
}
