/*
 * Keeps the scene tree and turns local matrices into world matrices on demand. A change to a local
 * matrix marks the node and its subtree dirty; a world matrix is recomputed later, either by
 * Node_SyncWorld for one node and its ancestors or by the drawing walk for a whole tree. Both work
 * from parent to child, because a world matrix is the local one times the parent's world matrix.
 * Names live end to end in one shared buffer that nodes refer to by offset, so the buffer can move
 * or be packed. Node_InitPool comes before the first Node_Create.
 */
#include "Scene/Graph/Node.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Kits/Graphics/Core/RwMaths.h"
#include "Scene/Mesh/Mesh.h"

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kNameStep = 1024;
// The counter is tested before it is raised, so the 1002nd named node destroyed since the last
// packing triggers the next one.
constexpr int32_t kCompactAfter = 1000;

struct NameBuffer
{
    char* text;
    uint32_t capacity;
    uint32_t used;
};

struct Nodes
{
    Pool* pool;
    NameBuffer names;
    int32_t destroyedNamed;
    std::vector<Node*> chain; // dirty ancestors being brought up to date
};

Nodes g_nodes;

// Pre-order over the subtree of top; visit returns whether to go below a node.
template <typename Visit> void WalkSubtree(Node* top, Visit visit)
{
    // Walks by the links alone, without recursion, so the visitor must not relink nodes. For A
    // with children B and C, and D below B, the order is A, B, D, C.
    Node* n = top;
    while (n)
    {
        if (visit(n) && n->firstChild)
        {
            n = n->firstChild;
            continue;
        }
        // Climbs from the last child until some ancestor has a next sibling, but not above top, so
        // top's own siblings stay out of the walk.
        while (n != top && !n->nextSibling)
            n = n->parent;
        if (n == top)
            return;
        n = n->nextSibling;
    }
}

// The node goes in front of its siblings, so children are listed newest first. Old links are
// overwritten, so a node that has a parent must go through Unlink first.
void Link(Node* node, Node* parent)
{
    node->parent = parent;
    node->prevSibling = nullptr;
    node->nextSibling = nullptr;
    if (!parent)
        return;
    node->nextSibling = parent->firstChild;
    if (parent->firstChild)
        parent->firstChild->prevSibling = node;
    parent->firstChild = node;
}

// Takes the node out with its subtree; its own children stay attached.
void Unlink(Node* node)
{
    if (node->prevSibling)
        node->prevSibling->nextSibling = node->nextSibling;
    else if (node->parent)
        node->parent->firstChild = node->nextSibling;
    if (node->nextSibling)
        node->nextSibling->prevSibling = node->prevSibling;
    node->parent = nullptr;
    node->prevSibling = nullptr;
    node->nextSibling = nullptr;
}

const char* NameOf(const Node* node)
{
    return node->nameOffset == kNodeNoName || !g_nodes.names.text ? nullptr : g_nodes.names.text + node->nameOffset;
}

// Appends the text to the buffer, which grows in whole steps until it fits.
void StoreName(Node* node, const char* name, uint32_t hash)
{
    // The hash is stored before anything can fail, so a node whose text found no room can still be
    // found by name.
    node->nameHash = hash;
    node->nameOffset = kNodeNoName;
    NameBuffer& b = g_nodes.names;
    const size_t bytes = std::strlen(name) + 1;
    const size_t needed = static_cast<size_t>(b.used) + bytes;
    // Offsets must stay below kNodeNoName, which stands for no name.
    if (needed >= kNodeNoName)
        return;
    if (needed > b.capacity)
    {
        // Rounds up to a whole step: 1000 bytes used and a name of 30 with its terminator need
        // 1030, which gives 2048.
        const size_t capacity = (needed + kNameStep - 1) / kNameStep * kNameStep;
        char* grown = static_cast<char*>(Mem_Realloc(b.text, 4, capacity));
        if (!grown || Mem_Size(grown) < capacity)
            return;
        b.text = grown;
        b.capacity = static_cast<uint32_t>(capacity);
    }
    std::memcpy(b.text + b.used, name, bytes);
    node->nameOffset = b.used;
    b.used = static_cast<uint32_t>(needed);
}

int RestoreName(void* entry, void* data)
{
    Node* node = static_cast<Node*>(entry);
    // The offset still refers to the old buffer passed as data; StoreName replaces it with one
    // into the new buffer. The stored hash is reused.
    if (node->nameOffset != kNodeNoName)
        StoreName(node, static_cast<const char*>(data) + node->nameOffset, node->nameHash);
    return 0;
}

int DestroyOne(void* entry, void*)
{
    Node* node = static_cast<Node*>(entry);
    Node_Destroy(&node);
    return 0;
}

// The left matrix acts first on a point, so a node's own transform stands to the left of its
// parent's.
Matrix Product(const Matrix& a, const Matrix& b)
{
    Matrix out;
    Matrix_Multiply(&out, &a, &b);
    return out;
}

void SetLocal(Node* node, const Matrix& m)
{
    node->local = m;
    Node_MarkDirty(node);
}

void Orientation(const Matrix& m, Vector3d* at, Vector3d* up)
{
    if (at)
    {
        *at = m.at;
        Vec3_Normalize(at);
    }
    if (up)
    {
        *up = m.up;
        Vec3_Normalize(up);
    }
}

// The world matrix is right; the node is clean and its subtree dirty.
// A static node whose world matrix was computed once keeps it.
bool IsKept(const Node* node)
{
    return (node->flags & kNodeStatic) && (node->flags & kNodeWorldComputed);
}

void WorldChanged(Node* node)
{
    // The world matrix has just been set by the caller, so the local one is derived from it.
    // Marking then reaches the whole subtree, and the node's own flag is cleared again because its
    // world matrix is already right.
    Node_SetWorldMatrix(node, &node->world);
    Node_MarkDirty(node);
    node->flags &= ~kNodeDirty;
}
} // namespace

void Node_InitPool()
{
    if (g_nodes.pool)
        Node_DestroyAll();
    g_nodes.pool = Pool_Create(sizeof(Node), 4);
}

Pool* Node_GetPool()
{
    return g_nodes.pool;
}

Node* Node_Create(Node* parent)
{
    Node* node = static_cast<Node*>(Pool_Alloc(g_nodes.pool));
    if (!node)
        return nullptr;
    Matrix_Identity(&node->local);
    Matrix_Identity(&node->world);
    node->nameOffset = kNodeNoName;
    node->alpha = 255.0f;
    // Starts dirty, so the identity world matrix is replaced by one that includes the parent on
    // first use.
    node->flags = kNodeDirty;
    Link(node, parent);
    return node;
}

void Node_Destroy(Node** node)
{
    if (!node || !*node)
        return;
    Node* n = *node;
    for (Node* child = n->firstChild; child;)
    {
        // Read before the links are cleared, or the rest of the children could not be reached.
        Node* next = child->nextSibling;
        child->parent = nullptr;
        child->prevSibling = nullptr;
        child->nextSibling = nullptr;
        child = next;
    }
    n->firstChild = nullptr;
    if (n->nameOffset != kNodeNoName)
    {
        if (g_nodes.destroyedNamed > kCompactAfter)
        {
            g_nodes.destroyedNamed = 0;
            Node_CompactNames();
        }
        else
        {
            ++g_nodes.destroyedNamed;
        }
        n->nameOffset = kNodeNoName;
    }
    Unlink(n);
    Pool_Free(g_nodes.pool, n);
    *node = nullptr;
}

void Node_DestroyAll()
{
    Pool_ForEach(g_nodes.pool, DestroyOne, nullptr);
    Pool_Release(&g_nodes.pool);
    // Freed after the nodes, since destroying them may still pack the names.
    Mem_Free(g_nodes.names.text);
    g_nodes.names = NameBuffer{};
    g_nodes.destroyedNamed = 0;
    // Assigning an empty vector gives its storage back, which clear would keep.
    g_nodes.chain = std::vector<Node*>();
}

void Node_SetParent(Node* node, Node* parent)
{
    // Looks for the node among the new parent and its ancestors. A null parent skips the loop and
    // makes the node a root.
    for (const Node* at = parent; at; at = at->parent)
        if (at == node)
            return;
    Unlink(node);
    Link(node, parent);
    // The local matrix is kept, so the node's place in the world changes with its parent.
    Node_MarkDirty(node);
}

Node* Node_GetParent(const Node* node)
{
    return node->parent;
}

// Copies the names still in use into a fresh buffer, dropping the text of destroyed and renamed
// nodes. The old buffer is freed last because the names are read from it. Offsets change, so a
// text pointer must not be held across this call.
void Node_CompactNames()
{
    NameBuffer old = g_nodes.names;
    g_nodes.names = NameBuffer{};
    if (old.text)
        Pool_ForEach(g_nodes.pool, RestoreName, old.text);
    Mem_Free(old.text);
}

void Node_SetName(Node* node, const char* name)
{
    if (!name)
    {
        node->nameOffset = kNodeNoName;
        return;
    }
    // Node_FindByName hashes with the same arguments, and the two must stay alike for a search to
    // match. The text is appended, so a former name keeps its bytes until the next packing.
    StoreName(node, name, Hash_String(name, 0, 1));
}

int Node_GetName(const Node* node, char* buffer, size_t size)
{
    const char* name = NameOf(node);
    // Without a buffer the call only tells whether the node has a name.
    if (!buffer || size == 0)
        return name != nullptr;
    if (!name)
    {
        buffer[0] = '\0';
        return 0;
    }
    // Leaves one byte for the terminator: "Camera" into 4 bytes gives "Cam".
    const size_t length = std::min(std::strlen(name), size - 1);
    std::memcpy(buffer, name, length);
    buffer[length] = '\0';
    return 1;
}

// Compares hashes and not texts, so names that hash alike are not told apart, and a node whose
// name was cleared still matches.
Node* Node_FindByHash(Node* root, uint32_t hash)
{
    Node* found = nullptr;
    if (!root || hash == 0)
        return nullptr;
    WalkSubtree(root, [&](Node* n) {
        if (!found && n->nameHash == hash)
            found = n;
        // Stops going down after a match; siblings may still be visited, but found then keeps the
        // first match.
        return !found;
    });
    return found;
}

Node* Node_FindByName(Node* root, const char* name)
{
    return name ? Node_FindByHash(root, Hash_String(name, 0, 1)) : nullptr;
}

void Node_ForAll(Node* node, NodeFn fn, void* data)
{
    fn(node, data);
    for (Node* child = node->firstChild; child;)
    {
        // Read before the call, so the loop follows the original siblings even if fn moves the
        // child to another parent.
        Node* next = child->nextSibling;
        Node_ForAll(child, fn, data);
        child = next;
    }
}

// Changes this node alone. Setting kNodeDirty here would not reach the descendants, which
// Node_MarkDirty takes care of.
void Node_SetFlags(Node* node, uint32_t bits, int on)
{
    node->flags = on ? node->flags | bits : node->flags & ~bits;
}

Node* Node_SetNoDraw(Node* node, int on)
{
    Node_SetFlags(node, kNodeNoDraw, on);
    return node;
}

void Node_MarkDirty(Node* node)
{
    // Below a dirty node everything is dirty already.
    WalkSubtree(node, [](Node* n) {
        if (n->flags & kNodeDirty)
            return false;
        n->flags |= kNodeDirty;
        return true;
    });
}

void Node_SetAlpha(Node* node, float alpha)
{
    // Stored on a scale of 255, so 0.5 becomes 127.5. Descendants lose the values they had.
    const float stored = alpha * 255.0f;
    WalkSubtree(node, [stored](Node* n) {
        n->alpha = stored;
        return true;
    });
}

int Node_IsAnyCulled(const Node* node)
{
    bool culled = false;
    WalkSubtree(const_cast<Node*>(node), [&](Node* n) {
        culled = culled || (n->flags & kNodeCulled);
        return !culled;
    });
    return culled ? 1 : 0;
}

void Node_SetMesh(Node* node, Mesh* mesh)
{
    node->mesh = mesh;
}

Mesh* Node_GetMesh(const Node* node)
{
    return node ? node->mesh : nullptr;
}

void Node_SetUserData(Node* node, void* data)
{
    node->userData = data;
}

void Node_GetMatrix(const Node* node, Matrix* out)
{
    *out = node->local;
}

void Node_GetLocalMatrix(const Node* node, Matrix* out)
{
    Node_GetMatrix(node, out);
}

void Node_SetMatrix(Node* node, const Matrix* m)
{
    SetLocal(node, *m);
}

void Node_SetLocalMatrix(Node* node, const Matrix* m)
{
    Node_SetMatrix(node, m);
}

void Node_GetLocalPosition(const Node* node, Vector3d* out)
{
    *out = node->local.pos;
}

void Node_SetPosition(Node* node, const Vector3d* pos)
{
    node->local.pos = *pos;
    Node_MarkDirty(node);
}

void Node_GetOrientation(const Node* node, Vector3d* at, Vector3d* up)
{
    Orientation(node->local, at, up);
}

// On the left the scale changes the axes and leaves the position; on the right it acts after the
// local matrix. With a scale of 2 on each axis, position (1, 2, 3) stays put for own, else becomes
// (2, 4, 6).
void Node_Scale(Node* node, const Vector3d* scale, int own)
{
    Matrix s;
    Matrix_Identity(&s);
    s.right.x = scale->x;
    s.up.y = scale->y;
    s.at.z = scale->z;
    SetLocal(node, own ? Product(s, node->local) : Product(node->local, s));
}

// The vector holds factors, as in Node_Scale: (1, 1, 1) changes nothing.
void Node_Translate(Node* node, const Vector3d* scale, int own)
{
    Node_Scale(node, scale, own);
}

void Node_Rotate(Node* node, const Vector3d* axis, float angle, int own)
{
    Matrix r;
    Matrix_FromAxisAngle(&r, axis, angle, nullptr);
    SetLocal(node, own ? Product(r, node->local) : Product(node->local, r));
}

void Node_SetRotation(Node* node, const Vector3d* axis, float angle)
{
    Matrix r;
    // Only the position is taken from the old matrix, so a scale held there is lost.
    Matrix_FromAxisAngle(&r, axis, angle, &node->local.pos);
    SetLocal(node, r);
}

void Node_SetOrientation(Node* node, const Vector3d* at, const Vector3d* up)
{
    Matrix m;
    Matrix_FromPosAtUp(&m, &node->local.pos, at, up);
    SetLocal(node, m);
}

void Node_SyncWorld(Node* node)
{
    // Every dirty ancestor, the root too, so that no node is left clean on a
    // stale parent (the walk would then skip it). A root's world is its local,
    // as the walk makes it; a static node once computed is kept.
    std::vector<Node*>& chain = g_nodes.chain;
    chain.clear();
    for (Node* n = node; n && (n->flags & kNodeDirty) && !IsKept(n); n = n->parent)
        chain.push_back(n);
    // The chain was gathered from child to ancestor, so it is run backwards: with A dirty above B
    // it holds B, A, and A must be ready before B multiplies by it.
    for (size_t i = chain.size(); i-- > 0;)
    {
        Node* n = chain[i];
        if (n->parent)
            Matrix_Multiply(&n->world, &n->local, &n->parent->world);
        else
            n->world = n->local;
        // kNodeWorldComputed is left alone, so a static node synced before its first walk is still
        // computed there.
        n->flags &= ~kNodeDirty;
    }
}

void Node_GetWorldMatrix(Node* node, Matrix* out)
{
    Node_SyncWorld(node);
    *out = node->world;
}

void Node_GetWorldPosition(Node* node, Vector3d* out)
{
    Node_SyncWorld(node);
    *out = node->world.pos;
}

void Node_GetWorldOrientation(Node* node, Vector3d* at, Vector3d* up)
{
    Node_SyncWorld(node);
    Orientation(node->world, at, up);
}

void Node_GetWorldRwMatrix(Node* node, RwMatrix* out)
{
    Node_SyncWorld(node);
    const Matrix& w = node->world;
    out->right = RwV3d{w.right.x, w.right.y, w.right.z};
    out->up = RwV3d{w.up.x, w.up.y, w.up.z};
    out->at = RwV3d{w.at.x, w.at.y, w.at.z};
    out->pos = RwV3d{w.pos.x, w.pos.y, w.pos.z};
    // The rows were written directly, so the kit must drop what it had noted about the old matrix.
    RwMatrixUpdate(out);
}

void Node_LocalToWorld(Node* node, Vector3d* out, const Vector3d* in)
{
    Node_SyncWorld(node);
    Matrix_TransformPoint(out, in, &node->world);
}

// Goes through world space: with from at x 10 and to at x 4, both unrotated, a point at x 1 comes
// out at x 7.
void Node_TransformBetween(Node* from, Node* to, Vector3d* out, const Vector3d* in)
{
    Node_SyncWorld(from);
    Node_SyncWorld(to);
    Matrix inverse;
    Matrix_InvertFrame(&inverse, &to->world);
    const Matrix m = Product(from->world, inverse);
    Matrix_TransformPoint(out, in, &m);
}

void Node_GetRelativePosition(Node* node, Node* other, Vector3d* out)
{
    Node_SyncWorld(node);
    Node_SyncWorld(other);
    Matrix inverse;
    Matrix_InvertFrame(&inverse, &other->world);
    *out = Product(node->world, inverse).pos;
}

void Node_SetWorldMatrix(Node* node, const Matrix* m)
{
    if (!node->parent)
    {
        node->local = *m;
        return;
    }
    // The inverse has to come from the parent's current world matrix, not a stale one.
    Node_SyncWorld(node->parent);
    Matrix inverse;
    Matrix_InvertFrame(&inverse, &node->parent->world);
    node->local = Product(*m, inverse);
}

void Node_SetWorldPosition(Node* node, const Vector3d* pos)
{
    // A dirty node's world matrix is brought up to date first, so that the
    // orientation kept is the current one.
    Node_SyncWorld(node);
    node->world.pos = *pos;
    WorldChanged(node);
}

void Node_SetWorldOrientation(Node* node, const Vector3d* at, const Vector3d* up)
{
    Node_SyncWorld(node);
    // A copy, because the matrix that holds the position is also the output of the next call.
    const Vector3d pos = node->world.pos;
    Matrix_FromPosAtUp(&node->world, &pos, at, up);
    WorldChanged(node);
}

// The identity stands in for a parent, so root is treated as the top even if it has a parent of
// its own.
void Node_UpdateAndRenderTree(Viewport* viewport, Node* cameraNode, Node* root)
{
    Matrix identity;
    Matrix_Identity(&identity);
    Node_UpdateAndRender(viewport, cameraNode, root, &identity);
}

int Node_UpdateAndRender(Viewport* viewport, Node* cameraNode, Node* node, const Matrix* parentWorld)
{
    // A hidden subtree is not updated either; its dirty flags stay and are dealt with when it is
    // shown again.
    if (!node || (node->flags & kNodeHidden))
        return 0;
    // A static node goes by whether it was ever computed and ignores the dirty flag. As the
    // computed flag is set on other nodes too, a node made static after a walk keeps the matrix it
    // has.
    const bool compute =
        (node->flags & kNodeStatic) ? !(node->flags & kNodeWorldComputed) : (node->flags & kNodeDirty) != 0;
    if (compute)
    {
        Matrix_Multiply(&node->world, &node->local, parentWorld);
        node->flags = (node->flags & ~kNodeDirty) | kNodeWorldComputed;
    }
    // Cleared before drawing, so the flag tells of this walk and not of an earlier one.
    node->flags &= ~kNodeCulled;
    if (node->mesh && !(node->flags & (kNodeNoDraw | kNodeZeroScale)))
        Mesh_RenderAtNode(viewport, cameraNode, node->mesh, node);
    for (Node* child = node->firstChild; child;)
    {
        Node* next = child->nextSibling;
        Node_UpdateAndRender(viewport, cameraNode, child, &node->world);
        child = next;
    }
    return 1;
}
