#include "../ObjectsFixture.h"

#include "Engine/Base/Pool.h"

#include <cmath>
#include <vector>

namespace
{
struct Hit
{
    GameObject* self;
    GameObject* other;
    uintptr_t side;
    uint32_t kind;
    uint32_t code;
    Vector3d point;
    Vector3d normal;
    float speed;
};

std::vector<Hit> g_hits;
GameObject* g_doomed; // destroyed by the first callback that meets it

void Record(GameObject* self, void* other, uintptr_t side)
{
    Hit hit{self, static_cast<GameObject*>(other), side, ObjectCollision_GetKind(), ObjectCollision_GetEventCode(),
            {}, {}, 0.0f};
    if (hit.kind == 1)
    {
        ObjectCollision_GetContactPoint(&hit.point);
        ObjectCollision_GetContactNormal(&hit.normal);
        hit.speed = ObjectCollision_GetImpactSpeed();
    }
    g_hits.push_back(hit);
}

void DestroyPartner(GameObject* self, void* other, uintptr_t side)
{
    Record(self, other, side);
    Object_Destroy(static_cast<GameObject*>(other));
}

void DestroyDoomed(GameObject* self, void* other, uintptr_t side)
{
    Record(self, other, side);
    if (g_doomed)
    {
        Object_Destroy(g_doomed);
        g_doomed = nullptr;
    }
}

class ObjectCollisionTest : public test::ObjectsTest
{
  protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        ObjectCollision_RegisterListeners();
        g_hits.clear();
        g_doomed = nullptr;
    }

    size_t HitsOf(const GameObject* object) const
    {
        size_t n = 0;
        for (const Hit& hit : g_hits)
            n += hit.self == object;
        return n;
    }
};

TEST_F(ObjectCollisionTest, AContactCallsTheObjectWithItsPointNormalAndSpeed)
{
    GameObject* floor = BoxObject({0, -1, 0}, 1.0f, 0.0f); // no callback
    GameObject* box = BoxObject({0, 1.0f, 0}, 0.25f, 1.0f, Record);
    Run(1.0f);
    ASSERT_FALSE(g_hits.empty());
    const Hit& hit = g_hits.front();
    EXPECT_EQ(hit.self, box);
    EXPECT_EQ(hit.other, floor);
    EXPECT_EQ(hit.kind, 1u);
    EXPECT_TRUE(hit.side == 0 || hit.side == 1); // which primitive the kit put first
    EXPECT_NEAR(hit.point.y, 0.0f, 0.05f);
    EXPECT_NEAR(std::fabs(hit.normal.y), 1.0f, 1e-3f);
    // Fallen 0.75 units: about 3.8 units a second.
    EXPECT_GT(hit.speed, 2.0f);
    EXPECT_EQ(HitsOf(floor), 0u);
}

TEST_F(ObjectCollisionTest, ABodyWithoutAnObjectIsNoPartner)
{
    const Vector3d size = {1, 1, 1}, at = {0, -1, 0};
    KhRigidBody* bare = KhRigidBody_CreateBox(world, &size, 0.0f);
    KhWorld_AddRigidBody(world, bare, &at, nullptr, nullptr);
    GameObject* box = BoxObject({0, 0.5f, 0}, 0.25f, 1.0f, Record);
    Run(0.5f);
    ASSERT_FALSE(g_hits.empty());
    EXPECT_EQ(g_hits.front().self, box);
    EXPECT_EQ(g_hits.front().other, nullptr);
}

TEST_F(ObjectCollisionTest, AnObjectDestroyedByTheFirstCallbackIsNotCalled)
{
    // Whichever is called first destroys the other, which is then not called.
    BoxObject({0, -1, 0}, 1.0f, 0.0f, DestroyPartner);
    BoxObject({0, 0.5f, 0}, 0.25f, 1.0f, DestroyPartner);
    Run(0.5f);
    EXPECT_EQ(Pool_GetCount(pool), 1);
    EXPECT_EQ(g_hits.size(), 1u);

    // A callback that destroys its own object leaves the partner without one.
    g_hits.clear();
    GameObject* ground = BoxObject({10, -1, 0}, 1.0f, 0.0f, Record);
    GameObject* suicide = BoxObject({10, 0.5f, 0}, 0.25f, 1.0f, DestroyDoomed);
    g_doomed = suicide;
    Run(0.5f);
    EXPECT_EQ(Pool_GetCount(pool), 2);
    for (const Hit& hit : g_hits)
    {
        if (hit.self == ground)
        {
            EXPECT_EQ(hit.other, nullptr);
        }
    }
}

TEST_F(ObjectCollisionTest, APhantomOverlapIsKindTwoAndAQueryKindThree)
{
    GameObject* box = BoxObject({0, 0, 0}, 0.5f, 1.0f, Record);
    ObjectDef def{};
    def.body = BoxBody(1.0f, 0.0f);
    def.phantom = 1;
    def.callbacks.collision = Record;
    GameObject* phantom = Object_Create(pool, &def);
    const Vector3d at = {0, 0.5f, 0};
    Object_SetPosition(phantom, &at, nullptr, nullptr);
    Object_Sync(phantom, kSyncAll);
    EXPECT_TRUE(Object_GetFlags(phantom) & kObjectPhantom);
    KhRigidBody_EnableCollisionEvents(world, phantom->body);
    Run(0.1f);
    ASSERT_GE(g_hits.size(), 2u);
    EXPECT_EQ(g_hits[0].kind, 2u);
    EXPECT_EQ(g_hits[0].code, 0u);
    EXPECT_EQ(g_hits[0].side, 0u);
    EXPECT_EQ(g_hits[1].side, 0u);
    EXPECT_EQ(HitsOf(box), 1u);
    EXPECT_EQ(HitsOf(phantom), 1u);

    // A second object inside: the phantom's callback runs once per partner.
    GameObject* other = BoxObject({0.5f, 0.5f, 0}, 0.25f, 1.0f, Record);
    g_hits.clear();
    EXPECT_TRUE(ObjectCollision_PhantomHasOverlaps(phantom->body));
    EXPECT_TRUE(g_hits.empty());
    ObjectCollision_DispatchPhantom(phantom);
    EXPECT_EQ(ObjectCollision_GetKind(), 3u);
    EXPECT_EQ(HitsOf(phantom), 2u);
    EXPECT_EQ(HitsOf(box), 1u);
    EXPECT_EQ(HitsOf(other), 1u);
}

TEST_F(ObjectCollisionTest, DispatchCallsBothSidesWithSideZero)
{
    GameObject* a = BoxObject({0, 50, 0}, 0.5f, 0.0f, Record);
    ObjectDef def{};
    GameObject* b = Object_Create(pool, &def);
    ObjectCollision_Dispatch(a, b);
    ObjectCollision_Dispatch(b, nullptr);
    ASSERT_EQ(g_hits.size(), 1u);
    EXPECT_EQ(g_hits[0].other, b);
    EXPECT_EQ(g_hits[0].side, 0u);
}
} // namespace
