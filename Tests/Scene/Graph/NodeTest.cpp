/*
 * Tests the node tree on its own, with a fresh node pool for each test and no engine running.
 * Setters change a node's local matrix and mark its subtree dirty; world matrices are brought up
 * to date later, by a walk from the root or by a world read on a single node. Many expected values
 * depend on which of these ran last, so the order of the steps matters. Names share one buffer, so
 * their offsets are checked as well as their text.
 */
#include "Scene/Graph/Node.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Pool.h"
#include "Kits/Graphics/Core/RwMaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The tolerance absorbs rounding in the sine and cosine of quarter turns, which do not give exact
// zeros.
void ExpectVec(const Vector3d& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.z, z, 1e-4f);
}

// Callback for Node_ForAll; the data must be a std::vector<Node*>, which then holds the nodes in
// the order visited.
void Collect(Node* node, void* data)
{
    static_cast<std::vector<Node*>*>(data)->push_back(node);
}

class NodeTest : public ::testing::Test
{
protected:
    // Starting from an empty pool and name buffer lets the tests check absolute node counts and
    // name offsets.
    void SetUp() override { Node_InitPool(); }
    void TearDown() override { Node_DestroyAll(); }

    // Brings the world matrices under root up to date. The identity stands for the parent's world
    // matrix, so the root's world matrix comes out equal to its local one.
    void Walk(Node* root)
    {
        Matrix identity;
        Matrix_Identity(&identity);
        Node_UpdateAndRender(nullptr, nullptr, root, &identity);
    }
};

TEST_F(NodeTest, ChildrenAreListedNewestFirstAndWalkedInPreOrder)
{
    Node* root = Node_Create(nullptr);
    Node* a = Node_Create(root);
    Node* b = Node_Create(root);
    Node* c = Node_Create(root);
    Node* b1 = Node_Create(b);
    EXPECT_EQ(root->firstChild, c);
    EXPECT_EQ(Node_GetParent(a), root);
    EXPECT_EQ(root->alpha, 255.0f);
    EXPECT_TRUE(root->flags & kNodeDirty);
    std::vector<Node*> order;
    Node_ForAll(root, Collect, &order);
    // A new child goes to the front of the list, hence c, b, a; b1 follows its parent b before the
    // walk goes on to a.
    EXPECT_EQ(order, (std::vector<Node*>{root, c, b, b1, a}));

    // Re-parenting links as the first child and marks the subtree dirty.
    Walk(root);
    // The walk has just left the tree clean, so a dirty flag found after this call comes from the
    // re-parenting.
    Node_SetParent(a, b);
    EXPECT_EQ(b->firstChild, a);
    EXPECT_EQ(a->nextSibling, b1);
    EXPECT_TRUE(a->flags & kNodeDirty);
    // The new parent has not moved, so it stays clean.
    EXPECT_FALSE(b->flags & kNodeDirty);
    Node_SetParent(a, nullptr);
    EXPECT_EQ(Node_GetParent(a), nullptr);
    EXPECT_EQ(b->firstChild, b1);
    // Moving and detaching only change links: the five nodes created are still there.
    EXPECT_EQ(Pool_GetCount(Node_GetPool()), 5);
}

TEST_F(NodeTest, DestroyingAParentLeavesItsChildrenAsRoots)
{
    Node* root = Node_Create(nullptr);
    Node* parent = Node_Create(root);
    Node* first = Node_Create(parent);
    Node* second = Node_Create(parent);
    const Vector3d p{1, 2, 3}, moved{5, 0, 0};
    Node_SetPosition(parent, &p);
    // Gives both children a world position of (1, 2, 3) from their parent before it goes.
    Walk(root);
    // Takes the address of the pointer so that it can set the caller's pointer to null.
    Node_Destroy(&parent);
    EXPECT_EQ(parent, nullptr);
    EXPECT_EQ(root->firstChild, nullptr);
    for (Node* child : {first, second})
    {
        EXPECT_EQ(child->parent, nullptr);
        EXPECT_EQ(child->nextSibling, nullptr);
        EXPECT_EQ(child->prevSibling, nullptr);
    }
    // They keep their world matrices until they move; then a read is current,
    // a root's world matrix being its local one, as a walk makes it.
    Vector3d world;
    Node_GetWorldPosition(first, &world);
    // Their local position is still zero, so these values can only be left over from the walk.
    ExpectVec(world, 1, 2, 3);
    Node_SetPosition(first, &moved);
    Node_GetWorldPosition(first, &world);
    ExpectVec(world, 5, 0, 0);
    // Both a pointer to a null node and a null argument are accepted.
    Node_Destroy(&parent); // null node
    Node_Destroy(nullptr);
    EXPECT_EQ(Node_GetMesh(nullptr), nullptr);
}

TEST_F(NodeTest, NamesAreFoundByHashIgnoringCase)
{
    Node* root = Node_Create(nullptr);
    Node* wheel = Node_Create(root);
    Node* deep = Node_Create(Node_Create(root));
    Node_SetName(wheel, "WHEEL_01");
    Node_SetName(deep, "Chassis Top");
    EXPECT_EQ(Node_FindByName(root, "wheel_01"), wheel);
    EXPECT_EQ(Node_FindByName(root, "chassis top"), deep);
    EXPECT_EQ(Node_FindByName(root, "chassistop"), nullptr); // white space counts
    EXPECT_EQ(Node_FindByHash(root, Hash_String("WHEEL_01", 0, 1)), wheel);
    // A hash of 0 finds nothing, although the tree has nodes that were given no name.
    EXPECT_EQ(Node_FindByHash(root, 0), nullptr);
    EXPECT_EQ(Node_FindByName(deep, "wheel_01"), nullptr); // only the subtree

    char buffer[8];
    // Eight bytes hold seven characters and the terminator. The result is still 1 when the name is
    // cut; 0 means that there is no name.
    EXPECT_EQ(Node_GetName(deep, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "Chassis"); // cut to the buffer
    EXPECT_EQ(Node_GetName(root, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    // Clears the text but not the hash, so the node can still be found by its old name.
    Node_SetName(wheel, nullptr);
    EXPECT_EQ(Node_GetName(wheel, buffer, sizeof buffer), 0);
    EXPECT_EQ(Node_FindByName(root, "wheel_01"), wheel); // the hash stays
}

TEST_F(NodeTest, NamesOfAnyLengthFitTheBuffer)
{
    Node* root = Node_Create(nullptr);
    std::vector<Node*> nodes;
    std::vector<std::string> names;
    // The lengths sit just below and at 1024 and go well past it, with a short name in between.
    for (size_t length : {1023u, 1024u, 5000u, 3u, 2048u})
    {
        // The node count is read before the new node is added, so the names are made of a, b, c, d
        // and e in turn and a mix-up between two of them would show.
        names.push_back(std::string(length, static_cast<char>('a' + nodes.size())));
        nodes.push_back(Node_Create(root));
        Node_SetName(nodes.back(), names.back().c_str());
    }
    // Checked after the last name is stored, so that a later name overwriting or displacing an
    // earlier one would be noticed.
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        std::vector<char> buffer(names[i].size() + 1);
        ASSERT_EQ(Node_GetName(nodes[i], buffer.data(), buffer.size()), 1);
        EXPECT_EQ(std::string(buffer.data()), names[i]);
        EXPECT_EQ(Node_FindByName(root, names[i].c_str()), nodes[i]);
    }
}

TEST_F(NodeTest, TheDestructionAfterAThousandAndOneCompactsTheNames)
{
    Node* keeper = Node_Create(nullptr);
    Node_SetName(keeper, "Keeper");
    std::vector<Node*> doomed;
    // One more than the 1001 destructions that pass without compaction, so the last node is left
    // to set it off.
    for (int i = 0; i < 1002; ++i)
    {
        doomed.push_back(Node_Create(nullptr));
        Node_SetName(doomed.back(), ("Doomed" + std::to_string(i)).c_str());
    }
    Node* late = Node_Create(nullptr);
    Node_SetName(late, "Late");
    // The offset lies behind the doomed names, so it changes as soon as their space is reclaimed.
    const uint32_t lateOffset = late->nameOffset;
    for (int i = 0; i < 1001; ++i)
        Node_Destroy(&doomed[static_cast<size_t>(i)]);
    EXPECT_EQ(late->nameOffset, lateOffset); // 1001 destructions: no compaction yet
    Node_Destroy(&doomed[1001]);
    // Names stored again in pool order: Keeper first, then the last doomed
    // node (still alive while compacting), then Late.
    EXPECT_EQ(keeper->nameOffset, 0u);
    // 7 bytes for "Keeper" and 11 for "Doomed1001", terminators included, put "Late" at 18.
    EXPECT_EQ(late->nameOffset, sizeof "Keeper" + sizeof "Doomed1001");
    char buffer[16];
    Node_GetName(late, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Late");

    // Unnamed nodes do not count; a direct compaction keeps the count.
    Node* plain = Node_Create(nullptr);
    Node_Destroy(&plain);
    Node_CompactNames();
    EXPECT_EQ(keeper->nameOffset, 0u);
    // The last doomed node is gone by now, so "Late" moves down from 18 to 7.
    EXPECT_EQ(late->nameOffset, sizeof "Keeper");
}

TEST_F(NodeTest, StaticNodesAreComputedOnceUntilAskedAgain)
{
    Node* root = Node_Create(nullptr);
    Node* fixed = Node_Create(root);
    // Set before the first walk, so that this walk is the one computation the node gets.
    Node_SetFlags(fixed, kNodeStatic, 1);
    const Vector3d first{1, 0, 0}, second{0, 7, 0};
    Node_SetPosition(root, &first);
    Walk(root);
    ExpectVec(fixed->world.pos, 1, 0, 0);
    EXPECT_TRUE(fixed->flags & kNodeWorldComputed);

    // The parent moves: the static node keeps its first world matrix.
    Node_SetPosition(root, &second);
    Walk(root);
    ExpectVec(fixed->world.pos, 1, 0, 0);
    Vector3d pos;
    Node_GetWorldPosition(fixed, &pos);
    ExpectVec(pos, 1, 0, 0);

    // Nor does a read below it move it.
    Node* below = Node_Create(fixed);
    Node_GetWorldPosition(below, &pos);
    // The read builds on the static parent's kept matrix, not on where the root has moved to: (1,
    // 0, 0) plus a local position of zero.
    ExpectVec(pos, 1, 0, 0);
    ExpectVec(fixed->world.pos, 1, 0, 0);

    // Clearing bit 128 recomputes it exactly once, dirty or not.
    Node_SetFlags(fixed, kNodeWorldComputed, 0);
    // With the dirty flag cleared by hand, the missing computed bit is the one reason left for the
    // walk to recompute the node.
    fixed->flags &= ~kNodeDirty;
    Walk(root);
    ExpectVec(fixed->world.pos, 0, 7, 0);
    Node_SetPosition(root, &first);
    Walk(root);
    // The walk before set the computed bit again, so the node now keeps (0, 7, 0) although the
    // root is back at (1, 0, 0).
    ExpectVec(fixed->world.pos, 0, 7, 0);
}

TEST_F(NodeTest, HiddenSubtreesAreSkippedWithTheirFlags)
{
    Node* root = Node_Create(nullptr);
    Node* hidden = Node_Create(root);
    Node* below = Node_Create(hidden);
    Node_SetFlags(hidden, kNodeHidden | kNodeCulled, 1);
    Node_SetFlags(below, kNodeCulled, 1);
    const Vector3d p{0, 3, 0};
    Node_SetPosition(root, &p);
    Walk(root);
    // The walk clears the culled bit on nodes it visits, so finding it still set shows that the
    // hidden node was passed over.
    EXPECT_TRUE(hidden->flags & kNodeCulled);
    // The node below is not reached either: it stays dirty and is brought up to date once its
    // parent is shown.
    EXPECT_TRUE(below->flags & kNodeDirty);
    // Hiding also holds for the node the walk starts from, which returns 0.
    EXPECT_EQ(Node_UpdateAndRender(nullptr, nullptr, hidden, &root->world), 0);
    EXPECT_EQ(Node_IsAnyCulled(root), 1);
    Node_SetFlags(hidden, kNodeHidden, 0);
    Walk(root);
    EXPECT_EQ(Node_IsAnyCulled(root), 0); // the walk clears bit 4
    ExpectVec(below->world.pos, 0, 3, 0);
    EXPECT_EQ(Node_SetNoDraw(below, 1), below);
    EXPECT_TRUE(below->flags & kNodeNoDraw);
}

TEST_F(NodeTest, WorldPositionSetOnCleanAndDirtyNodes)
{
    // The setter has to work both from a current world matrix and from a stale one, where a
    // pending rotation must not be lost.
    for (bool dirty : {false, true})
    {
        Node* root = Node_Create(nullptr);
        Node* parent = Node_Create(root);
        Node* node = Node_Create(parent);
        Node* child = Node_Create(node);
        const Vector3d offset{10, 0, 0}, local{0, 0, 1};
        Node_SetPosition(parent, &offset);
        Node_SetPosition(child, &local);
        Walk(root);
        if (dirty)
            Node_SetRotation(node, &g_upAxis, kHalfPi); // dirty, world matrix stale
        const Vector3d target{3, 4, 5};
        Node_SetWorldPosition(node, &target);
        // The setter leaves the node itself current but marks the child, whose world matrix still
        // belongs to the old place.
        EXPECT_FALSE(node->flags & kNodeDirty) << dirty;
        EXPECT_TRUE(child->flags & kNodeDirty) << dirty;
        // The parent stands at x = 10, so a world x of 3 needs a local x of 3 - 10 = -7.
        ExpectVec(node->local.pos, -7, 4, 5);
        Vector3d world;
        // The quarter turn takes the at row from (0, 0, 1) to (-1, 0, 0), so the child's local z
        // of 1 becomes x = 3 - 1 = 2. Without the turn it stays along z, at 5 + 1 = 6.
        Node_GetWorldPosition(child, &world);
        // The orientation set before is kept: the child sits along the new at row.
        if (dirty)
            ExpectVec(world, 3 - 1, 4, 5);
        else
            ExpectVec(world, 3, 4, 6);

        const Vector3d at{1, 0, 0}, up{0, 1, 0};
        // Replaces the orientation and keeps the position: the child swings round to x = 3 + 1 =
        // 4.
        Node_SetWorldOrientation(node, &at, &up);
        Node_GetWorldPosition(node, &world);
        ExpectVec(world, 3, 4, 5);
        Node_GetWorldPosition(child, &world);
        ExpectVec(world, 4, 4, 5);
        Vector3d gotAt;
        // Either output may be null when it is not wanted.
        Node_GetWorldOrientation(node, &gotAt, nullptr);
        ExpectVec(gotAt, 1, 0, 0);
    }
}

// A world read or a world setter under a dirty root: before the first walk and
// after the root has moved. The read is current at once, and the walk that
// follows leaves the node where it was put, its child with it.
TEST_F(NodeTest, WorldReadsAndSettersUnderADirtyRootStayCurrent)
{
    enum Op { kGet, kSetPosition, kSetOrientation };
    const struct
    {
        const char* name;
        Op op;
        // False leaves world matrices that were never computed; true leaves computed ones that the
        // root's move then makes stale.
        bool walkedBefore;
        // For kSetPosition this is also the value passed to the setter.
        Vector3d pos; // where the node ends up in the world
        // For kSetOrientation this is also the value passed to the setter.
        Vector3d at;
    } cases[] = {
        {"read before the first walk", kGet, false, {10, 0, 1}, {0, 0, 1}},
        {"read after the root moved", kGet, true, {10, 0, 1}, {0, 0, 1}},
        {"position set before the first walk", kSetPosition, false, {3, 4, 5}, {0, 0, 1}},
        {"position set after the root moved", kSetPosition, true, {3, 4, 5}, {0, 0, 1}},
        {"orientation set before the first walk", kSetOrientation, false, {10, 0, 1}, {1, 0, 0}},
        {"orientation set after the root moved", kSetOrientation, true, {10, 0, 1}, {1, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Node* root = Node_Create(nullptr);
        Node* node = Node_Create(root);
        Node* child = Node_Create(node);
        const Vector3d rootAt{10, 0, 0}, nodeAt{0, 0, 1}, childAt{0, 1, 0};
        Node_SetPosition(node, &nodeAt);
        Node_SetPosition(child, &childAt);
        if (c.walkedBefore)
            Walk(root);
        // Comes after the optional walk, so the root is dirty in all six cases when the operation
        // runs.
        Node_SetPosition(root, &rootAt);

        Vector3d world;
        if (c.op == kSetPosition)
            Node_SetWorldPosition(node, &c.pos);
        if (c.op == kSetOrientation)
            Node_SetWorldOrientation(node, &c.at, &g_upAxis);
        Node_GetWorldPosition(node, &world);
        // When the position is not set, it is the root's (10, 0, 0) plus the node's (0, 0, 1).
        ExpectVec(world, c.pos.x, c.pos.y, c.pos.z);
        // A clean node must not sit under a dirty parent. Marking stops at a node that is already
        // dirty, so later changes higher up would not reach the clean one.
        for (Node* n : {node, child})
            EXPECT_TRUE((n->flags & kNodeDirty) || !(n->parent->flags & kNodeDirty)) << "clean on a dirty parent";

        Walk(root);
        ExpectVec(root->world.pos, 10, 0, 0);
        // The walk rebuilds the world matrix from the local one, so a setter that had worked from
        // the root's stale matrix would show up here as a shifted node.
        ExpectVec(node->world.pos, c.pos.x, c.pos.y, c.pos.z);
        ExpectVec(node->world.at, c.at.x, c.at.y, c.at.z);
        // The child sits one unit up, and a turn about the up axis does not move it, so y + 1
        // holds for the orientation cases too.
        ExpectVec(child->world.pos, c.pos.x, c.pos.y + 1, c.pos.z);
        Node_Destroy(&child);
        Node_Destroy(&node);
        Node_Destroy(&root);
    }
}

TEST_F(NodeTest, ScaleInOwnAndParentSpace)
{
    struct Case
    {
        // 1 scales in the node's own space and leaves its position at x = 3; 0 scales in the
        // parent's space, which takes the position to 6 as well.
        int own;
        float x, size;
    };
    for (const Case& c : {Case{1, 3, 2}, Case{0, 6, 2}})
    {
        Node* node = Node_Create(nullptr);
        const Vector3d p{3, 0, 0}, two{2, 2, 2};
        Node_SetPosition(node, &p);
        Node_Scale(node, &two, c.own);
        ExpectVec(node->local.pos, c.x, 0, 0);
        EXPECT_FLOAT_EQ(node->local.right.x, c.size);
        Node_Translate(node, &two, c.own); // the same operation
        // The vector has scaled the node a second time: right.x goes from 2 to 4.
        EXPECT_FLOAT_EQ(node->local.right.x, 2 * c.size);
        Node_Destroy(&node);
    }
}

TEST_F(NodeTest, RotationsAndOrientations)
{
    Node* node = Node_Create(nullptr);
    const Vector3d p{1, 0, 0};
    Node_SetPosition(node, &p);
    // Own space: the node turns where it stands; parent space: its position turns too.
    Node_Rotate(node, &g_upAxis, kHalfPi, 1);
    ExpectVec(node->local.pos, 1, 0, 0);
    ExpectVec(node->local.at, -1, 0, 0);
    Node_Rotate(node, &g_upAxis, kHalfPi, 0);
    // The quarter turn in parent space carries the position from (1, 0, 0) to (0, 0, 1).
    ExpectVec(node->local.pos, 0, 0, 1);
    // Sets the rotation instead of adding to it: the two quarter turns are gone and the position
    // stays.
    Node_SetRotation(node, &g_upAxis, 0);
    ExpectVec(node->local.at, 0, 0, 1);
    ExpectVec(node->local.pos, 0, 0, 1);
    // Lengths 4 and 2 on purpose: the orientation read back has to be of unit length.
    const Vector3d at{0, 0, -4}, up{0, 2, 0};
    Node_SetOrientation(node, &at, &up);
    Vector3d gotAt, gotUp;
    Node_GetOrientation(node, &gotAt, &gotUp);
    ExpectVec(gotAt, 0, 0, -1);
    ExpectVec(gotUp, 0, 1, 0);
    // The right row is up cross at: (0, 1, 0) x (0, 0, -1) = (-1, 0, 0).
    ExpectVec(node->local.right, -1, 0, 0);
    Node_GetOrientation(node, nullptr, &gotUp);
    Matrix m;
    Node_GetLocalMatrix(node, &m);
    Node_SetLocalMatrix(node, &m);
    Node_GetMatrix(node, &m);
    ExpectVec(m.pos, 0, 0, 1);
}

TEST_F(NodeTest, DirtyChainsOfAnyDepthAreBroughtUpToDate)
{
    // Far deeper than a fixed chain of fourteen.
    Node* root = Node_Create(nullptr);
    Node* leaf = root;
    const Vector3d step{1, 0, 0};
    for (int i = 0; i < 200; ++i)
    {
        leaf = Node_Create(leaf);
        Node_SetPosition(leaf, &step);
    }
    Vector3d pos;
    Node_GetWorldPosition(leaf, &pos);
    // One unit for each of the 200 nodes below the root, summed by a single read at the far end
    // with no walk before it.
    ExpectVec(pos, 200, 0, 0);
    // The read also cleans the nodes it passes on the way; the loop ends at the root without
    // checking it.
    for (Node* n = leaf; n->parent; n = n->parent)
        EXPECT_FALSE(n->flags & kNodeDirty);

    // Marking stops at a dirty node, which keeps every descendant dirty.
    Node* middle = leaf;
    // Climbs to the node 100 levels above the leaf, so the mark has a long way to travel down.
    for (int i = 0; i < 100; ++i)
        middle = middle->parent;
    Node_MarkDirty(middle);
    EXPECT_TRUE(leaf->flags & kNodeDirty);
    // Breaks the rule by hand, a clean node under dirty ones, to reveal whether the second mark
    // goes down the chain again.
    leaf->flags &= ~kNodeDirty;
    Node_MarkDirty(middle); // already dirty: nothing below is touched
    EXPECT_FALSE(leaf->flags & kNodeDirty);
}

TEST_F(NodeTest, AlphaMeshAndUserData)
{
    Node* root = Node_Create(nullptr);
    Node* child = Node_Create(root);
    Node_SetAlpha(root, 0.5f);
    // Alpha is set as a fraction but stored on a scale of 255, and it reaches the child too: 0.5 *
    // 255 = 127.5.
    EXPECT_FLOAT_EQ(child->alpha, 127.5f);
    // The test needs just an address to compare and does not read through it as a mesh.
    Mesh* mesh = reinterpret_cast<Mesh*>(child);
    Node_SetMesh(root, mesh);
    EXPECT_EQ(Node_GetMesh(root), mesh);
    int owner = 0;
    Node_SetUserData(root, &owner);
    EXPECT_EQ(root->userData, &owner);
}

TEST_F(NodeTest, PointsMoveBetweenNodeSpaces)
{
    Node* root = Node_Create(nullptr);
    Node* a = Node_Create(root);
    Node* b = Node_Create(root);
    const Vector3d pa{10, 0, 0}, pb{0, 0, 5};
    Node_SetPosition(a, &pa);
    Node_SetPosition(b, &pb);
    Node_SetRotation(b, &g_upAxis, kHalfPi);
    const Vector3d zero{0, 0, 0}, one{0, 0, 1};
    Vector3d out;
    Node_LocalToWorld(a, &out, &one);
    ExpectVec(out, 10, 0, 1);
    // From b to a is (10, 0, -5). After its quarter turn b's right row is (0, 0, 1) and its at row
    // (-1, 0, 0), and the dot products with them give x = -5 and z = -10.
    Node_TransformBetween(a, b, &out, &zero);
    // a's origin is 10 along x and -5 along z from b, whose at row is -x.
    ExpectVec(out, -5, 0, -10);
    Node_GetRelativePosition(a, b, &out);
    ExpectVec(out, -5, 0, -10);

    RwMatrix kit{};
    // A nonzero start value, so that the check below shows the flags being cleared.
    kit.flags = 7;
    Node_GetWorldRwMatrix(b, &kit);
    EXPECT_NEAR(kit.at.x, -1, 1e-5);
    EXPECT_EQ(kit.pos.z, 5);
    EXPECT_EQ(kit.flags, 0u); // marked changed
    Matrix world;
    Node_GetWorldMatrix(b, &world);
    Node_SetWorldMatrix(a, &world);
    // The root stands at the origin, so a's local position equals the world position taken from b.
    ExpectVec(a->local.pos, 0, 0, 5);
}
} // namespace
