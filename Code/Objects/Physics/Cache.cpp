// Collision cache files: a body's primitives as they were built from a model
// (restitution, friction, then per primitive its type, mass and points, and a
// mesh's triangles as 16-bit indices), little-endian. Read whole and checked
// before use; written whole to a temporary file renamed over the old one.
#include "Objects/Physics/PhysicsInternal.h"

#include "Engine/Base/Memory.h"
#include "Engine/Data/FileSys.h"
#include "Platform/System/Files.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Saves a rigid body's primitives to a cache file and rebuilds a body from such a file. The writer
// gathers all bytes in memory and gives up before touching the disk if a shape cannot be stored.
// The reader walks the bytes through a small cursor that checks the remaining size before each
// step, in exactly the order the writer used, so a change to one side needs the same change in the
// other. A bad value at any point destroys the partly built body and returns null.
constexpr uint32_t kMaxPrimitives = 4096;

// Writes the low byte first whatever the machine's own order: 0x12345678 becomes 78 56 34 12.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutF32(std::vector<uint8_t>& out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(out, v);
}

// Points lie four floats apart in memory, but only three are written, so each takes 12 bytes in
// the file.
void PutPoints(std::vector<uint8_t>& out, const float* points, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            PutF32(out, points[i * 4 + k]);
}

// A cursor over borrowed bytes. A read that does not fit fails without moving, and callers stop at
// the first failure.
struct Reader
{
    const uint8_t* p;
    size_t left;

    // Takes 64 bits so that a count from the file times its record size cannot wrap round to a
    // small number and pass.
    bool Has(uint64_t bytes) const { return bytes <= left; }

    bool U32(uint32_t* v)
    {
        if (left < 4)
            return false;
        *v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        p += 4;
        left -= 4;
        return true;
    }

    // Widens into 32 bits because the kit's triangle indices are 32-bit.
    bool U16(uint32_t* v)
    {
        if (left < 2)
            return false;
        *v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        p += 2;
        left -= 2;
        return true;
    }

    // Refuses NaN and infinities, so a damaged file cannot bring them into the physics.
    bool F32(float* f)
    {
        uint32_t v;
        if (!U32(&v))
            return false;
        std::memcpy(f, &v, 4);
        return std::isfinite(*f);
    }

    // count points of three floats into four-float points.
    bool Points(uint32_t count, float* out)
    {
        if (!Has(uint64_t(count) * 12))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            for (int k = 0; k < 3; ++k)
                if (!F32(&out[i * 4 + k]))
                    return false;
            out[i * 4 + 3] = 0.0f;
        }
        return true;
    }
};

Havok::Geometry* ReadConvex(Reader& in)
{
    uint32_t m;
    // Four points are the fewest that can enclose a volume. The size is checked before the
    // allocation, so a damaged count cannot ask for more memory than the file justifies.
    if (!in.U32(&m) || m < 4 || !in.Has(uint64_t(m) * 12))
        return nullptr;
    auto* points = static_cast<float*>(Mem_Alloc(size_t(m) * 16, 16));
    Havok::Geometry* hull = in.Points(m, points) ? KhGeometry_BuildHull(points, m) : nullptr;
    Mem_Free(points);
    return hull;
}

Havok::Geometry* ReadMesh(Reader& in)
{
    uint32_t nv, nt;
    // A mesh of 8 points and 12 triangles needs 8 * 12 + 12 * 6 = 168 more bytes; with fewer left
    // it is refused before anything is allocated.
    if (!in.U32(&nv) || !in.U32(&nt) || nv < 3 || nt == 0 || !in.Has(uint64_t(nv) * 12 + uint64_t(nt) * 6))
        return nullptr;
    auto* points = static_cast<float*>(Mem_Alloc(size_t(nv) * 16, 16));
    auto* triangles = static_cast<uint32_t*>(Mem_Alloc(size_t(nt) * 12, 4));
    bool ok = in.Points(nv, points);
    // Every index must name a point that was read. The first failure ends the loop, and no mesh is
    // made.
    for (uint32_t i = 0; ok && i < nt * 3; ++i)
        ok = in.U16(&triangles[i]) && triangles[i] < nv;
    Havok::MeshGeometry* mesh = nullptr;
    if (ok)
    {
        mesh = new Havok::MeshGeometry();
        mesh->addVertices(points, nv);
        mesh->addTriangles(triangles, nt);
    }
    Mem_Free(points);
    Mem_Free(triangles);
    return mesh;
}
} // namespace

// Returns 0 without writing if one primitive cannot be stored, leaving an earlier cache file as it
// was.
int KhRigidBody_WriteCache(const char* name, const KhRigidBody* body)
{
    const Havok::RigidBody* kit = body->kitBody;
    std::vector<uint8_t> out;
    PutF32(out, kit->restitution());
    PutF32(out, kit->friction());
    PutU32(out, kit->primitiveCount());
    for (uint32_t i = 0; i < kit->primitiveCount(); ++i)
    {
        const Havok::Primitive* p = kit->primitive(i);
        const Havok::Geometry* g = p->geometry;
        if (g->type() == Havok::kPrimitiveConvex)
        {
            PutU32(out, Havok::kPrimitiveConvex);
            PutF32(out, p->mass);
            PutU32(out, g->pointCount());
            PutPoints(out, g->points(), g->pointCount());
        }
        else if (g->type() == Havok::kPrimitiveMesh && g->pointCount() <= 0x10000u)
        {
            PutU32(out, Havok::kPrimitiveMesh);
            PutF32(out, p->mass);
            PutU32(out, g->pointCount());
            PutU32(out, g->triangleCount());
            PutPoints(out, g->points(), g->pointCount());
            for (uint32_t t = 0; t < g->triangleCount() * 3; ++t)
            {
                out.push_back(uint8_t(g->triangles()[t]));
                out.push_back(uint8_t(g->triangles()[t] >> 8));
            }
        }
        else
            return 0; // a sphere, or a mesh whose indices do not fit the file's 16 bits
    }
    char path[256];
    Cache_PathForName(path, sizeof path, name, 0, "rbs");
    return FsFile_WriteWhole(File_ResolvePath(path), out.data(), out.size());
}

// Builds the body as it reads, so a failure in a later primitive has to undo the earlier ones.
KhRigidBody* KhRigidBody_ReadCacheBytes(const uint8_t* data, size_t size, KhWorld* world)
{
    Reader in{data, size};
    float restitution, friction;
    uint32_t count;
    if (!in.F32(&restitution) || !in.F32(&friction) || !in.U32(&count) || count == 0 || count > kMaxPrimitives)
        return nullptr;
    KhRigidBody* body = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t type;
        float mass;
        Havok::Geometry* kitGeometry = nullptr;
        // An unknown type, a negative mass or a short read leaves the geometry null, and one check
        // below handles them all.
        if (in.U32(&type) && in.F32(&mass) && mass >= 0)
        {
            if (type == Havok::kPrimitiveConvex)
                kitGeometry = ReadConvex(in);
            else if (type == Havok::kPrimitiveMesh)
                kitGeometry = ReadMesh(in);
        }
        if (!kitGeometry)
        {
            KhRigidBody_Destroy(world, body);
            return nullptr;
        }
        KhGeometry* geometry = KhWorld_AllocGeometry(world);
        geometry->kitGeometry = kitGeometry;
        geometry->convex = type == Havok::kPrimitiveConvex;
        // The first primitive creates the body and the rest are added to it. As a count of 0 was
        // refused, a body exists once the loop ends.
        if (!body)
            body = KhRigidBody_CreateFromGeometry(world, geometry, mass);
        else
            KhRigidBody_AddGeometry(body, geometry, mass);
    }
    // A file longer than its records is not one this program wrote.
    if (in.left != 0)
    {
        KhRigidBody_Destroy(world, body);
        return nullptr;
    }
    return body;
}

// Builds its path exactly as KhRigidBody_WriteCache does, so the same name finds the same file. A
// file that cannot be loaded gives null, just as a damaged one does; the last argument is ignored.
KhRigidBody* KhRigidBody_ReadCache(const char* name, KhWorld* world, int32_t)
{
    char path[256];
    Cache_PathForName(path, sizeof path, name, 0, "rbs");
    uint32_t size = 0;
    void* data = File_LoadWhole(path, &size);
    if (!data)
        return nullptr;
    KhRigidBody* body = KhRigidBody_ReadCacheBytes(static_cast<const uint8_t*>(data), size, world);
    Mem_Free(data);
    return body;
}
