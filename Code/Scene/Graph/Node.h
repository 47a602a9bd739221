// Scene nodes: the engine's tree of named, flagged nodes, each with a local
// matrix relative to its parent and a world matrix kept up to date lazily.
// One walk per 3D view brings world matrices up to date and draws the tree.
#pragma once

#include "Engine/Base/Maths.h"

#include <cstddef>
#include <cstdint>

struct Mesh;
struct Pool;
struct RwMatrix;
struct Viewport;

enum : uint32_t
{
    kNodeNoDraw = 1,        // attached mesh not drawn; children still are
    kNodeDirty = 2,         // world matrix out of date (so are the descendants')
    kNodeCulled = 4,        // the last walk's mesh test failed
    kNodeHidden = 8,        // the walk skips the node and its subtree
    kNodeZeroScale = 16,    // attached mesh not drawn while scene motion scales it to nothing
    kNodeStatic = 64,       // world matrix computed once, then kept
    kNodeWorldComputed = 128, // set by every computation in the walk
};

constexpr uint32_t kNodeNoName = 0xFFFFFFFFu;

struct Node
{
    uint32_t nameOffset; // into the shared name buffer; kNodeNoName for none
    uint32_t nameHash;   // upper-cased, white space kept; 0 when never named
    uint32_t flags;
    float alpha; // 0..255
    Matrix local;
    Matrix world;
    Mesh* mesh;
    void* userData;
    Node* parent;
    Node* firstChild;
    Node* prevSibling;
    Node* nextSibling;
};

typedef void (*NodeFn)(Node* node, void* data);

void Node_InitPool();
Pool* Node_GetPool();
// A node with identity matrices and alpha 1, first child of parent (none: a root).
Node* Node_Create(Node* parent);
// Children become roots; the node is freed and *node cleared.
void Node_Destroy(Node** node);
void Node_DestroyAll();

// A parent that is the node itself or one of its descendants is refused: the tree never loops.
void Node_SetParent(Node* node, Node* parent);
Node* Node_GetParent(const Node* node);
void Node_CompactNames();
// None clears the name (the hash stays).
void Node_SetName(Node* node, const char* name);
// Copies the name, cut to fit size bytes; 0 and an empty text when the node has none.
int Node_GetName(const Node* node, char* buffer, size_t size);
// Pre-order search of the subtree; a hash of 0 finds nothing.
Node* Node_FindByHash(Node* root, uint32_t hash);
// Letter case is ignored.
Node* Node_FindByName(Node* root, const char* name);
// fn(node, data) for the node and, recursively, each child, first to last.
void Node_ForAll(Node* node, NodeFn fn, void* data);

void Node_SetFlags(Node* node, uint32_t bits, int on);
Node* Node_SetNoDraw(Node* node, int on);
void Node_MarkDirty(Node* node);
// alpha 0..1 for the node and every descendant.
void Node_SetAlpha(Node* node, float alpha);
int Node_IsAnyCulled(const Node* node);
void Node_SetMesh(Node* node, Mesh* mesh);
Mesh* Node_GetMesh(const Node* node);
void Node_SetUserData(Node* node, void* data);

void Node_GetMatrix(const Node* node, Matrix* out);
void Node_GetLocalMatrix(const Node* node, Matrix* out);
void Node_SetMatrix(Node* node, const Matrix* m);
void Node_SetLocalMatrix(Node* node, const Matrix* m);
void Node_GetLocalPosition(const Node* node, Vector3d* out);
void Node_SetPosition(Node* node, const Vector3d* pos);
// The local at and up rows, normalised; a null output is skipped.
void Node_GetOrientation(const Node* node, Vector3d* at, Vector3d* up);
// own: scale in the node's own space; else in the parent's (the position scales too).
void Node_Scale(Node* node, const Vector3d* scale, int own);
void Node_Translate(Node* node, const Vector3d* scale, int own);
// own: the rotation comes first (the node's own space); else after the local matrix.
void Node_Rotate(Node* node, const Vector3d* axis, float angle, int own);
// Replaces the local orientation, keeping the local position.
void Node_SetRotation(Node* node, const Vector3d* axis, float angle);
void Node_SetOrientation(Node* node, const Vector3d* at, const Vector3d* up);

// Brings the world matrices of the node and its dirty ancestors, the root too,
// up to date.
void Node_SyncWorld(Node* node);
void Node_GetWorldMatrix(Node* node, Matrix* out);
void Node_GetWorldPosition(Node* node, Vector3d* out);
void Node_GetWorldOrientation(Node* node, Vector3d* at, Vector3d* up);
// Copies the world rows into a kit matrix and marks it changed.
void Node_GetWorldRwMatrix(Node* node, RwMatrix* out);
void Node_LocalToWorld(Node* node, Vector3d* out, const Vector3d* in);
// A point of from's space in to's space.
void Node_TransformBetween(Node* from, Node* to, Vector3d* out, const Vector3d* in);
void Node_GetRelativePosition(Node* node, Node* other, Vector3d* out);
// local = m × inverse(parent world); marks nothing.
void Node_SetWorldMatrix(Node* node, const Matrix* m);
// The node ends up clean and its descendants dirty.
void Node_SetWorldPosition(Node* node, const Vector3d* pos);
void Node_SetWorldOrientation(Node* node, const Vector3d* at, const Vector3d* up);

void Node_UpdateAndRenderTree(Viewport* viewport, Node* cameraNode, Node* root);
// 0 for a hidden subtree, else 1.
int Node_UpdateAndRender(Viewport* viewport, Node* cameraNode, Node* node, const Matrix* parentWorld);
