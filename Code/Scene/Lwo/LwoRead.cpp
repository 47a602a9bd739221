// Parsing of LightWave object files, chunk by chunk, into an LwoObject. Every
// read is bounded by its chunk or sub-chunk; every index read from the file is
// checked before it is used.
#include "Scene/Lwo/Lwo.h"

#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/FileSys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
// Null until Lwo_Init, and while it is null Parse returns none.
Pool* g_lwoPool = nullptr;

// Differs both from -1, which asks for all layers, and from ordinals, which start at 0.
// Lwo_FindLayerByNumber also passes it as the requested layer, since no layer can match it.
constexpr int32_t kNotFound = -2;
constexpr float kDefaultSmoothing = 0.99999f;

// Packs the letters in the order Bytes::U32 reads them, so identifiers from the file compare
// directly: "FORM" becomes 0x464F524D.
uint32_t Id(const char text[4])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

// Big-endian reads over a block of bytes; a read past the end gives zeros and
// leaves the cursor at the end.
struct Bytes
{
    // Borrowed from the chunk buffer. Texts and sub-blocks taken from it are valid only until
    // ReadChunks frees that buffer.
    const uint8_t* data;
    uint32_t size;
    // Must not exceed size, because Left subtracts without a check and would wrap to a huge count.
    uint32_t pos;

    uint32_t Left() const { return size - pos; }
    bool Has(uint32_t n) const { return Left() >= n; }
    uint8_t U8()
    {
        if (!Has(1))
            return 0;
        return data[pos++];
    }
    uint16_t U16()
    {
        if (!Has(2))
        {
            // Jumping to the end on a short read makes later size tests fail too, so the loops
            // over the data finish instead of reading shifted values.
            pos = size;
            return 0;
        }
        const uint16_t value = uint16_t(data[pos] << 8 | data[pos + 1]);
        pos += 2;
        return value;
    }
    uint32_t U32()
    {
        if (!Has(4))
        {
            pos = size;
            return 0;
        }
        const uint32_t value = uint32_t(data[pos]) << 24 | uint32_t(data[pos + 1]) << 16 |
                               uint32_t(data[pos + 2]) << 8 | uint32_t(data[pos + 3]);
        pos += 4;
        return value;
    }
    float F32()
    {
        const uint32_t bits = U32();
        float value;
        // The assembled bits are copied into the float unchanged, as the file stores the float's
        // own bit pattern.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    Vector3d Vec()
    {
        const float x = F32();
        const float y = F32();
        const float z = F32();
        return Vector3d{x, y, z};
    }
    // A u16, or a u32 whose low 24 bits are the value when the first byte is 0xFF.
    uint32_t Index()
    {
        // The bytes 00 10 give 16 and use two bytes; FF 01 00 00 gives 65536 and uses four. The
        // first byte is only peeked at, so U32 reads it again and the mask removes it.
        if (Has(1) && data[pos] == 0xFF)
            return U32() & 0xFFFFFFu;
        return U16();
    }
    // A zero-terminated text padded to even; none when it runs off the end.
    const char* Text()
    {
        const uint32_t start = pos;
        // The search is bounded by the bytes left, so a text without a terminator cannot lead past
        // the chunk.
        const void* zero = std::memchr(data + pos, 0, Left());
        if (!zero)
        {
            pos = size;
            return nullptr;
        }
        const uint32_t length = uint32_t(static_cast<const uint8_t*>(zero) - (data + start)) + 1;
        // The length includes the terminator: "ab" takes 3 bytes and moves the cursor by 4, "a"
        // takes 2 and moves it by 2. The pad byte may be absent at the end of the data, hence the
        // limit that follows.
        pos += length + (length & 1);
        if (pos > size)
            pos = size;
        return reinterpret_cast<const char*>(data + start);
    }
    // The next n bytes as their own block; fewer when the data ends first.
    Bytes Sub(uint32_t n)
    {
        // The parent's cursor moves past the whole block whatever the reader of the block uses, so
        // an unknown or partly read sub-chunk cannot shift the next one.
        if (n > Left())
            n = Left();
        Bytes sub{data + pos, n, 0};
        pos += n;
        return sub;
    }
};

// The block grown to hold count elements; false (block unchanged) when memory runs out.
template <typename T>
bool Grow(T*& block, uint64_t count)
{
    // Computed in 64 bits so that a large count cannot wrap to a small size and pass the tests
    // below.
    const uint64_t bytes = count * sizeof(T);
    if (bytes > SIZE_MAX || bytes > UINT32_MAX)
        return false;
    if (block && Mem_Size(block) >= bytes)
        return true;
    // Doubling keeps appending one element at a time cheap. If the doubled size would leave 32
    // bits, the exact size is used instead.
    uint64_t room = block ? Mem_Size(block) * 2 : 0;
    if (room < bytes)
        room = bytes;
    if (room > UINT32_MAX)
        room = bytes;
    void* grown = Mem_Alloc(size_t(room), alignof(T) < 8 ? 8 : alignof(T));
    if (!grown)
        return false;
    if (block)
    {
        // Elements are moved as raw bytes, so T must be trivially copyable. The old block is freed
        // afterwards: pointers to elements taken before a Grow are no longer valid, while indices
        // are. The new tail is not filled here, so callers write each element they add.
        std::memcpy(grown, block, Mem_Size(block) < room ? Mem_Size(block) : size_t(room));
        Mem_Free(block);
    }
    block = static_cast<T*>(grown);
    return true;
}

// The colour opaque but for the surface's transparency (0 opaque, 1 invisible).
Colour WithOpacity(Colour colour, float transparency)
{
    // The first argument lands in the top byte, and the mask takes that byte alone. The colour's
    // own alpha is discarded: transparency 0.25 gives an alpha of 0.75.
    const Colour alpha = Colour_PackFloats(1.0f - transparency, 0.0f, 0.0f, 0.0f);
    return (colour & 0x00FFFFFFu) | (alpha & 0xFF000000u);
}

// Returns a pointer into the given text, not a copy. Without slashToo a forward slash stays part
// of the name, so "a/b\\c/d" gives "c/d" instead of "d".
const char* AfterLastSeparator(const char* text, bool slashToo)
{
    const char* name = text;
    for (const char* c = text; *c; ++c)
        if (*c == '\\' || (slashToo && *c == '/'))
            name = c + 1;
    return name;
}

// State of one pass over one file. The chunk functions report trouble through failed rather than a
// return value, and ReadChunks stops at the next chunk once it is set.
struct Parser
{
    LwoObject* object;
    void* file;
    long fileLength;
    int32_t requestedLayer;
    bool searching;
    uint32_t searchNumber;
    bool found;       // search mode: the layer was met
    bool readInLayer; // a chunk counted as read for the requested layer
    bool failed;      // malformed or out of memory
    // Point indices in the file start again at 0 in each layer; this is the number of points
    // already held when the layer began.
    uint32_t pointBase;
    uint32_t polygonBase; // first polygon of the latest polygon chunk: tags and corner maps refer to it
    uint32_t cornerBase;
    bool polygonsSkipped; // the latest polygon chunk was of a type not read, and so is what refers to it
};

void LayerChunk(Parser& p, Bytes& b)
{
    LwoObject* o = p.object;
    // When all layers are merged, currentLayer stays -1 and so keeps matching the request.
    // Otherwise layers get ordinals 0, 1, 2 in file order, whatever their number field says.
    if (p.requestedLayer != -1)
    {
        o->currentLayer = int32_t(o->layerCount);
        ++o->layerCount;
    }
    o->layerNumber = b.U16();
    // If earlier layers gave 100 points, point 5 of this layer is stored as 105.
    p.pointBase = o->pointCount;
    p.polygonBase = o->polygonCount;
    p.cornerBase = o->cornerCount;
    p.polygonsSkipped = false;
    if (p.searching && o->layerNumber == p.searchNumber)
        p.found = true;
}

void PointsChunk(Parser& p, Bytes& b)
{
    LwoObject* o = p.object;
    // A point is three 4-byte floats; leftover bytes that make no whole point are ignored.
    const uint32_t count = b.size / 12;
    if (!Grow(o->points, uint64_t(o->pointCount) + count))
    {
        p.failed = true;
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        o->points[o->pointCount++] = b.Vec();
}

void PolygonsChunk(Parser& p, Bytes& b)
{
    LwoObject* o = p.object;
    const bool lwob = o->format == kLwoFormatLwob;
    // The order of the test matters: "LWOB" has no type identifier here, so reading one would
    // swallow the first polygon. A skipped chunk also disables the polygon tags and per-polygon
    // maps that refer to it.
    p.polygonsSkipped = !lwob && b.U32() != Id("FACE");
    if (p.polygonsSkipped)
        return;
    p.polygonBase = o->polygonCount;
    while (b.Has(2) && !p.failed)
    {
        const uint32_t corners = b.U16();
        // Both arrays are grown before the reference to the polygon is taken, so it stays valid
        // while the corners are filled in.
        if (!Grow(o->polygons, uint64_t(o->polygonCount) + 1) ||
            !Grow(o->cornerPoints, uint64_t(o->cornerCount) + corners))
        {
            p.failed = true;
            return;
        }
        LwoPolygon& polygon = o->polygons[o->polygonCount];
        // The surface starts as 0 and stays so in an "LWO2" file unless a polygon tag names
        // another.
        polygon = LwoPolygon{corners, o->cornerCount, 0, Vector3d{0.0f, 0.0f, 0.0f}};
        for (uint32_t k = 0; k < corners; ++k)
        {
            if (!b.Has(2))
            {
                p.failed = true;
                return;
            }
            // The sum is formed in 64 bits so that it cannot wrap round into the valid range. One
            // bad point fails the whole file, which is what lets the accessors use cornerPoints
            // without a check.
            const uint64_t point = uint64_t(lwob ? b.U16() : b.Index()) + p.pointBase;
            if (point >= o->pointCount)
            {
                p.failed = true;
                return;
            }
            o->cornerPoints[o->cornerCount + k] = uint32_t(point);
        }
        if (lwob)
        {
            if (!b.Has(2))
            {
                p.failed = true;
                return;
            }
            // Surface numbers are 1-based in this format. A 0 becomes the largest unsigned value
            // and is then refused by the final check in Parse.
            polygon.surface = uint32_t(b.U16()) - 1u; // checked when the file is done
        }
        // The counts rise only after the polygon is complete, so a polygon cut short is not
        // counted.
        o->cornerCount += corners;
        ++o->polygonCount;
    }
}

void PolygonTagsChunk(Parser& p, Bytes& b)
{
    LwoObject* o = p.object;
    if (p.polygonsSkipped || b.U32() != Id("SURF"))
        return;
    while (b.Has(4))
    {
        const uint64_t polygon = uint64_t(b.Index()) + p.polygonBase;
        const uint32_t tag = b.U16();
        // A bad pair is skipped without failing the file; the polygon keeps the surface it had.
        if (polygon >= o->polygonCount || tag >= o->surfaceCount)
            continue;
        // The tag is resolved through its name to the first surface with that name, letter case
        // ignored. With the tags "Red" and "red", polygons tagged 1 end up on surface 0.
        const char* name = o->surfaces[tag].name;
        for (uint32_t s = 0; s < o->surfaceCount; ++s)
            if (strcasecmp(o->surfaces[s].name, name) == 0)
            {
                o->polygons[polygon].surface = s;
                break;
            }
    }
}

void TagsChunk(Parser& p, Bytes& b)
{
    LwoObject* o = p.object;
    // The extra byte ends the text even when the chunk does not, and keeps the request above zero
    // for an empty chunk.
    char* text = static_cast<char*>(Mem_Alloc(size_t(b.size) + 1, 8));
    if (!text)
    {
        p.failed = true;
        return;
    }
    std::memcpy(text, b.data, b.size);
    text[b.size] = '\0';
    // A second tag chunk replaces the surfaces of the first. Their blocks must go before the count
    // is reset, because afterwards nothing refers to them; the surface array itself is kept and
    // filled again.
    for (uint32_t s = 0; s < o->surfaceCount; ++s)
        Mem_Free(o->surfaces[s].blocks);
    Mem_Free(o->tagText);
    o->tagText = text;
    o->surfaceCount = 0;
    uint32_t start = 0;
    for (uint32_t i = 0; i < b.size; ++i)
    {
        if (text[i] != '\0')
            continue;
        uint32_t end = i + 1;
        // Names start at even offsets. In "ab" the zero is at offset 2, so offset 3 is padding and
        // the next name starts at 4; in "abc" the zero is at 3 and the next name also starts at 4.
        if ((i & 1) == 0 && end < b.size)
            ++end; // the pad byte after a zero at an even offset
        if (!Grow(o->surfaces, uint64_t(o->surfaceCount) + 1))
        {
            p.failed = true;
            return;
        }
        LwoSurface& s = o->surfaces[o->surfaceCount++];
        s = LwoSurface{};
        // Points into tagText, so the name is not freed separately and lasts as long as that text.
        s.name = text + start;
        // Rounds up the length with its terminator: "ab" has 3 bytes and gives 4, "abc" has 4 and
        // gives 4.
        s.nameLength = ((i - start + 1) + 1) & ~1u;
        s.colour = WithOpacity(0, 0.0f);
        s.diffuse = 1.0f;
        s.reflection = 1.0f;
        s.uvMap = -1;
        s.colourMap = -1;
        s.smoothingThreshold = kDefaultSmoothing;
        start = end;
        // The loop's own increment then moves to the start of the next name.
        i = end - 1;
    }
}

// Appends a clip; none when memory runs out.
LwoClip* AddClip(Parser& p)
{
    LwoObject* o = p.object;
    if (!Grow(o->clips, uint64_t(o->clipCount) + 1))
    {
        p.failed = true;
        return nullptr;
    }
    // Valid until the next AddClip, which may move the array; blocks therefore keep a clip's index
    // and not its address.
    LwoClip* clip = &o->clips[o->clipCount];
    *clip = LwoClip{};
    clip->index = o->clipCount++;
    return clip;
}

char* CopyText(Parser& p, const char* text)
{
    // A missing text becomes an empty string, so a null result means that memory ran out. The copy
    // outlives the chunk buffer and is freed by Lwo_Destroy.
    char* copy = String_Duplicate(text ? text : "");
    if (!copy)
        p.failed = true;
    return copy;
}

void ClipChunk(Parser& p, Bytes& b)
{
    b.U32(); // the file's clip number; clips are numbered by their order
    // The clip is added before its type is known. A clip of a type not read still takes its place,
    // so that later clip numbers keep pointing at the right entries.
    LwoClip* clip = AddClip(p);
    if (!clip || !b.Has(6))
        return;
    const uint32_t id = b.U32();
    Bytes sub = b.Sub(b.U16());
    if (id == Id("STIL"))
    {
        // The text is in the chunk buffer, which is about to be freed, so the name has to be
        // copied.
        if (const char* name = sub.Text())
            clip->stillImage = CopyText(p, AfterLastSeparator(name, true));
    }
    else if (id == Id("ISEQ"))
    {
        clip->digitCount = sub.U8();
        clip->sequenceFlags = sub.U8();
        sub.U16(); // offset
        sub.U16(); // reserved
        clip->firstFrame = sub.U16();
        clip->lastFrame = sub.U16();
        // Text rounds the cursor up to even by length, but the suffix has to be found by the rule
        // below, so the start is remembered and the cursor set by hand.
        const uint32_t prefixAt = sub.pos;
        const char* prefix = sub.Text();
        if (!prefix)
            return;
        // The suffix follows the prefix's terminator, past a pad byte when there is one.
        sub.pos = prefixAt + uint32_t(std::strlen(prefix)) + 1;
        if (sub.Has(1) && sub.data[sub.pos] == 0)
            ++sub.pos;
        const char* suffix = sub.Text();
        if (const char* data = std::strstr(prefix, "/Data/"))
            prefix = data + 6;
        clip->sequencePrefix = CopyText(p, AfterLastSeparator(prefix, true));
        clip->sequenceSuffix = CopyText(p, suffix);
    }
}

LwoSurface* FindSurface(LwoObject* o, const char* name)
{
    // The comparison is exact, letter case included, unlike the one for polygon tags.
    for (uint32_t s = 0; s < o->surfaceCount; ++s)
        if (std::strcmp(o->surfaces[s].name, name) == 0)
            return &o->surfaces[s];
    return nullptr;
}

LwoBlock* AddBlock(Parser& p, LwoSurface* surface)
{
    if (!Grow(surface->blocks, uint64_t(surface->blockCount) + 1))
    {
        p.failed = true;
        return nullptr;
    }
    // The block is zero-filled and its address holds until another block is added to the same
    // surface.
    LwoBlock* block = &surface->blocks[surface->blockCount++];
    *block = LwoBlock{};
    return block;
}

// The first block, made with the channel "COLR" on first use.
LwoBlock* FirstBlock(Parser& p, LwoSurface* surface)
{
    // The texture sub-chunks that sit directly in a surface (flags, size, centre, image) arrive
    // one by one; this makes them all describe the same block.
    if (surface->blockCount > 0)
        return &surface->blocks[0];
    LwoBlock* block = AddBlock(p, surface);
    if (block)
        std::memcpy(block->channel, "COLR", 4);
    return block;
}

int32_t FindMap(const LwoVertexMap* maps, uint32_t count, const char* name)
{
    // Map names are compared without regard to letter case, and the first match wins.
    for (uint32_t m = 0; m < count; ++m)
        if (strcasecmp(maps[m].name, name) == 0)
            return int32_t(m);
    return -1;
}

// Clip n (1-based) of the object; none for 0 or a number past the clips.
const LwoClip* ClipByNumber(const LwoObject* o, uint32_t n)
{
    return n >= 1 && n <= o->clipCount ? &o->clips[n - 1] : nullptr;
}

// Sub-chunks (identifier, u16 size, data) until the bytes are used up.
template <typename Fn>
void ForEachSubChunk(Bytes& b, Fn&& fn)
{
    // Six bytes are one header. A size that runs past the end is cut down by Sub, so the last
    // sub-chunk may be shorter than it claims.
    while (b.Has(6))
    {
        const uint32_t id = b.U32();
        Bytes sub = b.Sub(b.U16());
        fn(id, sub);
    }
}

void BlockChunk(Parser& p, LwoSurface* surface, Bytes& b)
{
    LwoObject* o = p.object;
    // The pointer is used throughout the loop below, which is sound because nothing inside it adds
    // a block to this surface.
    LwoBlock* block = AddBlock(p, surface);
    if (!block)
        return;
    ForEachSubChunk(b, [&](uint32_t id, Bytes& sub) {
        if (id == Id("IMAP"))
        {
            sub.U16(); // ordinal
            ForEachSubChunk(sub, [&](uint32_t inner, Bytes& data) {
                if (inner == Id("CHAN") && data.Has(4))
                    std::memcpy(block->channel, data.data + data.pos, 4);
            });
        }
        else if (id == Id("TMAP"))
        {
            ForEachSubChunk(sub, [&](uint32_t inner, Bytes& data) {
                if (inner == Id("SIZE"))
                    block->size = data.Vec();
                else if (inner == Id("CNTR"))
                    block->centre = data.Vec();
            });
        }
        else if (id == Id("IMAG"))
        {
            const uint32_t n = sub.U16();
            // Clip numbers start at 1 and positions at 0. Only clips already read can be found,
            // and an unknown number leaves the field at 0.
            if (ClipByNumber(o, n))
                block->clip = n - 1;
        }
        else if (id == Id("VMAP"))
        {
            if (const char* name = sub.Text())
            {
                // The map must already have been read; otherwise the surface keeps the UV map it
                // had, -1 at first. When several blocks name a map, the last one found counts.
                const int32_t map = FindMap(o->uvMaps, o->uvMapCount, name);
                if (map >= 0)
                    surface->uvMap = map;
            }
        }
        else if (id == Id("AXIS"))
        {
            const uint16_t axis = sub.U16();
            // Axis numbers 0, 1 and 2 become the flags 1, 2 and 4, which are kLwoAxisX, kLwoAxisY
            // and kLwoAxisZ.
            if (axis <= 2)
                block->axisFlags = uint16_t(1u << axis);
        }
    });
}

// A 16-bit value of "LWOB" (256 for 1.0), or a float of "LWO2".
float SurfaceValue(const Parser& p, Bytes& sub)
{
    // A stored 128 gives 0.5.
    if (p.object->format == kLwoFormatLwob)
        return float(sub.U16()) / 256.0f;
    return sub.F32();
}

void SurfaceChunk(Parser& p, Bytes& b)
{
    LwoObject* o = p.object;
    const char* name = b.Text();
    if (!name)
        return;
    // "LWOB" surfaces have no second name, so reading one there would consume the first sub-chunk.
    if (o->format != kLwoFormatLwob)
        b.Text(); // source name
    // Surfaces come from the tag list, so a chunk whose name is not in the list read so far is
    // ignored.
    LwoSurface* surface = FindSurface(o, name);
    if (!surface)
        return;
    ForEachSubChunk(b, [&](uint32_t id, Bytes& sub) {
        // ForEachSubChunk has no early exit, so after a failure the remaining sub-chunks are
        // passed over here.
        if (p.failed)
            return;
        if (id == Id("COLR"))
        {
            if (o->format == kLwoFormatLwob)
            {
                // The fourth byte is padding.
                const uint8_t r = sub.U8();
                const uint8_t g = sub.U8();
                const uint8_t bl = sub.U8();
                surface->colour = Colour_PackRGB(r, g, bl);
            }
            else
            {
                const Vector3d rgb = sub.Vec();
                surface->colour = Colour_PackFloatsRGB(rgb.x, rgb.y, rgb.z);
            }
        }
        else if (id == Id("LUMI"))
            surface->luminosity = SurfaceValue(p, sub);
        else if (id == Id("DIFF"))
            surface->diffuse = SurfaceValue(p, sub);
        else if (id == Id("SPEC"))
            surface->specular = SurfaceValue(p, sub);
        else if (id == Id("REFL"))
            surface->reflection = SurfaceValue(p, sub);
        else if (id == Id("TRAN"))
            surface->transparency = SurfaceValue(p, sub);
        else if (id == Id("BUMP"))
            surface->bump = SurfaceValue(p, sub);
        else if (id == Id("SMAN"))
            surface->smoothingThreshold = std::cos(sub.F32());
        else if (id == Id("FLAG"))
            surface->flags = sub.U16();
        else if (id == Id("SIDE"))
        {
            // Added to the flags with an or, so bits already read from "FLAG" are kept.
            if (sub.U16() == 3)
                surface->flags |= kLwoDoubleSided;
        }
        else if (id == Id("RIMG") || id == Id("BTEX"))
        {
            const LwoClip* clip = ClipByNumber(o, sub.U16());
            // A sequence has no single name to use and is ignored. The result points into the
            // clip's own text, which does not move when the clip array grows, and which is freed
            // with the clip.
            if (clip && clip->stillImage)
                (id == Id("RIMG") ? surface->reflectionImage : surface->bumpImage) =
                    AfterLastSeparator(clip->stillImage, false);
        }
        else if (id == Id("VCOL"))
        {
            // The map name starts after ten bytes. A shorter sub-chunk puts the cursor at its end,
            // keeping it within size, and then yields no name.
            sub.pos = sub.size < 10 ? sub.size : 10;
            if (const char* map = sub.Text())
            {
                const int32_t index = FindMap(o->colourMaps, o->colourMapCount, map);
                if (index >= 0)
                    surface->colourMap = index;
            }
        }
        else if (id == Id("BLOK"))
            BlockChunk(p, surface, sub);
        else if (id == Id("TFLG"))
        {
            // The stored value is taken as it is; its bits 1, 2 and 4 are tested later as the X, Y
            // and Z axes.
            if (LwoBlock* block = FirstBlock(p, surface))
                block->axisFlags = sub.U16();
        }
        else if (id == Id("TSIZ"))
        {
            if (LwoBlock* block = FirstBlock(p, surface))
                block->size = sub.Vec();
        }
        else if (id == Id("TCTR"))
        {
            if (LwoBlock* block = FirstBlock(p, surface))
                block->centre = sub.Vec();
        }
        else if (id == Id("TIMG"))
        {
            const char* image = sub.Text();
            LwoBlock* block = FirstBlock(p, surface);
            if (!image || !block)
                return;
            // Here the surface holds the file name itself instead of a clip number, so a clip is
            // made for it. The block pointer stays valid because growing the clips does not touch
            // the surface's blocks.
            LwoClip* clip = AddClip(p);
            if (!clip)
                return;
            clip->stillImage = CopyText(p, AfterLastSeparator(image, false));
            block->clip = clip->index;
        }
    });
    // Done after the loop because colour and transparency may come in either order, and setting
    // the colour replaces the alpha as well.
    surface->colour = WithOpacity(surface->colour, surface->transparency);
}

enum class MapKind
{
    Uv,
    Colour,
    Weight,
    Morph,
    Other
};

// For other types the float count is left unwritten; the caller returns before using it. The
// identifier "RGB " includes its trailing space.
MapKind KindOf(uint32_t type, uint32_t* floats)
{
    if (type == Id("TXUV"))
        return *floats = 2, MapKind::Uv;
    if (type == Id("RGB "))
        return *floats = 3, MapKind::Colour;
    if (type == Id("RGBA"))
        return *floats = 4, MapKind::Colour;
    if (type == Id("WGHT"))
        return *floats = 1, MapKind::Weight;
    if (type == Id("MORF"))
        return *floats = 3, MapKind::Morph;
    return MapKind::Other;
}

// The map of that name, made when there is none; none when memory runs out.
LwoVertexMap* MapNamed(Parser& p, LwoVertexMap*& maps, uint32_t& count, const char* name)
{
    // Chunks with the same name and kind feed one map, across layers too. This is how per-point
    // and per-polygon values meet in one list, where the corner look-up can choose between them.
    const int32_t found = FindMap(maps, count, name);
    if (found >= 0)
        return &maps[found];
    if (!Grow(maps, uint64_t(count) + 1))
    {
        p.failed = true;
        return nullptr;
    }
    LwoVertexMap* map = &maps[count];
    *map = LwoVertexMap{};
    map->name = CopyText(p, name);
    // The count is raised only once the name exists, so FindMap does not meet a map without one.
    if (!map->name)
        return nullptr;
    ++count;
    return map;
}

template <typename Entry>
Entry* AddEntry(Parser& p, LwoVertexMap* map)
{
    Entry* entries = static_cast<Entry*>(map->entries);
    if (!Grow(entries, uint64_t(map->entryCount) + 1))
    {
        p.failed = true;
        return nullptr;
    }
    // Grow works on a typed local copy of the pointer, so the possibly moved block must be stored
    // back in the map.
    map->entries = entries;
    return &entries[map->entryCount++];
}

// Reads one vertex map chunk into the map of its name. With perPolygon set, records carry a
// polygon index besides the point, and the chunk is dropped when the polygons it refers to were
// skipped.
void VertexMapChunk(Parser& p, Bytes& b, bool perPolygon)
{
    LwoObject* o = p.object;
    const uint32_t type = b.U32();
    b.U16(); // dimension
    const char* name = b.Text();
    uint32_t floats = 0;
    const MapKind kind = KindOf(type, &floats);
    if (!name || kind == MapKind::Other || (perPolygon && p.polygonsSkipped))
        return;
    LwoVertexMap* map = nullptr;
    switch (kind)
    {
    case MapKind::Uv: map = MapNamed(p, o->uvMaps, o->uvMapCount, name); break;
    case MapKind::Colour: map = MapNamed(p, o->colourMaps, o->colourMapCount, name); break;
    case MapKind::Weight: map = MapNamed(p, o->weightMaps, o->weightMapCount, name); break;
    case MapKind::Morph: map = MapNamed(p, o->morphMaps, o->morphMapCount, name); break;
    case MapKind::Other: break;
    }
    if (!map)
        return;
    const bool withPolygon = perPolygon && kind != MapKind::Morph;
    while (b.Has(2) && !p.failed)
    {
        const uint64_t point = uint64_t(b.Index()) + p.pointBase;
        int64_t polygon = -1;
        if (withPolygon)
            polygon = int64_t(b.Index()) + p.polygonBase;
        // A record cut off by the end of the chunk ends the reading; entries added before it are
        // kept.
        if (!b.Has(4 * floats))
            break;
        // The fourth value is the alpha of a colour. "RGB " writes the first three and so leaves
        // it opaque.
        float value[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        for (uint32_t i = 0; i < floats; ++i)
            value[i] = b.F32();
        // Tested after the values are read, so a record with a bad index is skipped as a whole and
        // the cursor stands at the next one. The signed comparison lets the -1 of a per-point
        // record through.
        if (point >= o->pointCount || polygon >= int64_t(o->polygonCount))
            continue;
        const uint32_t pt = uint32_t(point);
        const int32_t poly = int32_t(polygon);
        switch (kind)
        {
        // v is turned over, so a stored 0.25 becomes 0.75.
        case MapKind::Uv:
            if (LwoUvEntry* e = AddEntry<LwoUvEntry>(p, map))
                *e = LwoUvEntry{value[0], 1.0f - value[1], pt, poly};
            break;
        case MapKind::Colour:
            if (LwoColourEntry* e = AddEntry<LwoColourEntry>(p, map))
                *e = LwoColourEntry{Colour_PackFloatArray(value), pt, poly};
            break;
        case MapKind::Weight:
            if (LwoWeightEntry* e = AddEntry<LwoWeightEntry>(p, map))
                *e = LwoWeightEntry{value[0], pt, poly};
            break;
        case MapKind::Morph:
            if (LwoMorphEntry* e = AddEntry<LwoMorphEntry>(p, map))
                *e = LwoMorphEntry{Vector3d{value[0], value[1], value[2]}, pt};
            break;
        case MapKind::Other: break;
        }
    }
}

bool IsGeometryChunk(uint32_t id)
{
    // These chunks belong to the layer before them in the file and are read only while that layer
    // is wanted.
    return id == Id("PNTS") || id == Id("POLS") || id == Id("PTAG") || id == Id("VMAP") || id == Id("VMAD") ||
           id == Id("BBOX");
}

bool IsSecondSetChunk(uint32_t id)
{
    // These are read whichever layer is wanted: surfaces and clips serve the whole file, and layer
    // chunks must be seen to be counted.
    return id == Id("LAYR") || id == Id("TAGS") || id == Id("SRFS") || id == Id("SURF") || id == Id("CLIP");
}

// Routes a chunk to its reader. "VMAP" and "VMAD" share one, which differs in whether records hold
// a polygon index.
void HandleChunk(Parser& p, uint32_t id, Bytes& b)
{
    LwoObject* o = p.object;
    if (id == Id("PNTS"))
        PointsChunk(p, b);
    else if (id == Id("BBOX"))
    {
        o->boxMinimum = b.Vec();
        o->boxMaximum = b.Vec();
    }
    else if (id == Id("POLS"))
        PolygonsChunk(p, b);
    else if (id == Id("PTAG"))
        PolygonTagsChunk(p, b);
    else if (id == Id("VMAP") || id == Id("VMAD"))
        VertexMapChunk(p, b, id == Id("VMAD"));
    else if (id == Id("LAYR"))
        LayerChunk(p, b);
    else if (id == Id("TAGS") || id == Id("SRFS"))
        TagsChunk(p, b);
    else if (id == Id("SURF"))
        SurfaceChunk(p, b);
    else if (id == Id("CLIP"))
        ClipChunk(p, b);
}

void ReadChunks(Parser& p)
{
    LwoObject* o = p.object;
    // Parse has already read the 12 bytes of the form header.
    long position = 12;
    while (position + 8 <= p.fileLength && !p.failed && !p.found)
    {
        uint8_t header[8];
        if (File_Read(header, 1, 8, p.file) != 8)
            break;
        position += 8;
        Bytes h{header, 8, 0};
        const uint32_t id = h.U32();
        uint32_t size = h.U32();
        // A size that claims more than the file holds is cut to what is left, so a truncated last
        // chunk is still read as far as it goes.
        if (size > uint64_t(p.fileLength - position))
            size = uint32_t(p.fileLength - position);

        // Worked out before the chunk is handled, because a layer chunk changes currentLayer.
        // Chunks ahead of the first layer have -1 and so count when all layers are merged.
        const bool inLayer = o->currentLayer == p.requestedLayer;
        if (inLayer)
            p.readInLayer = true;
        const bool handled = (inLayer && IsGeometryChunk(id)) || IsSecondSetChunk(id);
        if (handled && !p.searching)
        {
            // An empty chunk still gets one byte, so that null means lack of memory.
            uint8_t* data = static_cast<uint8_t*>(Mem_Alloc(size ? size : 1, 8));
            if (!data || File_Read(data, 1, size, p.file) != size)
            {
                Mem_Free(data);
                p.failed = true;
                break;
            }
            Bytes b{data, size, 0};
            HandleChunk(p, id, b);
            // Whatever a handler wants to keep must have been copied by now.
            Mem_Free(data);
        }
        else if (handled && id == Id("LAYR"))
        {
            // A search needs just the layer number, so two bytes are read and the rest is skipped.
            // Once LayerChunk finds the number, the loop condition ends the walk with currentLayer
            // still at that layer.
            uint8_t data[2] = {0, 0};
            const uint32_t n = size < 2 ? size : 2;
            if (File_Read(data, 1, n, p.file) != n)
                break;
            Bytes b{data, n, 0};
            LayerChunk(p, b);
            if (File_Seek(p.file, long(size - n), SEEK_CUR) != 0)
                break;
        }
        else if (File_Seek(p.file, long(size), SEEK_CUR) != 0)
            break;
        position += long(size);
    }
}

void FreeMaps(LwoVertexMap* maps, uint32_t count)
{
    for (uint32_t m = 0; m < count; ++m)
    {
        Mem_Free(maps[m].name);
        Mem_Free(maps[m].entries);
        Mem_Free(maps[m].byPoint);
    }
    Mem_Free(maps);
}

// Orders a map's entries by point so a corner's look-up is a binary search.
template <typename Entry>
bool IndexByPoint(LwoVertexMap* maps, uint32_t count)
{
    for (uint32_t m = 0; m < count; ++m)
    {
        LwoVertexMap& map = maps[m];
        // byPoint stays null here, which the corner look-up takes as no entries.
        if (!map.entryCount)
            continue;
        map.byPoint = static_cast<uint32_t*>(Mem_Alloc(sizeof(uint32_t) * map.entryCount, 8));
        if (!map.byPoint)
            return false;
        const Entry* entries = static_cast<const Entry*>(map.entries);
        for (uint32_t i = 0; i < map.entryCount; ++i)
            map.byPoint[i] = i;
        // The sort must be stable, since the choice between first and last entry of a point
        // depends on file order. Entries for the points 5, 2, 5 give the indices 1, 0, 2. The
        // entries themselves are not moved.
        std::stable_sort(map.byPoint, map.byPoint + map.entryCount,
                         [entries](uint32_t a, uint32_t b) { return entries[a].point < entries[b].point; });
    }
    return true;
}

bool EndsInExtension(const char* path)
{
    const size_t length = std::strlen(path);
    return length >= 4 && strcasecmp(path + length - 4, ".lwo") == 0;
}

char* DirectoryOf(const char* path)
{
    const char* separator = nullptr;
    for (const char* c = path; *c; ++c)
        if (*c == '\\' || *c == '/')
            separator = c;
    // Null stands both for no separator and, further down, for no memory; Parse tells the two
    // apart.
    if (!separator)
        return nullptr;
    // The separator itself is left out: "a/b/c.lwo" gives "a/b", and "/c.lwo" gives an empty text.
    const size_t length = size_t(separator - path);
    char* directory = static_cast<char*>(Mem_Alloc(length + 1, 8));
    if (directory)
    {
        std::memcpy(directory, path, length);
        directory[length] = '\0';
    }
    return directory;
}

// Opens and parses the file; the object is kept only when the parse succeeds
// and the requested layer contributed a chunk.
LwoObject* Parse(const char* path, int32_t layer, bool searching, uint32_t number, int32_t* ordinal)
{
    if (!g_lwoPool || !path)
        return nullptr;
    // The steps below need the record to arrive zeroed: Grow and Lwo_Destroy look at its pointers
    // and counts before anything sets them.
    LwoObject* object = static_cast<LwoObject*>(Pool_Alloc(g_lwoPool));
    if (!object)
        return nullptr;
    char name[1024];
    const int written = std::snprintf(name, sizeof name, "%s%s", path, EndsInExtension(path) ? "" : ".lwo");
    // A path too long for the buffer is refused, as its cut-off form could name a different file.
    void* file = written > 0 && size_t(written) < sizeof name ? File_Open(name, "rb") : nullptr;
    if (!file)
    {
        Pool_Free(g_lwoPool, object);
        return nullptr;
    }
    Parser p{};
    p.object = object;
    p.file = file;
    p.requestedLayer = layer;
    p.searching = searching;
    p.searchNumber = number;
    File_Seek(file, 0, SEEK_END);
    p.fileLength = File_Tell(file);
    File_Seek(file, 0, SEEK_SET);

    uint8_t header[12];
    if (p.fileLength >= 12 && File_Read(header, 1, 12, file) == 12)
    {
        Bytes h{header, 12, 0};
        const bool form = h.U32() == Id("FORM");
        h.U32(); // form size
        const uint32_t type = h.U32();
        object->format = !form ? kLwoFormatOther
                         : type == Id("LWOB") ? kLwoFormatLwob
                         : type == Id("LWO2") ? kLwoFormatLwo2
                                              : kLwoFormatOther;
        // The value before any layer chunk. It equals the request when all layers are merged, so
        // files without layer chunks are read as well.
        object->currentLayer = -1;
        ReadChunks(p);
    }
    else
        p.failed = true;
    File_Close(file);

    // A search wants the ordinal alone, so the object is destroyed and the result goes out through
    // the pointer, which must be given in this mode.
    if (searching)
    {
        *ordinal = p.found ? object->currentLayer : kNotFound;
        Lwo_Destroy(&object);
        return nullptr;
    }
    object->currentLayer = layer;
    // Checked at the end because a later tag chunk can change the number of surfaces after
    // polygons were read. An object with polygons but no surfaces fails here too.
    for (uint32_t i = 0; i < object->polygonCount && !p.failed; ++i)
        if (object->polygons[i].surface >= object->surfaceCount)
            p.failed = true;
    if (!p.failed && !p.readInLayer)
        p.failed = true;
    if (!p.failed)
    {
        object->directory = DirectoryOf(path);
        // When the path does contain a separator, a null directory can only mean that memory ran
        // out.
        if (!object->directory && (std::strchr(path, '\\') || std::strchr(path, '/')))
            p.failed = true;
    }
    // The index is built once all chunks are in, since later ones may still add entries to a map.
    // Weight and morph maps are left without one.
    if (!p.failed && (!IndexByPoint<LwoUvEntry>(object->uvMaps, object->uvMapCount) ||
                      !IndexByPoint<LwoColourEntry>(object->colourMaps, object->colourMapCount)))
        p.failed = true;
    // Lwo_Destroy clears the pointer, so the return below then gives none.
    if (p.failed)
        Lwo_Destroy(&object);
    return object;
}
} // namespace

void Lwo_Init()
{
    // Objects still held from the old pool must not be used or destroyed after this.
    if (g_lwoPool)
        Pool_Release(&g_lwoPool);
    g_lwoPool = Pool_Create(sizeof(LwoObject), alignof(LwoObject));
}

LwoObject* Lwo_Load(const char* path, int32_t layer)
{
    return Parse(path, layer, false, 0, nullptr);
}

int Lwo_FindLayerByNumber(const char* path, uint32_t number, int32_t* ordinal)
{
    int32_t found = kNotFound;
    // The layer passed is not -1, so layers are counted, and it matches none of them. The returned
    // pointer is none in a search and can be dropped.
    Parse(path, kNotFound, true, number, &found);
    if (ordinal)
        *ordinal = found;
    return found != kNotFound;
}

// Also cleans up after a failed parse, so it has to cope with an object filled at any stage.
void Lwo_Destroy(LwoObject** object)
{
    if (!object || !*object)
        return;
    LwoObject* o = *object;
    Mem_Free(o->points);
    Mem_Free(o->cornerNormals);
    FreeMaps(o->uvMaps, o->uvMapCount);
    FreeMaps(o->colourMaps, o->colourMapCount);
    FreeMaps(o->weightMaps, o->weightMapCount);
    FreeMaps(o->morphMaps, o->morphMapCount);
    Mem_Free(o->polygons);
    // The blocks hang from the surfaces and must be freed while the surface array can still be
    // read. Surface names and image names are not freed here, as they point into the tag text and
    // the clips' texts.
    for (uint32_t s = 0; s < o->surfaceCount; ++s)
        Mem_Free(o->surfaces[s].blocks);
    Mem_Free(o->surfaces);
    // A clip holds either a still name or the two sequence parts, or none of them; all three
    // pointers are passed on alike.
    for (uint32_t c = 0; c < o->clipCount; ++c)
    {
        Mem_Free(o->clips[c].stillImage);
        Mem_Free(o->clips[c].sequencePrefix);
        Mem_Free(o->clips[c].sequenceSuffix);
    }
    Mem_Free(o->clips);
    Mem_Free(o->cornerPoints);
    Mem_Free(o->tagText);
    Mem_Free(o->directory);
    if (g_lwoPool)
        Pool_Free(g_lwoPool, o);
    *object = nullptr;
}
