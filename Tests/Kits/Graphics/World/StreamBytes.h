// Chunked kit streams built byte by byte for the stream reader's tests and fuzz seeds.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kittest
{
// The library stamp of a version (build 0xFFFF).
constexpr uint32_t Stamp(uint32_t version)
{
    return ((version - 0x30000) & 0x3FF00) << 14 | (version & 0x3F) << 16 | 0xFFFF;
}
constexpr uint32_t kStamp34 = Stamp(0x34002);

class Bytes
{
public:
    Bytes& U8(uint32_t v)
    {
        s_ += char(v & 0xFF);
        return *this;
    }
    Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    Bytes& F32(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return U32(bits);
    }
    Bytes& Raw(const std::string& raw)
    {
        s_ += raw;
        return *this;
    }
    // A chunk of the type holding the bytes.
    Bytes& Chunk(uint32_t type, const Bytes& body, uint32_t stamp = kStamp34)
    {
        return U32(type).U32(uint32_t(body.s_.size())).U32(stamp).Raw(body.s_);
    }
    const std::string& Str() const { return s_; }
    size_t Size() const { return s_.size(); }

private:
    std::string s_;
};

inline Bytes Text(const std::string& text)
{
    Bytes b;
    b.Raw(text).U8(0);
    while (b.Size() % 4)
        b.U8(0);
    return b;
}

// A texture chunk: filter and addressing, name, mask, an empty extension.
inline Bytes TextureChunk(uint32_t flags, const std::string& name, const std::string& mask)
{
    Bytes body;
    body.Chunk(0x01, Bytes().U32(flags)).Chunk(0x02, Text(name)).Chunk(0x02, Text(mask)).Chunk(0x03, Bytes());
    return Bytes().Chunk(0x06, body);
}

// A material chunk with its colour, an optional texture and extension data.
inline Bytes MaterialChunk(uint8_t r, uint8_t g, uint8_t b, uint8_t a, const Bytes* texture = nullptr,
                           const Bytes& extension = Bytes(), bool surface = true)
{
    Bytes settings;
    settings.U32(0).U8(r).U8(g).U8(b).U8(a).U32(0).U32(texture ? 1 : 0);
    if (surface)
        settings.F32(0.5f).F32(0.25f).F32(0.75f);
    Bytes body;
    body.Chunk(0x01, settings);
    if (texture)
        body.Raw(texture->Str());
    body.Chunk(0x03, extension);
    return Bytes().Chunk(0x07, body);
}

struct GeometryDesc
{
    uint32_t format = 0x08 | 0x04 | 0x10 | 0x20; // prelit, textured, normals, lit
    std::vector<float> positions;                // three a vertex
    std::vector<uint32_t> preLit;                // bytes r g b a, low first
    std::vector<float> uv;                       // two a vertex
    std::vector<uint16_t> triangles;             // first, second, third, material
    std::vector<int32_t> materialIndices{-1};
    std::vector<Bytes> materials;
    bool normals = true;
    std::vector<float> normalVectors; // three a vertex; (0, 0, -1) each when empty
    bool surfaceFloats = false; // the struct of versions below 0x34001
    uint32_t geometryStamp = kStamp34;
    Bytes geometryExtension;
    float sphere[4] = {0, 0, 0, 1}; // the morph target's bounding sphere as stored
};

inline Bytes GeometryChunk(const GeometryDesc& d)
{
    const uint32_t vertices = uint32_t(d.positions.size() / 3);
    Bytes s;
    s.U32(d.format).U32(uint32_t(d.triangles.size() / 4)).U32(vertices).U32(1);
    if (d.surfaceFloats)
        s.F32(0.1f).F32(0.2f).F32(0.3f);
    for (uint32_t c : d.preLit)
        s.U32(c);
    for (float f : d.uv)
        s.F32(f);
    for (size_t t = 0; t + 3 < d.triangles.size(); t += 4)
        s.U16(d.triangles[t + 1]).U16(d.triangles[t]).U16(d.triangles[t + 3]).U16(d.triangles[t + 2]);
    s.F32(d.sphere[0]).F32(d.sphere[1]).F32(d.sphere[2]).F32(d.sphere[3]).U32(1).U32(d.normals ? 1 : 0);
    for (float f : d.positions)
        s.F32(f);
    if (d.normals && !d.normalVectors.empty())
        for (float f : d.normalVectors)
            s.F32(f);
    else if (d.normals)
        for (uint32_t v = 0; v < vertices; ++v)
            s.F32(0).F32(0).F32(-1);
    Bytes listStruct;
    listStruct.U32(uint32_t(d.materialIndices.size()));
    for (int32_t i : d.materialIndices)
        listStruct.U32(uint32_t(i));
    Bytes list;
    list.Chunk(0x01, listStruct);
    for (const Bytes& m : d.materials)
        list.Raw(m.Str());
    Bytes body;
    body.Chunk(0x01, s, d.geometryStamp).Chunk(0x08, list).Chunk(0x03, d.geometryExtension);
    return Bytes().Chunk(0x0F, body, d.geometryStamp);
}

// An atomic chunk around the geometry with the atomic's flags and extension.
inline Bytes AtomicChunk(const Bytes& geometry, uint32_t flags = 5, const Bytes& extension = Bytes(),
                         uint32_t stamp = kStamp34)
{
    Bytes body;
    body.Chunk(0x01, Bytes().U32(0).U32(0).U32(flags).U32(0), stamp).Raw(geometry.Str()).Chunk(0x03, extension, stamp);
    return Bytes().Chunk(0x14, body, stamp);
}

// A skin sub-chunk's data: per vertex four bone indices (index 0 in the low
// byte) and four weights, per bone an inverse rest matrix (right, up, at,
// position). A weight limit of 0 writes the older layout.
struct SkinDesc
{
    uint8_t bones = 1;
    uint8_t limit = 4;
    std::vector<uint8_t> usedBones;
    std::vector<uint32_t> indices;
    std::vector<float> weights;  // four a vertex
    std::vector<float> matrices; // twelve a bone
    uint32_t splitMeshes = 0;    // of the split-skin tables after the matrices
};

inline Bytes SkinData(const SkinDesc& d)
{
    Bytes b;
    b.U8(d.bones).U8(uint32_t(d.usedBones.size())).U8(d.limit).U8(0);
    if (d.limit)
        for (uint8_t used : d.usedBones)
            b.U8(used);
    for (uint32_t i : d.indices)
        b.U32(i);
    for (float w : d.weights)
        b.F32(w);
    for (size_t m = 0; m + 11 < d.matrices.size(); m += 12)
    {
        if (!d.limit)
            b.U32(0xDEADBEEF); // skipped
        for (int row = 0; row < 4; ++row)
            b.F32(d.matrices[m + 3 * row]).F32(d.matrices[m + 3 * row + 1]).F32(d.matrices[m + 3 * row + 2]).U32(0);
    }
    if (d.limit)
    {
        b.U32(d.bones).U32(d.splitMeshes).U32(1);
        if (d.splitMeshes)
            for (uint32_t i = 0; i < d.bones + 2 * d.splitMeshes + 2; ++i)
                b.U8(i);
    }
    return b;
}

// One textured, prelit, lit triangle with one material.
inline GeometryDesc Triangle()
{
    GeometryDesc d;
    d.positions = {0, 0, 5, 1, 0, 5, 0, 1, 5};
    d.preLit = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    d.uv = {0, 0, 1, 0, 0, 1};
    d.triangles = {0, 1, 2, 0};
    d.materials = {MaterialChunk(10, 20, 30, 255)};
    return d;
}
} // namespace kittest
