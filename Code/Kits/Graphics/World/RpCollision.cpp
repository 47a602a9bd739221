// Collision data of a geometry: a bounding-box tree over its triangles that
// line tests walk instead of testing every triangle.
#include "Kits/Graphics/World/KitWorld.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

// Nodes lie in depth-first order with the root at 0, so an inner node needs to store only its
// second child. The triangle list is a permutation of the geometry's triangle numbers in which
// each leaf owns one run. Ten triangles split into 5 and 5, then each into 2 and 3, which makes
// seven nodes; the root's second child is node 4.
struct CollisionTree
{
    struct Node
    {
        RwV3d low;
        RwV3d high;
        RwUInt32 first; // leaf: first of the triangle list; inner: the second child (the first follows)
        RwUInt32 count; // triangles of a leaf; 0 for an inner node
    };
    std::vector<Node> nodes;
    std::vector<RwUInt32> triangles;
};

namespace
{
constexpr RwUInt32 kLeafSize = 4;

// Starts inside out, so the first point added sets both corners.
struct Box
{
    RwV3d low{1e30f, 1e30f, 1e30f};
    RwV3d high{-1e30f, -1e30f, -1e30f};
    void Add(const RwV3d& v)
    {
        low = RwV3d{std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
        high = RwV3d{std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    }
};

RwReal Axis(const RwV3d& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// Builds the tree by halving a run of the triangle list in place. The centres are indexed by
// triangle number, not by position in the list, so they stay valid while the list is reordered.
struct Builder
{
    const RpGeometry* g;
    CollisionTree* tree;
    std::vector<RwV3d> centres;

    RwUInt32 Build(RwUInt32 first, RwUInt32 count)
    {
        // The node is kept as an index, because the recursive calls grow the vector and may move
        // its elements.
        const RwUInt32 at = RwUInt32(tree->nodes.size());
        tree->nodes.push_back({});
        Box box, centreBox;
        for (RwUInt32 i = first; i < first + count; ++i)
        {
            const RpTriangle& t = g->triangles[tree->triangles[i]];
            for (RwUInt32 v : t.vertIndex)
                box.Add(g->morph.vertices[v]);
            // The node's box must enclose whole triangles, but the split is chosen from the spread
            // of their centres alone.
            centreBox.Add(centres[tree->triangles[i]]);
        }
        tree->nodes[at].low = box.low;
        tree->nodes[at].high = box.high;
        if (count <= kLeafSize)
        {
            tree->nodes[at].first = first;
            tree->nodes[at].count = count;
            return at;
        }
        const RwV3d extent{centreBox.high.x - centreBox.low.x, centreBox.high.y - centreBox.low.y,
                           centreBox.high.z - centreBox.low.z};
        const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
        auto begin = tree->triangles.begin() + first;
        // Only the median has to be in place, not a full sort. Splitting by count leaves both
        // halves non-empty even when all centres coincide, so the recursion ends.
        std::nth_element(begin, begin + count / 2, begin + count, [this, axis](RwUInt32 a, RwUInt32 b) {
            return Axis(centres[a], axis) < Axis(centres[b], axis);
        });
        // The first child has to be built straight after its parent was pushed, since the walk
        // finds it at the parent's index plus one.
        Build(first, count / 2);
        const RwUInt32 second = Build(first + count / 2, count - count / 2);
        tree->nodes[at].first = second;
        // Zero marks an inner node. A leaf cannot be mistaken for one, as Build is never started
        // on an empty run.
        tree->nodes[at].count = 0;
        return at;
    }
};

// The slab test of the segment start + t (end - start), 0 <= t <= 1.
bool LineHitsBox(const RwV3d& start, const RwV3d& delta, const RwV3d& low, const RwV3d& high)
{
    RwReal t0 = 0.0f, t1 = 1.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const RwReal s = Axis(start, axis), d = Axis(delta, axis);
        const RwReal lo = Axis(low, axis), hi = Axis(high, axis);
        // A segment parallel to the slab is inside it for its whole length or not at all, and
        // dividing by d would be useless here.
        if (std::fabs(d) < 1e-12f)
        {
            if (s < lo || s > hi)
                return false;
            continue;
        }
        // Entry and exit as shares of the segment: from 0 with delta 10, a slab from 2 to 4 gives
        // 0.2 and 0.4. A negative delta yields them in reverse, hence the swap.
        RwReal a = (lo - s) / d, b = (hi - s) / d;
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        // The ranges of the axes tested so far no longer overlap, so the segment misses the box.
        if (t0 > t1)
            return false;
    }
    return true;
}

RwV3d Sub(const RwV3d& a, const RwV3d& b)
{
    return RwV3d{a.x - b.x, a.y - b.y, a.z - b.z};
}

RwV3d Cross(const RwV3d& a, const RwV3d& b)
{
    return RwV3d{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

RwReal Dot(const RwV3d& a, const RwV3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Calls back for the triangle when the segment crosses it; false to stop.
bool TestTriangle(RpGeometry* g, RwUInt32 index, const RwV3d& start, const RwV3d& delta,
                  RpIntersectionCallBackGeometryTriangle callBack, void* data)
{
    const RpTriangle& t = g->triangles[index];
    RwV3d* v[3] = {&g->morph.vertices[t.vertIndex[0]], &g->morph.vertices[t.vertIndex[1]],
                   &g->morph.vertices[t.vertIndex[2]]};
    const RwV3d e1 = Sub(*v[1], *v[0]), e2 = Sub(*v[2], *v[0]);
    const RwV3d p = Cross(delta, e2);
    const RwReal det = Dot(e1, p);
    // A determinant near zero means the segment runs parallel to the plane or the triangle has no
    // area. Either sign passes, so triangles are hit from both sides.
    if (std::fabs(det) < 1e-12f)
        return true;
    const RwReal inv = 1.0f / det;
    const RwV3d s = Sub(start, *v[0]);
    const RwReal u = Dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f)
        return true;
    const RwV3d q = Cross(s, e1);
    const RwReal w = Dot(delta, q) * inv;
    if (w < 0.0f || u + w > 1.0f)
        return true;
    // A share of the segment, not a length: a hit 2.5 along a segment of 10 reports 0.25. The
    // callback receives this value.
    const RwReal distance = Dot(e2, q) * inv;
    if (distance < 0.0f || distance > 1.0f)
        return true;
    // The record lives on the stack and its vertex pointers lead into the geometry, so a callback
    // must copy what it wants to keep.
    RpCollisionTriangle hit{};
    RwV3d n = Cross(e1, e2);
    RwV3dNormalize(&hit.normal, &n);
    // This is the triangle's first corner, not the place where the segment crosses.
    hit.point = *v[0];
    hit.index = RwInt32(index);
    hit.vertices[0] = v[0];
    hit.vertices[1] = v[1];
    hit.vertices[2] = v[2];
    return callBack(&hit, distance, data) != nullptr;
}
} // namespace

namespace kit
{
void CollisionDestroy(CollisionTree* tree)
{
    if (!tree)
        return;
    // The tree was made by placement new in kit memory, so its destructor, which releases the
    // vectors, is run by hand before the block is freed.
    tree->~CollisionTree();
    Free(tree);
}
} // namespace kit

RpGeometry* RpCollisionGeometryBuildData(RpGeometry* g, void*)
{
    if (!g)
        return nullptr;
    // The old tree goes first. If the allocation below fails, the geometry has no tree and line
    // tests go through the triangles one by one.
    kit::CollisionDestroy(g->collision);
    g->collision = nullptr;
    void* place = kit::Alloc(sizeof(CollisionTree));
    if (!place)
        return nullptr;
    CollisionTree* tree = new (place) CollisionTree{};
    Builder b{g, tree, {}};
    b.centres.resize(size_t(g->numTriangles));
    for (RwInt32 i = 0; i < g->numTriangles; ++i)
    {
        // Vertex indices are used here unchecked, so they must already be in range. Build after
        // RpGeometryUnlock, which checks them and drops the tree when vertices or polygons were
        // locked.
        const RpTriangle& t = g->triangles[i];
        const RwV3d& a = g->morph.vertices[t.vertIndex[0]];
        const RwV3d& c = g->morph.vertices[t.vertIndex[1]];
        const RwV3d& d = g->morph.vertices[t.vertIndex[2]];
        b.centres[size_t(i)] = RwV3d{(a.x + c.x + d.x) / 3, (a.y + c.y + d.y) / 3, (a.z + c.z + d.z) / 3};
        tree->triangles.push_back(RwUInt32(i));
    }
    // Without triangles the tree exists but has no nodes, a case the line test handles on its own.
    if (g->numTriangles > 0)
        b.Build(0, RwUInt32(g->numTriangles));
    g->collision = tree;
    return g;
}

RwBool RpCollisionGeometryQueryData(const RpGeometry* g)
{
    return g && g->collision ? TRUE : FALSE;
}

RpGeometry* RpCollisionGeometryDestroyData(RpGeometry* g)
{
    if (!g)
        return nullptr;
    kit::CollisionDestroy(g->collision);
    g->collision = nullptr;
    return g;
}

RpGeometry* RpCollisionGeometryForAllIntersections(RpGeometry* g, const RwLine* line,
                                                   RpIntersectionCallBackGeometryTriangle callBack, void* data)
{
    if (!g || !line || !callBack)
        return nullptr;
    const RwV3d start = line->start;
    const RwV3d delta = Sub(line->end, line->start);
    const CollisionTree* tree = g->collision;
    // Testing in index order finds the same triangles as the tree but may report them in another
    // order. Neither way sorts hits by distance.
    if (!tree)
    {
        for (RwInt32 i = 0; i < g->numTriangles; ++i)
            if (!TestTriangle(g, RwUInt32(i), start, delta, callBack, data))
                break;
        return g;
    }
    if (tree->nodes.empty())
        return g;
    std::vector<RwUInt32> stack{0};
    while (!stack.empty())
    {
        const CollisionTree::Node& node = tree->nodes[stack.back()];
        // The index is read before the pop because the first child is found from it. The node
        // reference leads into the tree, not the stack, and survives the pop.
        const RwUInt32 at = stack.back();
        stack.pop_back();
        if (!LineHitsBox(start, delta, node.low, node.high))
            continue;
        if (node.count == 0)
        {
            // Pushed first, so that the first child is popped and walked first.
            stack.push_back(node.first);
            stack.push_back(at + 1);
            continue;
        }
        // A null from the callback ends the whole walk, yet the geometry is still returned, so the
        // result does not tell whether anything was hit. The callback must leave the tree in
        // place, since the walk goes on using it.
        for (RwUInt32 i = node.first; i < node.first + node.count; ++i)
            if (!TestTriangle(g, tree->triangles[i], start, delta, callBack, data))
                return g;
    }
    return g;
}
