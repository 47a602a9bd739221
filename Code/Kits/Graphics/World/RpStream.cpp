// Atomics read from the kit's chunked streams: the atomic's chunks are read
// into memory piece by piece and parsed there, every count and index checked
// against the bytes and records it names before anything is made.
#include "Kits/Graphics/Core/RwStream.h"
#include "Kits/Graphics/Image/RwTexture.h"
#include "Kits/Graphics/World/KitWorld.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
enum : RwUInt32
{
    kStruct = 0x01,
    kString = 0x02,
    kExtension = 0x03,
    kTexture = 0x06,
    kMaterial = 0x07,
    kMaterialList = 0x08,
    kGeometry = 0x0F,
    kWideString = 0x13,
    kSkin = 0x116,
    kMeshSplit = 0x50E,
    kMatFX = 0x120,
    kAnisotropy = 0x127,
};

// Bits of the geometry's format word. The two texture bits count only when bits 16 to 23, the
// number of coordinate sets, are 0.
enum : RwUInt32
{
    kFormatTextured = 0x04,
    kFormatPrelit = 0x08,
    kFormatTextured2 = 0x80,
    kFormatNative = 0x01000000,
};

// Geometry settings older than this carry three surface values of their own after the morph count.
constexpr RwUInt32 kNewSurfaceVersion = 0x34001;

// Little-endian reads over bytes in memory; any read past the end fails the cursor.
struct Cursor
{
    // The bytes are borrowed: the buffer they lie in must outlive the cursor and all cursors made
    // from it.
    const RwUInt8* data;
    size_t size;
    size_t pos;
    // Once false it stays false, so a run of reads can be checked once at its end.
    bool ok;

    // Cannot wrap, because pos moves only after the step has been checked against what is left.
    size_t Left() const { return size - pos; }
    // Reads n bytes, or skips them when out is null. A failed read zeroes out and leaves pos where
    // it was: with 2 bytes left, U32 gives 0 and clears ok.
    bool Take(void* out, size_t n)
    {
        if (!ok || n > Left())
        {
            ok = false;
            if (out)
                std::memset(out, 0, n);
            return false;
        }
        if (out)
            std::memcpy(out, data + pos, n);
        pos += n;
        return true;
    }
    RwUInt32 U32()
    {
        RwUInt32 v = 0;
        Take(&v, 4);
        return v;
    }
    RwUInt16 U16()
    {
        RwUInt16 v = 0;
        Take(&v, 2);
        return v;
    }
    RwUInt8 U8()
    {
        RwUInt8 v = 0;
        Take(&v, 1);
        return v;
    }
    RwReal Real()
    {
        RwReal v = 0;
        Take(&v, 4);
        return v;
    }
};

struct Chunk
{
    RwUInt32 type;
    RwUInt32 version;
    Cursor body;
};

// The next chunk of the type within the cursor, skipping others; its body is
// a cursor of its own. False for a chunk that runs past its parent or has a
// version the kit does not read.
bool Find(Cursor& c, RwUInt32 type, Chunk* out)
{
    // A chunk header is 12 bytes: type, length, stamp. A shorter tail cannot hold one and ends the
    // search.
    while (c.ok && c.Left() >= 12)
    {
        const RwUInt32 t = c.U32();
        const RwUInt32 length = c.U32();
        const RwUInt32 stamp = c.U32();
        if (length > c.Left())
            return c.ok = false;
        // The parent moves past the whole body at once, so whatever the reader of the body leaves
        // unread, or fails to read, does not disturb the chunks after it.
        Cursor body{c.data + c.pos, length, 0, true};
        c.pos += length;
        if (t != type)
            continue;
        out->type = t;
        out->version = RwStreamStampVersion(stamp);
        out->body = body;
        // The version is checked for the wanted chunk, not for those skipped. An unreadable one
        // also fails the parent cursor.
        return RwStreamVersionReadable(out->version) || (c.ok = false);
    }
    // Not finding the chunk fails the cursor too. Skipped chunks are not revisited, so callers
    // must ask for chunks in file order.
    return c.ok = false;
}

// Stream bytes read a block at a time, so a length the file cannot hold fails
// once the bytes run out instead of being allocated up front.
bool ReadBytes(RwStream* stream, RwUInt32 length, std::vector<RwUInt8>& out)
{
    constexpr RwUInt32 kBlock = 1 << 16;
    out.clear();
    while (out.size() < length)
    {
        // A length of 150000 is read as 65536, 65536 and 18928 bytes. At most one block is added
        // before a short read is noticed.
        const RwUInt32 n = std::min<RwUInt32>(kBlock, length - RwUInt32(out.size()));
        const size_t at = out.size();
        out.resize(at + n);
        if (RwStreamRead(stream, out.data() + at, n) != n)
            return false;
    }
    return true;
}

// A stream chunk of the type (others skipped), read whole into bytes.
bool ReadChunk(RwStream* stream, RwUInt32 type, std::vector<RwUInt8>& bytes, RwUInt32* version)
{
    RwUInt32 length = 0, stamp = 0;
    if (!RwStreamFindChunk(stream, type, &length, &stamp))
        return false;
    *version = RwStreamStampVersion(stamp);
    return RwStreamVersionReadable(*version) && ReadBytes(stream, length, bytes);
}

// The text of the next string chunk (narrow or wide), skipping other chunks.
bool ReadString(Cursor& c, std::string* out)
{
    while (c.ok && c.Left() >= 12)
    {
        const RwUInt32 t = c.U32();
        const RwUInt32 length = c.U32();
        const RwUInt32 stamp = c.U32();
        // Unlike Find, this checks the version of the chunks it skips as well.
        if (length > c.Left() || !RwStreamVersionReadable(RwStreamStampVersion(stamp)))
            return c.ok = false;
        const char* text = reinterpret_cast<const char*>(c.data + c.pos);
        c.pos += length;
        if (t == kString)
        {
            *out = std::string(text, strnlen(text, length));
            return true;
        }
        if (t == kWideString)
        {
            out->clear();
            // Keeps the low byte of each two-byte character and stops at the first low byte of 0,
            // so 41 00 42 00 00 00 gives "AB". An odd last byte is ignored.
            for (RwUInt32 i = 0; i + 1 < length && text[i]; i += 2)
                *out += text[i];
            return true;
        }
    }
    return c.ok = false;
}

// Every sub-chunk of an extension: fn(plugin id, its data).
template <typename Fn>
bool ForEachExtension(Cursor& parent, Fn&& fn)
{
    // The extension chunk must be present, though it may be empty.
    Chunk ext{};
    if (!Find(parent, kExtension, &ext))
        return false;
    Cursor& c = ext.body;
    while (c.ok && c.Left() >= 12)
    {
        const RwUInt32 id = c.U32();
        const RwUInt32 length = c.U32();
        c.U32(); // stamp
        if (length > c.Left())
            return false;
        Cursor data{c.data + c.pos, length, 0, true};
        c.pos += length;
        // Returning false from fn abandons the whole extension. A failed read in data alone does
        // not, so fn must report it if it matters.
        if (!fn(id, data))
            return false;
    }
    return c.ok;
}

// Skins are made from kit memory by placement new, so they must go back through RpSkinDestroy and
// not through delete.
struct SkinDeleter
{
    void operator()(RpSkin* skin) const { RpSkinDestroy(skin); }
};
using SkinPointer = std::unique_ptr<RpSkin, SkinDeleter>;

// The leading weights of a vertex that are not 0.
int LeadingWeights(const RwMatrixWeights& w)
{
    const RwReal weights[4] = {w.w0, w.w1, w.w2, w.w3};
    int n = 0;
    // Stops at the first 0, so weights of 0.5, 0.5, 0, 0.2 count as 2.
    while (n < 4 && weights[n] != 0.0f)
        ++n;
    return n;
}

// A skin sub-chunk of a geometry of the vertex count: each vertex's four bone
// indices and weights, then each bone's inverse rest matrix. In the older
// layout (no weight limit given) each matrix follows four bytes of its own and
// the limit is the most leading weights of a vertex. Weights past the limit
// are dropped and the indices of weights of 0 cleared. None when the bytes do
// not fit or a weighted index names no bone.
SkinPointer ReadSkin(Cursor& data, RwUInt32 vertexCount)
{
    const RwUInt32 boneCount = data.U8();
    const RwUInt32 usedBones = data.U8();
    int limit = data.U8();
    data.U8(); // padding
    // A limit byte of 0 is what marks the older layout.
    const bool older = limit == 0;
    const uint64_t matrixBytes = (older ? 4 + 64 : 64) * uint64_t(boneCount);
    // Checked before the vectors are sized, so a false count cannot cause a large allocation. A
    // vertex takes 20 bytes: 4 of indices and 16 of weights. For 100 vertices and 30 bones the
    // older layout needs 2000 + 2040 bytes; the newer, with 10 used bones, needs 10 + 2000 + 1920.
    if (!data.ok || limit > 4 || (older ? 0 : usedBones) + uint64_t(vertexCount) * 20 + matrixBytes > data.Left())
        return nullptr;
    // The newer layout lists the used bones, one byte each, before the vertex data. The list is
    // not kept.
    if (!older)
        data.Take(nullptr, usedBones);
    std::vector<RwUInt32> indices(vertexCount);
    std::vector<RwMatrixWeights> weights(vertexCount);
    data.Take(indices.data(), indices.size() * 4);
    data.Take(weights.data(), weights.size() * sizeof(RwMatrixWeights));
    std::vector<RwMatrix> inverse(boneCount);
    for (RwMatrix& m : inverse)
    {
        if (older)
            data.Take(nullptr, 4);
        // The file holds four rows of four values; the fourth of each row is dropped.
        RwReal rows[4][4];
        data.Take(rows, sizeof rows);
        m.right = RwV3d{rows[0][0], rows[0][1], rows[0][2]};
        m.up = RwV3d{rows[1][0], rows[1][1], rows[1][2]};
        m.at = RwV3d{rows[2][0], rows[2][1], rows[2][2]};
        m.pos = RwV3d{rows[3][0], rows[3][1], rows[3][2]};
        // The members were written directly, so the matrix's internal flags have to be brought up
        // to date.
        RwMatrixUpdate(&m);
    }
    if (!older)
    {
        data.U32(); // bone limit
        const RwUInt32 meshes = data.U32();
        const RwUInt32 runs = data.U32();
        // Skipped rather than used, but a chunk too short to hold these tables still fails the
        // check below.
        if (meshes > 0)
            data.Take(nullptr, boneCount + 2 * uint64_t(meshes) + 2 * uint64_t(runs));
    }
    if (!data.ok)
        return nullptr;
    // Taken over all vertices and never less than 1 for a vertex, even one whose first weight is
    // 0.
    if (older)
        for (const RwMatrixWeights& w : weights)
            limit = std::max(limit, std::max(LeadingWeights(w), 1));
    // With a limit of 2, weights 0.6, 0.3, 0.1, 0 become 0.6, 0.3, 0, 0 and indices 0x00070503
    // become 0x00000503. The remaining weights are not scaled back up to a sum of 1.
    for (RwUInt32 v = 0; v < vertexCount; ++v)
    {
        // Steps through w0 to w3 as an array, which needs the four to lie next to each other in
        // that order.
        RwReal* w = &weights[v].w0;
        for (int k = 0; k < 4; ++k)
        {
            if (k >= limit)
                w[k] = 0.0f;
            // RpSkinCreate refuses any index that names no bone, whatever its weight, so leftover
            // values in unused slots must be cleared first.
            if (w[k] == 0.0f)
                indices[v] &= ~(0xFFu << (8 * k));
        }
    }
    return SkinPointer(RpSkinCreate(vertexCount, boneCount, weights.data(), indices.data(), inverse.data()));
}

// The geometry takes the skin; false when there is none or it does not fit.
bool GiveSkin(RpGeometry* geometry, SkinPointer skin)
{
    if (!skin || !RpSkinGeometrySetSkin(geometry, skin.get()))
        return false;
    // Let go only once the geometry has the skin. On the failure path above, the pointer still
    // owns it and destroys it.
    skin.release();
    return true;
}

// Holds what is gathered while one geometry is parsed, and is meant for a single geometry:
// materials are found by their position in the list, which starts empty.
struct Reader
{
    std::vector<RpMaterial*> materials; // one reference each, shared entries repeated
    // Used for materials whose settings are too short to hold surface values; older geometry
    // settings replace them before the materials are read.
    RwSurfaceProperties defaults{1.0f, 1.0f, 1.0f};

    ~Reader()
    {
        for (RpMaterial* m : materials)
            RpMaterialDestroy(m);
    }

    // A texture chunk's texture, read by name through the read callback; none when it cannot be read.
    bool Texture(Cursor& parent, RwTexture** out)
    {
        *out = nullptr;
        // False is kept for malformed chunks. An image that cannot be read gives true with no
        // texture, so the atomic still loads.
        Chunk texture{}, settings{};
        if (!Find(parent, kTexture, &texture) || !Find(texture.body, kStruct, &settings))
            return false;
        const RwUInt32 flags = settings.body.U32();
        std::string name, mask;
        // The name comes first and the mask second, and both string chunks must be present even
        // when there is no mask.
        if (!settings.body.ok || !ReadString(texture.body, &name) || !ReadString(texture.body, &mask))
            return false;
        RwInt32 anisotropy = 1;
        const bool extOk = ForEachExtension(texture.body, [&](RwUInt32 id, Cursor& data) {
            if (id == kAnisotropy && data.size == 4)
                anisotropy = RwInt32(data.U32() & 0xFF);
            return true;
        });
        if (!extOk)
            return false;
        // The low byte is the filter, the next four bits the U addressing and the four after them
        // the V addressing. Flags of 0x0106 give filter 6, U 1 and V 0, and V then takes the 1
        // from U.
        const RwInt32 filter = RwInt32(flags & 0xFF);
        RwInt32 addressU = RwInt32((flags >> 8) & 0xF);
        RwInt32 addressV = RwInt32((flags >> 12) & 0xF);
        if (addressV == 0)
            addressV = addressU;
        const bool mipmapped = filter >= rwFILTERMIPNEAREST && filter <= rwFILTERLINEARMIPLINEAR;
        // These settings are shared by all texture reads, so they are saved, set for this one read
        // and put back before anything can return.
        const RwBool mipmapping = RwTextureGetMipmapping(), automatic = RwTextureGetAutoMipmapping();
        RwTextureSetMipmapping(mipmapped);
        // Bit 16 of the flags turns automatic mipmaps off.
        RwTextureSetAutoMipmapping(mipmapped && !(flags & 0x10000));
        RwTexture* read = RwTextureRead(name.c_str(), mask.empty() ? nullptr : mask.c_str());
        RwTextureSetMipmapping(mipmapping);
        RwTextureSetAutoMipmapping(automatic);
        if (read)
        {
            // A filter or addressing value outside the known range is ignored, and the texture
            // keeps the setting it was read with.
            if (filter >= rwFILTERNEAREST && filter <= rwFILTERLINEARMIPLINEAR)
                RwTextureSetFilterMode(read, RwTextureFilterMode(filter));
            if (addressU >= rwTEXTUREADDRESSWRAP && addressU <= rwTEXTUREADDRESSBORDER)
                RwTextureSetAddressingU(read, RwTextureAddressMode(addressU));
            if (addressV >= rwTEXTUREADDRESSWRAP && addressV <= rwTEXTUREADDRESSBORDER)
                RwTextureSetAddressingV(read, RwTextureAddressMode(addressV));
            if (anisotropy > 1)
                RpAnisotTextureSetMaxAnisotropy(read, anisotropy);
        }
        *out = read;
        return true;
    }

    // Environment map data of a material-effects sub-chunk.
    bool Effects(Cursor& data, RpMaterial* m)
    {
        data.U32(); // effect set
        // Two effect slots follow one another with no lengths of their own, so each must be read
        // in full to reach the next.
        for (int slot = 0; slot < 2 && data.ok; ++slot)
        {
            const RwUInt32 effect = data.U32();
            if (effect == 0)
                continue;
            if (effect != rpMATFXEFFECTENVMAP)
                return data.ok; // other effects are not drawn; their data is skipped with the sub-chunk
            const RwReal coefficient = data.Real();
            const RwUInt32 frameBufferAlpha = data.U32();
            const RwUInt32 hasTexture = data.U32();
            RwTexture* texture = nullptr;
            // The texture is a nested chunk inside the same data, so Texture moves this cursor
            // past it and the second slot follows.
            if (!data.ok || (hasTexture && !Texture(data, &texture)))
                return false;
            RpMatFXMaterialSetEffects(m, rpMATFXEFFECTENVMAP);
            RpMatFXMaterialSetupEnvMap(m, texture, nullptr, frameBufferAlpha != 0, coefficient);
            // Drops the reference Texture handed over; the material keeps the one it took itself.
            if (texture)
                RwTextureDestroy(texture);
        }
        return data.ok;
    }

    RpMaterial* Material(Cursor& parent)
    {
        Chunk material{}, settings{};
        if (!Find(parent, kMaterial, &material) || !Find(material.body, kStruct, &settings))
            return nullptr;
        // Up to 28 bytes; missing words read as 0, missing surface values as the geometry's.
        RwUInt8 words[28] = {};
        // Of the settings, the colour at byte 4, the textured word at byte 12 and the surface
        // values at byte 16 are used.
        std::memcpy(words, settings.body.data, std::min<size_t>(settings.body.size, sizeof words));
        RwRGBA colour;
        std::memcpy(&colour, words + 4, 4);
        RwUInt32 textured;
        std::memcpy(&textured, words + 12, 4);
        RwSurfaceProperties surface = defaults;
        // Surface values are taken whole or not at all: settings of 16 or 24 bytes both use the
        // defaults.
        if (settings.body.size >= 28)
            std::memcpy(&surface, words + 16, sizeof surface);
        RpMaterial* m = RpMaterialCreate();
        if (!m)
            return nullptr;
        RpMaterialSetColor(m, &colour);
        RpMaterialSetSurfaceProperties(m, &surface);
        if (textured)
        {
            RwTexture* texture = nullptr;
            // A malformed texture refuses the material. One that merely could not be read leaves
            // the material untextured.
            if (!Texture(material.body, &texture))
            {
                RpMaterialDestroy(m);
                return nullptr;
            }
            RpMaterialSetTexture(m, texture);
            if (texture)
                RwTextureDestroy(texture);
        }
        // Sub-chunks of other kinds pass; only effects that fail to parse refuse the material.
        const bool ok = ForEachExtension(material.body, [&](RwUInt32 id, Cursor& data) {
            return id != kMatFX || Effects(data, m);
        });
        if (!ok)
        {
            RpMaterialDestroy(m);
            return nullptr;
        }
        return m;
    }

    bool MaterialList(Cursor& parent)
    {
        Chunk list{}, settings{};
        if (!Find(parent, kMaterialList, &list) || !Find(list.body, kStruct, &settings))
            return false;
        const RwUInt32 count = settings.body.U32();
        // Triangles name materials with 16 bits, hence the upper limit. Each entry needs 4 bytes
        // in the settings.
        if (!settings.body.ok || count > 0xFFFF || uint64_t(count) * 4 > settings.body.Left())
            return false;
        for (RwUInt32 i = 0; i < count; ++i)
        {
            // An entry of -1 takes the next material chunk; any other must name an earlier entry.
            // Entries -1, -1, 0 read two chunks and give the third slot the first material again.
            const RwInt32 index = RwInt32(settings.body.U32());
            if (index == -1)
            {
                RpMaterial* m = Material(list.body);
                // Materials already in the list are released by the destructor, so returning here
                // loses none.
                if (!m)
                    return false;
                materials.push_back(m);
            }
            else if (index >= 0 && RwUInt32(index) < i)
                materials.push_back(RpMaterialAddRef(materials[size_t(index)]));
            else
                return false;
        }
        return true;
    }

    // The mesh split sub-chunk, checked against the geometry (its tables are rebuilt from the triangles).
    static bool MeshSplit(Cursor& data, RwUInt32 vertices, RwUInt32 materialCount, bool native)
    {
        data.U32(); // triangle lists or strips
        const RwUInt32 splits = data.U32();
        const RwUInt32 total = data.U32();
        uint64_t counted = 0;
        for (RwUInt32 s = 0; s < splits && data.ok; ++s)
        {
            const RwUInt32 indices = data.U32();
            const RwUInt32 material = data.U32();
            // Summed in 64 bits so that large counts cannot wrap round to match the total.
            counted += indices;
            if (!data.ok || material >= materialCount)
                return false;
            if (native)
                continue;
            // Tested before the loop, so a huge index count fails at once instead of being looped
            // over.
            if (uint64_t(indices) * 4 > data.Left())
                return false;
            for (RwUInt32 i = 0; i < indices; ++i)
                if (data.U32() >= vertices)
                    return false;
        }
        // The splits must add up: meshes of 12 and 6 indices need a stated total of 18.
        return data.ok && counted == total;
    }

    RpGeometry* Geometry(Cursor& geometryBytes)
    {
        Chunk settings{};
        if (!Find(geometryBytes, kStruct, &settings))
            return nullptr;
        Cursor& s = settings.body;
        const RwUInt32 format = s.U32();
        const RwUInt32 triangleCount = s.U32();
        const RwUInt32 vertexCount = s.U32();
        const RwUInt32 morphCount = s.U32();
        // These words lie between the header and the vertex data, so they must be read here even
        // if no material ends up using them.
        if (settings.version < kNewSurfaceVersion)
        {
            defaults.ambient = s.Real();
            defaults.specular = s.Real();
            defaults.diffuse = s.Real();
        }
        const bool native = (format & kFormatNative) != 0;
        // The count in bits 16 to 23 wins when it is not 0. Otherwise a format of 0x80 means two
        // sets and 0x04 means one.
        RwUInt32 sets = (format >> 16) & 0xFF;
        if (sets == 0)
            sets = (format & kFormatTextured2) ? 2 : (format & kFormatTextured) ? 1 : 0;
        // Every count against the bytes that must hold it.
        if (!s.ok || native || vertexCount > 0xFFFFFF || triangleCount > 0xFFFFFF || morphCount == 0 ||
            morphCount > 0xFF)
            return nullptr;
        const uint64_t v = vertexCount;
        // Colours take 4 bytes a vertex, each coordinate set 8 bytes a vertex and each triangle 8
        // bytes. 100 prelit vertices with one set and 50 triangles need 400 + 800 + 400 = 1600.
        uint64_t need = ((format & kFormatPrelit) ? v * 4 : 0) + sets * v * 8 + uint64_t(triangleCount) * 8;
        if (need > s.Left())
            return nullptr;

        std::vector<RwRGBA> preLit;
        if (format & kFormatPrelit)
        {
            preLit.resize(vertexCount);
            s.Take(preLit.data(), v * 4);
        }
        std::vector<RwTexCoords> uv;
        for (RwUInt32 set = 0; set < sets; ++set)
        {
            // The first coordinate set is kept; the others are stepped over to reach the
            // triangles.
            if (set == 0)
            {
                uv.resize(vertexCount);
                s.Take(uv.data(), v * 8);
            }
            else
                s.Take(nullptr, v * 8);
        }
        std::vector<RpTriangle> triangles(triangleCount);
        for (RpTriangle& t : triangles)
        {
            // The file stores the second corner before the first, and the material before the
            // third. Separate declarators are evaluated left to right, which keeps the reads in
            // file order.
            const RwUInt16 second = s.U16(), first = s.U16(), material = s.U16(), third = s.U16();
            t = RpTriangle{{first, second, third}, material};
            if (first >= vertexCount || second >= vertexCount || third >= vertexCount)
                return nullptr;
        }
        std::vector<RwV3d> positions(vertexCount), normals;
        RwSphere sphere{};
        for (RwUInt32 k = 0; k < morphCount && s.ok; ++k)
        {
            RwSphere target{};
            target.center.x = s.Real();
            target.center.y = s.Real();
            target.center.z = s.Real();
            target.radius = s.Real();
            const RwUInt32 hasPositions = s.U32();
            const RwUInt32 hasNormals = s.U32();
            // Checked for each morph target, since each says for itself whether it has positions
            // and normals.
            need = (hasPositions ? v * 12 : 0) + (hasNormals ? v * 12 : 0);
            if (!s.ok || need > s.Left())
                return nullptr;
            if (k > 0)
            {
                s.Take(nullptr, size_t(need)); // the kit draws the first morph target only
                continue;
            }
            sphere = target;
            // Without stored positions the vertices stay at 0.
            if (hasPositions)
                s.Take(positions.data(), v * 12);
            if (hasNormals)
            {
                normals.resize(vertexCount);
                s.Take(normals.data(), v * 12);
            }
        }
        if (!s.ok || !MaterialList(geometryBytes))
            return nullptr;
        // Has to wait until the material list, which comes after the triangles, has been read.
        for (const RpTriangle& t : triangles)
            if (t.matIndex >= materials.size())
                return nullptr;
        const RwUInt32 materialCount = RwUInt32(materials.size());
        // Held here because the geometry does not exist yet: it is made only after all its bytes
        // have been checked. Early returns destroy the skin.
        SkinPointer skin;
        const bool extOk = ForEachExtension(geometryBytes, [&](RwUInt32 id, Cursor& data) {
            if (id == kSkin)
                return (skin = ReadSkin(data, vertexCount)) != nullptr;
            return id != kMeshSplit || MeshSplit(data, vertexCount, materialCount, native);
        });
        if (!extOk)
            return nullptr;

        // Three flags are trusted from the format word. Textured and normals are set from what was
        // really read, so the arrays asked for match the data copied in below.
        RwUInt32 flags = format & (rpGEOMETRYLIGHT | rpGEOMETRYMODULATEMATERIALCOLOR | rpGEOMETRYPRELIT);
        if (!uv.empty())
            flags |= rpGEOMETRYTEXTURED;
        if (!normals.empty())
            flags |= rpGEOMETRYNORMALS;
        RpGeometry* g = RpGeometryCreate(RwInt32(vertexCount), RwInt32(triangleCount), flags);
        if (!g)
            return nullptr;
        // Added in list order, repeats included, because triangles refer to materials by position.
        for (RpMaterial* m : materials)
            if (RpGeometryAddMaterial(g, m) < 0)
            {
                RpGeometryDestroy(g);
                return nullptr;
            }
        // An empty vector may have a null data pointer, which memcpy must not be given even for 0
        // bytes.
        auto copy = [](void* to, const void* from, size_t bytes) {
            if (bytes)
                std::memcpy(to, from, bytes);
        };
        copy(g->triangles, triangles.data(), triangles.size() * sizeof(RpTriangle));
        copy(g->morph.vertices, positions.data(), positions.size() * sizeof(RwV3d));
        copy(g->morph.normals, normals.data(), normals.size() * sizeof(RwV3d));
        copy(g->preLit, preLit.data(), preLit.size() * sizeof(RwRGBA));
        copy(g->texCoords, uv.data(), uv.size() * sizeof(RwTexCoords));
        // Comes after the triangles and materials are in place, as the mesh tables are built from
        // them.
        if (!RpGeometryUnlock(g))
        {
            RpGeometryDestroy(g);
            return nullptr;
        }
        g->morph.sphere = sphere; // as stored
        if (skin && !GiveSkin(g, std::move(skin)))
        {
            RpGeometryDestroy(g);
            return nullptr;
        }
        return g;
    }
};
} // namespace

RwUInt32 RwStreamStampVersion(RwUInt32 stamp)
{
    // Old stamps are the bare version without its last two hex digits: 0x310 becomes 0x31000.
    if (stamp < 0x10000)
        return stamp << 8;
    // Newer stamps pack the version into the upper 16 bits, and the lower 16 are ignored.
    // 0x0C02FFFF gives 0x3000 + 0x30000 + 2 = 0x33002.
    return ((stamp >> 14) & 0x3FF00) + 0x30000 + ((stamp >> 16) & 0x3F);
}

RwBool RwStreamVersionReadable(RwUInt32 version)
{
    // Both ends are included: 0x35000 is read and 0x35001 is not.
    return version >= 0x31000 && version <= 0x35000;
}

// Expects the atomic's settings, geometry and extension in that order, and reads all three from
// the stream before parsing the geometry. The caller owns the atomic returned; on null, nothing
// made here is left behind, but the stream has already moved on.
RpAtomic* RpAtomicStreamRead(RwStream* stream)
{
    if (!stream)
        return nullptr;
    std::vector<RwUInt8> settings, geometry, extension;
    RwUInt32 settingsVersion = 0, geometryVersion = 0, extensionVersion = 0;
    if (!ReadChunk(stream, kStruct, settings, &settingsVersion) || settings.size() < 16)
        return nullptr;
    // The atomic's flags are the third word of its settings, which is why at least 16 bytes were
    // asked for above.
    RwUInt32 flags;
    std::memcpy(&flags, settings.data() + 8, 4);
    // The geometry chunk is read whole: its header, then its nested chunks.
    RwUInt32 length = 0, stamp = 0;
    if (!RwStreamFindChunk(stream, kGeometry, &length, &stamp))
        return nullptr;
    geometryVersion = RwStreamStampVersion(stamp);
    if (!RwStreamVersionReadable(geometryVersion) || !ReadBytes(stream, length, geometry))
        return nullptr;
    if (!ReadChunk(stream, kExtension, extension, &extensionVersion))
        return nullptr;

    // Keeps its own material references until this function returns, when its destructor drops
    // them.
    Reader reader;
    Cursor g{geometry.data(), geometry.size(), 0, true};
    RpGeometry* kitGeometry = reader.Geometry(g);
    if (!kitGeometry)
        return nullptr;
    bool effects = false;
    Cursor e{extension.data(), extension.size(), 0, true};
    // Walked by hand because ReadChunk already removed the extension's header, which
    // ForEachExtension would look for.
    while (e.ok && e.Left() >= 12)
    {
        const RwUInt32 id = e.U32();
        const RwUInt32 size = e.U32();
        e.U32();
        if (size > e.Left())
        {
            e.ok = false;
            break;
        }
        Cursor data{e.data + e.pos, size, 0, true};
        e.pos += size;
        // Data too short for the word reads as 0 and leaves effects off without failing the
        // atomic.
        if (id == kMatFX)
            effects = data.U32() != 0;
        // The older place of a skin, read when the geometry has none of its own.
        if (id == kSkin && !RpSkinGeometryGetSkin(kitGeometry))
            e.ok = GiveSkin(kitGeometry, ReadSkin(data, RwUInt32(RpGeometryGetNumVertices(kitGeometry))));
    }
    // Reached with ok false when a sub-chunk overran the extension or a skin was refused. The
    // geometry is held by a plain pointer, so it must be destroyed on each failure path from here
    // on.
    if (!e.ok)
    {
        RpGeometryDestroy(kitGeometry);
        return nullptr;
    }
    RpAtomic* atomic = RpAtomicCreate();
    if (!atomic)
    {
        RpGeometryDestroy(kitGeometry);
        return nullptr;
    }
    RpAtomicSetGeometry(atomic, kitGeometry, 0);
    // The atomic holds its own reference by now, so the one from creation is dropped and the
    // geometry goes when the atomic does.
    RpGeometryDestroy(kitGeometry);
    // Only the low byte of the stored flags is passed on.
    RpAtomicSetFlags(atomic, flags & 0xFF);
    if (effects)
        RpMatFXAtomicEnableEffects(atomic);
    return atomic;
}
