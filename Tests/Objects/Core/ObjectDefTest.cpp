/*
 * Tests how definition files and scene nodes become objects. Loading a file for the first time
 * creates a prototype, kept under its path, and later requests clone it while sharing one counted
 * block of values. For a scene node, the name is cut to a base name, a create hook may step in,
 * and otherwise the folders are searched for a matching file; the node is current while its object
 * is made, so the constructor can place the object there. The constructors here count their calls
 * through globals, which the fixture resets.
 */
#include "../ObjectsFixture.h"

#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Objects/Core/ObjectInternal.h"

#include <cstring>

namespace
{
using test::ObjectsTest;

int g_constructed;
int g_removed;
uintptr_t g_lastArg;
const ObjectSharedValues* g_constructedWith;

// Keeps the block and the argument it was given, so the tests can compare them with what the
// object holds and what the caller passed.
void Crate_Constructor(GameObject* object, void* shared, uintptr_t arg)
{
    ++g_constructed;
    g_lastArg = arg;
    g_constructedWith = static_cast<ObjectSharedValues*>(shared);
    ObjectDefs_PlaceAtCurrentNode(object);
}

void Crate_RemoveSharedValues(ObjectSharedValues*)
{
    ++g_removed;
}

class ObjectDefTest : public ObjectsTest
{
  protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        g_constructed = g_removed = 0;
        NamedCallbacks_Register("Crate_Constructor", &Crate_Constructor);
        NamedCallbacks_Register("Crate_RemoveSharedValues", &Crate_RemoveSharedValues);
        // Several entries are odd on purpose: a restitution below zero, a constructor name in
        // another case, an Update that is not registered and a bool index beyond 31.
        WriteDefinition("Objects\\Crate.cfg", "Name = Crate\n"
                                              "PhysicalModel = SPHERE 0.5\n"
                                              "Mass = 2\n"
                                              "Restitution = -3\n"
                                              "Active = yes\n"
                                              "Clipping = TRUE\n"
                                              "visualClipDistance = 50\n"
                                              "Constructor = crate_constructor\n"
                                              "RemoveSharedValues = Crate_RemoveSharedValues\n"
                                              "Update = Not_Registered\n"
                                              "FPVal2 = 1.5\n"
                                              "S32Val0 = -4\n"
                                              "U32Val9 = 12\n"
                                              "Vector3dVal1 = 1, 2, 3\n"
                                              "StringVal0 = hello\n"
                                              "BoolVal3 = on\n"
                                              "BoolVal40 = on\n");
        WriteDefinition("Objects\\Rock.cfg", "Name = Rock\nPhysicalModel = SPHERE 1\n");
    }
};

TEST_F(ObjectDefTest, ADefinitionFileFillsTheObject)
{
    GameObject* crate = ObjectDef_CreateObject("Objects\\Crate.cfg", nullptr, pool);
    ASSERT_NE(crate, nullptr);
    EXPECT_STREQ(crate->name, "Crate");
    EXPECT_EQ(g_constructed, 1);
    // An unknown function name leaves the callback empty and does not stop the object from being
    // made.
    EXPECT_EQ(crate->callbacks.update, nullptr);
    EXPECT_EQ(crate->callbacks.readSharedValues, ObjectDef_ReadSharedValues);
    ASSERT_NE(crate->body, nullptr);
    EXPECT_FLOAT_EQ(KhRigidBody_GetMass(crate->body), 2.0f);
    // Friction is not in the file and defaults to 1, while the restitution of -3 is raised to 0.
    EXPECT_FLOAT_EQ(KhRigidBody_GetFriction(crate->body), 1.0f);
    EXPECT_FLOAT_EQ(KhRigidBody_GetRestitution(crate->body), 0.0f);
    EXPECT_TRUE(Object_GetFlags(crate) & kObjectActive);
    EXPECT_FALSE(Object_GetFlags(crate) & kObjectFixed);
    ASSERT_NE(crate->clip, nullptr);
    // Clip distances are kept squared: 50 * 50 = 2500. The animation distance is not in the file,
    // and its default is 10000 * 10000.
    EXPECT_FLOAT_EQ(crate->clip->visualDistanceSq, 2500.0f);
    EXPECT_FLOAT_EQ(crate->clip->animDistanceSq, 100000000.0f);
    EXPECT_EQ(Node_GetParent(crate->node), Objects_GetRootNode());

    const ObjectSharedValues* shared = Object_GetSharedValues(crate);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(g_constructedWith, shared);
    EXPECT_FLOAT_EQ(shared->floats[2], 1.5f);
    EXPECT_EQ(shared->signeds[0], -4);
    EXPECT_EQ(shared->unsigneds[9], 12u);
    EXPECT_FLOAT_EQ(shared->vectors[1].z, 3.0f);
    EXPECT_STREQ(shared->strings[0], "hello");
    // One bit for each bool, so BoolVal3 sets bit 3, value 8. Index 40 does not fit the mask and
    // is ignored both when the file is read and when the value is asked for.
    EXPECT_EQ(shared->bools, 1u << 3);
    EXPECT_TRUE(SharedValues_GetBool(shared, 3));
    EXPECT_FALSE(SharedValues_GetBool(shared, 40));

    GameObject* rock = ObjectDef_CreateObject("Objects\\Rock.cfg", nullptr, pool);
    ASSERT_NE(rock, nullptr);
    // Without Active the object is fixed, and without a clipping entry it has no clip data.
    EXPECT_TRUE(Object_GetFlags(rock) & kObjectFixed);
    EXPECT_EQ(rock->clip, nullptr);
    EXPECT_EQ(ObjectDef_CreateObject("Objects\\Missing.cfg", nullptr, pool), nullptr);
}

TEST_F(ObjectDefTest, LaterObjectsOfAFileAreClonesSharingItsValues)
{
    GameObject* first = ObjectDef_CreateObject("Objects\\Crate.cfg", nullptr, pool);
    // The first object serves as the prototype, and the path is looked up without regard to case.
    ASSERT_EQ(ObjectDef_Find("OBJECTS\\CRATE.CFG"), first);
    // The file is not read again: a clone comes from the prototype.
    std::filesystem::remove_all("DATA/[Cache]");
    GameObject* second = ObjectDef_CreateObject("Objects\\Crate.cfg", nullptr, pool);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->body, first->body);
    EXPECT_NE(second->node, first->node);
    EXPECT_EQ(Object_GetSharedValues(second), Object_GetSharedValues(first));
    EXPECT_EQ(g_constructed, 2);
    EXPECT_EQ(g_lastArg, 0u);
    GameObject* third = ObjectDef_CreateFromCache("Objects\\Crate.cfg", nullptr, 9, Objects_GetRootNode(), pool);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(g_lastArg, 9u);
    // Rock.cfg exists but has not been loaded, and this call does not read files, so it gives
    // null.
    EXPECT_EQ(ObjectDef_CreateFromCache("Objects\\Rock.cfg", nullptr, 0, nullptr, pool), nullptr);

    // The block goes with the last object of the definition.
    Object_Destroy(first);
    // The prototype and one clone are gone, yet the block stays because the second object still
    // holds it. Its removal callback runs once, with the last holder.
    Object_Destroy(third);
    EXPECT_EQ(g_removed, 0);
    EXPECT_FLOAT_EQ(Object_GetSharedValues(second)->floats[2], 1.5f);
    Object_Destroy(second);
    EXPECT_EQ(g_removed, 1);
}

TEST_F(ObjectDefTest, ADestroyedPrototypeLeavesTheCache)
{
    GameObject* first = ObjectDef_CreateObject("Objects\\Crate.cfg", nullptr, pool);
    Object_Destroy(first);
    // The entry has to go with the prototype, otherwise the next request would clone a destroyed
    // object. The file is loaded again instead, and the new object takes over as prototype.
    EXPECT_EQ(ObjectDef_Find("Objects\\Crate.cfg"), nullptr);
    GameObject* again = ObjectDef_CreateObject("Objects\\Crate.cfg", nullptr, pool);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ObjectDef_Find("Objects\\Crate.cfg"), again);
    EXPECT_FLOAT_EQ(Object_GetSharedValues(again)->floats[2], 1.5f);
}

// A constructor that replaces its object by a copy of it and by an object of
// another file, then destroys it.
GameObject* g_copy;
GameObject* g_replacement;
// Cloning runs the same constructor for the copy. Without this flag each copy would clone itself
// again without end.
bool g_swapping;

void Swap_Constructor(GameObject* object, void*, uintptr_t)
{
    if (g_swapping)
        return; // the copy's own construction
    g_swapping = true;
    // The copy is made before its source is destroyed, so the shared block always has a holder and
    // is not released in between.
    g_copy = Object_Clone(nullptr, object, 0, nullptr, nullptr);
    Object_Destroy(object);
    // Loads another file while the load of Swap.cfg is still under way. The pool is taken from the
    // copy, since the original object is already gone.
    g_replacement = ObjectDef_CreateObject("Objects\\Stone.cfg", nullptr, g_copy->pool);
}

TEST_F(ObjectDefTest, AConstructorMayDestroyItsObjectAndMakeOthers)
{
    NamedCallbacks_Register("Swap_Constructor", &Swap_Constructor);
    WriteDefinition("Objects\\Swap.cfg", "PhysicalModel = SPHERE 1\nConstructor = Swap_Constructor\n"
                                          "RemoveSharedValues = Crate_RemoveSharedValues\nFPVal0 = 3\n");
    WriteDefinition("Objects\\Stone.cfg", "PhysicalModel = SPHERE 1\nFPVal0 = 7\n");
    g_copy = g_replacement = nullptr;
    g_swapping = false;
    // The object did not survive its constructor, so the caller gets null and no prototype is left
    // under the path.
    EXPECT_EQ(ObjectDef_CreateObject("Objects\\Swap.cfg", nullptr, pool), nullptr);
    EXPECT_EQ(ObjectDef_Find("Objects\\Swap.cfg"), nullptr);
    ASSERT_NE(g_copy, nullptr);
    ASSERT_NE(g_replacement, nullptr);
    // The copy holds the file's block; the other file's object has its own.
    EXPECT_EQ(g_removed, 0);
    ASSERT_NE(Object_GetSharedValues(g_copy), nullptr);
    EXPECT_FLOAT_EQ(Object_GetSharedValues(g_copy)->floats[0], 3.0f);
    EXPECT_EQ(ObjectDef_Find("Objects\\Stone.cfg"), g_replacement);
    ASSERT_NE(Object_GetSharedValues(g_replacement), nullptr);
    EXPECT_FLOAT_EQ(Object_GetSharedValues(g_replacement)->floats[0], 7.0f);
    Object_Destroy(g_copy);
    EXPECT_EQ(g_removed, 1);
    Object_Destroy(g_replacement);
}

// The text after the cut must have two characters or more. In "Crate_Big_1" the last underscore
// has one, so the cut moves back to the one before "Big_1" and gives "Crate". "Crate_1" has no
// other underscore and therefore no base name, while "_01" gives an empty one.
TEST(ObjectDefBaseName, CutsAtTheLastUnderscoreWithTwoCharactersAfterIt)
{
    const struct
    {
        const char* name;
        const char* base; // none: no base name
    } cases[] = {
        {"Barrel_01", "Barrel"}, {"Barrel_01b", "Barrel"}, {"Crate_Big_01", "Crate_Big"},
        {"Crate_Big_1", "Crate"}, {"Crate", nullptr},       {"Crate_1", nullptr},
        {"_01", ""},
    };
    for (const auto& c : cases)
    {
        char base[64] = "unchanged";
        const int found = ObjectDef_BaseName(c.name, base, sizeof base);
        EXPECT_EQ(found, c.base != nullptr) << c.name;
        if (c.base)
        {
            EXPECT_STREQ(base, c.base) << c.name;
        }
    }
}

TEST_F(ObjectDefTest, ConfigPathsTryTheFolderWithOrWithoutItsBackslash)
{
    char path[256];
    std::string first = "Objects\\";
    const char* const directories[2] = {first.c_str(), "Elsewhere"};
    ASSERT_TRUE(ObjectDef_ConfigPath(directories, "Crate", 0, path, sizeof path));
    EXPECT_STREQ(path, "Objects\\Crate.cfg");
    EXPECT_EQ(first, "Objects\\"); // the caller's text is left alone
    const char* const plain[2] = {"Objects", nullptr};
    ASSERT_TRUE(ObjectDef_ConfigPath(plain, "Crate", 0, path, sizeof path));
    EXPECT_STREQ(path, "Objects\\Crate.cfg");
    // A folder without the file and a null folder both give false, so the search can simply go on
    // to the next index.
    EXPECT_FALSE(ObjectDef_ConfigPath(directories, "Crate", 1, path, sizeof path));
    EXPECT_FALSE(ObjectDef_ConfigPath(plain, "Crate", 1, path, sizeof path));
}

TEST_F(ObjectDefTest, CollisionScaleComesFromThePlacingNodeOnly)
{
    Node* node = Node_Create(nullptr);
    Node_SetName(node, "Rock_01");
    const Vector3d scale = {2, 3, 4};
    Node_Scale(node, &scale, 0);
    // Done by hand here; ObjectDefs_CreateForNode clears the current node again once it has
    // finished.
    ObjectDefs_SetCurrentNode(node);
    Vector3d s;
    ObjectDefs_GetPlacementScale(&s);
    EXPECT_NEAR(s.x, 2.0f, 1e-5f);
    EXPECT_NEAR(s.z, 4.0f, 1e-5f);
    // Once its object is made the node is forgotten: it may go with its scene.
    const char* const directories[2] = {"Objects", nullptr};
    ObjectDefs_CreateForNode(node, directories, pool);
    EXPECT_EQ(ObjectDefs_GetCurrentNode(), nullptr);
    Node_Destroy(&node);
    // With no current node the scale falls back to 1 on each axis, and the destroyed node is not
    // touched.
    ObjectDefs_GetPlacementScale(&s);
    EXPECT_FLOAT_EQ(s.x, 1.0f);
    EXPECT_FLOAT_EQ(s.y, 1.0f);
    EXPECT_FLOAT_EQ(s.z, 1.0f);
}

TEST_F(ObjectDefTest, SceneNodesBecomeObjectsPlacedWhereTheyWere)
{
    Node* scene = Node_Create(nullptr);
    const char* names[] = {"Crate_01", "Crate_02", "Rock_01", "Unknown_01", "Plain"};
    const Vector3d at[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
    Node* nodes[5];
    for (int i = 0; i < 5; ++i)
    {
        nodes[i] = Node_Create(scene);
        Node_SetName(nodes[i], names[i]);
        Node_SetPosition(nodes[i], &at[i]);
    }
    const char* const directories[2] = {"Levels\\Sample", "Objects"};
    for (Node* node : nodes)
        ObjectDefs_CreateForNode(node, directories, pool);
    // Two crates and a rock. "Unknown_01" has a base name but no file, and "Plain" has no base
    // name.
    EXPECT_EQ(Pool_GetCount(pool), 3);
    EXPECT_EQ(ObjectDefs_GetCurrentNode(), nullptr);
    auto* crate2 = static_cast<GameObject*>(nodes[1]->userData);
    ASSERT_NE(crate2, nullptr);
    // The first folder holds no such file, so the prototype is kept under the path in the second
    // one. The first crate is that prototype and the second its clone.
    EXPECT_EQ(ObjectDef_Find("Objects\\Crate.cfg"), nodes[0]->userData);
    Vector3d p;
    Object_GetPosition(crate2, &p, nullptr, nullptr);
    EXPECT_FLOAT_EQ(p.x, 2.0f);
    EXPECT_EQ(nodes[3]->userData, nullptr);
    Node_Destroy(&scene);
    for (Node*& node : nodes)
        Node_Destroy(&node);
}
// The create hook is asked first with the base name: it may take a node
// without an object (the node keeps no object and the definition is not
// read), make the object itself, or let the definition load.
TEST_F(ObjectDefTest, TheCreateHookTakesMakesOrPassesEachNode)
{
    // The hook is a lambda without captures, so it reaches these through static storage. Being
    // static, the list is cleared first.
    static std::vector<std::string> asked;
    static GameObject* made;
    asked.clear();
    made = BoxObject({9, 0, 0}, 0.5f, 0.0f);
    ObjectDefs_SetCreateHook([](Node*, const char* baseName) -> GameObject* {
        asked.push_back(baseName);
        // A special return value marks the node as dealt with; a plain null would let the
        // definition load. The caller of ObjectDefs_CreateForNode sees null for it.
        if (std::string(baseName) == "Marker")
            return ObjectDefs_NodeConsumed();
        return std::string(baseName) == "Rock" ? made : nullptr;
    });
    const char* names[] = {"Marker_00", "Rock_01", "Crate_01", "Plain"};
    Node* nodes[4];
    const char* const directories[2] = {"Levels\\Sample", "Objects"};
    GameObject* results[4];
    for (int i = 0; i < 4; ++i)
    {
        nodes[i] = Node_Create(nullptr);
        Node_SetName(nodes[i], names[i]);
        results[i] = ObjectDefs_CreateForNode(nodes[i], directories, pool);
    }
    // The hook is global and would otherwise stay set for later tests.
    ObjectDefs_SetCreateHook(nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"Marker", "Rock", "Crate"})); // "Plain" has no base name
    EXPECT_EQ(results[0], nullptr);
    EXPECT_EQ(nodes[0]->userData, nullptr);
    EXPECT_EQ(results[1], made);
    ASSERT_NE(results[2], nullptr);
    EXPECT_EQ(std::string(results[2]->name), "Crate");
    EXPECT_EQ(Pool_GetCount(pool), 2); // the hook's own object and the crate
    for (Node*& node : nodes)
        Node_Destroy(&node);
}
} // namespace
