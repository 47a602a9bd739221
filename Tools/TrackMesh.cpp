/*
 * Builds the meshes of a level from its track model and lists the bitmaps they use.
 * TrackMesh_Build runs LevelMaker's methods in turn, and each appends the objects it makes to one
 * shared list. A method registers surfaces with a Maker, fills its layer through Strip, Face, Box
 * or a library shape, and then hands it on. Textured objects go through Keep, which bakes sunlight
 * into point colours and notes their pictures; glowing ones are appended as they are. At the end,
 * only the pictures noted become bitmaps.
 */
#include "Tools/TrackMesh.h"

#include "Tools/LwoShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kPi = 3.14159265358979f;
const char* const kUv = "uv";
// Joins a surface to its point colours: the surface asks for a map of this name, and Shade or
// Skies adds that map to the layer.
const char* const kShade = "shade";
constexpr float kTile = 4; // metres of ground a texture covers

LwoVec3 Add(LwoVec3 a, LwoVec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
LwoVec3 Sub(LwoVec3 a, LwoVec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
LwoVec3 Scale(LwoVec3 a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
float Dot(LwoVec3 a, LwoVec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
LwoVec3 Cross(LwoVec3 a, LwoVec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The reader's face normal of a triangle, unnormalised.
LwoVec3 FaceNormal(LwoVec3 a, LwoVec3 b, LwoVec3 c)
{
    // The length is twice the triangle's area, which Shade uses as a weight. Swapping two corners
    // turns the normal round, which is how the helpers below flip a face.
    return Cross(Sub(b, a), Sub(c, b));
}

// The pictures every level shares, each written once into its folder.
struct Picture
{
    const char* name;
    uint32_t size;
    BitmapPattern pattern;
    uint8_t first[3], second[3];
};
// A name given to Maker::Textured has to stand in this table too, as bitmaps are made by walking
// it and a name found nowhere here gets no file.
const Picture kPictures[] = {
    {"asphalt.bmp", 64, BitmapPattern::Noise, {74, 76, 82}, {100, 102, 108}},
    {"line.bmp", 16, BitmapPattern::Checker, {25, 25, 25}, {240, 240, 240}},
    {"kerb.bmp", 8, BitmapPattern::Stripes, {215, 40, 35}, {240, 240, 235}},
    {"verge.bmp", 128, BitmapPattern::Noise, {150, 132, 92}, {190, 172, 124}},
    {"wall.bmp", 8, BitmapPattern::Stripes, {236, 236, 230}, {45, 95, 200}},
    {"concrete.bmp", 32, BitmapPattern::Noise, {140, 140, 138}, {178, 178, 172}},
    {"grass.bmp", 128, BitmapPattern::Noise, {62, 110, 44}, {98, 148, 62}},
    {"banner.bmp", 16, BitmapPattern::Checker, {20, 20, 20}, {245, 245, 245}},
    {"ramp.bmp", 8, BitmapPattern::Stripes, {232, 190, 30}, {45, 45, 45}},
    {"water.bmp", 32, BitmapPattern::Noise, {40, 92, 140}, {74, 132, 182}},
};

// An object with its surfaces, each textured by a picture and shaded, or of
// one luminous colour.
class Maker
{
public:
    Maker(const std::string& name, TrackObject::Role role) { object_.name = name, object_.role = role; }
    // A surface textured by one of the pictures.
    uint32_t Textured(const char* surface, const char* picture)
    {
        // Returns the index of the surface for use with the builders. The lit colours come from
        // the shade map, so an object with such a surface has to pass through Keep, which adds it.
        LwoSurfaceDesc s;
        s.name = surface;
        s.colourMap = kShade;
        s.textures.push_back(LwoTexture{{'C', 'O', 'L', 'R', 0}, Clip(picture), kUv, 2, {1, 1, 1}, {0, 0, 0}});
        return AddSurface(s);
    }
    // A surface of one colour that lights do not change.
    uint32_t Glowing(const char* surface, LwoVec3 colour, bool shaded = false)
    {
        // Full luminosity and no diffuse part leave the colour to stand as it is. With shaded set,
        // the caller must add a shade map to the layer itself, as Skies does.
        LwoSurfaceDesc s;
        s.name = surface;
        s.colour = colour;
        s.luminosity = 1;
        s.diffuse = 0;
        if (shaded)
            s.colourMap = kShade;
        return AddSurface(s);
    }
    // The layer is made together with the first surface, so at least one surface must be added
    // before this is called.
    LwoLayer& Layer() { return object_.object.layers[0]; }
    TrackObject& Object() { return object_; }
    const std::vector<std::string>& Pictures() const { return pictures_; }

private:
    uint32_t Clip(const char* picture)
    {
        // A picture used before in this object keeps its index, so the clips hold no duplicates
        // and pictures_ lists the same names in the same order.
        auto& clips = object_.object.clips;
        for (size_t i = 0; i < clips.size(); ++i)
            if (clips[i].still == picture)
                return uint32_t(i);
        clips.push_back(LwoClipDesc{picture, "", "", 0, 0, 0});
        pictures_.push_back(picture);
        return uint32_t(clips.size() - 1);
    }
    uint32_t AddSurface(const LwoSurfaceDesc& s)
    {
        if (object_.object.layers.empty())
            object_.object.layers.push_back(LwoLayer{0, "", {}, {}, {}});
        object_.object.surfaces.push_back(s);
        return uint32_t(object_.object.surfaces.size() - 1);
    }

    TrackObject object_;
    std::vector<std::string> pictures_;
};

// Quads between two rows of points, facing the hint's way; u at each row, v along.
void Strip(LwoLayer& layer, uint32_t surface, const std::vector<LwoVec3>& a, const std::vector<LwoVec3>& b, float ua,
           float ub, const std::vector<float>& v, bool closed, LwoVec3 hint)
{
    // Rows b and v must be at least as long as a, since all three are read with the same index.
    // Fewer than two points make no quad.
    const size_t n = a.size();
    if (n < 2)
        return;
    LwoBuilder builder(&layer, surface, kUv);
    // The rows are interleaved: a[i] becomes point 2i and b[i] point 2i + 1. The numbers start at
    // 0 for a new strip even if the layer already has points, so they count from this builder's
    // own first point.
    for (size_t i = 0; i < n; ++i)
    {
        builder.Point(a[i], ua, v[i]);
        builder.Point(b[i], ub, v[i]);
    }
    // Only the first quad is compared with the hint, and the whole strip follows it, so the hint
    // has to be right at row 0. With a at the origin, b one metre along +x and the next row along
    // +z, the normal points down; an upward hint then flips the strip.
    const bool flip = Dot(FaceNormal(a[0], b[0], b[1]), hint) < 0;
    // A closed strip has one more join, from the last row back to row 0, without repeated points.
    const size_t joins = closed ? n : n - 1;
    for (size_t i = 0; i < joins; ++i)
    {
        const uint32_t j = uint32_t((i + 1) % n);
        const uint32_t a0 = uint32_t(2 * i), b0 = a0 + 1, a1 = 2 * j, b1 = a1 + 1;
        if (flip)
            builder.Quad(a0, a1, b1, b0);
        else
            builder.Quad(a0, b0, b1, a1);
    }
}

// A convex polygon as a fan, facing away from the inside point.
void Face(LwoLayer& layer, uint32_t surface, const std::vector<LwoVec3>& corners, LwoVec3 inside, float uvScale,
          int uAxis, int vAxis)
{
    // Needs at least three corners, the first three not in one straight line, and an inside point
    // off the polygon's plane; otherwise the test for the facing side has nothing to go by.
    LwoBuilder builder(&layer, surface, kUv);
    // Axes 0, 1 and 2 pick x, y and z. Axes 2 and 1 with a scale of 2 repeat the texture every 2 m
    // along z and up y.
    for (const LwoVec3& c : corners)
        builder.Point(c, (&c.x)[uAxis] / uvScale, (&c.x)[vAxis] / uvScale);
    LwoVec3 centre{0, 0, 0};
    for (const LwoVec3& c : corners)
        centre = Add(centre, Scale(c, 1.0f / corners.size()));
    const bool flip = Dot(FaceNormal(corners[0], corners[1], corners[2]), Sub(centre, inside)) < 0;
    // Corner 0 is shared by the whole fan: four corners give the triangles 0 1 2 and 0 2 3.
    for (uint32_t i = 1; i + 1 < corners.size(); ++i)
        if (flip)
            builder.Triangle(0, i + 1, i);
        else
            builder.Triangle(0, i, i + 1);
}

// A box between two corners, each face textured about its own axes.
void Box(LwoLayer& layer, uint32_t surface, LwoVec3 low, LwoVec3 high, float uvScale)
{
    // The middle of the box is behind all six faces, so Face can turn them outwards whatever order
    // their corners are listed in.
    const LwoVec3 inside = Scale(Add(low, high), 0.5f);
    const float x[2] = {low.x, high.x}, y[2] = {low.y, high.y}, z[2] = {low.z, high.z};
    // Takes the low side and then the high side of each axis. The faces add their own corners
    // rather than share them, so Shade does not smooth the light across the edges of the box.
    for (int k = 0; k < 2; ++k)
    {
        Face(layer, surface, {{x[k], y[0], z[0]}, {x[k], y[1], z[0]}, {x[k], y[1], z[1]}, {x[k], y[0], z[1]}}, inside,
             uvScale, 2, 1);
        Face(layer, surface, {{x[0], y[k], z[0]}, {x[1], y[k], z[0]}, {x[1], y[k], z[1]}, {x[0], y[k], z[1]}}, inside,
             uvScale, 0, 2);
        Face(layer, surface, {{x[0], y[0], z[k]}, {x[1], y[0], z[k]}, {x[1], y[1], z[k]}, {x[0], y[1], z[k]}}, inside,
             uvScale, 0, 1);
    }
}

// Each point's colour from the sun on its smoothed normal.
void Shade(LwoLayer& layer, LwoVec3 sun, float ambient)
{
    // Reads whatever triangles the layer holds now, so it has to run after the shape is finished.
    std::vector<LwoVec3> normals(layer.points.size(), LwoVec3{0, 0, 0});
    for (const LwoTriangle& t : layer.triangles)
    {
        const LwoVec3 n = FaceNormal(layer.points[t.corner[0]], layer.points[t.corner[1]], layer.points[t.corner[2]]);
        // The normals are added unnormalised, so a large triangle bends a shared point's normal
        // more than a small one.
        for (uint32_t c : t.corner)
            normals[c] = Add(normals[c], n);
    }
    LwoMap map{{'R', 'G', 'B', ' ', 0}, kShade, {}};
    for (uint32_t i = 0; i < normals.size(); ++i)
    {
        const float length = std::sqrt(Dot(normals[i], normals[i]));
        // A point that no triangle uses, or whose normals cancel out, has length 0 and gets just
        // the ambient light. Faces turned away from the sun are held at 0 rather than going
        // darker.
        const float light = length > 0 ? std::max(0.0f, Dot(normals[i], sun) / length) : 0.0f;
        // The ambient part is the floor and the sun fills the rest: ambient 0.55 with light 0.8
        // gives 0.55 + 0.45 * 0.8 = 0.91.
        const float level = std::min(1.0f, ambient + (1 - ambient) * light);
        map.values.push_back(LwoMapValue{i, -1, {level, level, level, 1}});
    }
    layer.maps.push_back(map);
}

// Texture v for the rows of a strip, one repeat for "over" metres: at 4 m a repeat, the row at
// distance 10 gets 2.5.
std::vector<float> Distances(const std::vector<TrackPoint>& rows, float over)
{
    std::vector<float> v;
    for (const TrackPoint& p : rows)
        v.push_back(p.d / over);
    return v;
}

LwoVec3 Up(LwoVec3 p, float by)
{
    return {p.x, p.y + by, p.z};
}

class LevelMaker
{
public:
    // Keeps references to the model and its description and the two list pointers, so all of these
    // must outlive the maker. The sun's direction is worked out once for all objects.
    LevelMaker(const TrackModel& model, std::vector<TrackObject>* objects, std::vector<std::string>* pictures)
        : m_(model), d_(*model.desc), objects_(objects), pictures_(pictures), sun_(TrackMesh_Sun(*model.desc))
    {
    }

    void Road()
    {
        Maker road("Road", TrackObject::Role::Ground);
        const uint32_t asphalt = road.Textured("Road", "asphalt.bmp");
        std::vector<LwoRibbonRow> rows;
        for (const TrackPoint& p : m_.rows)
            rows.push_back(TrackLine_Row(p, d_.width));
        // The rows give v in road widths, and the loop below turns both coordinates into tiles: on
        // a 12 m road they are multiplied by 3. It must run before the start line is added,
        // because it scales all values in the map and the line uses the same map name.
        LwoShape_Ribbon(&road.Layer(), rows, 4, true, asphalt, kUv);
        // The asphalt in tiles of kTile metres, not one across the road.
        for (LwoMapValue& uv : road.Layer().maps[0].values)
            uv.value[0] *= d_.width / kTile, uv.value[1] *= d_.width / kTile;
        // The start line, a metre either side, a little above the road.
        const uint32_t line = road.Textured("Line", "line.bmp");
        // Two strips of one metre, the first ending at the line's distance and the second
        // beginning there, with v from 0 to 0.5 and from 0.5 to 1. TrackLine_At wraps, so a line
        // at distance 0 starts its first strip at the end of the lap.
        for (int square = 0; square < 2; ++square)
        {
            const TrackPoint from = TrackLine_At(m_.line, d_.line - 1 + square);
            const TrackPoint to = TrackLine_At(m_.line, d_.line + square);
            const float half = from.width / 2;
            std::vector<LwoVec3> a, b;
            for (const TrackPoint& p : {from, to})
            {
                // The lift of 2 cm keeps the line from flickering against the road in the same
                // plane.
                a.push_back(Up(TrackModel_Surface(m_, p, -half), 0.02f));
                b.push_back(Up(TrackModel_Surface(m_, p, half), 0.02f));
            }
            Strip(road.Layer(), line, a, b, 0, from.width / 2, {0.5f * square, 0.5f * square + 0.5f}, false, {0, 1, 0});
        }
        Keep(road, 0.55f);
    }

    void Kerbs()
    {
        if (d_.kerb <= 0)
            return;
        Maker kerb("Kerb", TrackObject::Role::Ground);
        const uint32_t surface = kerb.Textured("Kerb", "kerb.bmp");
        // Runs of rows on arcs, a row longer at each end.
        const size_t n = m_.rows.size();
        std::vector<bool> on(n, false);
        // The neighbours are marked with wraparound, so an arc on rows 5 to 9 gives a kerb from
        // row 4 to row 10, and kerbs of arcs that lie close join into one run.
        for (size_t i = 0; i < n; ++i)
            if (m_.rows[i].curvature != 0)
                on[(i + n - 1) % n] = on[i] = on[(i + 1) % n] = true;
        size_t start = 0;
        while (start < n && on[start])
            ++start; // a run wrapping round the lap starts after a gap
        // No gap means that the whole lap is one run, which may then begin anywhere.
        if (start == n)
            start = 0;
        // k counts the rows dealt with and i is the row it stands for. Both branches move k on
        // themselves, so the loop ends after one lap.
        for (size_t k = 0; k < n;)
        {
            const size_t i = (start + k) % n;
            if (!on[i])
            {
                ++k;
                continue;
            }
            std::vector<TrackPoint> run;
            while (k < n && on[(start + k) % n])
                run.push_back(m_.rows[(start + k++) % n]);
            // A run of the whole lap gets its first row again at the end, because the strips below
            // are built open.
            if (k == n && run.size() == n)
                run.push_back(run.front());
            for (float s : {-1.0f, 1.0f})
            {
                std::vector<LwoVec3> a, b;
                for (const TrackPoint& p : run)
                {
                    // The kerb lies within the road's width, on both sides: on a 12 m road with a
                    // 1 m kerb it runs from 5 m to 6 m from the centre. Its 3 cm lift puts it
                    // above the start line as well as the road.
                    a.push_back(Up(TrackModel_Surface(m_, p, s * (p.width / 2 - d_.kerb)), 0.03f));
                    b.push_back(Up(TrackModel_Surface(m_, p, s * p.width / 2), 0.03f));
                }
                Strip(kerb.Layer(), surface, a, b, 0, 1, Distances(run, 2), false, {0, 1, 0});
            }
        }
        Keep(kerb, 0.55f);
    }

    void Verges()
    {
        // With neither side wanted, no object is made at all. A single missing side is skipped in
        // the loop below.
        if (d_.verge[0] <= 0 && d_.verge[1] <= 0)
            return;
        Maker verge("Verge", TrackObject::Role::Ground);
        verge.Object().groundKind = 1;
        const uint32_t surface = verge.Textured("Verge", "verge.bmp");
        for (int side = 0; side < 2; ++side)
        {
            if (d_.verge[side] <= 0)
                continue;
            // Inner and outer are sides of the loop, while TrackModel_Surface takes a signed
            // distance across the road, so the side needs a sign.
            const float s = TrackModel_SideSign(m_, side);
            std::vector<LwoVec3> a, b;
            for (const TrackPoint& p : m_.rows)
            {
                a.push_back(TrackModel_Surface(m_, p, s * p.width / 2));
                // The same function gives the foot of the walls, so a wall stands exactly on the
                // verge's outer edge.
                b.push_back(TrackModel_VergeEdge(m_, p, side));
            }
            Strip(verge.Layer(), surface, a, b, 0, d_.verge[side] / kTile, Distances(m_.rows, kTile), true, {0, 1, 0});
        }
        Keep(verge, 0.55f);
    }

    void Walls()
    {
        Maker wall("Wall", TrackObject::Role::Fixed);
        wall.Object().friction = 0.3f;
        const uint32_t face = wall.Textured("Wall", "wall.bmp");
        const uint32_t top = wall.Textured("WallTop", "concrete.bmp");
        const std::vector<float> along = Distances(m_.rows, kTile);
        for (int side = 0; side < 2; ++side)
        {
            // An infield floor takes the place of the inner wall, even where the description gives
            // that wall a height.
            if (d_.wallHeight[side] <= 0 || (side == kTrackInner && d_.infield))
                continue;
            const float s = TrackModel_SideSign(m_, side), height = d_.wallHeight[side];
            std::vector<LwoVec3> footIn, topIn, topOut, footOut;
            for (const TrackPoint& p : m_.rows)
            {
                const LwoVec3 foot = TrackModel_VergeEdge(m_, p, side);
                const LwoVec3 out = Scale(TrackModel_Left(p), s * d_.wallThickness[side]);
                // The faces go below the verge's edge so that no gap shows under them, and further
                // on the outside, where the ground may lie lower. With the edge at height 5 and a
                // 1 m wall, the inner face runs from 4 to 6 and the outer from 6 down to 2.
                footIn.push_back(Up(foot, -1.0f));
                topIn.push_back(Up(foot, height));
                topOut.push_back(Add(Up(foot, height), out));
                footOut.push_back(Add(Up(foot, -3.0f), out));
            }
            // Inner face towards the road, outer away; the top up.
            const LwoVec3 towards = Scale(TrackModel_Left(m_.rows[0]), -s);
            // The direction towards the road is taken at row 0, the row where Strip compares it.
            // Elsewhere round the lap it may point any way without harm. The three strips have
            // points of their own, so the wall's edges stay sharp when shaded.
            Strip(wall.Layer(), face, footIn, topIn, 0, 1, along, true, towards);
            Strip(wall.Layer(), top, topIn, topOut, 0, 0.25f, along, true, {0, 1, 0});
            Strip(wall.Layer(), face, topOut, footOut, 0, 1, along, true, Scale(towards, -1));
        }
        // Without a wall on either side the object is dropped. The surfaces were added above in
        // any case, so the layer exists to be asked.
        if (!wall.Layer().triangles.empty())
            Keep(wall, 0.5f);
    }

    void Terrain()
    {
        if (d_.terrainCell <= 0)
            return;
        Maker terrain("Terrain", TrackObject::Role::Ground);
        terrain.Object().groundKind = 2;
        const uint32_t surface = terrain.Textured("Grass", "grass.bmp");
        // Rounds up so that the grid reaches the far bound: 410 m in cells of 20 m gives 21 cells,
        // and the last ends 10 m beyond it.
        const uint32_t nx = uint32_t(std::ceil((m_.maxX - m_.minX) / d_.terrainCell));
        const uint32_t nz = uint32_t(std::ceil((m_.maxZ - m_.minZ) / d_.terrainCell));
        LwoBuilder b(&terrain.Layer(), surface, kUv);
        // One more point than cells in both directions, hence the "<=" here and the row length of
        // nx + 1 below.
        for (uint32_t j = 0; j <= nz; ++j)
            for (uint32_t i = 0; i <= nx; ++i)
            {
                const float x = m_.minX + i * d_.terrainCell, z = m_.minZ + j * d_.terrainCell;
                b.Point({x, TrackModel_TerrainHeight(m_, x, z), z}, x / (2 * kTile), z / (2 * kTile));
            }
        const uint32_t row = nx + 1;
        for (uint32_t j = 0; j < nz; ++j)
            for (uint32_t i = 0; i < nx; ++i)
            {
                const uint32_t a = j * row + i;
                // From a point to the next row, across, and back: in this order the normal points
                // up, so no flip test is needed here.
                b.Quad(a, a + row, a + row + 1, a + 1);
            }
        Keep(terrain, 0.45f);
    }

    void Infield()
    {
        if (!d_.infield)
            return;
        Maker floor("Floor", TrackObject::Role::Ground);
        const uint32_t surface = floor.Textured("Floor", "asphalt.bmp");
        // The middle of the fan is the plain average of the outline's points. The outline has to
        // be visible from there along its whole length, or triangles would overlap.
        LwoVec3 centre{0, 0, 0};
        for (const LwoVec3& p : m_.infield)
            centre = Add(centre, Scale(p, 1.0f / m_.infield.size()));
        LwoBuilder b(&floor.Layer(), surface, kUv);
        const uint32_t middle = b.Point(centre, centre.x / kTile, centre.z / kTile);
        for (const LwoVec3& p : m_.infield)
            b.Point(p, p.x / kTile, p.z / kTile);
        const uint32_t n = uint32_t(m_.infield.size());
        // The outline may run either way round, so the first triangle decides for the whole fan.
        // This needs at least two outline points.
        const bool flip = FaceNormal(centre, m_.infield[0], m_.infield[1]).y < 0;
        for (uint32_t i = 0; i < n; ++i)
        {
            // The outline's points follow the middle, which is point 0, so they start at 1, and
            // the last joins back to the first.
            const uint32_t p = 1 + i, q = 1 + (i + 1) % n;
            if (flip)
                b.Triangle(middle, q, p);
            else
                b.Triangle(middle, p, q);
        }
        Keep(floor, 0.55f);
    }

    // A thick slab under everything, which a vehicle only reaches by falling.
    void KillPlane()
    {
        Maker plane("KillPlane", TrackObject::Role::Ground);
        TrackObject& o = plane.Object();
        // Not drawn, and marked as phantom and not concave, which a plain box allows.
        o.groundKind = 2, o.drawn = false, o.concave = false, o.phantom = true;
        const uint32_t surface = plane.Glowing("KillPlane", {1, 0, 0});
        // The top lies 10 m below the model's lowest height, and the slab is 20 m thick and
        // reaches 50 m beyond the bounds on all four sides.
        const float top = m_.lowest - 10;
        Box(plane.Layer(), surface, {m_.minX - 50, top - 20, m_.minZ - 50}, {m_.maxX + 50, top, m_.maxZ + 50}, 10);
        // Appended without Keep: its one surface has no picture and asks for no shade map.
        objects_->push_back(o);
    }

    // Two posts beside the road and a checked banner across it, about the line.
    void Gantry()
    {
        if (d_.gantry <= 0)
            return;
        Maker gantry("Gantry", TrackObject::Role::Fixed);
        // Built about its own origin, with x across the road, unlike the road and walls, whose
        // points are already where they belong in the level.
        gantry.Object().placed = true;
        const uint32_t steel = gantry.Textured("Steel", "concrete.bmp");
        const uint32_t banner = gantry.Textured("Banner", "banner.bmp");
        // The posts stand 1.5 m outside the road's edges at the start line: a 12 m road puts their
        // middles at 7.5 m on either side.
        const float half = TrackLine_At(m_.line, d_.line).width / 2 + 1.5f, h = d_.gantry;
        // The posts start half a metre under the origin, so they still meet the ground where it
        // falls away a little.
        for (float s : {-1.0f, 1.0f})
            Box(gantry.Layer(), steel, {s * half - 0.35f, -0.5f, -0.35f}, {s * half + 0.35f, h + 1.2f, 0.35f}, 1);
        // The beam ends level with the tops of the posts, and the banner hangs from its underside,
        // so the lowest part over the road is 0.8 m below the gantry's height.
        Box(gantry.Layer(), steel, {-half - 0.35f, h + 0.6f, -0.3f}, {half + 0.35f, h + 1.2f, 0.3f}, 1);
        Box(gantry.Layer(), banner, {-half + 0.4f, h - 0.8f, -0.08f}, {half - 0.4f, h + 0.6f, 0.08f}, 1.4f);
        Keep(gantry, 0.5f);
    }

    // Up a slope, along a flat top and down again, along +z.
    void Ramps()
    {
        for (const TrackRampDesc& r : d_.ramps)
        {
            Maker ramp(r.name, TrackObject::Role::Ground);
            TrackObject& o = ramp.Object();
            // The cross-section is a trapezium, or a triangle without a flat top, so the shape is
            // convex and need not be treated as concave.
            o.placed = true, o.concave = false;
            const uint32_t top = ramp.Textured("Ramp", "ramp.bmp");
            const uint32_t side = ramp.Textured("RampSide", "concrete.bmp");
            // The length is that of one slope: slopes of 6 m and a top of 4 m put the profile's
            // points at -8, -2, 2 and 8.
            const float half = r.length + r.top / 2, w = r.width / 2;
            const float profile[4][2] = {{-half, 0}, {-r.top / 2, r.height}, {r.top / 2, r.height}, {half, 0}};
            // A point within the ramp, low enough to be under the slopes and above the bottom, so
            // Face can turn the sides and the bottom outwards.
            const LwoVec3 inside{0, r.height / 3, 0};
            for (int k = 0; k < 3; ++k)
            {
                const float z0 = profile[k][0], y0 = profile[k][1], z1 = profile[k + 1][0], y1 = profile[k + 1][1];
                // With no flat top the two middle points fall together, and a strip between them
                // would have no area to take a normal from.
                if (z1 - z0 < 0.01f)
                    continue;
                std::vector<LwoVec3> a = {{-w, y0, z0}, {-w, y1, z1}}, b = {{w, y0, z0}, {w, y1, z1}};
                Strip(ramp.Layer(), top, a, b, 0, 1, {z0 / 2, z1 / 2}, false, {0, 1, 0});
            }
            for (float s : {-1.0f, 1.0f})
            {
                std::vector<LwoVec3> corners;
                // Leaves out a point that lies on the one before it, so a ramp without a flat top
                // gets sides of three corners instead of four with a doubled one.
                for (const auto& p : profile)
                    if (corners.empty() || p[0] - corners.back().z > 0.01f)
                        corners.push_back({s * w, p[1], p[0]});
                Face(ramp.Layer(), side, corners, inside, 2, 2, 1);
            }
            Face(ramp.Layer(), side, {{-w, 0, -half}, {w, 0, -half}, {w, 0, half}, {-w, 0, half}}, inside, 2, 0, 2);
            Keep(ramp, 0.5f);
        }
    }

    // Still water over the road and verges, its node at the road: a prop
    // that is drawn and that nothing collides with.
    void Waters()
    {
        for (const TrackWaterDesc& w : d_.waters)
        {
            Maker water("&L_" + w.name, TrackObject::Role::Fixed);
            water.Object().placed = true;
            water.Object().physical = false;
            const uint32_t surface = water.Textured("Water", "water.bmp");
            // Has to be set before Keep, which stores a copy of the object in the list.
            water.Object().object.surfaces[surface].transparency = 0.35f;
            const TrackPoint p = TrackLine_At(m_.line, w.d);
            // The width is taken where the water lies, as the road may be wider or narrower
            // elsewhere; a verge of width 0 adds nothing.
            const float across = p.width + d_.verge[0] + d_.verge[1];
            LwoShape_Grid(&water.Layer(), across, w.length, 8, surface, kUv);
            Keep(water, 0.7f);
        }
    }

    void Skies()
    {
        for (int night = 0; night < 2; ++night)
        {
            Maker sky(night ? "SkyNight_ZW" : "Sky_ZW", TrackObject::Role::None);
            // Asks for the shade map, which is filled with the sky's colours below instead of with
            // sunlight. Going through Keep would add a second map of the same name, so the sky is
            // appended directly.
            const uint32_t surface = sky.Glowing("Sky", {1, 1, 1}, true);
            const float radius = 300;
            LwoLayer& layer = sky.Layer();
            LwoShape_SkyDome(&layer, radius, 8, 24, surface, "");
            LwoMap map{{'R', 'G', 'B', ' ', 0}, kShade, {}};
            const float* c = d_.sky[night];
            for (uint32_t i = 0; i < layer.points.size(); ++i)
            {
                // Runs from 0 at the horizon to 1 overhead. The power brings the upper colour
                // lower: at half the radius it is already about 0.66. Negative heights are cut off
                // first, as a fractional power of one is not a number.
                const float t = std::pow(std::max(0.0f, layer.points[i].y / radius), 0.6f);
                float rgb[3];
                // The first three values are the colour overhead and the last three that at the
                // horizon, both given from 0 to 255 and brought to 0 to 1.
                for (int k = 0; k < 3; ++k)
                    rgb[k] = (c[3 + k] + (c[k] - c[3 + k]) * t) / 255;
                map.values.push_back(LwoMapValue{i, -1, {rgb[0], rgb[1], rgb[2], 1}});
                // Comes after the colour, which was worked out from the unmoved height. With a
                // radius of 300 the dome sinks by 45 m.
                layer.points[i].y -= 0.15f * radius; // the horizon band reaches below the eye
            }
            layer.maps.push_back(map);
            objects_->push_back(sky.Object());
        }
    }

    // The track seen from above, flat: a dark border, the road and the line.
    void Outline()
    {
        Maker outline("Outline", TrackObject::Role::None);
        const uint32_t border = outline.Glowing("Border", {0.1f, 0.1f, 0.12f});
        const uint32_t road = outline.Glowing("Track", {0.95f, 0.95f, 0.9f});
        const uint32_t start = outline.Glowing("Start", {0.9f, 0.15f, 0.1f});
        // The border is 12 m wider than the road, so 6 m show on each side. The layers are stacked
        // half a metre apart, with the start mark on top at 1 m, so that none hides in the plane
        // of another when seen from above.
        const struct
        {
            uint32_t surface;
            float extra, height;
        } bands[] = {{border, 12, 0}, {road, 0, 0.5f}};
        for (const auto& band : bands)
        {
            std::vector<LwoRibbonRow> rows;
            // The road's own heights and banks are left out, so a crossing or a hill cannot lift
            // one part of the outline over another layer.
            for (const TrackPoint& p : m_.rows)
                rows.push_back({{p.position.x, band.height, p.position.z}, p.heading, 0, p.width + band.extra, 0});
            LwoShape_Ribbon(&outline.Layer(), rows, 1, true, band.surface, "");
        }
        std::vector<LwoRibbonRow> mark;
        // Three metres before and after the line, both wrapped into the lap, make a mark 6 m long
        // and as wide as the border.
        for (float at : {d_.line - 3, d_.line + 3})
        {
            const TrackPoint p = TrackLine_At(m_.line, at);
            mark.push_back({{p.position.x, 1, p.position.z}, p.heading, 0, p.width + 12, 0});
        }
        LwoShape_Ribbon(&outline.Layer(), mark, 1, false, start, "");
        objects_->push_back(outline.Object());

        Maker blip("Blip", TrackObject::Role::None);
        const uint32_t arrow = blip.Glowing("Blip", {1, 0.85f, 0.1f});
        // An arrowhead pointing along +z with a notch in its tail, so it is not convex. The fan
        // still fits because it starts at the tip, from which the notch is in plain view. The
        // inside point a metre below makes it face up.
        Face(blip.Layer(), arrow, {{0, 0, 9}, {6, 0, -6}, {0, 0, -2}, {-6, 0, -6}}, {0, -1, 0}, 1, 0, 2);
        objects_->push_back(blip.Object());
    }

private:
    // The last step for an object: it is copied into the list here, so later changes to the maker
    // are lost. Pictures noted by an earlier object are not added again.
    void Keep(Maker& maker, float ambient)
    {
        Shade(maker.Layer(), sun_, ambient);
        for (const std::string& p : maker.Pictures())
            if (std::find(pictures_->begin(), pictures_->end(), p) == pictures_->end())
                pictures_->push_back(p);
        objects_->push_back(maker.Object());
    }

    const TrackModel& m_;
    const TrackDesc& d_;
    std::vector<TrackObject>* objects_;
    std::vector<std::string>* pictures_;
    LwoVec3 sun_;
};
} // namespace

// A unit vector towards the sun, as Shade needs for its dot product. Azimuth 0 lies along +z and
// 90 along +x: azimuth 90 with elevation 0 gives (1, 0, 0), and elevation 90 gives straight up.
LwoVec3 TrackMesh_Sun(const TrackDesc& desc)
{
    const float a = desc.sunAzimuth * kPi / 180, e = desc.sunElevation * kPi / 180;
    return {std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e)};
}

// Appends to both lists and does not clear them. The model's description has to be set, as the
// maker reads it from the start.
void TrackMesh_Build(const TrackModel& model, std::vector<TrackObject>* objects, std::vector<BitmapDesc>* bitmaps)
{
    std::vector<std::string> pictures;
    LevelMaker make(model, objects, &pictures);
    make.Road();
    make.Kerbs();
    make.Verges();
    make.Walls();
    make.Infield();
    make.Terrain();
    make.KillPlane();
    make.Gantry();
    make.Ramps();
    make.Waters();
    make.Skies();
    make.Outline();
    // Has to follow the calls above, which note the pictures in use. The bitmaps come out in the
    // table's order, whatever order the objects asked for them in.
    for (const Picture& p : kPictures)
        if (std::find(pictures.begin(), pictures.end(), p.name) != pictures.end())
        {
            // The bitmaps are square, so one size serves as width and height. The colours start
            // empty and are copied in below, since arrays cannot be initialised from other arrays.
            BitmapDesc b{p.name, p.size, p.size, p.pattern, {}, {}};
            std::memcpy(b.first, p.first, 3);
            std::memcpy(b.second, p.second, 3);
            bitmaps->push_back(b);
        }
}
