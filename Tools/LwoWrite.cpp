/*
 * Writes an LwoDesc as an IFF file of type LWO2, with big-endian numbers. LwoWrite_File runs
 * LwoWrite_Check, has LwoWrite_Bytes build the whole file in memory, then writes it in one go. The
 * check has to come first, because the chunk writers narrow and number indices without testing
 * them. Each chunk's contents are gathered in an Out of their own and then wrapped by Chunk or
 * Sub, so the size is known when the heading is written. Triangles refer to surfaces by their
 * place in TAGS, from 0; clips are numbered from 1.
 */
#include "Tools/LwoWrite.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <strings.h>

namespace
{
// Big-endian bytes of one chunk or sub-chunk.
class Out
{
public:
    // Keeps the low eight bits only, so the wider writers can shift without masking: U16(0x1234)
    // adds 0x12, then 0x34.
    Out& U8(uint32_t v)
    {
        bytes_ += char(v & 0xFF);
        return *this;
    }
    Out& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    Out& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    Out& F32(float f)
    {
        // Copies the bit pattern, not the value: 1.0f goes out as 3F 80 00 00.
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return U32(bits);
    }
    Out& Vec(const LwoVec3& v) { return F32(v.x).F32(v.y).F32(v.z); }
    Out& Id(const char* id) { return Raw(std::string(id, 4)); }
    // The variable-length index form.
    Out& Index(uint32_t v) { return v < 0xFF00 ? U16(v) : U32(0xFF000000u | v); }
    // Zero-terminated, padded to even.
    Out& Text(const std::string& text)
    {
        bytes_ += text;
        bytes_ += '\0';
        // Counts the closing zero: "abc" fills four bytes, while "ab" gets a second zero to reach
        // four.
        if ((text.size() + 1) & 1)
            bytes_ += '\0';
        return *this;
    }
    Out& Raw(const std::string& raw)
    {
        bytes_ += raw;
        return *this;
    }
    // Data padded to an even size, behind a u32 size.
    Out& Chunk(const char* id, Out data)
    {
        data.Even();
        return Id(id).U32(uint32_t(data.bytes_.size())).Raw(data.bytes_);
    }
    // Data padded to an even size, behind a u16 size.
    Out& Sub(const char* id, Out data)
    {
        data.Even();
        return Id(id).U16(uint32_t(data.bytes_.size())).Raw(data.bytes_);
    }
    const std::string& Str() const { return bytes_; }

private:
    void Even()
    {
        if (bytes_.size() & 1)
            bytes_ += '\0';
    }
    std::string bytes_;
};

// Numbers per entry for a map type, 0 for an unknown one, which LwoWrite_Check refuses. Comparing
// four characters keeps "RGB " with its space apart from "RGBA".
uint32_t Floats(const char* type)
{
    if (std::strncmp(type, "WGHT", 4) == 0)
        return 1;
    if (std::strncmp(type, "TXUV", 4) == 0)
        return 2;
    if (std::strncmp(type, "RGB ", 4) == 0)
        return 3;
    if (std::strncmp(type, "RGBA", 4) == 0)
        return 4;
    return 0;
}

// A map may mix values of points and of single triangles, which go to separate chunks; perPolygon
// picks the kind and the other is skipped.
Out MapChunk(const LwoMap& map, bool perPolygon)
{
    Out out;
    const uint32_t n = Floats(map.type);
    out.Id(map.type).U16(n).Text(map.name);
    // Only texture coordinates have two numbers. Their second is turned over on the way out, so v
    // 0.25 is written as 0.75.
    const bool uv = n == 2;
    for (const LwoMapValue& v : map.values)
    {
        if ((v.polygon >= 0) != perPolygon)
            continue;
        // An index below 0xFF00 takes two bytes, a larger one four with 0xFF in front: 0xFEFF
        // becomes FE FF, 0xFF00 becomes FF 00 FF 00.
        out.Index(v.point);
        if (perPolygon)
            out.Index(uint32_t(v.polygon));
        for (uint32_t i = 0; i < n; ++i)
            out.F32(uv && i == 1 ? 1.0f - v.value[i] : v.value[i]);
    }
    return out;
}

bool HasValues(const LwoMap& map, bool perPolygon)
{
    for (const LwoMapValue& v : map.values)
        if ((v.polygon >= 0) == perPolygon)
            return true;
    return false;
}

void WriteLayer(Out& chunks, const LwoLayer& layer)
{
    chunks.Chunk("LAYR", Out().U16(layer.number).U16(0).Vec({0, 0, 0}).Text(layer.name));
    Out points;
    LwoVec3 low{0, 0, 0}, high{0, 0, 0};
    for (size_t i = 0; i < layer.points.size(); ++i)
    {
        const LwoVec3& p = layer.points[i];
        points.Vec(p);
        // The box starts at the first point, or the origin would always be in it: a lone point (5,
        // 5, 5) would get a low corner of 0. A layer without points keeps a box of zeros.
        if (i == 0)
            low = high = p;
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    chunks.Chunk("PNTS", points);
    chunks.Chunk("BBOX", Out().Vec(low).Vec(high));
    for (const LwoMap& map : layer.maps)
        if (HasValues(map, false))
            chunks.Chunk("VMAP", MapChunk(map, false));
    Out polygons;
    polygons.Id("FACE");
    Out tags;
    tags.Id("SURF");
    for (size_t i = 0; i < layer.triangles.size(); ++i)
    {
        const LwoTriangle& t = layer.triangles[i];
        polygons.U16(3).Index(t.corner[0]).Index(t.corner[1]).Index(t.corner[2]);
        tags.Index(uint32_t(i)).U16(t.surface);
    }
    chunks.Chunk("POLS", polygons);
    chunks.Chunk("PTAG", tags);
    // These follow POLS because their entries name triangles by their place in it.
    for (const LwoMap& map : layer.maps)
        if (HasValues(map, true))
            chunks.Chunk("VMAD", MapChunk(map, true));
}

Out ClipChunk(const LwoClipDesc& clip, uint32_t number)
{
    Out out;
    out.U32(number);
    if (!clip.still.empty())
        out.Sub("STIL", Out().Text(clip.still));
    else
        out.Sub("ISEQ", Out()
                            .U8(clip.digits)
                            .U8(0)
                            .U16(0)
                            .U16(0)
                            .U16(clip.first)
                            .U16(clip.last)
                            .Text(clip.prefix)
                            .Text(clip.suffix));
    return out;
}

Out BlockOf(const LwoTexture& texture)
{
    Out header;
    header.U8(0x80).U8(0); // the ordinal, exactly two bytes
    header.Sub("CHAN", Out().Id(texture.channel));
    Out tmap;
    tmap.Sub("CNTR", Out().Vec(texture.centre).U16(0));
    tmap.Sub("SIZE", Out().Vec(texture.size).U16(0));
    Out block;
    block.Sub("IMAP", header).Sub("TMAP", tmap);
    block.Sub("PROJ", Out().U16(texture.uvMap.empty() ? 0 : 5));
    block.Sub("AXIS", Out().U16(uint32_t(texture.axis)));
    block.Sub("IMAG", Out().U16(texture.clip + 1));
    if (!texture.uvMap.empty())
        block.Sub("VMAP", Out().Text(texture.uvMap));
    return block;
}

Out SurfaceChunk(const LwoSurfaceDesc& s)
{
    Out out;
    out.Text(s.name).Text("");
    out.Sub("COLR", Out().Vec(s.colour).U16(0));
    out.Sub("DIFF", Out().F32(s.diffuse).U16(0));
    out.Sub("LUMI", Out().F32(s.luminosity).U16(0));
    out.Sub("SPEC", Out().F32(s.specular).U16(0));
    out.Sub("REFL", Out().F32(s.reflection).U16(0));
    out.Sub("TRAN", Out().F32(s.transparency).U16(0));
    // Written in radians, 90 degrees as about 1.571; at 0 or below the sub-chunk is left out.
    if (s.smoothingDegrees > 0.0f)
        out.Sub("SMAN", Out().F32(s.smoothingDegrees * 3.14159265358979f / 180.0f));
    if (s.doubleSided)
        out.Sub("SIDE", Out().U16(3));
    if (s.reflectionClip >= 0)
        out.Sub("RIMG", Out().U16(uint32_t(s.reflectionClip) + 1));
    if (!s.colourMap.empty())
        out.Sub("VCOL", Out().F32(1.0f).U16(0).Id("RGB ").Text(s.colourMap));
    for (const LwoTexture& texture : s.textures)
        out.Sub("BLOK", BlockOf(texture));
    return out;
}
} // namespace

bool LwoWrite_Check(const LwoDesc& object, std::string* error)
{
    auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (object.surfaces.empty())
        return fail("the object has no surface");
    // Both are written in 16 bits: clips number from 1, so 0xFFFE of them end at 0xFFFE, and
    // 0xFFFF surfaces end at index 0xFFFE.
    if (object.clips.size() > 0xFFFE || object.surfaces.size() > 0xFFFF)
        return fail("too many clips or surfaces");
    // Each name is compared with those before it, ignoring case, so "Red" and "red" count as the
    // same surface.
    for (size_t i = 0; i < object.surfaces.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (strcasecmp(object.surfaces[i].name.c_str(), object.surfaces[j].name.c_str()) == 0)
                return fail("surface \"" + object.surfaces[i].name + "\" is named twice");
    for (const LwoLayer& layer : object.layers)
    {
        // The long index form has 24 bits for the number, after its leading 0xFF.
        if (layer.points.size() > 0xFFFFFF || layer.triangles.size() > 0xFFFFFF)
            return fail("layer " + std::to_string(layer.number) + " is too large");
        for (const LwoTriangle& t : layer.triangles)
        {
            if (t.surface >= object.surfaces.size())
                return fail("a triangle names surface " + std::to_string(t.surface) + ", which does not exist");
            for (uint32_t c : t.corner)
                if (c >= layer.points.size())
                    return fail("a triangle names point " + std::to_string(c) + ", which does not exist");
        }
        for (const LwoMap& map : layer.maps)
        {
            if (!Floats(map.type))
                return fail("map \"" + map.name + "\" has an unknown type");
            // A negative polygon marks a point's own value, so the triangle test and its cast to
            // size_t apply only from 0 up.
            for (const LwoMapValue& v : map.values)
                if (v.point >= layer.points.size() || (v.polygon >= 0 && size_t(v.polygon) >= layer.triangles.size()))
                    return fail("map \"" + map.name + "\" names a point or triangle that does not exist");
        }
    }
    for (const LwoSurfaceDesc& s : object.surfaces)
    {
        if (s.reflectionClip >= 0 && size_t(s.reflectionClip) >= object.clips.size())
            return fail("surface \"" + s.name + "\" names a missing environment image");
        for (const LwoTexture& t : s.textures)
            if (t.clip >= object.clips.size() || t.axis < 0 || t.axis > 2)
                return fail("surface \"" + s.name + "\" has a texture without an image or axis");
    }
    return true;
}

std::string LwoWrite_Bytes(const LwoDesc& object)
{
    Out chunks;
    Out tags;
    for (const LwoSurfaceDesc& s : object.surfaces)
        tags.Text(s.name);
    chunks.Chunk("TAGS", tags);
    for (const LwoLayer& layer : object.layers)
        WriteLayer(chunks, layer);
    for (size_t i = 0; i < object.clips.size(); ++i)
        chunks.Chunk("CLIP", ClipChunk(object.clips[i], uint32_t(i + 1)));
    for (const LwoSurfaceDesc& s : object.surfaces)
        chunks.Chunk("SURF", SurfaceChunk(s));
    Out form;
    // The size covers the four bytes of LWO2 and the chunks, not the eight of FORM and the size
    // itself: 100 bytes of chunks give 104 in a file of 112.
    form.Id("FORM").U32(uint32_t(4 + chunks.Str().size())).Id("LWO2").Raw(chunks.Str());
    return form.Str();
}

bool LwoWrite_File(const LwoDesc& object, const std::string& path, std::string* error)
{
    // Checked before the file is opened, so a refused object leaves a file already at the path
    // untouched.
    if (!LwoWrite_Check(object, error))
        return false;
    const std::string bytes = LwoWrite_Bytes(object);
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes what is still buffered, so the test after it catches a failed open, write or
    // flush alike.
    file.close();
    if (!file)
    {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}
