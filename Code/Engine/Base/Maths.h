// Small float helpers for geometry: random numbers, 2- and 3-vectors, 4 by 4
// matrices in the graphics kit's row layout, a quaternion conversion, angles
// and headings about the up axis, interpolation, containment tests and packed
// colours. Results go through the output pointer given first, unless a scalar
// is returned. Angles are radians unless a flag says degrees.
#pragma once

#include <cstdint>

struct Vector2d
{
    float x;
    float y;
};

// The world's up axis is +y; headings turn about it.
struct Vector3d
{
    float x;
    float y;
    float z;
};

extern const Vector3d g_upAxis; // (0, 1, 0)

// Rows right, up, at (forward) and position; a point p maps to p·M, the
// fourth column (the W fields) giving w.
struct Matrix
{
    Vector3d right;
    float rightW;
    Vector3d up;
    float upW;
    Vector3d at;
    float atW;
    Vector3d pos;
    float posW;
};

struct Quaternion
{
    float x;
    float y;
    float z;
    float w;
};

// Alpha in bits 24 to 31, red 16 to 23, green 8 to 15, blue 0 to 7.
typedef uint32_t Colour;

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kThreeHalfPi = 4.712389f;
constexpr float kTwoPi = 6.2831855f;

// Random numbers from the graphics kit's generator.
float Math_RandomSigned(); // -1 to 0.9999 in steps of 0.0001
Vector3d* Math_RandomVector(Vector3d* out);
float Math_RandomRange(float a, float b); // a up to, not including, b

Vector3d* Vec3_Add(Vector3d* out, const Vector3d* a, const Vector3d* b);
Vector3d* Vec3_Sub(Vector3d* out, const Vector3d* a, const Vector3d* b);
Vector3d* Vec3_Scale(Vector3d* out, const Vector3d* v, float s);
float Vec3_Dot(const Vector3d* a, const Vector3d* b);
// out must differ from a and b.
Vector3d* Vec3_Cross(Vector3d* out, const Vector3d* a, const Vector3d* b);
float Vec3_LengthSq(const Vector3d* v);
float Vec3_DistanceSq(const Vector3d* a, const Vector3d* b);
float Vec3_Length(const Vector3d* v);
float Vec3_Distance(const Vector3d* a, const Vector3d* b);
// Normalises v in place; returns the former length. A zero vector stays zero.
float Vec3_Normalize(Vector3d* v);
Vector3d* Vec3_Lerp(Vector3d* out, const Vector3d* a, const Vector3d* b, float t);
// unit((b - a) x (c - b)).
Vector3d* Vec3_TriangleNormal(Vector3d* out, const Vector3d* a, const Vector3d* b, const Vector3d* c);
// 1 and the ray parameter in *t, or 0 (t untouched) when the ray runs along the plane.
int Vec3_IntersectRayPlane(float* t, const Vector3d* origin, const Vector3d* direction, const Vector3d* planePoint,
                           const Vector3d* planeNormal);
// Signed distance for a unit normal; -1 for a zero normal.
float Vec3_PlaneDistance(const Vector3d* point, const Vector3d* planePoint, const Vector3d* normal);
// from moved towards to by at most maxStep; to itself when the points coincide.
Vector3d* Vec3_MoveTowards(Vector3d* out, const Vector3d* from, const Vector3d* to, float maxStep);
Vector3d* Vec3_RotateAroundAxis(Vector3d* out, const Vector3d* point, const Vector3d* axis, float angle);
// Distance from point to the segment a-b, and the segment's closest point.
float Vec3_DistanceToSegment(const Vector3d* point, const Vector3d* a, const Vector3d* b, Vector3d* closest);

Vector2d* Vec2_Add(Vector2d* out, const Vector2d* a, const Vector2d* b);
Vector2d* Vec2_Sub(Vector2d* out, const Vector2d* a, const Vector2d* b);
Vector2d* Vec2_Scale(Vector2d* out, const Vector2d* v, float s);
float Vec2_Dot(const Vector2d* a, const Vector2d* b);
float Vec2_Length(const Vector2d* v);
float Vec2_Distance(const Vector2d* a, const Vector2d* b);
Vector2d* Vec2_Lerp(Vector2d* out, const Vector2d* a, const Vector2d* b, float t);
Vector2d* Vec2_Normalize(Vector2d* v);

float Math_Lerp(float a, float b, float t);
float Math_Unlerp(float a, float b, float x);
float Math_Pow(float x, float y);
// value moved towards target by |step|, or target when it is closer.
float Math_Approach(float value, float target, float step);
// Math_Approach on each component.
Vector3d* Math_StepTowards(Vector3d* out, const Vector3d* value, const Vector3d* target, float step);
float Math_AngleDifference(float a, float b, int isSigned, int radians);
// From +z towards +x, 0 to 2π, from x and z only.
float Math_HeadingFromVector(const Vector3d* v);
float Math_AngleFromUp(const Vector3d* v);
// Heading of v seen from a frame turned by angle about the up axis; 0 without v.
float Math_RelativeHeading(float angle, const Vector3d* v);
float Math_Determinant3x3(float a1, float a2, float a3, float b1, float b2, float b3, float c1, float c2, float c3);
// Axis A goes with the size's z, B with its y, C with its x.
int Math_PointInBox(const Vector3d* point, const Vector3d* centre, const Vector3d* size, const Vector3d* axisA,
                    const Vector3d* axisB, const Vector3d* axisC);
int Math_SphereHitsBox(const Vector3d* centre, float radius, const Vector3d* boxCentre, const Vector3d* size,
                       const Vector3d* axisA, const Vector3d* axisB, const Vector3d* axisC);

void Matrix_Identity(Matrix* m);
void Matrix_Copy(Matrix* dst, const Matrix* src);
// a first, then b; out must differ from a and b.
Matrix* Matrix_Multiply(Matrix* out, const Matrix* a, const Matrix* b);
// Through the full matrix, divided by w.
Vector3d* Matrix_TransformPoint(Vector3d* out, const Vector3d* point, const Matrix* m);
// Inverse of a frame whose 3 by 3 block may carry scale.
void Matrix_InvertFrame(Matrix* out, const Matrix* m);
float Matrix_Determinant(const Matrix* m);
void Matrix_Adjoint(Matrix* out, const Matrix* m);
void Matrix_Invert(Matrix* out, const Matrix* m);
// Rotation about the axis (normalised here), at the position or the origin.
void Matrix_FromAxisAngle(Matrix* out, const Vector3d* axis, float angle, const Vector3d* position);
void Matrix_FromPosAtUp(Matrix* out, const Vector3d* position, const Vector3d* at, const Vector3d* up);
void Matrix_GetAtUp(const Matrix* m, Vector3d* at, Vector3d* up);
Vector3d* Matrix_GetRight(Matrix* m);
Vector3d* Matrix_GetAt(Matrix* m);
void Quat_FromMatrix(Quaternion* out, const Matrix* m);

Colour Colour_Pack(uint8_t a, uint8_t r, uint8_t g, uint8_t b);
Colour Colour_PackRGB(uint8_t r, uint8_t g, uint8_t b);
// Each value clamped to 0..1, times 255, truncated.
Colour Colour_PackFloats(float a, float r, float g, float b);
Colour Colour_PackFloatsRGB(float r, float g, float b);
// From red, green, blue, alpha floats.
Colour Colour_PackFloatArray(const float rgba[4]);
uint8_t Colour_GetAlpha(Colour c);
uint8_t Colour_GetRed(Colour c);
uint8_t Colour_GetGreen(Colour c);
uint8_t Colour_GetBlue(Colour c);
// Writes red, green, blue, alpha, each 0..1.
void Colour_Unpack(Colour c, float rgba[4]);
// All four channels, alpha too.
Colour Colour_Scale(Colour c, float factor);
