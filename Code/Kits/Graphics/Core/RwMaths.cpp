/*
 * Does the vector and matrix arithmetic of the kit and draws its random numbers. Matrices are
 * applied to row vectors, so a product applies its left operand first, and the position row acts
 * as a point while the other three act as directions. Results that could overlap their inputs are
 * built from copies or in a local first. The generator's state is shared by the whole program, so
 * each draw moves the sequence on for every caller.
 */
#include "Kits/Graphics/Core/RwMaths.h"

#include <cmath>

namespace
{
// xorshift128+, seeded through splitmix64; the same seed gives the same draws.
uint64_t g_state[2] = {0x9E3779B97F4A7C15ull, 0xD1B54A32D192ED03ull};

uint64_t SplitMix(uint64_t& x)
{
    // Advances the caller's x, so two calls in a row give two different words.
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

bool Near(RwReal value, RwReal target)
{
    return std::fabs(value - target) < 1e-4f;
}

RwReal Dot(const RwV3d& a, const RwV3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

RwReal RwV3dLength(const RwV3d* v)
{
    return std::sqrt(Dot(*v, *v));
}

RwReal RwV3dNormalize(RwV3d* out, const RwV3d* in)
{
    // The length is taken before out is written, so out may be in. For (3, 0, 4) it returns 5 and
    // writes (0.6, 0, 0.8).
    const RwReal length = RwV3dLength(in);
    if (length == 0.0f)
    {
        *out = RwV3d{0.0f, 0.0f, 0.0f};
        return 0.0f;
    }
    const RwReal scale = 1.0f / length;
    *out = RwV3d{in->x * scale, in->y * scale, in->z * scale};
    return length;
}

void RwMatrixSetIdentity(RwMatrix* matrix)
{
    *matrix = RwMatrix{};
    matrix->right.x = matrix->up.y = matrix->at.z = 1.0f;
    matrix->flags = rwMATRIXTYPEORTHOGONAL | rwMATRIXTYPENORMAL | rwMATRIXINTERNALIDENTITY;
}

RwMatrix* RwMatrixUpdate(RwMatrix* matrix)
{
    matrix->flags = 0;
    return matrix;
}

RwMatrix* RwMatrixOptimize(RwMatrix* matrix)
{
    const RwV3d& r = matrix->right;
    const RwV3d& u = matrix->up;
    const RwV3d& a = matrix->at;
    RwUInt32 flags = 0;
    if (Near(Dot(r, u), 0.0f) && Near(Dot(u, a), 0.0f) && Near(Dot(a, r), 0.0f))
    {
        flags |= rwMATRIXTYPEORTHOGONAL;
        // Unit length is tested only for orthogonal rows, so the normal flag does not appear
        // alone. Rows along the axes with length 2 have squares of 4 and get just the orthogonal
        // flag.
        if (Near(Dot(r, r), 1.0f) && Near(Dot(u, u), 1.0f) && Near(Dot(a, a), 1.0f))
            flags |= rwMATRIXTYPENORMAL;
    }
    matrix->flags = flags;
    return matrix;
}

RwMatrix* RwMatrixMultiply(RwMatrix* out, const RwMatrix* a, const RwMatrix* b)
{
    // The weight w decides whether b's position is added: 0 for the three directions, 1 for the
    // position row.
    const auto row = [b](const RwV3d& v, RwReal w) {
        return RwV3d{v.x * b->right.x + v.y * b->up.x + v.z * b->at.x + w * b->pos.x,
                     v.x * b->right.y + v.y * b->up.y + v.z * b->at.y + w * b->pos.y,
                     v.x * b->right.z + v.y * b->up.z + v.z * b->at.z + w * b->pos.z};
    };
    // Zeroed, so the product carries no type flags, even from two identities; RwMatrixOptimize can
    // work them out.
    RwMatrix m{};
    m.right = row(a->right, 0.0f);
    m.up = row(a->up, 0.0f);
    m.at = row(a->at, 0.0f);
    m.pos = row(a->pos, 1.0f);
    *out = m;
    return out;
}

RwMatrix* RwMatrixInvert(RwMatrix* out, const RwMatrix* in)
{
    const RwV3d r = in->right, u = in->up, a = in->at, p = in->pos;
    // Rows of the inverse 3 by 3 block: cofactors over the determinant.
    const RwV3d c0{u.y * a.z - u.z * a.y, r.z * a.y - r.y * a.z, r.y * u.z - r.z * u.y};
    const RwV3d c1{u.z * a.x - u.x * a.z, r.x * a.z - r.z * a.x, r.z * u.x - r.x * u.z};
    const RwV3d c2{u.x * a.y - u.y * a.x, r.y * a.x - r.x * a.y, r.x * u.y - r.y * u.x};
    const RwReal det = r.x * c0.x + r.y * c1.x + r.z * c2.x;
    // A block with no inverse gives k = 0 and so a result of zeros instead of a division by zero.
    // For a uniform scale of 2 the determinant is 8 and each diagonal cofactor 4, so the diagonal
    // becomes 0.5.
    const RwReal k = det != 0.0f ? 1.0f / det : 0.0f;
    RwMatrix m{};
    m.right = RwV3d{c0.x * k, c0.y * k, c0.z * k};
    m.up = RwV3d{c1.x * k, c1.y * k, c1.z * k};
    m.at = RwV3d{c2.x * k, c2.y * k, c2.z * k};
    // Uses the finished inverse rows, so it must follow them: with that scale of 2, a position of
    // (6, 0, 0) becomes -3 in x.
    m.pos = RwV3d{-(p.x * m.right.x + p.y * m.up.x + p.z * m.at.x),
                  -(p.x * m.right.y + p.y * m.up.y + p.z * m.at.y),
                  -(p.x * m.right.z + p.y * m.up.z + p.z * m.at.z)};
    *out = m;
    return out;
}

RwV3d* RwV3dTransformPoint(RwV3d* out, const RwV3d* point, const RwMatrix* matrix)
{
    const RwV3d v = *point;
    *out = RwV3d{v.x * matrix->right.x + v.y * matrix->up.x + v.z * matrix->at.x + matrix->pos.x,
                 v.x * matrix->right.y + v.y * matrix->up.y + v.z * matrix->at.y + matrix->pos.y,
                 v.x * matrix->right.z + v.y * matrix->up.z + v.z * matrix->at.z + matrix->pos.z};
    return out;
}

RwUInt32 RpRandom()
{
    uint64_t s1 = g_state[0];
    const uint64_t s0 = g_state[1];
    g_state[0] = s0;
    s1 ^= s1 << 23;
    g_state[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    // The draw is the upper half of the 64-bit sum of the two state words.
    return static_cast<RwUInt32>((g_state[1] + s0) >> 32);
}

void RpRandomSeed(RwUInt32 seed)
{
    uint64_t x = seed;
    // The two words always differ, because SplitMix maps different inputs to different outputs.
    // They are thus never both zero, a state from which the generator would give zeros for ever.
    g_state[0] = SplitMix(x);
    g_state[1] = SplitMix(x);
}
