// Look-ups of a parsed LightWave object for the mesh and collision builders:
// images of texture blocks, corner values from vertex maps, planar projection.
#include "Scene/Lwo/Lwo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Checks the polygon index before reading that polygon's corner count, so a caller that gets a
// polygon back may index cornerPoints or cornerNormals with firstCorner + corner without testing
// again.
const LwoPolygon* PolygonAt(const LwoObject* o, uint32_t polygon, uint32_t corner)
{
    if (!o || polygon >= o->polygonCount || corner >= o->polygons[polygon].cornerCount)
        return nullptr;
    return &o->polygons[polygon];
}

const LwoClip* BlockClip(const LwoObject* o, uint32_t surface, uint32_t block)
{
    if (!o || surface >= o->surfaceCount || block >= o->surfaces[surface].blockCount)
        return nullptr;
    const uint32_t clip = o->surfaces[surface].blocks[block].clip;
    // A block's clip field is 0 by default, so with an empty clip list this bound check is what
    // turns the default into none.
    return clip < o->clipCount ? &o->clips[clip] : nullptr;
}

const LwoVertexMap* MapAt(const LwoVertexMap* maps, uint32_t count, int32_t index)
{
    // The sign is tested before the cast: -1, which marks a surface without a map, must not become
    // a huge unsigned index.
    return index >= 0 && uint32_t(index) < count ? &maps[index] : nullptr;
}

// The entry for the corner: among the point's entries in file order, the
// first per-polygon match, else the last per-point one; -1 for none.
template <typename Entry>
int64_t FindCornerEntry(const LwoVertexMap* map, const Entry* entries, uint32_t point, uint32_t polygon)
{
    // IndexByPoint leaves byPoint null for a map without entries, so nothing can match.
    if (!map->byPoint)
        return -1;
    const uint32_t* begin = map->byPoint;
    const uint32_t* end = begin + map->entryCount;
    // The binary search relies on byPoint being sorted by point. It lands on the first of the
    // point's entries, and the loop below walks on until the point changes.
    const uint32_t* it = std::lower_bound(begin, end, point,
                                          [entries](uint32_t i, uint32_t p) { return entries[i].point < p; });
    int64_t found = -1;
    for (; it != end && entries[*it].point == point; ++it)
    {
        const Entry& e = entries[*it];
        // A per-polygon entry ends the search at once, while a per-point one is merely remembered
        // and may be replaced by a later one. For a point with entries (all), (polygon 4), (all),
        // polygon 4 gets the second and polygon 7 the third.
        if (e.polygon == int32_t(polygon))
            return *it;
        if (e.polygon == -1)
            found = *it;
    }
    return found;
}
} // namespace

uint32_t Lwo_GetMorphCount(const LwoObject* object)
{
    return object ? object->morphMapCount : 0;
}

int Lwo_GetImageCount(const LwoObject* object, uint32_t surface, uint32_t block, uint32_t* count)
{
    const LwoClip* clip = BlockClip(object, surface, block);
    if (!clip)
        return 0;
    // A sequence counts both its end frames: first 3 and last 10 give 8. A clip with neither a
    // still image nor a usable sequence gives 0, as an unread clip type does.
    if (clip->stillImage)
        *count = 1;
    else if (clip->sequencePrefix && clip->lastFrame >= clip->firstFrame)
        *count = clip->lastFrame - clip->firstFrame + 1;
    else
        return 0;
    return 1;
}

int Lwo_GetImageName(const LwoObject* object, uint32_t surface, uint32_t block, uint32_t frame, const char** name)
{
    // One buffer serves all objects and surfaces, so a caller that needs two names together must
    // copy the first.
    static char buffer[1024];
    const LwoClip* clip = BlockClip(object, surface, block);
    if (!clip)
        return 0;
    if (clip->stillImage)
    {
        std::snprintf(buffer, sizeof buffer, "%s", clip->stillImage);
        *name = buffer;
        return 1;
    }
    if (!clip->sequencePrefix)
        return 0;
    char digits[16];
    // The number is written with eight digits, the remainder keeping it from growing longer, and
    // the last n of them are used. First frame 7, frame 5 and three digits give "00000012" and
    // then "012"; frame number 1234 with three digits gives "234". The frame is not compared with
    // the clip's last frame here, so callers take their range from Lwo_GetImageCount.
    std::snprintf(digits, sizeof digits, "%.8u", (clip->firstFrame + frame) % 100000000u);
    const uint32_t n = clip->digitCount < 8 ? clip->digitCount : 8;
    std::snprintf(buffer, sizeof buffer, "%s%s%s", clip->sequencePrefix, digits + 8 - n,
                  clip->sequenceSuffix ? clip->sequenceSuffix : "");
    *name = buffer;
    return 1;
}

// The name handed out points into text owned by the object, so it lasts until Lwo_Destroy, unlike
// the name from Lwo_GetImageName.
int Lwo_GetReflectionImage(const LwoObject* object, uint32_t surface, const char** name, float* reflection)
{
    if (!object || surface >= object->surfaceCount || !object->surfaces[surface].reflectionImage)
        return 0;
    *name = object->surfaces[surface].reflectionImage;
    if (reflection)
        *reflection = object->surfaces[surface].reflection;
    return 1;
}

int Lwo_GetCornerPosition(const LwoObject* object, uint32_t polygon, uint32_t corner, Vector3d* out)
{
    // A corner has no position of its own: firstCorner + corner selects a point index, and that
    // selects the position shared by the polygons around it.
    const LwoPolygon* p = PolygonAt(object, polygon, corner);
    if (!p)
        return 0;
    *out = object->points[object->cornerPoints[p->firstCorner + corner]];
    return 1;
}

int Lwo_GetCornerNormal(const LwoObject* object, uint32_t polygon, uint32_t corner, Vector3d* out)
{
    const LwoPolygon* p = PolygonAt(object, polygon, corner);
    // Normals are stored by corner and not by point, so two polygons that share a point can have
    // different normals there across a hard edge.
    if (!p || !object->cornerNormals)
        return 0;
    *out = object->cornerNormals[p->firstCorner + corner];
    return 1;
}

int Lwo_GetMorphOffset(const LwoObject* object, uint32_t map, uint32_t point, Vector3d* out)
{
    if (!object || map >= object->morphMapCount)
        return 0;
    const LwoVertexMap& m = object->morphMaps[map];
    // Morph maps get no byPoint index from the reader, so this is a linear scan whose cost grows
    // with the map for each point asked.
    for (uint32_t i = 0; i < m.entryCount; ++i)
        if (m.morph[i].point == point)
        {
            *out = m.morph[i].offset;
            return 1;
        }
    return 0;
}

int Lwo_GetCornerColour(const LwoObject* object, uint32_t polygon, uint32_t corner, Colour* out)
{
    const LwoPolygon* p = PolygonAt(object, polygon, corner);
    if (!p || p->surface >= object->surfaceCount)
        return 0;
    const LwoSurface& surface = object->surfaces[p->surface];
    const LwoVertexMap* map = MapAt(object->colourMaps, object->colourMapCount, surface.colourMap);
    if (!map)
        return 0;
    // The polygon index goes along with the point so that an entry made for this one polygon can
    // override the point's shared colour.
    const int64_t i =
        FindCornerEntry(map, map->colour, object->cornerPoints[p->firstCorner + corner], polygon);
    if (i < 0)
        return 0;
    *out = Colour_Scale(map->colour[i].colour, surface.diffuse);
    return 1;
}

int Lwo_GetCornerUv(const LwoObject* object, uint32_t polygon, uint32_t corner, float* u, float* v)
{
    const LwoPolygon* p = PolygonAt(object, polygon, corner);
    if (!p || p->surface >= object->surfaceCount)
        return 0;
    const LwoVertexMap* map = MapAt(object->uvMaps, object->uvMapCount, object->surfaces[p->surface].uvMap);
    if (!map)
        return 0;
    const int64_t i = FindCornerEntry(map, map->uv, object->cornerPoints[p->firstCorner + corner], polygon);
    if (i < 0)
        return 0;
    *u = map->uv[i].u;
    *v = map->uv[i].v;
    return 1;
}

int Lwo_ProjectPlanarUv(const LwoSurface* surface, const char channel[4], const Vector3d* point, float* u, float* v)
{
    if (!surface)
        return 0;
    // The first block with the channel decides the result, even when it has no axis; later blocks
    // of the same channel are not tried.
    for (uint32_t b = 0; b < surface->blockCount; ++b)
    {
        const LwoBlock& block = surface->blocks[b];
        if (std::memcmp(block.channel, channel, 4) != 0)
            continue;
        const Vector3d q{(point->x - block.centre.x) / block.size.x, (point->y - block.centre.y) / block.size.y,
                         (point->z - block.centre.z) / block.size.z};
        float pu, pv;
        // The projection drops the coordinate along the axis and keeps the other two. When several
        // axis flags are set, X wins over Y and Y over Z. The half added below puts the block's
        // centre at 0.5, 0.5, and v is flipped as the reader flips stored UVs. With axis Z, centre
        // 0 and size 2, the point x 1, y 0.5 gives u 1.0 and v 0.25.
        if (block.axisFlags & kLwoAxisX)
            pu = q.z, pv = q.y;
        else if (block.axisFlags & kLwoAxisY)
            pu = q.x, pv = q.z;
        else if (block.axisFlags & kLwoAxisZ)
            pu = q.x, pv = q.y;
        else
            return 0;
        *u = pu + 0.5f;
        *v = 1.0f - (pv + 0.5f);
        return 1;
    }
    return 0;
}
