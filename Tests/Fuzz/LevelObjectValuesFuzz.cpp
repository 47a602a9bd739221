// Shared values of any bytes under the generic and ground constructors, on a
// movable or a fixed body as the first byte says: each object is made,
// knocked, hit by a missile, run for a few seconds and reset, its place and
// the ground's factors staying numbers, and goes with nothing left behind.
#include "Engine/Base/Pool.h"
#include "Game/LevelObjects/GenericObject.h"
#include "Game/LevelObjects/Ground.h"
#include "LevelFuzz.h"

#include <cmath>
#include <cstring>

namespace
{
bool Finite(const Vector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Answers yes for every object, so the ground passed to GenericObject_Collision counts as a
// missile.
uint32_t AnyMissile(const GameObject*)
{
    return 1;
}

// A mass above zero also marks the object active. The values are passed by pointer, so the caller
// keeps them in place until the objects are destroyed.
GameObject* Make(Pool* pool, ObjectFn constructor, ObjectFn destructor, ObjectFn update, ObjectFn collision,
                 float mass, ObjectSharedValues* values)
{
    ObjectDef def{};
    std::strcpy(def.name, "Fuzz");
    def.physicalModel = "SPHERE 0.5";
    def.mass = mass;
    def.active = mass > 0.0f;
    def.sharedValues = values;
    def.callbacks.constructor = constructor;
    def.callbacks.destructor = destructor;
    def.callbacks.update = update;
    def.callbacks.collision = collision;
    return Object_Create(pool, &def);
}
} // namespace

// One set of values drives both a prop, whose mass the first byte picks, and a ground, whose mass
// is zero. The pool count is taken before either is made and compared after both are destroyed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Level& level = fuzz::StartLevel();
    const int32_t before = Pool_GetCount(level.pool);
    ObjectSharedValues values{};
    // The first byte is the mode, so a 5-byte input copies 4 bytes and the remaining values stay
    // zero. Input beyond the structure's size is ignored.
    const size_t taken = size > 1 ? std::min(size - 1, sizeof values) : 0;
    std::memcpy(&values, data + (size ? 1 : 0), taken);
    // An odd first byte gives a fixed body of mass 0. An even one, or an empty input, gives a
    // movable body of mass 2.
    const float mass = size && (data[0] & 1) ? 0.0f : 2.0f;
    GenericObject_SetMissileTest(AnyMissile);

    GameObject* prop = Make(level.pool, GenericObject_Constructor, GenericObject_Destructor, GenericObject_Update,
                            GenericObject_Collision, mass, &values);
    GameObject* ground =
        Make(level.pool, Ground_Constructor, Ground_Destructor, Ground_Update, Ground_Collision, 0.0f, &values);
    fuzz::Check(prop && ground);
    fuzz::Check(GenericObject_IsGenericObject(prop) && Ground_IsGround(ground));
    // Type data must exist exactly when the prop is movable.
    fuzz::Check((prop->typeData != nullptr) == (mass > 0.0f));

    const float speed = Ground_GetSpeedFactor(ground), drag = Ground_GetDragFactor(ground);
    // The factors must be finite and above zero even when the bytes form a NaN, an infinity or a
    // negative float.
    fuzz::Check(std::isfinite(speed) && speed > 0.0f && std::isfinite(drag) && drag > 0.0f);
    uint32_t effects[3];
    Ground_GetEffectValues(ground, &effects[0], &effects[1], &effects[2]);
    // The kind and the third effect value must come back bit for bit from the first and sixth
    // unsigned values.
    fuzz::Check(Ground_GetKind(ground) == values.unsigneds[0] && effects[2] == values.unsigneds[5]);

    if (prop->body && mass > 0.0f)
    {
        const Vector3d knock = {3.0f, 1.0f, 0.0f};
        KhRigidBody_SetActive(prop->body, 1);
        KhRigidBody_SetLinearVelocity(prop->body, &knock);
    }
    float dt = 0.05f;
    for (int frame = 0; frame < 40; ++frame)
    {
        // The hit is made by a direct call, so it happens whether or not the bodies ever touch in
        // the simulation.
        if (frame == 5)
            GenericObject_Collision(prop, ground, 0);
        // Forty steps of 0.05 make two seconds of simulated time.
        Objects_UpdatePool(level.pool, dt);
        KhWorld_Step(level.world, dt);
    }
    GenericObject_Reset(prop);
    Vector3d p;
    Object_GetPosition(prop, &p, nullptr, nullptr);
    fuzz::Check(Finite(p));

    Object_Destroy(prop);
    Object_Destroy(ground);
    // The missile test outlives the objects, so it is cleared here rather than left set after the
    // run.
    GenericObject_SetMissileTest(nullptr);
    fuzz::Check(Pool_GetCount(level.pool) == before);
    return 0;
}
