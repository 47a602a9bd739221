/*
 * Checks the hinge and pin objects that tie a physics body down, from the definition file through
 * to the kit's own constraint. The fixture registers the constructors and writes small definition
 * files that name them; the tests then build scene nodes and turn them into objects, parent first,
 * because a constraint is made for the physics object found above its node. Results are read from
 * the kit constraint or from the door's velocities after an update. Later tests cover a missing
 * parent, clones and a parent that is destroyed first.
 */
#include "../ObjectsFixture.h"

#include "Engine/Base/Pool.h"
#include "Kits/Physics/Havok.h"
#include "Objects/Core/ConstraintObject.h"

#include <cmath>

namespace
{
class ConstraintObjectTest : public test::ObjectsTest
{
  protected:
    Node* scene = nullptr;
    const char* const directories[2] = {"Objects", nullptr};

    void SetUp() override
    {
        ObjectsTest::SetUp();
        // Definition files refer to their functions by name, so the names have to be registered
        // before a file that uses them is loaded.
        Point2Point_Register();
        Hinge_Register();
        WriteDefinition("Objects\\Door.cfg", "PhysicalModel = SPHERE 0.5\nMass = 1\nActive = true\n"
                                             "Constructor = Door_Constructor\n");
        // FPVal0 and FPVal1 are the limits in degrees, FPVal2 the spin in radians a second and
        // FPVal3 the motor value. Still.cfg leaves all four out to get a hinge without limits,
        // motor or spin.
        WriteDefinition("Objects\\Hinge.cfg", "Constructor = Hinge_Constructor\nDestructor = Hinge_Destructor\n"
                                              "Update = Hinge_Update\n"
                                              "FPVal0 = -45\nFPVal1 = 45\nFPVal2 = 2\nFPVal3 = 5\n");
        WriteDefinition("Objects\\Still.cfg", "Constructor = Hinge_Constructor\nDestructor = Hinge_Destructor\n"
                                              "Update = Hinge_Update\n");
        WriteDefinition("Objects\\Pin.cfg", "Constructor = Point2Point_Constructor\n"
                                            "Destructor = Point2Point_Destructor\nFPVal0 = 0.5\nFPVal2 = 0.1\n");
        NamedCallbacks_Register("Door_Constructor", &PlaceDoor);
        scene = Node_Create(nullptr);
    }

    void TearDown() override
    {
        Node_Destroy(&scene);
        ObjectsTest::TearDown();
    }

    // Puts the new door at the node it is being made for. The pin test relies on this: it measures
    // from a pivot worked out from the door node's place.
    static void PlaceDoor(GameObject* object, void*, uintptr_t)
    {
        ObjectDefs_PlaceAtCurrentNode(object);
    }

    Node* SceneNode(Node* parent, const char* name, Vector3d at)
    {
        Node* node = Node_Create(parent);
        Node_SetName(node, name);
        Node_SetPosition(node, &at);
        return node;
    }

    // A door with one constraint child; returns the child's object.
    GameObject* DoorWith(const char* child, GameObject** door)
    {
        // The door's object is made before the child's, because the child's constructor looks for
        // a physics object above its node and makes no constraint if there is none.
        Node* doorNode = SceneNode(scene, "Door_01", {0, 2, 0});
        Node* childNode = SceneNode(doorNode, child, {1, 0, 0});
        *door = ObjectDefs_CreateForNode(doorNode, directories, pool);
        return ObjectDefs_CreateForNode(childNode, directories, pool);
    }

    // Reads typeData as the address of a constraint pointer, hence the extra dereference. typeData
    // must not be null, so the tests assert that before calling this.
    static const Havok::Constraint* KitOf(const GameObject* object)
    {
        auto* constraint = *static_cast<KhConstraint* const*>(object->typeData);
        return static_cast<const Havok::Constraint*>(constraint->kitObject);
    }
};

TEST_F(ConstraintObjectTest, AHingeTakesItsLimitsSpinAndMotorFromTheSharedValues)
{
    GameObject* door = nullptr;
    GameObject* hinge = DoorWith("Hinge_01", &door);
    ASSERT_NE(door, nullptr);
    ASSERT_NE(hinge, nullptr);
    ASSERT_TRUE(Hinge_IsType(hinge));
    EXPECT_FALSE(Point2Point_IsType(hinge));
    ASSERT_NE(hinge->typeData, nullptr);
    float first = 0, second = 0, motor = 0;
    ASSERT_TRUE(KitOf(hinge)->hingeLimits(&first, &second));
    // The file gives -45 and 45 degrees, the kit holds radians: 45 * pi / 180 = pi / 4, about
    // 0.785.
    EXPECT_NEAR(first, -M_PI / 4, 1e-6);
    EXPECT_NEAR(second, M_PI / 4, 1e-6);
    ASSERT_TRUE(KitOf(hinge)->hingeMotor(&motor));
    EXPECT_FLOAT_EQ(motor, 5.0f);

    // The node's forward axis is z: the door turns at 2 rad/s about it.
    const float dt = 0.02f;
    Object_Update(hinge, &dt);
    Vector3d spin;
    KhRigidBody_GetAngularVelocity(door->body, &spin);
    EXPECT_FLOAT_EQ(spin.z, 2.0f);
    EXPECT_FLOAT_EQ(spin.x, 0.0f);
}

TEST_F(ConstraintObjectTest, AHingeWithoutValuesHasNoLimitsMotorOrSpin)
{
    GameObject* door = nullptr;
    GameObject* hinge = DoorWith("Still_01", &door);
    ASSERT_NE(hinge->typeData, nullptr);
    float a, b;
    EXPECT_FALSE(KitOf(hinge)->hingeLimits(&a, &b));
    EXPECT_FALSE(KitOf(hinge)->hingeMotor(&a));
    // The spin is about x, across the hinge's z axis. A hinge with a spin value sets x to 0 on
    // update, as the test above shows, so an x still at 1 proves that this one wrote nothing.
    const Vector3d turning = {1, 0, 0};
    KhRigidBody_SetAngularVelocity(door->body, &turning);
    const float dt = 0.02f;
    Object_Update(hinge, &dt);
    Vector3d after;
    KhRigidBody_GetAngularVelocity(door->body, &after);
    EXPECT_FLOAT_EQ(after.x, 1.0f);
}

TEST_F(ConstraintObjectTest, APinTakesATenthOffItsParentsVelocitiesEachUpdate)
{
    GameObject* door = nullptr;
    GameObject* pin = DoorWith("Pin_01", &door);
    ASSERT_TRUE(Point2Point_IsType(pin));
    ASSERT_NE(pin->typeData, nullptr);
    // With FPVal2 = 0.1 one update leaves nine tenths of each velocity: 10 * (1 - 0.1) = 9.
    const Vector3d v = {10, 0, 0};
    KhRigidBody_SetLinearVelocity(door->body, &v);
    KhRigidBody_SetAngularVelocity(door->body, &v);
    const float dt = 0.02f;
    Object_Update(pin, &dt);
    Vector3d linear, angular;
    KhRigidBody_GetLinearVelocity(door->body, &linear);
    KhRigidBody_GetAngularVelocity(door->body, &angular);
    EXPECT_NEAR(linear.x, 9.0f, 1e-4f);
    EXPECT_NEAR(angular.x, 9.0f, 1e-4f);

    // Held at the pin, the door swings about it instead of falling.
    Run(1.0f);
    Vector3d p;
    Object_GetPosition(door, &p, nullptr, nullptr);
    // The pin's node is at (1, 0, 0) relative to the door at (0, 2, 0), so the pivot is (1, 2, 0),
    // one unit from the door's centre. A free fall of one second would carry the door almost five
    // units down and break the distance check.
    const Vector3d pivot = {1, 2, 0};
    EXPECT_NEAR(Vec3_Distance(&p, &pivot), 1.0f, 0.1f);
}

TEST_F(ConstraintObjectTest, WithoutAPhysicalParentThereIsNoConstraint)
{
    Node* loose = SceneNode(scene, "Hinge_01", {0, 0, 0});
    GameObject* hinge = ObjectDefs_CreateForNode(loose, directories, pool);
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(hinge->typeData, nullptr);
    const float dt = 0.02f;
    Object_Update(hinge, &dt);
    Node* pinNode = SceneNode(scene, "Pin_01", {0, 0, 0});
    GameObject* pin = ObjectDefs_CreateForNode(pinNode, directories, pool);
    EXPECT_EQ(pin->typeData, nullptr);
    // Pin.cfg names no Update, yet a pin with a parent acts on each update. The callback therefore
    // does not come from the file, and it is absent when there is no constraint.
    EXPECT_EQ(pin->callbacks.update, nullptr);
    Object_Destroy(hinge);
    Object_Destroy(pin);
}

// A later node of the same definition is a clone of the first object: without
// a physics object above it, it has no constraint, not the first one's.
TEST_F(ConstraintObjectTest, AConstraintObjectClonedWithoutAPhysicalParentHasNoConstraint)
{
    for (const char* name : {"Hinge_01", "Pin_01"})
    {
        SCOPED_TRACE(name);
        GameObject* door = nullptr;
        GameObject* first = DoorWith(name, &door);
        ASSERT_NE(first->typeData, nullptr);
        // The first object is still alive here, so this node is served by cloning it.
        GameObject* loose = ObjectDefs_CreateForNode(SceneNode(scene, name, {9, 0, 0}), directories, pool);
        ASSERT_NE(loose, nullptr);
        EXPECT_EQ(loose->typeData, nullptr);
        const float dt = 0.02f;
        Object_Update(loose, &dt);
        Object_Destroy(loose);
        // Destroying the clone must leave the first object's constraint in place and usable, which
        // the update below exercises.
        ASSERT_NE(first->typeData, nullptr);
        Object_Update(first, &dt);
        Object_Destroy(first);
        Object_Destroy(door);
    }
}

TEST_F(ConstraintObjectTest, ConstraintObjectsOutliveTheirParentSafely)
{
    GameObject* door = nullptr;
    GameObject* hinge = DoorWith("Hinge_01", &door);
    GameObject* otherDoor = nullptr;
    Node* second = SceneNode(scene, "Door_02", {5, 2, 0});
    otherDoor = ObjectDefs_CreateForNode(second, directories, pool);
    ObjectDefs_CreateForNode(SceneNode(second, "Pin_01", {6, 2, 0}), directories, pool);
    ASSERT_NE(otherDoor, nullptr);
    // The door goes first, its body taking the constraint with it.
    Object_Destroy(door);
    const float dt = 0.02f;
    Object_Update(hinge, &dt);
    Object_Destroy(hinge);
    // What is left is the second door and its pin.
    EXPECT_EQ(Pool_GetCount(pool), 2);
    // The pool goes with its constraints before their bodies.
    Objects_DestroyPool(pool);
    pool = nullptr;
}
} // namespace
