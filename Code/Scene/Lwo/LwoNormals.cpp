// Face normals and smoothed corner normals of a LightWave object: each corner
// gathers the angle-weighted face normals of the polygons around its point
// that are reached across edges whose faces meet within the smoothing angle.
#include "Scene/Lwo/Lwo.h"

#include "Engine/Base/Memory.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// A cosine, about a quarter of a degree, so faces that are not nearly coplanar stay hard-edged.
constexpr float kDefaultSmoothing = 0.99999f;

Vector3d Minus(const Vector3d& a, const Vector3d& b)
{
    return Vector3d{a.x - b.x, a.y - b.y, a.z - b.z};
}

float Dot(const Vector3d& a, const Vector3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3d Cross(const Vector3d& a, const Vector3d& b)
{
    return Vector3d{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The unit vector, or zero for a zero vector.
Vector3d Unit(const Vector3d& v)
{
    // The length is compared with exactly zero to avoid the division. Degenerate edges and faces
    // thus become zero vectors, which add nothing to later sums, instead of NaNs.
    const float length = std::sqrt(Dot(v, v));
    if (length == 0.0f)
        return Vector3d{0.0f, 0.0f, 0.0f};
    return Vector3d{v.x / length, v.y / length, v.z / length};
}

// Working state for one object. The face normals must exist before WeighCorners, and neighbour,
// weighted and visitedIn must all be filled before the first CornerNormal.
struct Smoother
{
    const LwoObject* object;
    std::vector<int32_t> neighbour;  // per corner: the polygon across the edge to the next corner, or -1
    std::vector<Vector3d> weighted;  // per corner: the face normal times the corner's angle
    std::vector<uint32_t> visitedIn; // per polygon: the pass that last visited it
    // The stack of polygons still to visit, kept as a member so that its memory is reused from
    // corner to corner.
    std::vector<uint32_t> pending;
    uint32_t pass = 0;

    const Vector3d& Point(const LwoPolygon& polygon, uint32_t k) const
    {
        return object->points[object->cornerPoints[polygon.firstCorner + k]];
    }

    float Threshold(const LwoPolygon& polygon) const
    {
        // Thresholds are cosines, so a larger value means a smaller permitted angle.
        return polygon.surface < object->surfaceCount ? object->surfaces[polygon.surface].smoothingThreshold
                                                      : kDefaultSmoothing;
    }

    // Corner k of the polygon, or -1 when the point is none of its corners.
    int32_t CornerOf(const LwoPolygon& polygon, uint32_t point) const
    {
        for (uint32_t k = 0; k < polygon.cornerCount; ++k)
            if (object->cornerPoints[polygon.firstCorner + k] == point)
                return int32_t(k);
        return -1;
    }

    float CornerAngle(const LwoPolygon& polygon, uint32_t k) const
    {
        const uint32_t n = polygon.cornerCount;
        const Vector3d& p = Point(polygon, k);
        const Vector3d next = Unit(Minus(Point(polygon, (k + 1) % n), p));
        // Adding n before subtracting 1 keeps the unsigned index from wrapping at corner 0, whose
        // previous corner is n - 1.
        const Vector3d previous = Unit(Minus(Point(polygon, (k + n - 1) % n), p));
        float cosine = Dot(next, previous);
        // Rounding can push the dot product of two unit vectors slightly past 1 or -1, where acos
        // would return NaN and spoil the whole sum.
        cosine = cosine > 1.0f ? 1.0f : cosine < -1.0f ? -1.0f : cosine;
        return std::acos(cosine);
    }

    // Weighting by angle makes the result independent of how a flat face is cut up: a square's
    // corner adds its normal times 90 degrees, and the same corner split into two triangles adds
    // 45 twice.
    void WeighCorners()
    {
        const LwoObject* o = object;
        weighted.assign(o->cornerCount, Vector3d{0.0f, 0.0f, 0.0f});
        for (uint32_t i = 0; i < o->polygonCount; ++i)
        {
            const LwoPolygon& polygon = o->polygons[i];
            for (uint32_t k = 0; k < polygon.cornerCount; ++k)
            {
                const float angle = CornerAngle(polygon, k);
                weighted[polygon.firstCorner + k] =
                    Vector3d{polygon.faceNormal.x * angle, polygon.faceNormal.y * angle, polygon.faceNormal.z * angle};
            }
        }
    }

    // Two polygons are neighbours across an edge when they share both of its points. Going through
    // the users of one point avoids comparing each polygon with all the others.
    void FindNeighbours()
    {
        const LwoObject* o = object;
        // One list node per corner: the polygons using each point, highest index first.
        std::vector<int32_t> head(o->pointCount, -1);
        std::vector<int32_t> next(o->cornerCount, -1);
        std::vector<uint32_t> polygonOf(o->cornerCount, 0);
        for (uint32_t i = 0; i < o->polygonCount; ++i)
        {
            const LwoPolygon& polygon = o->polygons[i];
            for (uint32_t k = 0; k < polygon.cornerCount; ++k)
            {
                const uint32_t corner = polygon.firstCorner + k;
                const uint32_t point = o->cornerPoints[corner];
                polygonOf[corner] = i;
                // Each corner is put at the head of its point's list, so the list runs from the
                // last polygon to the first. When three or more polygons share an edge, the one
                // with the highest index becomes the neighbour.
                next[corner] = head[point];
                head[point] = int32_t(corner);
            }
        }
        neighbour.assign(o->cornerCount, -1);
        for (uint32_t i = 0; i < o->polygonCount; ++i)
        {
            const LwoPolygon& polygon = o->polygons[i];
            const uint32_t n = polygon.cornerCount;
            for (uint32_t k = 0; k < n; ++k)
            {
                const uint32_t a = o->cornerPoints[polygon.firstCorner + k];
                const uint32_t b = o->cornerPoints[polygon.firstCorner + (k + 1) % n];
                for (int32_t node = head[a]; node >= 0; node = next[node])
                {
                    const uint32_t q = polygonOf[node];
                    if (q == i)
                        continue;
                    const LwoPolygon& other = o->polygons[q];
                    const uint32_t m = other.cornerCount;
                    // The node is an index into all corners; taking off firstCorner gives the
                    // position within the other polygon.
                    const uint32_t at = uint32_t(node) - other.firstCorner;
                    const uint32_t after = o->cornerPoints[other.firstCorner + (at + 1) % m];
                    const uint32_t before = o->cornerPoints[other.firstCorner + (at + m - 1) % m];
                    // Both directions are accepted, so two faces are joined even when their
                    // windings disagree.
                    if (after == b || before == b)
                    {
                        neighbour[polygon.firstCorner + k] = int32_t(q);
                        break;
                    }
                }
            }
        }
    }

    // Walks from the start polygon over neighbouring faces that also use the point and sums their
    // weighted normals. The start polygon is added without an angle test.
    Vector3d CornerNormal(uint32_t start, uint32_t point)
    {
        const LwoObject* o = object;
        // Raising the pass number makes all polygons unvisited again without clearing the array;
        // since it starts from 0, the initial zeros count as unvisited too.
        ++pass;
        Vector3d sum{0.0f, 0.0f, 0.0f};
        pending.clear();
        pending.push_back(start);
        while (!pending.empty())
        {
            const uint32_t i = pending.back();
            pending.pop_back();
            // A polygon can be pushed by two neighbours before it is popped, so this test keeps it
            // from being added twice.
            if (visitedIn[i] == pass)
                continue;
            visitedIn[i] = pass;
            const LwoPolygon& polygon = o->polygons[i];
            const int32_t k = CornerOf(polygon, point);
            // All edges of a polygon are followed, including those away from the point. Polygons
            // reached that way are dropped here, which keeps the walk to the faces around the
            // point.
            if (k < 0)
                continue;
            const Vector3d& w = weighted[polygon.firstCorner + uint32_t(k)];
            sum.x += w.x;
            sum.y += w.y;
            sum.z += w.z;
            const float threshold = Threshold(polygon);
            // Pushed last to first, so the first edge's neighbour is visited first.
            for (uint32_t e = polygon.cornerCount; e-- > 0;)
            {
                const int32_t q = neighbour[polygon.firstCorner + e];
                // The angle is tested between adjacent faces and not against the start face, with
                // the threshold of the polygon being left. With a 40 degree limit, faces turning
                // by 30 degrees each are all joined, though the third is 60 degrees from the
                // first.
                if (q >= 0 && visitedIn[q] != pass && Dot(polygon.faceNormal, o->polygons[q].faceNormal) > threshold)
                    pending.push_back(uint32_t(q));
            }
        }
        return sum;
    }
};
} // namespace

void Lwo_ComputeNormals(LwoObject* object)
{
    if (!object)
        return;
    // Freeing the old array first lets the function run again after points have changed.
    Mem_Free(object->cornerNormals);
    object->cornerNormals = nullptr;
    for (uint32_t i = 0; i < object->polygonCount; ++i)
    {
        LwoPolygon& polygon = object->polygons[i];
        polygon.faceNormal = Vector3d{0.0f, 0.0f, 0.0f};
        if (polygon.cornerCount < 3)
            continue;
        const Vector3d* points = object->points;
        const uint32_t* corners = object->cornerPoints + polygon.firstCorner;
        const Vector3d& a = points[corners[0]];
        const Vector3d& b = points[corners[1]];
        const Vector3d& c = points[corners[2]];
        // The first three corners decide the normal. For (0,0,0), (1,0,0), (1,1,0) it is (0,0,1);
        // three corners in a line give zero.
        polygon.faceNormal = Unit(Cross(Minus(b, a), Minus(c, b)));
    }
    // At least one element is requested, so a null result means lack of memory and not an object
    // without corners.
    const size_t bytes = sizeof(Vector3d) * (object->cornerCount ? object->cornerCount : 1);
    object->cornerNormals = static_cast<Vector3d*>(Mem_Calloc(bytes, alignof(Vector3d)));
    // The face normals stay filled in this case, and Lwo_GetCornerNormal reports 0 because the
    // array is null.
    if (!object->cornerNormals)
        return;

    Smoother smoother;
    smoother.object = object;
    smoother.WeighCorners();
    smoother.FindNeighbours();
    smoother.visitedIn.assign(object->polygonCount, 0);
    for (uint32_t i = 0; i < object->polygonCount; ++i)
    {
        const LwoPolygon& polygon = object->polygons[i];
        for (uint32_t k = 0; k < polygon.cornerCount; ++k)
        {
            const uint32_t corner = polygon.firstCorner + k;
            const Vector3d sum = smoother.CornerNormal(i, object->cornerPoints[corner]);
            // The sum's length depends on the angles gathered, so it is scaled to one here; a sum
            // of zero stays zero.
            object->cornerNormals[corner] = Unit(sum);
        }
    }
}
