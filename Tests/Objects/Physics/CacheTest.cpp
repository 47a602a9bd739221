/*
 * Builds rigid bodies from model data and object files and checks the cache files that come of it:
 * their bytes, when they are reused and when they are refused. A first build by name writes a file
 * under DATA, and later builds under that name take shape, mass and material from it, going back
 * to the model only when the file cannot be read. The fixture works inside a temporary folder, so
 * tests can damage or delete files freely. The list-size tests share it to check how a text file
 * sets the world's capacities.
 */
#include "PhysicsFixture.h"

#include "Engine/Base/Pool.h"
#include "Engine/Data/FileSys.h"
#include "Scene/Lwo/Lwo.h"
#include "Support/TestSupport.h"
#include "Tools/LwoShapes.h"

#include <cstring>
#include <filesystem>

namespace
{
using test::ExpectNear;

const Vector3d kTetra[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const uint32_t kTriangle[] = {0, 1, 2};

class CacheTest : public test::PhysicsTest
{
  protected:
    void SetUp() override
    {
        // The working directory is already the temporary one here, since the members are
        // constructed before SetUp runs. The world is made last and goes first in TearDown.
        std::filesystem::create_directory("DATA");
        FileSys_Init();
        Cache_Init(6);
        PhysicsTest::SetUp();
    }

    void TearDown() override
    {
        PhysicsTest::TearDown();
        FileSys_Shutdown();
    }

    static std::string CacheFile(const char* name)
    {
        char path[256];
        Cache_PathForName(path, sizeof path, name, 0, "rbs");
        std::string s = std::string("DATA/") + path;
        for (char& c : s)
            if (c == '\\')
                c = '/';
        return s;
    }

    // cwd takes its path from dir, so dir must be declared first. Members are destroyed in reverse
    // order, so cwd ends before the folder it names.
    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};
};

TEST_F(CacheTest, ATetrahedronHullIsWrittenOnceAndReadInsteadOfTheModel)
{
    KhModelLayer layer = {kTetra, 4, nullptr, 0};
    KhModel model = {&layer, 1};
    KhRigidBody* first = KhRigidBody_CreateFromModelData("Models\\Tetra.lwo", &model, world, 10.0f, kKhModelHull, 2, 2, 2);
    ASSERT_NE(first, nullptr);
    const std::string file = CacheFile("Models\\Tetra.lwo");
    // Four points of three 4-byte floats take 48 of the 72 bytes, leaving 24 for the rest, among
    // it the restitution at 0, the primitive count at 8 and the type at 12.
    EXPECT_EQ(std::filesystem::file_size(file), 72u);
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));

    // Later builds read the file: no model needed, the first scale kept.
    KhRigidBody* second = KhRigidBody_CreateFromModelData("models\\TETRA.lwo", nullptr, world, 3.0f, kKhModelMesh, 1, 1, 1);
    ASSERT_NE(second, nullptr);
    Havok::Primitive* p = KhRigidBody_GetKitBody(second)->primitive(0);
    EXPECT_EQ(p->geometry->type(), Havok::kPrimitiveConvex);
    EXPECT_EQ(p->mass, 10.0f);
    Vector3d lo, hi;
    KhRigidBody_GetBoundingBox(second, &lo, &hi);
    EXPECT_NEAR(hi.x, 2.0f, 0.05f);
}

TEST_F(CacheTest, ATriangleMeshRecordHoldsItsVerticesAndSixteenBitTriangles)
{
    KhModelLayer layer = {kTetra, 3, kTriangle, 1};
    KhModel model = {&layer, 1};
    KhRigidBody* body = KhRigidBody_CreateFromModelData("Tri", &model, world, 0.0f, kKhModelMesh, 1, 1, 1);
    ASSERT_NE(body, nullptr);
    const std::string bytes = test::ReadFile(CacheFile("Tri"));
    ASSERT_EQ(bytes.size(), 70u);
    uint32_t type;
    std::memcpy(&type, bytes.data() + 12, 4);
    EXPECT_EQ(type, 4u);
    // The indices 0, 1, 2 are the last six bytes, two each with the low byte first. The length 6
    // is given because the literal begins with a zero byte and would otherwise make an empty
    // string.
    EXPECT_EQ(bytes.substr(64), std::string("\0\0\1\0\2\0", 6));
}

TEST_F(CacheTest, AMeshCachedMovingAndPlacedFixedCollidesAsItsTriangles)
{
    // First built moving, the trough's cache holds its mass; placed fixed
    // later, it is read from the cache moving and fixed by mass 0, as an
    // object's set-up does.
    KhModel model = {&test::kTrough.layer, 1};
    KhRigidBody* moving = KhRigidBody_CreateFromModelData("Trough", &model, world, 5.0f, kKhModelMesh, 1, 1, 1);
    ASSERT_NE(moving, nullptr);
    KhRigidBody_Destroy(world, moving);
    KhRigidBody* fixed = KhRigidBody_CreateFromModelData("Trough", nullptr, world, 0.0f, kKhModelMesh, 1, 1, 1);
    ASSERT_NE(fixed, nullptr);
    const Vector3d origin = {0, 0, 0};
    KhWorld_AddRigidBody(world, fixed, &origin, nullptr, nullptr);
    KhRigidBody_SetMass(fixed, 0.0f);
    EXPECT_LT(test::DropBall(world, 0.3f), 0.6f);
}

TEST_F(CacheTest, LayerHullsAreStoredInOrderAndReadAsOneBody)
{
    const Vector3d far[] = {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}, {5, 0, 1}};
    const Vector3d flat[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    KhModelLayer layers[] = {{kTetra, 4, nullptr, 0}, {flat, 4, nullptr, 0}, {far, 4, nullptr, 0}};
    KhModel model = {layers, 3};
    // The mass of 2 goes to each hull and is not shared between them: two hulls are kept, so the
    // body weighs 4.
    KhRigidBody* built = KhRigidBody_CreateFromModelData("Parts", &model, world, 2.0f, kKhModelLayerHulls, 1, 1, 1);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(KhRigidBody_GetPrimitiveCount(built), 2u); // the flat layer adds nothing
    KhRigidBody* read = KhRigidBody_ReadCache("Parts", world, 0);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(KhRigidBody_GetPrimitiveCount(read), 2u);
    Havok::RigidBody* kit = KhRigidBody_GetKitBody(read);
    EXPECT_EQ(kit->primitive(1)->mass, 2.0f);
    // This is the x of the first stored point. The far layer has only 5 and 6 there, and the
    // tolerance of 1 accepts either, so point order is free, while a point of the first layer, at
    // 0 or 1, fails.
    EXPECT_NEAR(kit->primitive(1)->geometry->points()[0], 5.0f, 1.0f + 1e-5f);
    EXPECT_EQ(KhRigidBody_GetMass(read), 4.0f);
}

TEST_F(CacheTest, AChangedMaterialIsNotRewrittenAndNotReadBack)
{
    KhModelLayer layer = {kTetra, 4, nullptr, 0};
    KhModel model = {&layer, 1};
    KhRigidBody* body = KhRigidBody_CreateFromModelData("Mat", &model, world, 1.0f, kKhModelHull, 1, 1, 1);
    float restitution = KhRigidBody_GetRestitution(body);
    KhRigidBody_SetRestitution(body, 0.9f);
    // Changing the live body must not reach the file, so a second build under the same name comes
    // back with the first restitution, which the file holds in its first four bytes.
    KhRigidBody* again = KhRigidBody_CreateFromModelData("Mat", &model, world, 1.0f, kKhModelHull, 1, 1, 1);
    EXPECT_EQ(KhRigidBody_GetRestitution(again), restitution);
    float stored;
    std::memcpy(&stored, test::ReadFile(CacheFile("Mat")).data(), 4);
    EXPECT_EQ(stored, restitution);
}

TEST_F(CacheTest, ADamagedFileReadsAsNoneAndTheModelIsBuiltAgain)
{
    KhModelLayer layer = {kTetra, 4, nullptr, 0};
    KhModel model = {&layer, 1};
    ASSERT_NE(KhRigidBody_CreateFromModelData("Bad", &model, world, 1.0f, kKhModelHull, 1, 1, 1), nullptr);
    const std::string good = test::ReadFile(CacheFile("Bad"));
    std::string zeroCount = good, badType = good, badIndex;
    // Byte 8 is the low byte of the primitive count, so this makes a file that claims no
    // primitives; byte 12 starts the type, and 5 is a type the reader refuses.
    zeroCount[8] = 0;
    badType[12] = 5;
    {
        KhModelLayer tri = {kTetra, 3, kTriangle, 1};
        KhModel triModel = {&tri, 1};
        KhRigidBody_CreateFromModelData("Tri", &triModel, world, 0.0f, kKhModelMesh, 1, 1, 1);
        badIndex = test::ReadFile(CacheFile("Tri"));
        // The three 16-bit indices start at 64, so byte 68 is the low byte of the third, and 3 is
        // past the last vertex, 2.
        badIndex[68] = 3; // names a fourth vertex of three
    }
    const std::string damaged[] = {good.substr(0, 40), good + "x", zeroCount, badType, badIndex, ""};
    for (const std::string& bytes : damaged)
    {
        EXPECT_EQ(KhRigidBody_ReadCacheBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), world),
                  nullptr);
        test::WriteFile(CacheFile("Bad"), bytes);
        EXPECT_EQ(KhRigidBody_ReadCache("Bad", world, 1), nullptr);
    }
    // The loop leaves the empty file in place, so this build has to go back to the model. A rise
    // of exactly one shows that the failed read inside it leaves no half-made body in the pool.
    int bodies = Pool_GetCount(world->rigidBodies);
    EXPECT_NE(KhRigidBody_CreateFromModelData("Bad", &model, world, 1.0f, kKhModelHull, 1, 1, 1), nullptr);
    EXPECT_EQ(Pool_GetCount(world->rigidBodies), bodies + 1);
}

TEST_F(CacheTest, NoCacheFolderLeavesTheBodyStanding)
{
    std::filesystem::remove_all("DATA/[Cache]");
    KhModelLayer layer = {kTetra, 4, nullptr, 0};
    KhModel model = {&layer, 1};
    KhRigidBody* body = KhRigidBody_CreateFromModelData("Gone", &model, world, 1.0f, kKhModelHull, 1, 1, 1);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(KhRigidBody_WriteCache("Gone", body), 0);
}
} // namespace

namespace
{
// A cart of two layers (a box, then a wheel beside it) written as a LightWave object.
class ModelTest : public CacheTest
{
  protected:
    void SetUp() override
    {
        CacheTest::SetUp();
        Lwo_Init();
        LwoDesc cart;
        cart.surfaces.push_back({});
        cart.surfaces[0].name = "Body";
        cart.layers.resize(2);
        cart.layers[0].number = 0;
        LwoShape_Box(&cart.layers[0], {2, 1, 4}, 0, "");
        cart.layers[1].number = 1;
        LwoShape_Wheel(&cart.layers[1], 0.5f, 0.4f, 12, 0, "");
        for (LwoVec3& p : cart.layers[1].points)
            p.x += 3;
        std::filesystem::create_directories("DATA/Objects");
        std::string error;
        ASSERT_TRUE(LwoWrite_File(cart, "DATA/Objects/Cart.lwo", &error)) << error;
    }
};

TEST_F(ModelTest, ObjectsBuildHullsLayerHullsAndMeshesAndCacheThem)
{
    const struct
    {
        const char* name;
        int32_t mode;
        uint32_t primitives;
        uint32_t type;
    } cases[] = {{"Objects\\Cart.lwo", kKhModelHull, 1, Havok::kPrimitiveConvex},
                 {"OBJECTS\\cart.LWO", kKhModelMesh, 1, Havok::kPrimitiveMesh},
                 {"objects\\CART", kKhModelLayerHulls, 2, Havok::kPrimitiveConvex}};
    for (const auto& c : cases)
    {
        KhRigidBody* body = KhRigidBody_CreateFromModel(c.name, world, 5.0f, c.mode, 1, 2, 1);
        ASSERT_NE(body, nullptr) << c.name;
        EXPECT_EQ(KhRigidBody_GetPrimitiveCount(body), c.primitives) << c.name;
        EXPECT_EQ(KhRigidBody_GetKitBody(body)->primitive(0)->geometry->type(), c.type) << c.name;
        Vector3d lo, hi;
        KhRigidBody_GetBoundingBox(body, &lo, &hi);
        EXPECT_NEAR(hi.y, 1.0f, 0.05f) << c.name; // half a height of 1, scaled by 2
        // The cache goes by the name whatever its letter case: drop it to build anew.
        EXPECT_TRUE(std::filesystem::exists(CacheFile(c.name))) << c.name;
        // The layer-hull cache is kept, since the build after the object is deleted has nothing
        // else to read.
        if (c.mode != kKhModelLayerHulls)
            std::filesystem::remove(CacheFile(c.name));
    }
    // With the object gone, the cache still makes the body.
    std::filesystem::remove("DATA/Objects/Cart.lwo");
    KhRigidBody* cached = KhRigidBody_CreateFromModelUnscaled("objects\\CART", world, 1.0f, kKhModelLayerHulls);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(KhRigidBody_GetPrimitiveCount(cached), 2u);
    EXPECT_EQ(KhRigidBody_CreateFromModelUnscaled("Objects\\Missing.lwo", world, 1.0f, kKhModelHull), nullptr);
}
} // namespace

namespace
{
TEST_F(CacheTest, TheWorldsCapacitiesComeFromTheListSizeFile)
{
    uint32_t sizes[kKhSizeCount];
    KhPhysics_ReadListSizes(sizes);
    EXPECT_EQ(sizes[kKhSizeRigidBodies], 1024u); // no file: the defaults
    EXPECT_EQ(sizes[kKhSizeVehicles], 16u);
    // Only two lines count: 300, with its carriage return ignored, and 12, with its extra field
    // ignored. The negative value, the upper-case name and the line without a number leave the
    // defaults of 1024 and 16.
    test::WriteFile("DATA/configs/listSizes.cfg", "khtkrigidbody,300\r\n"
                                                  "khtkgeometry,-5\n"
                                                  "KHTKVEHICLE,9\n"
                                                  "khtkactiverigidbody,12,extra\n"
                                                  "khtkvehicle\n");
    KhPhysics_ReadListSizes(sizes);
    EXPECT_EQ(sizes[kKhSizeRigidBodies], 300u);
    EXPECT_EQ(sizes[kKhSizeSyncedBodies], 12u);
    EXPECT_EQ(sizes[kKhSizeGeometries], 1024u);
    EXPECT_EQ(sizes[kKhSizeVehicles], 16u);
    KhWorld* sized = KhWorld_Create(sizes);
    EXPECT_EQ(sized->vehicleCapacity, 16u);
    KhWorld_Destroy(sized);
}

TEST_F(CacheTest, TheSampleListSizeFileGivesTheWorldItsCapacities)
{
    std::filesystem::create_directories("DATA/Configs");
    // Copied from the source tree so that the test reads the sample itself and fails if its
    // numbers change.
    std::filesystem::copy_file(KILN_DATA_SOURCE_DIR "/DATA/Configs/listSizes.cfg", "DATA/Configs/listSizes.cfg");
    uint32_t sizes[kKhSizeCount];
    KhPhysics_ReadListSizes(sizes);
    EXPECT_EQ(sizes[kKhSizeRigidBodies], 1024u);
    EXPECT_EQ(sizes[kKhSizeSyncedBodies], 512u);
    EXPECT_EQ(sizes[kKhSizeGeometries], 1024u);
    EXPECT_EQ(sizes[kKhSizeVehicles], 16u);
}
} // namespace
