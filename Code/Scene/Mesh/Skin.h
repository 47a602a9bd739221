// Bone hierarchies of skinned meshes: one record a mesh level gathers the
// bones' inverse rest matrices, their nodes, the hierarchy's shape and the
// vertices' bone weights from the object's "bwl" file, and is then turned into
// the kit's skin and bone hierarchy. Every draw poses the hierarchy from the
// bone nodes' world matrices.
#pragma once

#include <cstdint>

struct Matrix;
struct Mesh;
struct Node;
struct RpHAnimHierarchy;
struct RwMatrix;

// One vertex's entry for one bone of the skin.
struct SkinWeight
{
    uint32_t assigned; // 1 once a bone claimed the entry
    float weight;
    uint32_t bone; // the claiming bone's index in the skin
};

struct Skin
{
    RwMatrix* inverseRest; // one a bone; freed by Skin_Build
    uint32_t boneCount;
    SkinWeight* weights; // vertex count x bone count; freed by Skin_Build
    uint32_t vertexCount; // from the weight file
    uint32_t bonesAdded;
    uint32_t* boneFlags; // the kit's hierarchy flags; freed by Skin_Build
    Node** boneNodes;
    RpHAnimHierarchy* hierarchy;
};

// Skin levels a mesh's chain gets: the mesh and two levels of detail.
constexpr uint32_t kSkinMaxLevels = 3;

void Skin_Init();
void Skin_Shutdown();
// Skins the mesh and up to two further levels of its chain (deepest first), each
// level that has none getting a new record of that many bones; the mesh's skin.
Skin* Skin_AttachTop(Mesh* mesh, uint32_t boneCount);
// Reads the weights of the object ("%s.lwo" of the path, extension "bwl" in the
// cache); 0 when the file does not open or its size does not fit its counts.
int Skin_ReadWeights(Skin* skin, const char* objectPath);
// As Skin_ReadWeights, over the file's bytes.
int Skin_ReadWeightBytes(Skin* skin, const uint8_t* bytes, uint32_t size);
// The next bone: claims every still unclaimed vertex entry at the weight-map index.
void Skin_AddBone(Skin* skin, uint32_t weightMapIndex, Node* node, const Matrix* inverseRest, int hasChildren,
                  int hasNextSibling);
// A vertex's entries, largest weight first, cut to four and divided by their sum;
// the bone indices packed a byte each (entry 0 lowest). Missing entries weigh 0
// on bone 0; entries that sum to 0 put the whole weight on the first.
void Skin_PackVertex(SkinWeight* entries, uint32_t count, float weights[4], uint32_t* indices);
// Makes the kit's skin (unless the geometry has one) and hierarchy. A weight
// file of another vertex count than the mesh makes no kit skin.
void Skin_Build(Skin* skin, Mesh* mesh);
// Binds the hierarchy to the mesh's atomic and poses it from the bone nodes.
void Skin_Update(Mesh* mesh);
// A copy whose hierarchy is a new one of the same shape and whose bone nodes
// are empty until Skin_BindNodes; none for none.
Skin* Skin_Clone(const Skin* skin);
// Level by level, bone b takes the last of the bone nodes whose name hash is
// that of the model's bone b.
void Skin_BindNodes(Mesh* mesh, const Mesh* modelMesh, Node* const* boneNodes, uint32_t boneNodeCount);
// The skins of the mesh's chain, deepest first; the links are cleared.
void Skin_Destroy(Mesh* mesh);
uint32_t Mesh_GetVertexCount(const Mesh* mesh);
