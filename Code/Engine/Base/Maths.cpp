/*
 * Computes vector, matrix, angle and colour results without keeping state; only the random helpers
 * touch shared state, as each draw advances the graphics kit's generator. Points are row vectors
 * multiplied from the left, so a matrix holds its translation in the fourth row. Matrix products
 * and inverses copy the named fields into a 4 by 4 grid, work there and store the result last. The
 * higher helpers build on the lower ones: rotation about an axis goes through a matrix, and
 * relative headings rotate the vector first and then measure it.
 */
#include "Engine/Base/Maths.h"

#include "Kits/Graphics/Core/RwMaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// A const at namespace scope is private to its file by default; the extern declaration in the
// header is what lets other files link to it.
const Vector3d g_upAxis = {0.0f, 1.0f, 0.0f};

namespace
{
typedef float Grid[4][4];

// Copies the named fields into an indexable grid: row 0 is right and rightW, row 3 is pos and
// posW. This relies on the struct having no padding, which the assertion checks by size.
void Load(Grid g, const Matrix* m)
{
    static_assert(sizeof(Matrix) == sizeof(Grid), "a matrix is sixteen floats");
    std::memcpy(g, m, sizeof(Grid));
}

void Store(Matrix* m, const Grid g)
{
    std::memcpy(m, g, sizeof(Grid));
}

RwV3d ToKit(const Vector3d& v)
{
    return RwV3d{v.x, v.y, v.z};
}

// A whole number from 0 to 19999, the common source of the random helpers, which sets their
// resolution.
float Draw20000()
{
    return static_cast<float>(RpRandom() % 20000u);
}

// The determinant of m without row r and column c.
float Minor(const Grid m, int r, int c)
{
    // Collects the nine remaining elements in row order, the order Math_Determinant3x3 expects.
    // The sign of the cofactor is left to the caller.
    float rest[9];
    int n = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (i != r && j != c)
                rest[n++] = m[i][j];
    return Math_Determinant3x3(rest[0], rest[1], rest[2], rest[3], rest[4], rest[5], rest[6], rest[7], rest[8]);
}

float Clamp01(float v)
{
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0 and
    // never reaches the cast to a byte.
    if (!(v > 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

uint8_t ByteOf(float v)
{
    // Truncates rather than rounds: 0.5 gives 127, and only 1.0 or more gives 255.
    return static_cast<uint8_t>(Clamp01(v) * 255.0f);
}

// Brings an angle into one period from 0 upwards. fmod keeps the sign of its input, so negative
// results are shifted: -90 with period 360 becomes 270.
float Reduce(float angle, float period)
{
    float r = std::fmod(angle, period);
    return r < 0.0f ? r + period : r;
}
} // namespace

float Math_RandomSigned()
{
    return Draw20000() / 10000.0f - 1.0f;
}

Vector3d* Math_RandomVector(Vector3d* out)
{
    out->x = Math_RandomSigned();
    out->y = Math_RandomSigned();
    out->z = Math_RandomSigned();
    return out;
}

float Math_RandomRange(float a, float b)
{
    // The fraction is at most 19999 / 20000, so for a = 10 and b = 20 the largest result is about
    // 19.9995. A b below a works too, counting downwards from a.
    return a + (b - a) * (Draw20000() / 20000.0f);
}

Vector3d* Vec3_Add(Vector3d* out, const Vector3d* a, const Vector3d* b)
{
    *out = Vector3d{a->x + b->x, a->y + b->y, a->z + b->z};
    return out;
}

Vector3d* Vec3_Sub(Vector3d* out, const Vector3d* a, const Vector3d* b)
{
    *out = Vector3d{a->x - b->x, a->y - b->y, a->z - b->z};
    return out;
}

Vector3d* Vec3_Scale(Vector3d* out, const Vector3d* v, float s)
{
    *out = Vector3d{v->x * s, v->y * s, v->z * s};
    return out;
}

float Vec3_Dot(const Vector3d* a, const Vector3d* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

Vector3d* Vec3_Cross(Vector3d* out, const Vector3d* a, const Vector3d* b)
{
    // Each component is written while the inputs are still being read, so this would spoil a
    // result stored over a or b.
    out->x = a->y * b->z - a->z * b->y;
    out->y = a->z * b->x - a->x * b->z;
    out->z = a->x * b->y - a->y * b->x;
    return out;
}

float Vec3_LengthSq(const Vector3d* v)
{
    return Vec3_Dot(v, v);
}

float Vec3_DistanceSq(const Vector3d* a, const Vector3d* b)
{
    Vector3d d;
    Vec3_Sub(&d, a, b);
    return Vec3_LengthSq(&d);
}

float Vec3_Length(const Vector3d* v)
{
    const RwV3d k = ToKit(*v);
    return RwV3dLength(&k);
}

float Vec3_Distance(const Vector3d* a, const Vector3d* b)
{
    return std::sqrt(Vec3_DistanceSq(a, b));
}

float Vec3_Normalize(Vector3d* v)
{
    const RwV3d in = ToKit(*v);
    RwV3d out;
    // The kit gets separate input and output vectors; v is replaced only once the result is
    // complete.
    const float length = RwV3dNormalize(&out, &in);
    *v = Vector3d{out.x, out.y, out.z};
    return length;
}

Vector3d* Vec3_Lerp(Vector3d* out, const Vector3d* a, const Vector3d* b, float t)
{
    *out = Vector3d{a->x + (b->x - a->x) * t, a->y + (b->y - a->y) * t, a->z + (b->z - a->z) * t};
    return out;
}

// The order of the corners picks the side: (0,0,0), (0,0,1), (1,0,0) gives +y, and swapping two
// corners flips it. Corners on one line give a zero cross product, which stays zero.
Vector3d* Vec3_TriangleNormal(Vector3d* out, const Vector3d* a, const Vector3d* b, const Vector3d* c)
{
    Vector3d ab, bc;
    Vec3_Sub(&ab, b, a);
    Vec3_Sub(&bc, c, b);
    Vec3_Cross(out, &ab, &bc);
    Vec3_Normalize(out);
    return out;
}

int Vec3_IntersectRayPlane(float* t, const Vector3d* origin, const Vector3d* direction, const Vector3d* planePoint,
                           const Vector3d* planeNormal)
{
    const float d = Vec3_Dot(direction, planeNormal);
    if (d == 0.0f)
        return 0;
    Vector3d toPlane;
    Vec3_Sub(&toPlane, planePoint, origin);
    *t = Vec3_Dot(&toPlane, planeNormal) / d;
    return 1;
}

float Vec3_PlaneDistance(const Vector3d* point, const Vector3d* planePoint, const Vector3d* normal)
{
    const float nn = Vec3_Dot(normal, normal);
    if (nn == 0.0f)
        return -1.0f;
    Vector3d d;
    Vec3_Sub(&d, point, planePoint);
    // Dividing by the squared length gives the distance in multiples of the normal: a point 4
    // above the plane with normal (0,2,0) gives 8 / 4 = 2.
    return Vec3_Dot(&d, normal) / nn;
}

Vector3d* Vec3_MoveTowards(Vector3d* out, const Vector3d* from, const Vector3d* to, float maxStep)
{
    Vector3d d;
    Vec3_Sub(&d, to, from);
    const float length = std::sqrt(Vec3_LengthSq(&d));
    // Coinciding points have no direction, and the division below needs a length other than zero.
    if (length == 0.0f)
    {
        *out = *to;
        return out;
    }
    // The fraction of the way to go, at most 1 so the target is never overshot: length 10 with
    // maxStep 3 gives 0.3.
    const float step = std::min(length, maxStep) / length;
    *out = Vector3d{from->x + d.x * step, from->y + d.y * step, from->z + d.z * step};
    return out;
}

// The axis passes through the world origin, since the matrix is made without a position. To turn
// about another pivot, subtract it first and add it back afterwards.
Vector3d* Vec3_RotateAroundAxis(Vector3d* out, const Vector3d* point, const Vector3d* axis, float angle)
{
    Matrix m;
    Matrix_FromAxisAngle(&m, axis, angle, nullptr);
    return Matrix_TransformPoint(out, point, &m);
}

float Vec3_DistanceToSegment(const Vector3d* point, const Vector3d* a, const Vector3d* b, Vector3d* closest)
{
    Vector3d u, w;
    Vec3_Sub(&u, b, a);
    const float lab = Vec3_Normalize(&u);
    Vec3_Sub(&w, point, a);
    const float lw = Vec3_Normalize(&w);
    float c = Vec3_Dot(&u, &w);
    // How far along the segment the point projects, measured from a. Both vectors are unit length
    // by now, so their dot product is a cosine, and multiplying by the point's distance restores
    // the scale. If the point is at a, or a and b coincide, this is 0 and a is the answer.
    const float t = c * lw;
    if (t <= 0.0f)
    {
        *closest = *a;
        return lw;
    }
    // The projection falls at or past the far end, so b is the closest point.
    if (lab <= t)
    {
        *closest = *b;
        return Vec3_Distance(b, point);
    }
    *closest = Vector3d{a->x + u.x * t, a->y + u.y * t, a->z + u.z * t};
    c = std::clamp(c, -0.999f, 0.999f);
    return std::tan(std::acos(c)) * t;
}

Vector2d* Vec2_Add(Vector2d* out, const Vector2d* a, const Vector2d* b)
{
    *out = Vector2d{a->x + b->x, a->y + b->y};
    return out;
}

Vector2d* Vec2_Sub(Vector2d* out, const Vector2d* a, const Vector2d* b)
{
    *out = Vector2d{a->x - b->x, a->y - b->y};
    return out;
}

Vector2d* Vec2_Scale(Vector2d* out, const Vector2d* v, float s)
{
    *out = Vector2d{v->x * s, v->y * s};
    return out;
}

float Vec2_Dot(const Vector2d* a, const Vector2d* b)
{
    return a->x * b->x + a->y * b->y;
}

float Vec2_Length(const Vector2d* v)
{
    return std::sqrt(Vec2_Dot(v, v));
}

float Vec2_Distance(const Vector2d* a, const Vector2d* b)
{
    Vector2d d;
    Vec2_Sub(&d, a, b);
    return Vec2_Length(&d);
}

Vector2d* Vec2_Lerp(Vector2d* out, const Vector2d* a, const Vector2d* b, float t)
{
    *out = Vector2d{a->x + (b->x - a->x) * t, a->y + (b->y - a->y) * t};
    return out;
}

// Divides by the length without a test, so v must not be zero.
Vector2d* Vec2_Normalize(Vector2d* v)
{
    const float length = Vec2_Length(v);
    v->x /= length;
    v->y /= length;
    return v;
}

float Math_Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// The inverse of Math_Lerp: a = 10, b = 20, x = 15 gives 0.5. The result is not clamped, so x
// outside the range gives values below 0 or above 1; a and b must differ.
float Math_Unlerp(float a, float b, float x)
{
    return (x - a) / (b - a);
}

float Math_Pow(float x, float y)
{
    return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y)));
}

// The sign of step is ignored; the direction comes from the target alone. Repeated calls from 5
// towards 0 with step 2 give 3, 1, 0 and then stay there.
float Math_Approach(float value, float target, float step)
{
    step = std::fabs(step);
    if (step == 0.0f)
        return value;
    if (step <= std::fabs(target - value))
        return target >= value ? value + step : value - step;
    return target;
}

// Each axis moves by itself, so the path need not be straight: from (0,0,0) to (10,2,0) with step
// 2 the first call gives (2,2,0), the next (4,2,0). Vec3_MoveTowards keeps to the line instead.
Vector3d* Math_StepTowards(Vector3d* out, const Vector3d* value, const Vector3d* target, float step)
{
    *out = Vector3d{Math_Approach(value->x, target->x, step), Math_Approach(value->y, target->y, step),
                    Math_Approach(value->z, target->z, step)};
    return out;
}

// The shorter way round from a to b: 350 to 10 degrees is 20, and 10 to 350 is -20 when signed, 20
// otherwise.
float Math_AngleDifference(float a, float b, int isSigned, int radians)
{
    const float period = radians ? kTwoPi : 360.0f;
    a = Reduce(a, period);
    b = Reduce(b, period);
    float forward = b - a;
    if (forward < 0.0f)
        forward += period;
    float backward = a - b;
    // Equal angles get a whole period here, not 0, so that the forward difference of 0 wins below.
    // At exactly half a turn the two ways tie, and the signed result is negative.
    if (backward <= 0.0f)
        backward += period;
    if (isSigned)
        return forward < backward ? forward : -backward;
    return backward < forward ? backward : forward;
}

float Math_HeadingFromVector(const Vector3d* v)
{
    // The axis cases come first because the divisions below need an x other than zero. A vector
    // with neither x nor z gets heading 0.
    if (v->x == 0.0f)
        return v->z < 0.0f ? kPi : 0.0f;
    if (v->z == 0.0f)
        return v->x < 0.0f ? kThreeHalfPi : kHalfPi;
    if (v->x > 0.0f)
        return kHalfPi - std::atan(v->z / v->x);
    // Covers the half with negative x, from kPi to kTwoPi: x = -1, z = 1 gives three quarters of a
    // turn plus an eighth, 7/8 of a turn.
    return kThreeHalfPi + std::atan(-v->z / v->x);
}

// Expects a unit vector: asin(-y) plus a quarter turn equals acos(y), so level gives kHalfPi. The
// tests before it also keep y that rounding pushed past 1 or -1 out of asin.
float Math_AngleFromUp(const Vector3d* v)
{
    if (v->y >= 1.0f)
        return 0.0f;
    if (v->y <= -1.0f)
        return kPi;
    return std::asin(-v->y) + kHalfPi;
}

float Math_RelativeHeading(float angle, const Vector3d* v)
{
    if (!v)
        return 0.0f;
    // The heading v has in a frame turned by angle about the up axis.
    Matrix m;
    // With this matrix's turning sense, the negated angle adds to the heading: v along +z with
    // angle kHalfPi comes out along +x, heading kHalfPi.
    Matrix_FromAxisAngle(&m, &g_upAxis, -angle, nullptr);
    Vector3d local;
    Matrix_TransformPoint(&local, v, &m);
    return Math_HeadingFromVector(&local);
}

float Math_Determinant3x3(float a1, float a2, float a3, float b1, float b2, float b3, float c1, float c2, float c3)
{
    return a1 * (b2 * c3 - b3 * c2) - a2 * (b1 * c3 - b3 * c1) + a3 * (b1 * c2 - b2 * c1);
}

int Math_PointInBox(const Vector3d* point, const Vector3d* centre, const Vector3d* size, const Vector3d* axisA,
                    const Vector3d* axisB, const Vector3d* axisC)
{
    const float hx = size->x * 0.5f, hy = size->y * 0.5f, hz = size->z * 0.5f;
    Vector3d d;
    Vec3_Sub(&d, point, centre);
    const float length = std::sqrt(Vec3_LengthSq(&d));
    // A corner lies at most about 1.73 times the largest half-size from the centre, so anything at
    // twice that is outside.
    if (length >= 2.0f * std::max({hx, hy, hz}))
        return 0;
    // Within the sphere that fits inside the box no direction matters. This also catches a point
    // at the very centre, before the division by length below.
    if (length <= std::min({hx, hy, hz}))
        return 1;
    Vector3d u;
    Vec3_Scale(&u, &d, 1.0f / length);
    const float reach = std::fabs(Vec3_Dot(&u, axisA)) * hz + std::fabs(Vec3_Dot(&u, axisB)) * hy +
                        std::fabs(Vec3_Dot(&u, axisC)) * hx;
    return length <= reach ? 1 : 0;
}

int Math_SphereHitsBox(const Vector3d* centre, float radius, const Vector3d* boxCentre, const Vector3d* size,
                       const Vector3d* axisA, const Vector3d* axisB, const Vector3d* axisC)
{
    const float hx = size->x * 0.5f, hy = size->y * 0.5f, hz = size->z * 0.5f;
    Vector3d d;
    Vec3_Sub(&d, centre, boxCentre);
    const float reach = std::max({hx, hy, hz}) + radius;
    if (Vec3_LengthSq(&d) > reach * reach)
        return 0;
    // Clamping the offset along each box axis to the half-size gives the box's nearest point to
    // the sphere's centre. The axes must be unit length and at right angles. A centre inside the
    // box is left unclamped, so its nearest point is itself and the distance 0.
    const float pa = std::clamp(Vec3_Dot(&d, axisA), -hz, hz);
    const float pb = std::clamp(Vec3_Dot(&d, axisB), -hy, hy);
    const float pc = std::clamp(Vec3_Dot(&d, axisC), -hx, hx);
    const Vector3d nearest{boxCentre->x + axisA->x * pa + axisB->x * pb + axisC->x * pc,
                           boxCentre->y + axisA->y * pa + axisB->y * pb + axisC->y * pc,
                           boxCentre->z + axisA->z * pa + axisB->z * pb + axisC->z * pc};
    // Compares squares to spare a root; touching exactly counts as a hit.
    return Vec3_DistanceSq(&nearest, centre) <= radius * radius ? 1 : 0;
}

void Matrix_Identity(Matrix* m)
{
    *m = Matrix{};
    m->right.x = m->up.y = m->at.z = m->posW = 1.0f;
}

void Matrix_Copy(Matrix* dst, const Matrix* src)
{
    std::memcpy(dst, src, sizeof(Matrix));
}

// For row vectors the product applies a before b. Both inputs are copied before out is written.
Matrix* Matrix_Multiply(Matrix* out, const Matrix* a, const Matrix* b)
{
    Grid x, y, r;
    Load(x, a);
    Load(y, b);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = x[i][0] * y[0][j] + x[i][1] * y[1][j] + x[i][2] * y[2][j] + x[i][3] * y[3][j];
    Store(out, r);
    return out;
}

Vector3d* Matrix_TransformPoint(Vector3d* out, const Vector3d* point, const Matrix* m)
{
    Grid g;
    Load(g, m);
    const float x = point->x, y = point->y, z = point->z;
    // Stays 1 for matrices whose fourth column is 0, 0, 0, 1, such as those from
    // Matrix_FromAxisAngle; other matrices get the perspective division.
    const float w = x * g[0][3] + y * g[1][3] + z * g[2][3] + g[3][3];
    *out = Vector3d{(x * g[0][0] + y * g[1][0] + z * g[2][0] + g[3][0]) / w,
                    (x * g[0][1] + y * g[1][1] + z * g[2][1] + g[3][1]) / w,
                    (x * g[0][2] + y * g[1][2] + z * g[2][2] + g[3][2]) / w};
    return out;
}

// Cheaper than Matrix_Invert but ignores the W column, which it takes to be 0, 0, 0, 1 and writes
// back as such. The 3 by 3 block must have a determinant other than zero.
void Matrix_InvertFrame(Matrix* out, const Matrix* m)
{
    Grid g, r{};
    Load(g, m);
    const float det = Math_Determinant3x3(g[0][0], g[0][1], g[0][2], g[1][0], g[1][1], g[1][2], g[2][0], g[2][1],
                                          g[2][2]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            // Cofactor (j, i) of the 3 by 3 block.
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            // Taking the rows and columns in cyclic order builds the alternating cofactor sign
            // into the difference, so no separate sign is needed.
            r[i][j] = (g[r0][c0] * g[r1][c1] - g[r0][c1] * g[r1][c0]) / det;
        }
    // The inverse must undo the translation after the block is inverted, so the new position is
    // the old one through the inverted block, negated.
    for (int j = 0; j < 3; ++j)
        r[3][j] = -(g[3][0] * r[0][j] + g[3][1] * r[1][j] + g[3][2] * r[2][j]);
    r[3][3] = 1.0f;
    Store(out, r);
}

float Matrix_Determinant(const Matrix* m)
{
    Grid g;
    Load(g, m);
    // Expands along the first row, with alternating signs.
    return g[0][0] * Minor(g, 0, 0) - g[0][1] * Minor(g, 0, 1) + g[0][2] * Minor(g, 0, 2) - g[0][3] * Minor(g, 0, 3);
}

void Matrix_Adjoint(Matrix* out, const Matrix* m)
{
    Grid g, r;
    Load(g, m);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[j][i] = ((i + j) % 2 ? -1.0f : 1.0f) * Minor(g, i, j);
    Store(out, r);
}

// The general inverse, W column included, for matrices Matrix_InvertFrame cannot take. The
// determinant must not be zero.
void Matrix_Invert(Matrix* out, const Matrix* m)
{
    const float det = Matrix_Determinant(m);
    Grid r;
    Matrix adjoint;
    Matrix_Adjoint(&adjoint, m);
    Load(r, &adjoint);
    for (auto& row : r)
        for (float& v : row)
            v /= det;
    Store(out, r);
}

// Fixes the turning sense for everything built on it: a positive angle about +y takes +z towards
// -x, which lowers a heading.
void Matrix_FromAxisAngle(Matrix* out, const Vector3d* axis, float angle, const Vector3d* position)
{
    Vector3d n = *axis;
    Vec3_Normalize(&n);
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    const float x = n.x, y = n.y, z = n.z;
    out->right = Vector3d{x * x * t + c, x * y * t - z * s, x * z * t + y * s};
    out->up = Vector3d{x * y * t + z * s, y * y * t + c, y * z * t - x * s};
    out->at = Vector3d{x * z * t - y * s, y * z * t + x * s, z * z * t + c};
    out->pos = position ? *position : Vector3d{0.0f, 0.0f, 0.0f};
    out->rightW = out->upW = out->atW = 0.0f;
    out->posW = 1.0f;
}

void Matrix_FromPosAtUp(Matrix* out, const Vector3d* position, const Vector3d* at, const Vector3d* up)
{
    Vector3d a = *at, u = *up, r;
    Vec3_Normalize(&a);
    Vec3_Normalize(&u);
    // The at direction is kept exactly and up gives way: right is made square to both, then up is
    // rebuilt from at and right. So up may be only roughly upright, but must not be parallel to
    // at, or right would be zero.
    Vec3_Cross(&r, &u, &a);
    Vec3_Normalize(&r);
    Vec3_Cross(&u, &a, &r);
    out->right = r;
    out->up = u;
    out->at = a;
    out->pos = *position;
    out->rightW = out->upW = out->atW = 0.0f;
    out->posW = 1.0f;
}

// Returns unit directions even if the matrix carries scale; the matrix itself is unchanged.
void Matrix_GetAtUp(const Matrix* m, Vector3d* at, Vector3d* up)
{
    *at = m->at;
    *up = m->up;
    Vec3_Normalize(at);
    Vec3_Normalize(up);
}

// Points into the matrix, so writing through it changes the matrix, and it is valid only as long
// as m is.
Vector3d* Matrix_GetRight(Matrix* m)
{
    return &m->right;
}

Vector3d* Matrix_GetAt(Matrix* m)
{
    return &m->at;
}

// Expects a pure rotation in the upper 3 by 3 block; scale would distort the result.
void Quat_FromMatrix(Quaternion* out, const Matrix* m)
{
    Grid g;
    Load(g, m);
    const float trace = g[0][0] + g[1][1] + g[2][2];
    // A positive trace means w is large enough to divide by. The identity has trace 3, so s is 2
    // and w is 1.
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f);
        out->w = s / 2.0f;
        s = 0.5f / s;
        out->x = (g[1][2] - g[2][1]) * s;
        out->y = (g[2][0] - g[0][2]) * s;
        out->z = (g[0][1] - g[1][0]) * s;
        return;
    }
    // Otherwise w may be near zero, so the largest diagonal element picks the largest of x, y and
    // z to divide by. A half turn about y has the diagonal -1, 1, -1: i is 1, s is 2 and y is 1,
    // with the rest 0.
    int i = 0;
    if (g[1][1] > g[0][0])
        i = 1;
    if (g[2][2] > g[i][i])
        i = 2;
    const int j = (i + 1) % 3, k = (j + 1) % 3;
    float q[3];
    float s = std::sqrt(g[i][i] - (g[j][j] + g[k][k]) + 1.0f);
    q[i] = s / 2.0f;
    if (s != 0.0f)
        s = 0.5f / s;
    out->w = (g[j][k] - g[k][j]) * s;
    q[j] = (g[j][i] + g[i][j]) * s;
    q[k] = (g[k][i] + g[i][k]) * s;
    out->x = q[0];
    out->y = q[1];
    out->z = q[2];
}

Colour Colour_Pack(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    // Each byte is widened to 32 bits before its shift; as a plain int, an alpha of 128 or more
    // would shift into the sign bit.
    return static_cast<Colour>(a) << 24 | static_cast<Colour>(r) << 16 | static_cast<Colour>(g) << 8 | b;
}

Colour Colour_PackRGB(uint8_t r, uint8_t g, uint8_t b)
{
    return Colour_Pack(255, r, g, b);
}

Colour Colour_PackFloats(float a, float r, float g, float b)
{
    return Colour_Pack(ByteOf(a), ByteOf(r), ByteOf(g), ByteOf(b));
}

Colour Colour_PackFloatsRGB(float r, float g, float b)
{
    return Colour_PackFloats(1.0f, r, g, b);
}

Colour Colour_PackFloatArray(const float rgba[4])
{
    // The array is in red, green, blue, alpha order, as Colour_Unpack writes it, while the packer
    // takes alpha first.
    return Colour_PackFloats(rgba[3], rgba[0], rgba[1], rgba[2]);
}

uint8_t Colour_GetAlpha(Colour c)
{
    return static_cast<uint8_t>(c >> 24);
}

uint8_t Colour_GetRed(Colour c)
{
    return static_cast<uint8_t>(c >> 16);
}

uint8_t Colour_GetGreen(Colour c)
{
    return static_cast<uint8_t>(c >> 8);
}

uint8_t Colour_GetBlue(Colour c)
{
    return static_cast<uint8_t>(c);
}

void Colour_Unpack(Colour c, float rgba[4])
{
    rgba[0] = Colour_GetRed(c) / 255.0f;
    rgba[1] = Colour_GetGreen(c) / 255.0f;
    rgba[2] = Colour_GetBlue(c) / 255.0f;
    rgba[3] = Colour_GetAlpha(c) / 255.0f;
}

// A factor above 1 saturates each channel at 255 by itself, which can shift the hue, and a
// negative one gives 0.
Colour Colour_Scale(Colour c, float factor)
{
    float rgba[4];
    Colour_Unpack(c, rgba);
    return Colour_PackFloats(rgba[3] * factor, rgba[0] * factor, rgba[1] * factor, rgba[2] * factor);
}
