// Collision geometry: convex hulls, triangle meshes and spheres, each made
// into a Bullet shape when a body first needs it.
#include "Kits/Physics/KitInternal.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <cmath>

namespace Havok
{
namespace
{
btCollisionShape* MakeHullShape(const btAlignedObjectArray<float>& points)
{
    auto* hull = new btConvexHullShape(&points[0], points.size() / 4, sizeof(float) * 4);
    hull->setMargin(kHullMargin);
    hull->recalcLocalAabb(); // the cached bounds were made with the default margin
    return hull;
}
} // namespace

Geometry::~Geometry()
{
    if (!m_data)
        return;
    if (m_data->movingShape != m_data->shape)
        delete m_data->movingShape;
    delete m_data->shape;
    delete m_data->meshArray;
    delete m_data->edges;
    m_data->~Data();
    Free(m_data);
}

void Geometry::release()
{
    if (--m_refs == 0)
        delete this;
}

const float* Geometry::points() const
{
    return m_data->points.size() ? &m_data->points[0] : nullptr;
}

uint32_t Geometry::pointCount() const
{
    return uint32_t(m_data->points.size() / 4);
}

const uint32_t* Geometry::triangles() const
{
    return m_data->triangles.size() ? &m_data->triangles[0] : nullptr;
}

uint32_t Geometry::triangleCount() const
{
    return uint32_t(m_data->triangles.size() / 3);
}

btCollisionShape* Geometry::shape(bool moving)
{
    Data& d = *m_data;
    if (m_type == kPrimitiveMesh && moving)
    {
        if (!d.movingShape)
        {
            btAlignedObjectArray<float> hull;
            if (BuildHull(points(), pointCount(), &hull))
                d.movingShape = MakeHullShape(hull);
            else
                d.movingShape = new btEmptyShape();
        }
        return d.movingShape;
    }
    if (d.shape)
        return d.shape;
    if (m_type == kPrimitiveSphere)
        d.shape = new btSphereShape(m_radius);
    else if (m_type == kPrimitiveConvex)
        d.shape = MakeHullShape(d.points);
    else if (d.triangles.size() == 0)
        d.shape = new btEmptyShape();
    else
    {
        btIndexedMesh mesh;
        mesh.m_numTriangles = d.triangles.size() / 3;
        mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(&d.triangles[0]);
        mesh.m_triangleIndexStride = sizeof(uint32_t) * 3;
        mesh.m_numVertices = d.points.size() / 4;
        mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(&d.points[0]);
        mesh.m_vertexStride = sizeof(float) * 4;
        mesh.m_indexType = PHY_INTEGER;
        mesh.m_vertexType = PHY_FLOAT;
        d.meshArray = new btTriangleIndexVertexArray();
        d.meshArray->addIndexedMesh(mesh, PHY_INTEGER);
        auto* triangles = new btBvhTriangleMeshShape(d.meshArray, true);
        triangles->setMargin(kHullMargin);
        d.edges = new btTriangleInfoMap();
        btGenerateInternalEdgeInfo(triangles, d.edges);
        d.shape = triangles;
    }
    return d.shape;
}

Geometry* ConvexGeometry_CreateFromPoints(const float* points, uint32_t count, float, float, float, float,
                                          float tolerance)
{
    btAlignedObjectArray<float> hull;
    if (!points || !BuildHull(points, count, &hull))
        return nullptr;
    auto* geometry = new Geometry(kPrimitiveConvex);
    geometry->m_data = new (Alloc(sizeof(Geometry::Data))) Geometry::Data();
    geometry->m_data->points = hull;
    (void)tolerance;
    return geometry;
}

Geometry* SphereGeometry_Create(float radius)
{
    auto* geometry = new Geometry(kPrimitiveSphere);
    geometry->m_data = new (Alloc(sizeof(Geometry::Data))) Geometry::Data();
    geometry->m_radius = radius > 0 && std::isfinite(radius) ? radius : 0.0f;
    return geometry;
}

MeshGeometry::MeshGeometry() : Geometry(kPrimitiveMesh)
{
    m_data = new (Alloc(sizeof(Geometry::Data))) Geometry::Data();
}

void MeshGeometry::addVertices(const float* points, uint32_t count)
{
    // A coordinate that is not finite would spoil the mesh's bounds tree.
    for (uint32_t i = 0; i < count * 4; ++i)
        m_data->points.push_back(i % 4 == 3 || !std::isfinite(points[i]) ? 0.0f : points[i]);
}

void MeshGeometry::addTriangles(const uint32_t* indices, uint32_t count)
{
    uint32_t vertices = pointCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t* t = indices + i * 3;
        if (t[0] < vertices && t[1] < vertices && t[2] < vertices)
            for (int k = 0; k < 3; ++k)
                m_data->triangles.push_back(t[k]);
    }
}
} // namespace Havok
