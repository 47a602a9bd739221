// How contacts are made: a new contact between convex shapes finds all the
// points of the faces that touch at once (a flat nose meeting a wall is held
// at both corners, not spun about one), and contacts on a fixed mesh take the
// normal of its surface, not of an inner edge between two of its triangles.
#include "Kits/Physics/KitInternal.h"

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

namespace Havok
{
namespace
{
// Turned a little this many times about the first point's normal to find more.
constexpr int kContactTurns = 3;

bool SphereOf(int a, int b)
{
    return a == SPHERE_SHAPE_PROXYTYPE || b == SPHERE_SHAPE_PROXYTYPE;
}
} // namespace

ContactConfiguration::ContactConfiguration()
{
    setConvexConvexMultipointIterations(kContactTurns, kContactTurns);
    // A ball meets anything at one point: turning it finds nothing and only shakes it.
    m_ballCreateFunc = new (Alloc(sizeof(btConvexConvexAlgorithm::CreateFunc)))
        btConvexConvexAlgorithm::CreateFunc(m_pdSolver);
    gContactAddedCallback = SmoothMeshContact;
}

ContactConfiguration::~ContactConfiguration()
{
    m_ballCreateFunc->~btCollisionAlgorithmCreateFunc();
    Free(m_ballCreateFunc);
}

btCollisionAlgorithmCreateFunc* ContactConfiguration::getCollisionAlgorithmCreateFunc(int a, int b)
{
    btCollisionAlgorithmCreateFunc* func = btDefaultCollisionConfiguration::getCollisionAlgorithmCreateFunc(a, b);
    return func == m_convexConvexCreateFunc && SphereOf(a, b) ? m_ballCreateFunc : func;
}

bool SmoothMeshContact(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                       const btCollisionObjectWrapper* b, int partB, int indexB)
{
    // Bullet puts the mesh's triangle second.
    const btVector3 before = point.m_normalWorldOnB;
    btAdjustInternalEdgeContacts(point, b, a, partB, indexB);
    const btVector3& n = point.m_normalWorldOnB;
    if (n == before || a->getCollisionShape()->getShapeType() != SPHERE_SHAPE_PROXYTYPE ||
        b->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE)
        return true;
    // A ball's contact turned to the face's normal moves to the point of the
    // ball that faces it, so a rolling ball meets the face where it rests on
    // it, not at the edge ahead of it.
    auto* triangle = static_cast<const btTriangleShape*>(b->getCollisionShape());
    const btVector3 onA = a->getWorldTransform().getOrigin() - n * a->getCollisionShape()->getMargin();
    point.m_distance1 = (onA - b->getWorldTransform() * triangle->m_vertices1[0]).dot(n);
    point.m_positionWorldOnA = onA;
    point.m_positionWorldOnB = onA - n * point.m_distance1;
    point.m_localPointA = a->getCollisionObject()->getWorldTransform().invXform(onA);
    point.m_localPointB = b->getCollisionObject()->getWorldTransform().invXform(point.m_positionWorldOnB);
    return true;
}
} // namespace Havok
