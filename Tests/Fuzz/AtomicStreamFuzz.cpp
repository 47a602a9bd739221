// Kit streams of any bytes, read for their first atomic; textures are named
// but never read from files.
#include "FuzzSupport.h"
#include "Kits/Graphics/Core/RwStream.h"
#include "Kits/Graphics/Image/RwTexture.h"
#include "Kits/Graphics/World/RpWorld.h"

namespace
{
// Writes the input to a file, opens it as a kit stream and, if an atomic chunk of a readable
// version is found, reads the atomic. The geometry's triangle and skin indices are checked against
// its own counts, and a bad one aborts the run. Collision data is then built and searched with a
// line before the atomic and the stream are released. Every texture lookup is answered with null.
RwTexture* NoTexture(const RwChar*, const RwChar*)
{
    return nullptr;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        fuzz::EnterWorkingFolder();
        RwTextureSetReadCallBack(NoTexture);
        ready = true;
    }
    fuzz::WriteInput("input.dff", data, size);
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, "input.dff");
    if (!stream)
        std::abort();
    RwUInt32 length = 0, stamp = 0;
    if (RwStreamFindChunk(stream, 0x14, &length, &stamp) && RwStreamVersionReadable(RwStreamStampVersion(stamp)))
    {
        RpAtomic* atomic = RpAtomicStreamRead(stream);
        if (RpGeometry* g = RpAtomicGetGeometry(atomic))
        {
            const RpTriangle* t = RpGeometryGetTriangles(g);
            // These checks come before the collision build, which works on the same triangles and
            // vertices.
            for (RwInt32 i = 0; i < RpGeometryGetNumTriangles(g); ++i)
                if (t[i].vertIndex[0] >= RwUInt32(RpGeometryGetNumVertices(g)) ||
                    t[i].matIndex >= RpGeometryGetNumMaterials(g))
                    std::abort();
            // A skin read names only its own bones, one entry a vertex.
            if (const RpSkin* skin = RpSkinGeometryGetSkin(g))
            {
                const RwUInt32* indices = RpSkinGetVertexBoneIndices(skin);
                if (RpSkinGetNumVertices(skin) != RwUInt32(RpGeometryGetNumVertices(g)))
                    std::abort();
                // Each vertex packs four bone indices into one word, a byte each, lowest first.
                // 0x00000201 names bones 1, 2, 0 and 0, so the skin must have at least three
                // bones.
                for (RwUInt32 v = 0; v < RpSkinGetNumVertices(skin); ++v)
                    for (int shift = 0; shift < 32; shift += 8)
                        if (((indices[v] >> shift) & 0xFF) >= RpSkinGetNumBones(skin))
                            std::abort();
            }
            RwLine line{{0, 1, 0}, {0, -1, 0}};
            RpCollisionGeometryBuildData(g, nullptr);
            // Returning the triangle rather than null keeps the search going through all the hits.
            RpCollisionGeometryForAllIntersections(g, &line, [](RpCollisionTriangle* c, RwReal, void*) { return c; },
                                                   nullptr);
        }
        RpAtomicDestroy(atomic);
    }
    RwStreamClose(stream, nullptr);
    return 0;
}
