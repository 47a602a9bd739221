// LightWave object files built byte by byte, independent of the writer tool,
// so tests can make both formats and malformed files.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace test
{
class Be
{
public:
    Be& U8(uint32_t v)
    {
        bytes_ += char(v & 0xFF);
        return *this;
    }
    Be& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    Be& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    Be& F32(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return U32(bits);
    }
    Be& Vec(float x, float y, float z) { return F32(x).F32(y).F32(z); }
    // The variable-length index form.
    Be& Index(uint32_t v) { return v < 0xFF00 ? U16(v) : U32(0xFF000000u | v); }
    Be& Id(const char* id) { return Raw(std::string(id, 4)); }
    // Zero-terminated, padded to even.
    Be& Text(const std::string& text)
    {
        bytes_ += text;
        bytes_ += '\0';
        if ((text.size() + 1) & 1)
            bytes_ += '\0';
        return *this;
    }
    Be& Raw(const std::string& raw)
    {
        bytes_ += raw;
        return *this;
    }
    // A chunk with a u32 size, or a sub-chunk with a u16 size.
    Be& Chunk(const char* id, const Be& data) { return Id(id).U32(uint32_t(data.Size())).Raw(data.Str()); }
    Be& Sub(const char* id, const Be& data) { return Id(id).U16(uint32_t(data.Size())).Raw(data.Str()); }
    size_t Size() const { return bytes_.size(); }
    const std::string& Str() const { return bytes_; }

private:
    std::string bytes_;
};

inline std::string Form(const char* type, const Be& chunks)
{
    Be form;
    form.Id("FORM").U32(uint32_t(4 + chunks.Size())).Id(type).Raw(chunks.Str());
    return form.Str();
}

inline Be Points(std::initializer_list<float> xyz)
{
    Be b;
    for (float f : xyz)
        b.F32(f);
    return b;
}

// "FACE" polygons of an LWO2 file, each a list of point indices.
inline Be Faces(std::initializer_list<std::initializer_list<uint32_t>> polygons)
{
    Be b;
    b.Id("FACE");
    for (auto& polygon : polygons)
    {
        b.U16(uint32_t(polygon.size()));
        for (uint32_t i : polygon)
            b.Index(i);
    }
    return b;
}

inline Be Tags(std::initializer_list<const char*> names)
{
    Be b;
    for (const char* name : names)
        b.Text(name);
    return b;
}

// Polygon-to-tag pairs.
inline Be SurfaceTags(std::initializer_list<std::pair<uint32_t, uint32_t>> pairs)
{
    Be b;
    b.Id("SURF");
    for (auto& pair : pairs)
        b.Index(pair.first).U16(pair.second);
    return b;
}

inline Be Layer(uint32_t number)
{
    Be b;
    b.U16(number).U16(0).Vec(0, 0, 0).Text("");
    return b;
}

// An LWO2 surface chunk: name, empty source name, sub-chunks.
inline Be Surface(const std::string& name, const Be& subs)
{
    Be b;
    b.Text(name).Text("").Raw(subs.Str());
    return b;
}
} // namespace test
