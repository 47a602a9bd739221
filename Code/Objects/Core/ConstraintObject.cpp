/*
 * Ties the body of a parent node's object to a fixed place in the world, by a ball joint or a
 * hinge, and keeps that body awake. A constructor relies on a current scene node: CreateData finds
 * the parent through it and makes the constraint, the constructor sets it up from the shared
 * values, and only then does it join the world. Later callbacks get their data through a type
 * check and do nothing when construction failed. The parent is not owned, so its serial is tested
 * before its body or constraint is used.
 */
#include "Objects/Core/ConstraintObject.h"

#include "Engine/Base/Memory.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Graph/Node.h"

namespace
{
constexpr float kTwoPi = 6.2831854820251465f;

// The type data starts zeroed, so taken stays 0 until a pose has been stored and a restore before
// that moves nothing.
struct Restore
{
    uint32_t taken;
    Vector3d position;
    Vector3d up;
    Vector3d forward;
};

struct Point2PointData
{
    KhConstraint* constraint;
    GameObject* parent;
    uint32_t parentSerial; // the parent's body takes the constraint with it
    float velocityDamping; // fraction taken off both velocities each update
    Restore restore;
};

struct HingeData
{
    KhConstraint* constraint;
    GameObject* parent;
    uint32_t parentSerial;
    // An angular velocity in world axes, fixed at construction and written to the parent's body on
    // each update while spinning is set.
    Vector3d spin;
    uint32_t spinning;
    Restore restore;
};

void Point2Point_Constructor(GameObject* object, void* shared, uintptr_t);
void Hinge_Constructor(GameObject* object, void* shared, uintptr_t);

// The type is checked before the cast, since typeData of an object of another type has a different
// layout. Null also stands for a construction that failed.
Point2PointData* PointData(GameObject* object)
{
    return Point2Point_IsType(object) ? static_cast<Point2PointData*>(object->typeData) : nullptr;
}

HingeData* HingeDataOf(GameObject* object)
{
    return Hinge_IsType(object) ? static_cast<HingeData*>(object->typeData) : nullptr;
}

// The physics object of the parent of the scene node being turned into an object.
GameObject* ParentObject()
{
    Node* node = ObjectDefs_GetCurrentNode();
    Node* parentNode = node ? Node_GetParent(node) : nullptr;
    auto* parent = parentNode ? static_cast<GameObject*>(parentNode->userData) : nullptr;
    // A parent without a body counts as none, because there would be nothing to constrain.
    return parent && parent->body ? parent : nullptr;
}

// The type data with its constraint on the parent's body, none without a
// physical parent.
template <typename Data>
Data* CreateData(GameObject* object, int32_t type)
{
    // Clearing it first matters on the early returns below: a clone that kept the pointer would
    // later free its source's data in its destructor.
    object->typeData = nullptr; // a clone's is its source's
    GameObject* parent = ParentObject();
    KhWorld* world = Objects_GetWorld();
    if (!parent || !world)
        return nullptr;
    // The null second body makes the world the other end of the constraint. It is not added to the
    // world yet, so the constructor can still set it up.
    KhConstraint* constraint = KhConstraint_Create(world, parent->body, nullptr, type);
    auto* data = static_cast<Data*>(Mem_Calloc(sizeof(Data), alignof(Data)));
    // Either both parts exist or neither is kept, and typeData stays null, which makes the
    // object's later callbacks do nothing.
    if (!constraint || !data)
    {
        if (constraint)
            KhConstraint_Destroy(world, constraint);
        Mem_Free(data);
        return nullptr;
    }
    data->constraint = constraint;
    data->parent = parent;
    // The serial tells this parent from a later object at the same address. Without it, the stored
    // pointer could not be tested once the parent is gone.
    data->parentSerial = parent->serial;
    object->typeData = data;
    return data;
}

template <typename Data>
void DestroyData(GameObject* object, Data* data)
{
    if (!data)
        return;
    KhWorld* world = Objects_GetWorld();
    // Once the parent has died, its body has taken the constraint along, and the stored pointer
    // must not be used again. Only the type data is freed then.
    if (world && Object_IsAlive(data->parent, data->parentSerial))
    {
        KhWorld_RemoveConstraint(world, data->constraint);
        KhConstraint_Destroy(world, data->constraint);
    }
    Mem_Free(data);
    object->typeData = nullptr;
}

void TakeRestore(GameObject* object, Restore* restore)
{
    Object_GetPosition(object, &restore->position, &restore->up, &restore->forward);
    restore->taken = 1;
}

void PutBack(GameObject* object, const Restore* restore)
{
    if (restore->taken)
        Object_SetPosition(object, &restore->position, &restore->up, &restore->forward);
}

// Without shared values the constructors read zeros, so they need no null test of their own. For a
// hinge this means no limits, spin, motor, damping or strength are set.
const float* Floats(void* shared)
{
    static const float none[kSharedValueCount] = {};
    return shared ? static_cast<ObjectSharedValues*>(shared)->floats : none;
}

void Point2Point_Update(GameObject* object, void*, uintptr_t)
{
    Point2PointData* data = PointData(object);
    if (!data || !Object_IsAlive(data->parent, data->parentSerial))
        return;
    // The constraint acts on a body that physics might otherwise let come to rest, so it is woken
    // on each update.
    KhRigidBody_SetActive(data->parent->body, 1);
    KhRigidBody_ScaleVelocities(data->parent->body, data->velocityDamping);
}

void Point2Point_Constructor(GameObject* object, void* shared, uintptr_t)
{
    auto* data = CreateData<Point2PointData>(object, kKhConstraintBall);
    if (!data)
        return;
    KhWorld* world = Objects_GetWorld();
    KhConstraint* constraint = data->constraint;
    Vector3d pivot;
    // The pivot is the node's world position at this moment. The node is surely there, since
    // CreateData succeeds only with a current node.
    Node_GetWorldPosition(ObjectDefs_GetCurrentNode(), &pivot);
    KhConstraint_SetPivot(constraint, &pivot);
    const float* values = Floats(shared);
    KhConstraint_SetStrength(constraint, values[0]);
    KhConstraint_SetDamping(constraint, values[1]);
    data->velocityDamping = values[2];
    KhWorld_AddConstraint(world, constraint, 0);
    // Set only after everything has succeeded. The hinge constructor sets no update callback
    // itself; its update function is reached by its registered name.
    object->callbacks.update = Point2Point_Update;
}

void Point2Point_Destructor(GameObject* object, void*, uintptr_t)
{
    DestroyData(object, PointData(object));
}

void Point2Point_Restore(GameObject* object, void*, uintptr_t)
{
    if (Point2PointData* data = PointData(object))
        PutBack(object, &data->restore);
}

void Point2Point_SetupRestoreValues(GameObject* object, void*, uintptr_t)
{
    if (Point2PointData* data = PointData(object))
        TakeRestore(object, &data->restore);
}

void Hinge_Constructor(GameObject* object, void* shared, uintptr_t)
{
    auto* data = CreateData<HingeData>(object, kKhConstraintHinge);
    if (!data)
        return;
    KhWorld* world = Objects_GetWorld();
    KhConstraint* constraint = data->constraint;
    Node* node = ObjectDefs_GetCurrentNode();
    Vector3d pivot, forward, up;
    Node_GetWorldPosition(node, &pivot);
    Node_GetWorldOrientation(node, &forward, &up);
    KhConstraint_SetHingeAxis(constraint, &pivot, &forward);
    const float* values = Floats(shared);
    // Two zeros leave the hinge free to turn all the way round. The angles are in degrees, so 90
    // becomes 1.5708 radians, and the second value is passed before the first.
    if (values[0] != 0.0f || values[1] != 0.0f)
        KhConstraint_SetHingeLimits(constraint, values[1] * kTwoPi / 360.0f, values[0] * kTwoPi / 360.0f);
    if (values[2] != 0.0f)
    {
        // The forward axis is scaled once, here, so the spin keeps this world axis even if the
        // node is turned later.
        Vec3_Scale(&data->spin, &forward, values[2]);
        data->spinning = 1;
    }
    // Zero or a negative value leaves the constraint as it was created. The point-to-point
    // constructor, in contrast, always sets its strength and damping.
    if (values[3] > 0.0f)
        KhConstraint_SetHingeMotor(constraint, values[3]);
    if (values[4] > 0.0f)
        KhConstraint_SetDamping(constraint, values[4]);
    if (values[5] > 0.0f)
        KhConstraint_SetStrength(constraint, values[5]);
    KhWorld_AddConstraint(world, constraint, 0);
}

void Hinge_Destructor(GameObject* object, void*, uintptr_t)
{
    DestroyData(object, HingeDataOf(object));
}

void Hinge_Update(GameObject* object, void*, uintptr_t)
{
    HingeData* data = HingeDataOf(object);
    if (!data || !Object_IsAlive(data->parent, data->parentSerial))
        return;
    // This replaces the body's whole angular velocity, so turning gained from collisions or other
    // forces is lost on each update.
    if (data->spinning)
        KhRigidBody_SetAngularVelocity(data->parent->body, &data->spin);
    KhRigidBody_SetActive(data->parent->body, 1);
}

// Does nothing, but gives the name registered below a function to refer to.
void Hinge_Collision(GameObject*, void*, uintptr_t)
{
}

void Hinge_Restore(GameObject* object, void*, uintptr_t)
{
    if (HingeData* data = HingeDataOf(object))
        PutBack(object, &data->restore);
}

void Hinge_SetupRestoreValues(GameObject* object, void*, uintptr_t)
{
    if (HingeData* data = HingeDataOf(object))
        TakeRestore(object, &data->restore);
}
} // namespace

void Point2Point_Register()
{
    NamedCallbacks_Register("Point2Point_Constructor", &Point2Point_Constructor);
    NamedCallbacks_Register("Point2Point_Destructor", &Point2Point_Destructor);
    NamedCallbacks_Register("Point2Point_Update", &Point2Point_Update);
    NamedCallbacks_Register("Point2Point_Restore", &Point2Point_Restore);
    NamedCallbacks_Register("Point2Point_SetupRestoreValues", &Point2Point_SetupRestoreValues);
}

void Hinge_Register()
{
    NamedCallbacks_Register("Hinge_Constructor", &Hinge_Constructor);
    NamedCallbacks_Register("Hinge_Destructor", &Hinge_Destructor);
    NamedCallbacks_Register("Hinge_Update", &Hinge_Update);
    NamedCallbacks_Register("Hinge_Collision", &Hinge_Collision);
    NamedCallbacks_Register("Hinge_Restore", &Hinge_Restore);
    NamedCallbacks_Register("Hinge_SetupRestoreValues", &Hinge_SetupRestoreValues);
}

// The constructor callback serves as the type's mark, so an object whose constructor callback is
// replaced stops being recognised and its data is no longer reached or freed.
int Point2Point_IsType(const GameObject* object)
{
    return object && object->callbacks.constructor == Point2Point_Constructor;
}

int Hinge_IsType(const GameObject* object)
{
    return object && object->callbacks.constructor == Hinge_Constructor;
}
