#include "Objects/Physics/Physics.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // Geometry records stay with their world: a fresh world now and then keeps memory flat.
    static KhWorld* world;
    static int runs;
    if (!world || ++runs % 256 == 0)
    {
        if (world)
            KhWorld_Destroy(world);
        KhPhysics_Init();
        const uint32_t sizes[kKhSizeCount] = {32, 32, 32, 1};
        world = KhWorld_Create(sizes);
    }
    KhRigidBody* body = KhRigidBody_ReadCacheBytes(bytes, size, world);
    if (body)
    {
        const Vector3d origin = {0, 0, 0};
        KhWorld_AddRigidBody(world, body, &origin, nullptr, nullptr);
        KhWorld_Step(world, 0.02f);
        KhRigidBody_Destroy(world, body);
    }
    return 0;
}
