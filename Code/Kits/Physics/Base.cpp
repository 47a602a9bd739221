// The kit's memory functions and rotation conversions.
#include "Kits/Physics/KitInternal.h"

#include <cstdlib>

namespace Havok
{
namespace
{
AllocFn s_alloc;
FreeFn s_free;

void* BulletAlloc(size_t size, int alignment)
{
    return s_alloc(size, alignment < 16 ? 16 : size_t(alignment));
}

void BulletFree(void* block)
{
    if (block)
        s_free(block);
}
} // namespace

void SetMemoryFunctions(AllocFn alloc, FreeFn release)
{
    s_alloc = alloc;
    s_free = release;
    if (alloc && release)
        btAlignedAllocSetCustomAligned(BulletAlloc, BulletFree);
    else
        btAlignedAllocSetCustomAligned(nullptr, nullptr);
}

void* Alloc(size_t size)
{
    return btAlignedAlloc(size, 16);
}

void Free(void* block)
{
    if (block)
        btAlignedFree(block);
}

void Rotation_FromMatrix(Quaternion* out, const Vector rows[3])
{
    // Rows are the images of the local axes: Bullet's basis has them as columns.
    btMatrix3x3 basis(rows[0].x, rows[1].x, rows[2].x, rows[0].y, rows[1].y, rows[2].y, rows[0].z, rows[1].z,
                      rows[2].z);
    btQuaternion q;
    basis.getRotation(q);
    *out = FromBt(q);
}

void Rotation_ToMatrix(const Quaternion* q, Vector rows[3])
{
    btMatrix3x3 basis(ToBt(*q));
    for (int i = 0; i < 3; ++i)
        rows[i] = FromBt(basis.getColumn(i));
}
} // namespace Havok
