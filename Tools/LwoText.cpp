/*
 * Turns the text description of an object into an LwoSource, one statement at a time.
 * LwoText_Parse empties the output and runs a Parser over the text; Line picks a handler by the
 * first word, and the handler reads the remaining words and appends to the lists in out_. The
 * handlers share surface_, the index of the surface that property lines change, which a layer,
 * point, tri or shape statement sets back to -1. Clips and surfaces are looked up by name among
 * those already stored, so they must be described before a line uses them.
 */
#include "Tools/LwoText.h"

#include "Tools/LwoShapes.h"
#include "Tools/ToolText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
class Parser : public ToolWords
{
public:
    explicit Parser(LwoSource* out) : out_(out) {}

    bool Line(const std::vector<std::string>& words) override
    {
        const std::string& w = words[0];
        if (w == "bitmap")
            return Bitmap();
        if (w == "clip")
            return Clip();
        if (w == "sequence")
            return Sequence();
        if (w == "surface")
            return NewSurface();
        if (w == "layer")
            return NewLayer();
        if (w == "point")
            return NewPoint();
        if (w == "uv" || w == "rgb" || w == "weight")
            return Value(w);
        if (w == "tri")
            return Tri();
        if (w == "box" || w == "grid" || w == "track" || w == "wheel" || w == "cone" || w == "sky")
            return Shape(w);
        // Only a word that no statement claims gets here, and only while a surface is open:
        // "diffuse 0.5" works after a surface or clip line, but after "tri" it is an unknown
        // statement.
        if (surface_ >= 0)
            return SurfaceProperty(w);
        return Fail("unknown statement \"" + w + "\"");
    }

private:
    bool Vec(LwoVec3* v) { return Number(&v->x) && Number(&v->y) && Number(&v->z); }
    // What may follow a shape: "uv MAP", "at X Y Z" and "turn x|y|z DEGREES".
    struct Placement
    {
        std::string uv;
        LwoVec3 at{0, 0, 0};
        int axis = -1;
        float degrees = 0;
    };
    // Repeated options overwrite one another: "turn x 90 turn y 90" turns about y only. The order
    // of "turn" and "at" on the line does not matter, since Place turns before it moves.
    bool ShapeOptions(Placement* p)
    {
        while (More())
        {
            std::string w;
            Word(&w);
            if (w == "uv")
            {
                if (!Word(&p->uv))
                    return false;
            }
            else if (w == "at")
            {
                if (!Vec(&p->at))
                    return false;
            }
            else if (w == "turn")
            {
                std::string axis;
                if (!Word(&axis) || !Number(&p->degrees))
                    return false;
                if (axis != "x" && axis != "y" && axis != "z")
                    return Fail("the axis is x, y or z");
                p->axis = axis[0] - 'x';
            }
            else
                return Fail("unexpected \"" + w + "\"");
        }
        return true;
    }
    // Turns the points from the first, then moves them; a shape without either
    // keeps its points as made, signs of zero included.
    static void Place(LwoLayer& layer, size_t first, const Placement& p)
    {
        // Adding even a zero move would turn -0.0 into +0.0 and change the sign bit in the written
        // file, so the return comes before any arithmetic.
        if (p.axis < 0 && p.at.x == 0 && p.at.y == 0 && p.at.z == 0)
            return;
        const float a = p.degrees * 3.14159265358979f / 180.0f, c = std::cos(a), s = std::sin(a);
        for (size_t i = first; i < layer.points.size(); ++i)
        {
            LwoVec3& q = layer.points[i];
            // Both new coordinates need the old pair, so they are read from a copy: a turn of 90
            // about x takes (0, 1, 0) to (0, 0, 1), where using the new y would lose the 1.
            const LwoVec3 o = q;
            if (p.axis == 0)
                q.y = o.y * c - o.z * s, q.z = o.y * s + o.z * c;
            else if (p.axis == 1)
                q.x = o.x * c + o.z * s, q.z = -o.x * s + o.z * c;
            else if (p.axis == 2)
                q.x = o.x * c - o.y * s, q.y = o.x * s + o.y * c;
            q.x += p.at.x, q.y += p.at.y, q.z += p.at.z;
        }
    }

    bool Bitmap()
    {
        BitmapDesc b{};
        std::string pattern;
        float c[6] = {0, 0, 0, 0, 0, 0};
        if (!Word(&b.name) || !Count(&b.width, 1024) || !Count(&b.height, 1024) || !Word(&pattern))
            return false;
        if (!Bitmap_Parse(pattern, &b.pattern))
            return Fail("unknown pattern \"" + pattern + "\"");
        if (!Number(&c[0]) || !Number(&c[1]) || !Number(&c[2]))
            return false;
        // The second colour is all or nothing: with no words left it stays black, while one or two
        // extra numbers fail the line.
        if (More() && !(Number(&c[3]) && Number(&c[4]) && Number(&c[5])))
            return false;
        for (int i = 0; i < 6; ++i)
        {
            // The range is tested before the cast, as converting a float too large for uint8_t is
            // undefined. A fraction is cut off, 127.9 giving 127.
            if (c[i] < 0 || c[i] > 255)
                return Fail("colours are 0 to 255");
            (i < 3 ? b.first[i] : b.second[i - 3]) = uint8_t(c[i]);
        }
        if (b.width == 0 || b.height == 0)
            return Fail("a bitmap needs a size");
        out_->bitmaps.push_back(b);
        return End();
    }
    bool Clip()
    {
        // Filling still and leaving prefix empty is what marks a still image. Sequence does the
        // reverse, and ClipNamed and the writer tell the two apart by whether still is empty.
        LwoClipDesc clip{};
        if (!Word(&clip.still))
            return false;
        out_->object.clips.push_back(clip);
        return End();
    }
    bool Sequence()
    {
        LwoClipDesc clip{};
        uint32_t digits, first, last;
        if (!Word(&clip.prefix) || !Count(&digits, 8) || !Count(&first, 0xFFFF) || !Count(&last, 0xFFFF) ||
            !Word(&clip.suffix))
            return false;
        if (last < first || digits == 0)
            return Fail("a sequence needs digits and its last frame at or after its first");
        clip.digits = uint8_t(digits);
        clip.first = uint16_t(first);
        clip.last = uint16_t(last);
        out_->object.clips.push_back(clip);
        return End();
    }
    // Finds a clip by its still name or, for a sequence, its prefix. The first match wins when
    // names repeat; index counts from 0 and is left alone on failure.
    bool ClipNamed(uint32_t* index)
    {
        std::string name;
        if (!Word(&name))
            return false;
        const auto& clips = out_->object.clips;
        for (size_t i = 0; i < clips.size(); ++i)
            if (clips[i].still == name || (clips[i].still.empty() && clips[i].prefix == name))
            {
                *index = uint32_t(i);
                return true;
            }
        return Fail("no clip \"" + name + "\"");
    }
    // Matches case exactly, though LwoWrite_Check later refuses names that differ only in case.
    // Among equal names the first is found, while property lines go to the newest.
    bool SurfaceNamed(uint32_t* index)
    {
        std::string name;
        if (!Word(&name))
            return false;
        const auto& surfaces = out_->object.surfaces;
        for (size_t i = 0; i < surfaces.size(); ++i)
            if (surfaces[i].name == name)
            {
                *index = uint32_t(i);
                return true;
            }
        return Fail("no surface \"" + name + "\"");
    }
    bool NewSurface()
    {
        LwoSurfaceDesc s;
        if (!Word(&s.name))
            return false;
        out_->object.surfaces.push_back(s);
        surface_ = int32_t(out_->object.surfaces.size() - 1);
        return End();
    }
    bool SurfaceProperty(const std::string& w)
    {
        LwoSurfaceDesc& s = out_->object.surfaces[size_t(surface_)];
        struct Value
        {
            const char* name;
            float* field;
        } values[] = {{"diffuse", &s.diffuse},         {"luminosity", &s.luminosity},
                      {"specular", &s.specular},       {"transparency", &s.transparency},
                      {"reflection", &s.reflection},   {"smoothing", &s.smoothingDegrees}};
        for (const Value& v : values)
            if (w == v.name)
                return Number(v.field) && End();
        if (w == "colour")
            return Vec(&s.colour) && End();
        if (w == "double-sided")
        {
            s.doubleSided = true;
            return End();
        }
        if (w == "vertex-colours")
            return Word(&s.colourMap) && End();
        if (w == "environment")
        {
            uint32_t clip;
            if (!ClipNamed(&clip))
                return false;
            s.reflectionClip = int32_t(clip);
            return End();
        }
        if (w == "texture" || w == "planar")
        {
            LwoTexture t{};
            std::string channel;
            if (!Word(&channel))
                return false;
            // Exactly four characters make the copy of five bytes below take the name and its
            // closing zero; a shorter name would be read past its end.
            if (channel.size() != 4)
                return Fail("a channel is four characters, such as COLR");
            std::memcpy(t.channel, channel.c_str(), 5);
            if (!ClipNamed(&t.clip))
                return false;
            t.size = {1, 1, 1};
            // Both forms set axis within 0 to 2, as LwoWrite_Check demands. A name in uvMap is
            // what makes the writer choose UV projection; the planar form leaves it empty.
            if (w == "texture")
            {
                t.axis = 2;
                if (!Keyword("uv") || !Word(&t.uvMap))
                    return false;
            }
            else
            {
                std::string axis;
                if (!Word(&axis))
                    return false;
                if (axis != "x" && axis != "y" && axis != "z")
                    return Fail("the axis is x, y or z");
                t.axis = axis[0] - 'x';
                if (!Keyword("size") || !Vec(&t.size) || !Keyword("centre") || !Vec(&t.centre))
                    return false;
            }
            s.textures.push_back(t);
            return End();
        }
        return Fail("unknown statement \"" + w + "\"");
    }
    LwoLayer& CurrentLayer()
    {
        // Geometry before the first layer statement goes to an unnamed layer 0 made here.
        if (out_->object.layers.empty())
            out_->object.layers.push_back(LwoLayer{0, "", {}, {}, {}});
        return out_->object.layers.back();
    }
    bool NewLayer()
    {
        uint32_t number;
        LwoLayer layer{};
        if (!Count(&number, 0xFFFF))
            return false;
        layer.number = uint16_t(number);
        if (More())
            Word(&layer.name);
        out_->object.layers.push_back(layer);
        // Closes the surface, so a property line after this fails instead of changing a surface
        // described earlier.
        surface_ = -1;
        return End();
    }
    bool NewPoint()
    {
        LwoVec3 p;
        if (!Vec(&p))
            return false;
        CurrentLayer().points.push_back(p);
        surface_ = -1;
        return End();
    }
    bool Value(const std::string& kind)
    {
        LwoLayer& layer = CurrentLayer();
        if (layer.points.empty())
            return Fail("a value needs a point before it");
        std::string name;
        // The value belongs to the last point added; polygon -1 marks it as the point's own, not
        // that of one triangle's corner. The fourth number, the alpha, starts at 1, though an RGB
        // map writes just three.
        LwoMapValue v{uint32_t(layer.points.size() - 1), -1, {0, 0, 0, 1}};
        if (!Word(&name) || !Number(&v.value[0]))
            return false;
        const char* type = kind == "weight" ? "WGHT" : "TXUV";
        if (kind != "weight" && !Number(&v.value[1]))
            return false;
        if (kind == "rgb")
        {
            if (!Number(&v.value[2]))
                return false;
            type = "RGB ";
            if (More())
            {
                if (!Number(&v.value[3]))
                    return false;
                type = "RGBA";
            }
        }
        // One name holds one type within a layer, so "rgb glow 1 0 0" followed by "rgb glow 1 0 0
        // 1" fails: the first made an RGB map, the second is RGBA.
        LwoMap* map = nullptr;
        for (LwoMap& m : layer.maps)
            if (m.name == name)
                map = &m;
        if (!map)
        {
            layer.maps.push_back(LwoMap{{}, name, {}});
            map = &layer.maps.back();
            std::memcpy(map->type, type, 5);
        }
        else if (std::strcmp(map->type, type) != 0)
            return Fail("map \"" + name + "\" holds other values");
        map->values.push_back(v);
        return End();
    }
    bool Tri()
    {
        LwoTriangle t{};
        // Corners are not compared with the point count here, so a tri may precede its points;
        // LwoWrite_Check tests them on the finished object.
        if (!Count(&t.corner[0]) || !Count(&t.corner[1]) || !Count(&t.corner[2]) || !SurfaceNamed(&t.surface))
            return false;
        CurrentLayer().triangles.push_back(t);
        surface_ = -1;
        return End();
    }
    bool Shape(const std::string& kind)
    {
        LwoLayer& layer = CurrentLayer();
        surface_ = -1;
        float a = 0, b = 0, c = 0;
        uint32_t n = 0, m = 0, surface = 0;
        bool read;
        // Reads the numbers in the order each shape's line gives them: track takes its count
        // first, then the width in a. Line lets six words through, so the last branch is sky.
        if (kind == "box")
            read = Number(&a) && Number(&b) && Number(&c);
        else if (kind == "grid")
            read = Number(&a) && Number(&b) && Count(&n, 1024);
        else if (kind == "track")
            read = Count(&n, 1000000) && Number(&a);
        else if (kind == "wheel" || kind == "cone")
            read = Number(&a) && Number(&b) && Count(&n, 4096);
        else
            read = Number(&a) && Count(&n, 1024) && Count(&m, 1024);
        Placement p;
        if (!read || !SurfaceNamed(&surface) || !ShapeOptions(&p))
            return false;
        // The generator appends after whatever the layer holds; this index lets Place touch just
        // the new points.
        const size_t first = layer.points.size();
        if (kind == "box")
            LwoShape_Box(&layer, {a, b, c}, surface, p.uv);
        else if (kind == "grid")
            LwoShape_Grid(&layer, a, b, n, surface, p.uv);
        else if (kind == "track")
            LwoShape_Track(&layer, n, a, surface, p.uv);
        else if (kind == "wheel")
            LwoShape_Wheel(&layer, a, b, n, surface, p.uv);
        else if (kind == "cone")
            LwoShape_Cone(&layer, a, b, n, surface, p.uv);
        else
            LwoShape_SkyDome(&layer, a, n, m, surface, p.uv);
        Place(layer, first, p);
        return true;
    }

    LwoSource* out_;
    int32_t surface_ = -1; // the surface whose properties follow
};
} // namespace

// Clearing out first keeps a second call from adding to the first one's result. After a failure
// out may hold the statements stored before it.
bool LwoText_Parse(const std::string& text, LwoSource* out, std::string* error)
{
    *out = LwoSource{};
    Parser parser(out);
    return parser.Read(text, error);
}
