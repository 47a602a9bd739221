/*
 * Checks the scalar, colour, random, vector, matrix and quaternion functions against values worked
 * out by hand. Scalar and colour results go through tables with one named row a case, while
 * vectors and matrices are compared by two helpers with a tolerance. The expected values also fix
 * the conventions callers rely on: row vectors, alpha in a colour's top byte, headings measured
 * from +z towards +x, and random numbers that leave out their upper end. The random tests reseed
 * the kit's shared generator, so the order of draws matters there.
 */
#include "Engine/Base/Maths.h"
#include "Kits/Graphics/Core/RwMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{
constexpr float kEps = 1e-5f;

void ExpectVec(const Vector3d& v, float x, float y, float z, float eps = kEps)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

void ExpectMatrix(const Matrix& a, const Matrix& b, float eps = 1e-4f)
{
    // Walks the matrix as 16 floats in a row from right.x, which needs four rows of a vector and
    // its w, with no padding between them.
    const float* x = &a.right.x;
    const float* y = &b.right.x;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(x[i], y[i], eps) << "element " << i;
}

// One row a case: what the edge case is, what it gives, what it should give.
struct ScalarCase
{
    const char* name;
    // Stored as a call and not as a number, so it runs only when the loop below the table reaches
    // its row.
    std::function<float()> value;
    float expected;
};

TEST(Maths, EdgeCaseTable)
{
    // Shared by the rows through reference captures, so they must outlive the loop that runs the
    // calls.
    const Vector3d zero{0, 0, 0}, up{0, 1, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    const Vector3d a{0, 0, 0}, b{10, 0, 0};
    // The segment rows all write their closest point here, each over the last one.
    Vector3d closest{};
    // Some expectations need their arithmetic. Headings run from 0 up to a full turn, so -x gives
    // three quarters of a turn and not minus a quarter. A signed angle from 10 to 350 is 340,
    // wrapped to -20, and an exact half turn comes out as -180. Plane distance divides by the
    // squared length of the normal: a point 3 up with a normal of length 2 gives 6 / 4 = 1.5, so
    // it is a true distance only for unit normals.
    const ScalarCase cases[] = {
        {"heading of straight up", [&] { Vector3d v{0, 5, 0}; return Math_HeadingFromVector(&v); }, 0.0f},
        {"heading of -z", [&] { Vector3d v{0, 0, -1}; return Math_HeadingFromVector(&v); }, kPi},
        {"heading of +x", [&] { Vector3d v{1, 0, 0}; return Math_HeadingFromVector(&v); }, kHalfPi},
        {"heading of -x", [&] { Vector3d v{-1, 0, 0}; return Math_HeadingFromVector(&v); }, kThreeHalfPi},
        {"heading of +x+z", [&] { Vector3d v{1, 0, 1}; return Math_HeadingFromVector(&v); }, kPi / 4},
        {"heading of -x+z", [&] { Vector3d v{-1, 0, 1}; return Math_HeadingFromVector(&v); }, 7 * kPi / 4},
        {"angle 10 to 350 unsigned", [] { return Math_AngleDifference(10, 350, 0, 0); }, 20.0f},
        {"angle 10 to 350 signed", [] { return Math_AngleDifference(10, 350, 1, 0); }, -20.0f},
        {"angle 350 to 10 signed", [] { return Math_AngleDifference(350, 10, 1, 0); }, 20.0f},
        {"angle 0 to 180 signed", [] { return Math_AngleDifference(0, 180, 1, 0); }, -180.0f},
        {"angle equal", [] { return Math_AngleDifference(30, 390, 0, 0); }, 0.0f},
        {"angle negative input", [] { return Math_AngleDifference(-90, 90, 0, 0); }, 180.0f},
        {"angle radians", [] { return Math_AngleDifference(0.1f, kTwoPi - 0.1f, 1, 1); }, -0.2f},
        {"approach by the step", [] { return Math_Approach(0, 10, 3); }, 3.0f},
        {"approach reaches the target", [] { return Math_Approach(0, 2, 3); }, 2.0f},
        {"approach downwards", [] { return Math_Approach(5, 0, 2); }, 3.0f},
        {"approach negative step", [] { return Math_Approach(0, 10, -3); }, 3.0f},
        {"approach zero step", [] { return Math_Approach(4, 10, 0); }, 4.0f},
        {"plane distance zero normal", [&] { return Vec3_PlaneDistance(&x, &zero, &zero); }, -1.0f},
        {"plane distance scaled normal", [&] { Vector3d n{0, 2, 0}, p{0, 3, 0}; return Vec3_PlaneDistance(&p, &zero, &n); },
         1.5f},
        {"segment: beyond b", [&] { Vector3d p{13, 4, 0}; return Vec3_DistanceToSegment(&p, &a, &b, &closest); }, 5.0f},
        {"segment: behind a", [&] { Vector3d p{-3, 4, 0}; return Vec3_DistanceToSegment(&p, &a, &b, &closest); }, 5.0f},
        {"segment: beside it", [&] { Vector3d p{5, 2, 0}; return Vec3_DistanceToSegment(&p, &a, &b, &closest); }, 2.0f},
        {"segment: on its line", [&] { Vector3d p{5, 0, 0}; return Vec3_DistanceToSegment(&p, &a, &b, &closest); },
         0.04475f * 5},
        {"angle from up: up", [&] { return Math_AngleFromUp(&up); }, 0.0f},
        {"angle from up: down", [&] { Vector3d d{0, -1, 0}; return Math_AngleFromUp(&d); }, kPi},
        {"angle from up: level", [&] { return Math_AngleFromUp(&x); }, kHalfPi},
        {"relative heading without a vector", [] { return Math_RelativeHeading(1.0f, nullptr); }, 0.0f},
        {"relative heading of z in a frame turned a quarter", [&] { return Math_RelativeHeading(kHalfPi, &z); },
         kHalfPi},
        {"lerp", [] { return Math_Lerp(2, 4, 0.25f); }, 2.5f},
        {"unlerp", [] { return Math_Unlerp(2, 4, 3.5f); }, 0.75f},
        {"pow", [] { return Math_Pow(2, 10); }, 1024.0f},
        {"determinant 3x3", [] { return Math_Determinant3x3(2, 0, 0, 0, 3, 0, 1, 1, 4); }, 24.0f},
        {"normalise zero gives 0", [] { Vector3d v{0, 0, 0}; return Vec3_Normalize(&v); }, 0.0f},
        {"normalise returns length", [] { Vector3d v{3, 0, 4}; return Vec3_Normalize(&v); }, 5.0f},
        {"kit length", [] { Vector3d v{2, 3, 6}; return Vec3_Length(&v); }, 7.0f},
        {"distance", [] { Vector3d p{1, 1, 1}, q{4, 5, 1}; return Vec3_Distance(&p, &q); }, 5.0f},
        {"point in box: centre", [&] { Vector3d s{2, 2, 2}; return float(Math_PointInBox(&zero, &zero, &s, &z, &y, &x)); },
         1.0f},
        {"point in box: inside near a face",
         [&] { Vector3d s{2, 2, 8}, p{0, 0, 3.5f}; return float(Math_PointInBox(&p, &zero, &s, &z, &y, &x)); }, 1.0f},
        {"point in box: axis A pairs with the size's z",
         [&] { Vector3d s{8, 2, 2}, p{0, 0, 3.5f}; return float(Math_PointInBox(&p, &zero, &s, &z, &y, &x)); }, 0.0f},
        {"point in box: far away",
         [&] { Vector3d s{2, 2, 2}, p{0, 0, 4}; return float(Math_PointInBox(&p, &zero, &s, &z, &y, &x)); }, 0.0f},
        {"sphere: rejected past largest half size plus radius, near a corner",
         [&] {
             // The half size is 1, so the limit is 1 + 0.5 = 1.5, and 1.8 is past it on two axes.
             Vector3d s{2, 2, 2}, c{1.8f, 1.8f, 0};
             return float(Math_SphereHitsBox(&c, 0.5f, &zero, &s, &z, &y, &x));
         },
         0.0f},
        {"sphere: touching a face",
         [&] { Vector3d s{2, 2, 2}, c{1.4f, 0, 0}; return float(Math_SphereHitsBox(&c, 0.5f, &zero, &s, &z, &y, &x)); },
         1.0f},
        {"sphere: off a corner within reach",
         [&] {
             // Each axis alone would pass, as 1.3 is below 1 + 0.35. The gap to the corner is
             // sqrt(0.3² + 0.3²), about 0.42, which is more than the radius, so the answer is
             // still no hit.
             Vector3d s{2, 2, 2}, c{1.3f, 1.3f, 0};
             return float(Math_SphereHitsBox(&c, 0.35f, &zero, &s, &z, &y, &x));
         },
         0.0f},
    };
    for (const ScalarCase& c : cases)
        EXPECT_NEAR(c.value(), c.expected, 1e-4f) << c.name;

    // Closest points of the segment cases.
    Vector3d p{13, 4, 0};
    // Called again for each point because the table left only its last segment result in closest.
    // Here the point lies 13 along a segment of length 10, so the closest point is held at b.
    Vec3_DistanceToSegment(&p, &a, &b, &closest);
    ExpectVec(closest, 10, 0, 0);
    p = Vector3d{-3, 4, 0};
    Vec3_DistanceToSegment(&p, &a, &b, &closest);
    ExpectVec(closest, 0, 0, 0);
    p = Vector3d{5, 2, 0};
    Vec3_DistanceToSegment(&p, &a, &b, &closest);
    ExpectVec(closest, 5, 0, 0);
}

TEST(Maths, ColourTable)
{
    // The values here are plain results, worked out while the table is built, unlike the deferred
    // calls of the scalar table.
    struct Case
    {
        const char* name;
        Colour value;
        Colour expected;
    };
    const float rgba[4] = {1.0f, 0.5f, 0.0f, 0.25f};
    // Float channels are clamped to 0 to 1, multiplied by 255 and truncated: 0.5 gives 127.5 and
    // so 0x7F, and NaN gives 0. The separate floats come alpha first, but the array has alpha
    // last. Scaling truncates as well, so half of 0xFF is 0x7F.
    const Case cases[] = {
        {"pack", Colour_Pack(0x11, 0x22, 0x33, 0x44), 0x11223344u},
        {"pack rgb", Colour_PackRGB(1, 2, 3), 0xFF010203u},
        {"floats clamp and truncate", Colour_PackFloats(1.5f, -0.2f, 0.5f, 1.0f), 0xFF007FFFu},
        {"floats zero and NaN", Colour_PackFloats(0.0f, std::nanf(""), 0.0f, 0.0f), 0x00000000u},
        {"floats rgb", Colour_PackFloatsRGB(0.0f, 1.0f, 0.0f), 0xFF00FF00u},
        {"float array is r, g, b, a", Colour_PackFloatArray(rgba), 0x3FFF7F00u},
        {"scale halves alpha too", Colour_Scale(0xFF80FE02u, 0.5f), 0x7F407F01u},
        {"scale up clamps", Colour_Scale(0x80808080u, 4.0f), 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.name;

    const Colour c = 0x80FF4000u;
    EXPECT_EQ(Colour_GetAlpha(c), 0x80);
    EXPECT_EQ(Colour_GetRed(c), 0xFF);
    EXPECT_EQ(Colour_GetGreen(c), 0x40);
    EXPECT_EQ(Colour_GetBlue(c), 0x00);
    float out[4];
    // Writes red, green, blue, alpha, the same order that Colour_PackFloatArray reads.
    Colour_Unpack(c, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 64 / 255.0f);
    EXPECT_FLOAT_EQ(out[2], 0.0f);
    EXPECT_FLOAT_EQ(out[3], 128 / 255.0f);
}

TEST(Maths, RandomFollowsTheKitGenerator)
{
    // The raw draws are taken first, then the same seed is set again so that the functions under
    // test see the same sequence.
    RpRandomSeed(1234);
    const RwUInt32 r1 = RpRandom(), r2 = RpRandom(), r3 = RpRandom(), r4 = RpRandom();
    RpRandomSeed(1234);
    EXPECT_FLOAT_EQ(Math_RandomSigned(), (r1 % 20000) / 10000.0f - 1.0f);
    Vector3d v;
    Math_RandomVector(&v);
    // The signed number used up one draw, so the vector gets the next three, in the order x, y, z.
    ExpectVec(v, (r2 % 20000) / 10000.0f - 1.0f, (r3 % 20000) / 10000.0f - 1.0f, (r4 % 20000) / 10000.0f - 1.0f);
    // With equal ends the range has no width, so the result does not depend on the draw.
    EXPECT_FLOAT_EQ(Math_RandomRange(5, 5), 5.0f);

    // A draw divisible by 20000 gives -1; the largest remainder stays below 1.
    RwUInt32 seed = 0;
    // Looks for a seed whose first draw leaves remainder 0, which is the lowest value the
    // functions can give.
    for (;; ++seed)
    {
        RpRandomSeed(seed);
        if (RpRandom() % 20000 == 0)
            break;
    }
    // The search has already used that draw, so the seed is set again before each function that
    // should receive it.
    RpRandomSeed(seed);
    EXPECT_EQ(Math_RandomSigned(), -1.0f);
    EXPECT_LT(19999 / 10000.0f - 1.0f, 1.0f);
    RpRandomSeed(seed);
    // Remainder 0 must land exactly on the lower end, as it does for -1 above.
    EXPECT_EQ(Math_RandomRange(2, 4), 2.0f);
    RpRandomSeed(7);
    for (int i = 0; i < 10000; ++i)
    {
        // The asserts leave the test at the first bad value, so a broken generator does not print
        // thousands of failures.
        const float s = Math_RandomSigned();
        ASSERT_GE(s, -1.0f);
        ASSERT_LT(s, 1.0f);
        const float r = Math_RandomRange(3, 6);
        ASSERT_GE(r, 3.0f);
        ASSERT_LT(r, 6.0f);
    }
}

TEST(Maths, VectorOperations)
{
    Vector3d a{1, 2, 3}, b{4, 5, 6}, out;
    ExpectVec(*Vec3_Add(&a, &a, &b), 5, 7, 9); // out may be an input
    // The call above wrote its sum over a, so the inputs are restored for the checks that follow.
    a = Vector3d{1, 2, 3};
    ExpectVec(*Vec3_Sub(&out, &b, &a), 3, 3, 3);
    ExpectVec(*Vec3_Scale(&out, &a, 2), 2, 4, 6);
    EXPECT_FLOAT_EQ(Vec3_Dot(&a, &b), 32);
    ExpectVec(*Vec3_Cross(&out, &a, &b), -3, 6, -3);
    EXPECT_FLOAT_EQ(Vec3_LengthSq(&a), 14);
    EXPECT_FLOAT_EQ(Vec3_DistanceSq(&a, &b), 27);
    ExpectVec(*Vec3_Lerp(&out, &a, &b, 0.5f), 2.5f, 3.5f, 4.5f);

    // Clockwise seen from -z (the viewer's side) gives a normal towards the viewer.
    Vector3d p0{0, 1, 0}, p1{1, 0, 0}, p2{-1, 0, 0};
    // The edges from p0 are (1, -1, 0) and (-1, -1, 0). Their cross product is (0, 0, -2), which
    // is then brought to unit length; swapping p1 and p2 would turn the normal round.
    ExpectVec(*Vec3_TriangleNormal(&out, &p0, &p1, &p2), 0, 0, -1);

    // A marker value: a ray that runs level with the plane must report 0 and leave t untouched.
    float t = 99;
    Vector3d origin{0, 5, 0}, down{0, -2, 0}, level{1, 0, 0}, ground{0, 1, 0}, n{0, 1, 0};
    EXPECT_EQ(Vec3_IntersectRayPlane(&t, &origin, &level, &ground, &n), 0);
    EXPECT_EQ(t, 99);
    EXPECT_EQ(Vec3_IntersectRayPlane(&t, &origin, &down, &ground, &n), 1);
    // t counts lengths of the direction vector and is not a distance: the ground is 4 below and
    // the direction is 2 long, so t is 2.
    EXPECT_FLOAT_EQ(t, 2.0f);

    // Moving towards: a short step, a step past the target, and coinciding points.
    Vector3d from{0, 0, 0}, to{0, 0, 10};
    ExpectVec(*Vec3_MoveTowards(&out, &from, &to, 4), 0, 0, 4);
    ExpectVec(*Vec3_MoveTowards(&out, &from, &to, 40), 0, 0, 10);
    // Filled with other numbers to show that out is written even when the points coincide and
    // there is no direction to move in.
    out = Vector3d{7, 7, 7};
    ExpectVec(*Vec3_MoveTowards(&out, &to, &to, 4), 0, 0, 10);

    Vector3d value{0, 5, -1}, target{10, 4, 1};
    // Each component moves by at most 1.5 on its own: 0 goes to 1.5, 5 needs only 1 to reach 4,
    // and -1 goes to 0.5. The path is therefore not a straight line to the target.
    ExpectVec(*Math_StepTowards(&out, &value, &target, 1.5f), 1.5f, 4, 0.5f);

    Vector3d axis{0, 2, 0};
    // The axis has length 2, so the function must normalise it. A positive quarter turn about up
    // takes +x to +z and +z to -x, which turns (1, 2, 3) into (-3, 2, 1).
    ExpectVec(*Vec3_RotateAroundAxis(&out, &a, &axis, kHalfPi), -3, 2, 1);

    Vector2d u{3, 4}, v{1, 1}, w;
    EXPECT_FLOAT_EQ(Vec2_Length(&u), 5);
    EXPECT_FLOAT_EQ(Vec2_Distance(&u, &v), std::sqrt(13.0f));
    EXPECT_FLOAT_EQ(Vec2_Dot(&u, &v), 7);
    Vec2_Add(&w, &u, &v);
    EXPECT_EQ(w.x, 4);
    Vec2_Sub(&w, &u, &v);
    EXPECT_EQ(w.y, 3);
    Vec2_Scale(&w, &u, 2);
    EXPECT_EQ(w.x, 6);
    Vec2_Lerp(&w, &u, &v, 0.5f);
    EXPECT_EQ(w.x, 2);
    // Done last because it changes u, which the checks above need at length 5; 3 / 5 gives 0.6.
    Vec2_Normalize(&u);
    EXPECT_FLOAT_EQ(u.x, 0.6f);
}

// Builds a test frame that scales first, then rotates, then moves. The scale stands on the left of
// the product, so it lengthens the three axis rows but leaves the position as given.
Matrix Frame(float angle, const Vector3d& axis, const Vector3d& pos, float scale)
{
    Matrix r, s, out;
    Matrix_FromAxisAngle(&r, &axis, angle, &pos);
    Matrix_Identity(&s);
    s.right.x = s.up.y = s.at.z = scale;
    Matrix_Multiply(&out, &s, &r);
    return out;
}

TEST(Maths, MatrixOperations)
{
    Matrix id;
    Matrix_Identity(&id);
    // Its axis rows have length 2, so its determinant is 2³ = 8, a number used again for the
    // adjoint below.
    const Matrix m = Frame(0.7f, Vector3d{1, 2, 3}, Vector3d{4, -5, 6}, 2.0f);

    Matrix product, inverse;
    Matrix_Multiply(&product, &m, &id);
    ExpectMatrix(product, m);
    // Row vectors: a point goes through a first, then b.
    Matrix move;
    Matrix_Identity(&move);
    move.pos = Vector3d{1, 0, 0};
    Matrix turn;
    Matrix_FromAxisAngle(&turn, &g_upAxis, kHalfPi, nullptr);
    Matrix_Multiply(&product, &move, &turn);
    Vector3d p{0, 0, 0}, q;
    // The origin moves to (1, 0, 0) and is then turned to (0, 0, 1). With the factors swapped, it
    // would stay at the origin during the turn and end at (1, 0, 0).
    ExpectVec(*Matrix_TransformPoint(&q, &p, &product), 0, 0, 1);

    // The frame is scaled by 2, so this inverse has to allow for scale; a plain transpose would
    // leave 4 on the diagonal of the product.
    Matrix_InvertFrame(&inverse, &m);
    Matrix_Multiply(&product, &m, &inverse);
    ExpectMatrix(product, id);
    Matrix_Invert(&inverse, &m);
    // The inverse stands on the left here and on the right above, so both orders of the product
    // are covered.
    Matrix_Multiply(&product, &inverse, &m);
    ExpectMatrix(product, id);
    EXPECT_NEAR(Matrix_Determinant(&m), 8.0f, 1e-4f);

    // A projective fourth column divides by w.
    Matrix projective = id;
    // With these two values w equals z, so the point (2, 4, 2) is divided by 2.
    projective.atW = 1.0f;
    projective.posW = 0.0f;
    Vector3d far{2, 4, 2};
    ExpectVec(*Matrix_TransformPoint(&q, &far, &projective), 1, 2, 1);
    Matrix_Invert(&inverse, &(projective = Frame(0.3f, Vector3d{0, 1, 1}, Vector3d{1, 2, 3}, 1.0f)));
    // The fourth column is no longer 0, 0, 0, 1. An inverse that assumed so would not multiply
    // back to the identity.
    projective.rightW = 0.5f;
    Matrix_Invert(&inverse, &projective);
    Matrix_Multiply(&product, &projective, &inverse);
    ExpectMatrix(product, id);

    Matrix adjoint;
    Matrix_Adjoint(&adjoint, &m);
    Matrix_Multiply(&product, &m, &adjoint);
    // A matrix times its adjoint has the determinant on the diagonal and 0 beside it.
    EXPECT_NEAR(product.right.x, 8.0f, 1e-3f);
    EXPECT_NEAR(product.up.x, 0.0f, 1e-3f);

    Matrix frame;
    Vector3d pos{1, 2, 3}, at{0, 0, 5}, up{0, 3, 1};
    // The at direction wins: it is only normalised, while up loses its part along at, going from
    // (0, 3, 1) to (0, 1, 0). Right is then up cross at.
    Matrix_FromPosAtUp(&frame, &pos, &at, &up);
    ExpectVec(frame.at, 0, 0, 1);
    ExpectVec(frame.up, 0, 1, 0);
    ExpectVec(frame.right, 1, 0, 0);
    ExpectVec(frame.pos, 1, 2, 3);
    EXPECT_EQ(frame.posW, 1.0f);

    Vector3d gotAt, gotUp;
    Matrix_GetAtUp(&m, &gotAt, &gotUp);
    // The rows of m have length 2, so unit length here shows that the getter normalises.
    EXPECT_NEAR(Vec3_Length(&gotAt), 1.0f, 1e-5f);
    Matrix copy;
    Matrix_Copy(&copy, &m);
    ExpectMatrix(copy, m);
    EXPECT_EQ(static_cast<void*>(Matrix_GetRight(&copy)), static_cast<void*>(&copy));
    // At starts 8 floats in, after two rows of four, which is the layout ExpectMatrix depends on.
    EXPECT_EQ(reinterpret_cast<float*>(Matrix_GetAt(&copy)), reinterpret_cast<float*>(&copy) + 8);
}

TEST(Maths, QuaternionFromMatrix)
{
    struct Case
    {
        Vector3d axis;
        float angle;
    };
    // Small and large turns reach both branches (positive and negative trace).
    const Case cases[] = {{{0, 1, 0}, 0.5f}, {{1, 0, 0}, 3.0f}, {{0, 1, 0}, 3.0f}, {{0, 0, 1}, 3.0f}, {{1, 1, 0}, 2.5f}};
    for (const Case& c : cases)
    {
        Matrix m;
        Matrix_FromAxisAngle(&m, &c.axis, c.angle, nullptr);
        Quaternion q;
        Quat_FromMatrix(&q, &m);
        Vector3d n = c.axis;
        Vec3_Normalize(&n);
        // For row vectors the matrix is the transpose of the usual rotation, so the
        // quaternion is (-axis · sin(angle / 2), cos(angle / 2)), up to sign.
        const float s = -std::sin(c.angle / 2), w = std::cos(c.angle / 2);
        // q and -q are the same rotation. A negative dot product means the other one of the pair
        // came out, so the expected values are negated before comparing.
        const float sign = (q.w * w + q.x * n.x * s + q.y * n.y * s + q.z * n.z * s) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(q.w, sign * w, 1e-4f) << c.angle;
        EXPECT_NEAR(q.x, sign * n.x * s, 1e-4f) << c.angle;
        EXPECT_NEAR(q.y, sign * n.y * s, 1e-4f) << c.angle;
        EXPECT_NEAR(q.z, sign * n.z * s, 1e-4f) << c.angle;
    }
}
} // namespace
