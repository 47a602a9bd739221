/*
 * Makes three scenes from a track model: the level's map, the camera's flight over the grid, and
 * the HUD map seen from above. For the map, MapMaker appends items to one list, taking distances
 * along the centre line and asking the model for the ground there. The order of its steps matters,
 * because a described node can hang only under an item already in the list. Failures come back as
 * text that starts with a line number, or 0 when no line is to blame.
 */
#include "Tools/TrackNodes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = kPi / 180;
// Sizes both the starting grid and the HUD's set of blips. The flight over the grid counts on the
// 8 rows of two this makes.
constexpr uint32_t kGridSlots = 16;
// The message in Waypoints spells this number out, so the two must change together.
constexpr uint32_t kMaxWaypoints = 150;

// A number as short as it reads: "18", "0.45".
std::string Short(float v, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, double(v));
    std::string s = text;
    // Only text with a point is trimmed; otherwise "100" would shrink to "1".
    if (s.find('.') != std::string::npos)
    {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    // A small negative such as -0.04 at one decimal is trimmed to "-0", which becomes "0".
    return s == "-0" ? "0" : s;
}

// The same numbers on every machine: 0 to 1 from a xorshift state.
float Random(uint32_t* state)
{
    // A xorshift state of zero would stay zero for good, so another start replaces it.
    uint32_t x = *state ? *state : 0x9E3779B9u;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *state = x;
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return float(x >> 8) / float(1u << 24);
}

// Brings an angle to between -pi and pi. Applied to a difference it gives the short way round:
// from 170 to -170 degrees is a turn of 20, not -340.
float Wrap(float heading)
{
    return std::remainder(heading, 2 * kPi);
}

LwoVec3 Travel(const TrackPoint& p, float direction)
{
    return {direction * std::cos(p.heading), 0, direction * std::sin(p.heading)};
}

// The LightWave heading that faces along a flat direction.
float HeadingOf(LwoVec3 d)
{
    // Zero faces +z and a quarter turn faces +x, unlike a track point's heading, where zero is +x.
    // Convert through Travel and this function rather than mixing the two.
    return std::atan2(d.x, d.z);
}

LwsKey Still(LwoVec3 at, float heading)
{
    return LwsKey{0, at, Wrap(heading), 0, 0};
}

LwsKey Looking(float time, LwoVec3 from, LwoVec3 to)
{
    LwsKey k{time, from, 0, 0, 0};
    LwsWrite_Facing({to.x - from.x, to.y - from.y, to.z - from.z}, &k.heading, &k.pitch);
    return k;
}

// Gathers the map's items in one list. A child stores its parent's index in that list, so items
// may be appended but not reordered or removed. The model and its description are held by
// reference and must outlive this object.
class MapMaker
{
public:
    // The folder comes from the first level whichever level is being made, so the levels of one
    // description share their object files. The level's name only filters nodes.
    MapMaker(const TrackModel& model, const std::string& level, bool reverse)
        : m_(model), d_(*model.desc), level_(level), dir_(reverse ? -1.0f : 1.0f),
          folder_("Levels/" + model.desc->levels[0].name + "/")
    {
    }

    void Objects(const std::vector<TrackObject>& objects)
    {
        // Placed objects are skipped here, since they are built about their own origin and need a
        // position: the gantry and waters get theirs below, ramps from described nodes.
        for (const TrackObject& o : objects)
            if (o.role != TrackObject::Role::None && !o.placed)
                Add(LwsItem::Kind::Object, folder_ + o.name + ".lwo", Still({0, 0, 0}, 0));
        if (d_.gantry > 0)
        {
            // Faces the described direction of the lap even when the map is reversed.
            const TrackPoint p = At(d_.line);
            Add(LwsItem::Kind::Object, folder_ + "Gantry.lwo", Still(p.position, HeadingOf(Travel(p, 1))));
        }
        for (const TrackWaterDesc& w : d_.waters)
        {
            const TrackPoint p = At(w.d);
            Add(LwsItem::Kind::Object, folder_ + "&L_" + w.name + ".lwo",
                Still({p.position.x, p.position.y + 0.08f, p.position.z}, HeadingOf(Travel(p, 1))));
        }
    }

    // Two staggered columns behind the line, the first slot on the inside.
    void Grid()
    {
        // Without a given column the offset is a quarter of the road, at most 3 m: a 10 m road
        // gives 2.5.
        const float column = d_.gridColumn > 0 ? d_.gridColumn : std::min(3.0f, d_.width / 4);
        for (uint32_t slot = 0; slot < kGridSlots; ++slot)
        {
            const uint32_t row = slot / 2, side = slot % 2;
            // The odd slot of each row stands half a row further back. With 8 m rows, slot 3 is 3
            // + 8 + 4 = 15 m behind the line.
            const float back = 3 + d_.gridRow * row + d_.gridRow / 2 * side;
            // The direction's sign keeps the grid behind the line on a reversed lap too. The
            // distance can fall below 0 or pass the lap's length, which TrackLine_At has to
            // accept.
            const TrackPoint p = At(d_.line - dir_ * back);
            const LwoVec3 at = Ground(p, (side ? -1.0f : 1.0f) * m_.inside * column, 0.3f);
            Add(LwsItem::Kind::Null, "__TruckPosition" + std::to_string(slot), Still(at, HeadingOf(Travel(p, dir_))));
        }
    }

    // From the line on, every spacing or less; each node faces against the travel.
    bool Waypoints(std::string* error)
    {
        // Rounds to a whole number so the waypoints spread evenly: 1000 m at 30 m gives 33, which
        // stand 30.3 m apart. There are at least 3 on a short lap.
        const uint32_t count = std::max<uint32_t>(3, uint32_t(std::lround(m_.line.length / d_.waypointSpacing)));
        if (count > kMaxWaypoints)
        {
            *error = "0: a lap of " + Short(m_.line.length, 0) + " m needs more than 150 waypoints; space them wider";
            return false;
        }
        const float spacing = m_.line.length / count;
        for (uint32_t k = 0; k < count; ++k)
        {
            const float d = d_.line + dir_ * spacing * k;
            const TrackPoint p = At(d);
            // The tightest bend from a spacing before the waypoint to half one after.
            float curvature = 0;
            for (float t = -spacing; t <= spacing / 2; t += 1)
                curvature = std::max(curvature, std::fabs(At(d + dir_ * t).curvature));
            float brake = 0, corner = 0, straight = 0;
            // The speed at which the bend takes all the grip: grip 10 on a 50 m radius gives 22.4.
            // On a straight the huge value means no slowing.
            const float safe = curvature > 0 ? std::sqrt(d_.grip / curvature) : 1e9f;
            // Bends that cost 5% of top speed or less leave all three values at zero, and the name
            // then omits them.
            if (safe < 0.95f * d_.topSpeed)
            {
                corner = std::max(0.1f, safe / d_.topSpeed);
                // The distance to slow from top speed to the safe speed at constant braking: from
                // 40 to 22.4 with braking 10 is (1600 - 500) / 20 = 55 m. It is held to at least 8
                // m, as the corner's share of top speed is held to 0.1.
                brake = std::max(8.0f, (d_.topSpeed * d_.topSpeed - safe * safe) / (2 * d_.braking));
                straight = 1;
            }
            const LwoVec3 at = Ground(p, 0, 0.5f);
            Add(LwsItem::Kind::Null, TrackNodes_WaypointName(k, p.width, brake, corner, straight),
                Still(at, HeadingOf(Travel(p, -dir_))));
        }
        return true;
    }

    // Outside the track, facing it.
    void Cameras()
    {
        for (uint32_t k = 0; k < d_.cameraCount; ++k)
        {
            // Each camera stands in the middle of its share of the lap: four on 1000 m stand 125,
            // 375, 625 and 875 m past the line. The driving direction plays no part.
            const float d = d_.line + m_.line.length * (k + 0.5f) / d_.cameraCount;
            const TrackPoint p = At(d);
            const float s = TrackModel_SideSign(m_, kTrackOuter);
            const LwoVec3 at = Ground(p, s * (TrackModel_Reach(m_, p, kTrackOuter) + d_.cameraDistance),
                                      d_.cameraHeight);
            Add(LwsItem::Kind::Null, "__Fixed_Camera" + std::to_string(k),
                Looking(0, at, p.position));
        }
    }

    bool Nodes(std::string* error)
    {
        for (const TrackNodeDesc& n : d_.nodes)
        {
            // A node without a level named goes into the map of each level.
            if (!n.only.empty() && n.only != level_)
                continue;
            // Only ramps have an object file to load by a node's name; other names become nulls.
            const LwsItem::Kind kind = IsObject(n.name) ? LwsItem::Kind::Object : LwsItem::Kind::Null;
            const std::string name = kind == LwsItem::Kind::Object ? folder_ + n.name + ".lwo" : n.name;
            switch (n.kind)
            {
            case TrackNodeDesc::Kind::Place:
                if (!Place(kind, name, n, n.d, n.across, error))
                    return false;
                break;
            case TrackNodeDesc::Kind::Across:
                // Centres the row on the road: three at a spacing of 2 stand at -2, 0 and 2.
                for (uint32_t i = 0; i < n.count; ++i)
                    Place(kind, name, n, n.d, (float(i) - (n.count - 1) / 2.0f) * n.spacing, error);
                break;
            case TrackNodeDesc::Kind::Along:
                // The small tolerance keeps the last node when repeated adding drifts just past
                // the end: 0 to 30 by 10 gives four. The step must be above zero or the loop would
                // not end.
                for (float d = n.d; d <= n.to + 0.001f; d += n.step)
                    Place(kind, name, n, d, n.across, error);
                break;
            case TrackNodeDesc::Kind::Put:
                // Here the position and turn are the level's own, not relative to the track; only
                // the height is looked up.
                Add(kind, name,
                    Still({n.x, TrackModel_GroundHeight(m_, n.x, n.z) + n.up, n.z}, n.turn * kDegrees));
                break;
            case TrackNodeDesc::Kind::Scatter:
                if (!Scatter(kind, name, n, error))
                    return false;
                break;
            }
        }
        return true;
    }

    void Sun()
    {
        const LwoVec3 sun = TrackMesh_Sun(d_);
        // Stands 200 m from the origin towards the sun and looks back at it, so the light's
        // heading and pitch follow the sun's direction.
        LwsKey k = Looking(0, {sun.x * 200, sun.y * 200, sun.z * 200}, {0, 0, 0});
        Add(LwsItem::Kind::Light, "Sun", k);
        // Colours the item just added, so it must directly follow the Add.
        items_.back().colour = {1, 0.96f, 0.88f};
    }

    LwsScene Scene()
    {
        LwsScene scene;
        scene.items = items_;
        return scene;
    }

private:
    TrackPoint At(float d) const { return TrackLine_At(m_.line, d); }

    // A point across the row on the ground there, raised.
    LwoVec3 Ground(const TrackPoint& p, float across, float up) const
    {
        const int side = across * m_.inside > 0 ? kTrackInner : kTrackOuter;
        LwoVec3 q = TrackModel_Surface(m_, p, across);
        // Past the verge the surface only repeats the verge's outer height.
        // TrackModel_GroundHeight finds the nearest row afresh, so the point gets the terrain, or
        // another stretch of track that it happens to reach.
        if (std::fabs(across) > p.width / 2 + d_.verge[side])
            q.y = TrackModel_GroundHeight(m_, q.x, q.z);
        q.y += up;
        return q;
    }

    bool IsObject(const std::string& name) const
    {
        for (const TrackRampDesc& r : d_.ramps)
            if (r.name == name)
                return true;
        return false;
    }

    void Add(LwsItem::Kind kind, const std::string& name, const LwsKey& key, int parent = -1)
    {
        LwsItem item{kind, name, {key}};
        item.parent = parent;
        items_.push_back(item);
    }

    // Positive across means towards the inside of the loop, and the turn is added to the described
    // lap's direction, also on a reversed map. The search for a parent runs from the newest item
    // back, so of several with one name the latest is taken; an object matches by its plain name
    // as well as its full path.
    bool Place(LwsItem::Kind kind, const std::string& name, const TrackNodeDesc& n, float d, float across,
               std::string* error)
    {
        const TrackPoint p = At(d);
        const LwoVec3 at = Ground(p, across * m_.inside, n.up);
        const float heading = HeadingOf(Travel(p, 1)) + n.turn * kDegrees;
        if (n.under.empty())
        {
            Add(kind, name, Still(at, heading));
            return true;
        }
        // In the parent's frame, which only turns about y.
        for (int i = int(items_.size()) - 1; i >= 0; --i)
            if (items_[i].name == n.under || items_[i].name == folder_ + n.under + ".lwo")
            {
                const LwsKey& parent = items_[i].keys[0];
                const float h = parent.heading;
                const LwoVec3 rel{at.x - parent.position.x, at.y - parent.position.y, at.z - parent.position.z};
                // Undoes the parent's turn. For a parent facing +x (a quarter turn), a node 2 m
                // further along x becomes 0, 2 in local x and z: straight ahead of it.
                const LwoVec3 local{rel.x * std::cos(h) - rel.z * std::sin(h), rel.y,
                                    rel.x * std::sin(h) + rel.z * std::cos(h)};
                // Taking off the parent's heading leaves the node facing the way it was asked to
                // once the parent's turn is applied again.
                Add(kind, name, Still(local, heading - h), i);
                return true;
            }
        *error = std::to_string(n.line) + ": no node \"" + n.under + "\" before this one to hang it under";
        return false;
    }

    // At random in the band beyond the walls, kept apart from each other.
    bool Scatter(LwsItem::Kind kind, const std::string& name, const TrackNodeDesc& n, std::string* error)
    {
        // The described seed makes the spread the same on each run.
        uint32_t random = n.seed;
        const auto within = [&random](float low, float high) { return low + (high - low) * Random(&random); };
        std::vector<LwoVec3> placed;
        // Allows 200 tries for each wanted item, so a band too small for them ends in an error
        // instead of an endless loop.
        for (uint32_t attempt = 0; attempt < n.count * 200 && placed.size() < n.count; ++attempt)
        {
            // Keeps 30 m clear of the terrain's bounds. The draws of x, z and heading share one
            // state, and rejected tries use it up too, so changing their order or number moves the
            // scattered items.
            const float qx = within(m_.minX + 30, m_.maxX - 30), qz = within(m_.minZ + 30, m_.maxZ - 30);
            const LwoVec3 q{qx, 0, qz};
            const float heading = within(-kPi, kPi);
            float across;
            const TrackPoint& p = TrackModel_Nearest(m_, q.x, q.z, &across);
            const int side = across * m_.inside > 0 ? kTrackInner : kTrackOuter;
            // Distance beyond the wall's outer face; it is negative on the track itself.
            const float out = std::fabs(across) - TrackModel_Reach(m_, p, side);
            if (out < n.near || out > n.far || TrackModel_OnInfield(m_, q.x, q.z))
                continue;
            bool apart = true;
            // More than 6 m apart, compared as squares and measured flat. Only items of this one
            // description are compared.
            for (const LwoVec3& o : placed)
                apart = apart && (o.x - q.x) * (o.x - q.x) + (o.z - q.z) * (o.z - q.z) > 36;
            if (!apart)
                continue;
            placed.push_back(q);
            Add(kind, name, Still({q.x, TrackModel_TerrainHeight(m_, q.x, q.z) + n.up, q.z}, heading));
        }
        if (placed.size() < n.count)
        {
            *error = std::to_string(n.line) + ": only " + std::to_string(placed.size()) + " of " +
                     std::to_string(n.count) + " fit between " + Short(n.near, 1) + " and " + Short(n.far, 1) + " m";
            return false;
        }
        return true;
    }

    const TrackModel& m_;
    const TrackDesc& d_;
    std::string level_;
    float dir_;
    std::string folder_;
    std::vector<LwsItem> items_;
};

// The extent of the track's walls: centre and half sizes.
void TrackBounds(const TrackModel& m, LwoVec3* centre, float* halfX, float* halfZ)
{
    float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
    for (const TrackPoint& p : m.rows)
        for (int side = 0; side < 2; ++side)
        {
            // Measures to the walls' outer faces, without the margin that the model's own bounds
            // include.
            const LwoVec3 q = TrackModel_Surface(m, p, TrackModel_SideSign(m, side) * TrackModel_Reach(m, p, side));
            minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
            minZ = std::min(minZ, q.z), maxZ = std::max(maxZ, q.z);
        }
    *centre = {(minX + maxX) / 2, 0, (minZ + maxZ) / 2};
    *halfX = (maxX - minX) / 2;
    *halfZ = (maxZ - minZ) / 2;
}
} // namespace

// Width 12, brake 55, corner 0.56 and straight 1 at order 3 give "__Waypoint3_12_55_0.56_1";
// without a corner the name is just "__Waypoint3_12".
std::string TrackNodes_WaypointName(uint32_t order, float width, float brake, float corner, float straight)
{
    std::string name = "__Waypoint" + std::to_string(order) + "_" + Short(width, 1);
    if (corner > 0)
        name += "_" + Short(brake, 0) + "_" + Short(corner, 2) + "_" + Short(straight, 2);
    return name;
}

// Writes the scene only on success; on failure it is left as it was and the error says why.
bool TrackNodes_Map(const TrackModel& model, const std::vector<TrackObject>& objects, const std::string& level,
                    bool reverse, LwsScene* out, std::string* error)
{
    MapMaker map(model, level, reverse);
    map.Objects(objects);
    map.Grid();
    if (!map.Waypoints(error))
        return false;
    map.Cameras();
    if (!map.Nodes(error))
        return false;
    map.Sun();
    *out = map.Scene();
    return true;
}

LwsScene TrackNodes_FlyOver(const TrackModel& model, bool reverse)
{
    const TrackDesc& d = *model.desc;
    const float dir = reverse ? -1.0f : 1.0f;
    // Along is measured from the line in the driving direction, so negative values lie over the
    // grid on either kind of lap.
    const auto at = [&](float along, float across, float up) {
        const TrackPoint p = TrackLine_At(model.line, d.line + dir * along);
        const LwoVec3 q = TrackModel_Surface(model, p, across);
        return LwoVec3{q.x, q.y + up, q.z};
    };
    // Covers all 8 grid rows: with 8 m rows it is 67 m, and the last slot stands 63 m back.
    const float depth = 3 + d.gridRow * 8;
    const float outside = TrackModel_SideSign(model, kTrackOuter) * (d.width / 2 + 2);
    const LwoVec3 middle = at(-depth / 2, 0, 0.5f);
    LwsItem camera{LwsItem::Kind::Camera, "Camera", {}};
    camera.zoom = 2.0f;
    // Starts 50 m past the line and high up, drops to the outer roadside by the grid, and ends low
    // behind the last row, looking over the line.
    camera.keys = {Looking(0, at(50, model.inside * 10, 16), middle), Looking(3, at(-depth / 3, outside, 4), middle),
                   Looking(6, at(-depth - 10, 0, 3), at(25, 0, 1))};
    // Headings turn the short way from key to key.
    for (size_t k = 1; k < camera.keys.size(); ++k)
        camera.keys[k].heading = camera.keys[k - 1].heading + Wrap(camera.keys[k].heading - camera.keys[k - 1].heading);
    LwsScene scene;
    // Equals the time of the last camera key, so the two change together.
    scene.seconds = 6;
    scene.items.push_back(camera);
    return scene;
}

LwsScene TrackNodes_HudMap(const TrackModel& model)
{
    const std::string folder = "Levels/" + model.desc->levels[0].name + "/";
    LwsScene scene;
    scene.items.push_back({LwsItem::Kind::Object, folder + "Outline.lwo", {Still({0, 0, 0}, 0)}});
    // One blip for each grid slot, parked far away on both axes so that it starts outside the
    // picture.
    for (uint32_t i = 0; i < kGridSlots; ++i)
        scene.items.push_back({LwsItem::Kind::Object, folder + "Blip.lwo", {Still({100000, 0, 100000}, 0)}});
    // Straight down, +z up the picture; the whole track fits a 4:3 view.
    LwoVec3 centre;
    float halfX, halfZ;
    TrackBounds(model, &centre, &halfX, &halfZ);
    LwsItem camera{LwsItem::Kind::Camera, "Camera", {}};
    camera.zoom = 2.0f;
    const float half = std::tan(2 * std::atan(1 / camera.zoom)) / 2; // of the view's height, a metre away
    // Takes the height that the tighter axis needs, plus a tenth as border. Zoom 2 makes half
    // 0.667, so half sizes of 500 by 300 need 562.5 and 450, and the camera goes to 619.
    const float height = 1.1f * std::max(halfZ / half, halfX / (half * 4 / 3));
    camera.keys = {LwsKey{0, {centre.x, height, centre.z}, 0, kPi / 2, 0}};
    scene.items.push_back(camera);
    return scene;
}
