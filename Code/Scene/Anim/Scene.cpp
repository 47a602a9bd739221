// Scenes: loading and sharing, instances, nodes and lookups.
#include "Scene/Anim/SceneInternal.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Maths.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Base/Strings.h"
#include "Engine/Data/FileSys.h"
#include "Scene/Graph/Light.h"
#include "Scene/Graph/Node.h"
#include "Scene/Mesh/Mesh.h"
#include "Scene/Mesh/Skin.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>

namespace
{
// Step by which Scene_AddName grows the block of item names.
constexpr uint32_t kNameBlockStep = 256;
constexpr int kPathSize = 512;

// Scene records come from this pool. Instances made by Scene_Clone are linked through
// previousInstance and nextInstance and share one set of items and bones, while each has its own
// nodes and lights.
Pool* g_pool = nullptr;
// Maps a path with its load flags to one scene of a chain of instances. The one standing in the
// table carries kSceneHoldsEntry, and DestroyRecord passes that role on when it goes.
NameTable* g_names = nullptr;

// The number is padded to two digits: "CAR" with 3 gives "CAR_03", with 120 "CAR_120".
// Scene_FindNodeIndexed builds the same form to look a node up, so the two formats must change
// together.
std::string NodeName(const char* name, uint32_t number)
{
    char text[kPathSize];
    std::snprintf(text, sizeof text, "%s_%.2u", name, number);
    // Bytes outside printable ASCII become underscores before the name reaches the node and its
    // hash.
    for (char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || static_cast<unsigned char>(*c) > 0x7E)
            *c = '_';
    return text;
}

// An object item's path, "DIRECTORY\NAME" or the bare name, with the suffix.
bool ItemMeshPath(const Scene* scene, const SceneLink* link, const char* suffix, char (&path)[kPathSize])
{
    const char* name = scene->itemNames + link->name;
    const bool inFolder = scene->directory && *scene->directory;
    const int written = std::snprintf(path, sizeof path, inFolder ? "%s\\%s%s" : "%s%s%s",
                                      inFolder ? scene->directory : "", name, suffix);
    // A path cut short by the buffer counts as a failure, so no file of a truncated name is tried.
    return written >= 0 && written < kPathSize;
}

// An object item's mesh attached to its node.
void LoadItemMesh(const Scene* scene, const SceneLink* link, Node* node, uint32_t flags)
{
    if (scene->items[link->item].flags & kItemNoMesh)
        return;
    char path[kPathSize];
    if (!ItemMeshPath(scene, link, "", path))
        return;
    const uint32_t meshFlags = ((flags & kSceneMeshFlag2) ? kMeshLoadOwnFrame : 0u) |
                               ((flags & kSceneMeshNoShare) ? kMeshLoadNoShare : 0u);
    // A mesh that does not load leaves the node in place without one; the scene still loads.
    if (Mesh* mesh = Mesh_Load(path, meshFlags))
        Node_SetMesh(node, mesh);
}

// The item nodes, depth first from the roots, children after their parent;
// without kSceneNoMeshes each object item gets its mesh.
bool MakeItemNodes(Scene* scene, Node* parent, uint32_t flags)
{
    // Slots are handed out in visiting order, and nodes made before a failure are already in
    // scene->nodes, where DestroyRecord finds them.
    uint32_t slot = 0;
    std::vector<bool> seenLink(scene->itemCount, false), seenItem(scene->itemCount, false);
    std::vector<std::pair<int32_t, Node*>> stack;
    if (scene->rootLink)
        stack.emplace_back(static_cast<int32_t>(scene->rootLink - scene->links), parent);
    while (!stack.empty())
    {
        const auto [index, under] = stack.back();
        stack.pop_back();
        SceneLink* link = &scene->links[index];
        if (seenLink[index] || seenItem[link->item])
            return false; // a damaged cache links an item twice
        seenLink[index] = seenItem[link->item] = true;
        // The sibling is pushed before the child, so the child is popped first. A root A with
        // child B and sibling C gets slots 0, 1 and 2 in the order A, B, C.
        if (link->nextSibling >= 0)
            stack.emplace_back(link->nextSibling, under);
        Node* node = Node_Create(under);
        if (!node)
            return false;
        scene->nodes[slot] = node;
        // Items keep their own order in the array, so this slot is the way from an item to its
        // node. Clones keep the same slots, which lets them share the items.
        scene->items[link->item].node = static_cast<uint16_t>(slot++);
        Node_SetName(node, NodeName(scene->itemNames + link->name, link->instance).c_str());
        if (!(flags & kSceneNoMeshes))
            LoadItemMesh(scene, link, node, flags);
        if (link->firstChild >= 0)
            stack.emplace_back(link->firstChild, node);
    }
    // Items that no link reaches from the root also make the load fail, as later code reads
    // items[].node for each of them.
    return slot == scene->itemCount;
}

// The object's bones depth first, each before its children and its later siblings.
std::vector<SceneBone*> BonesInTreeOrder(SceneBone* roots)
{
    std::vector<SceneBone*> order, stack, siblings;
    // The siblings go on the stack last to first so that the first is popped first. With roots A
    // and B and a child C of A, the order is A, C, B.
    const auto pushReversed = [&](SceneBone* first) {
        siblings.clear();
        for (SceneBone* bone = first; bone; bone = bone->next)
            siblings.push_back(bone);
        stack.insert(stack.end(), siblings.rbegin(), siblings.rend());
    };
    pushReversed(roots);
    while (!stack.empty())
    {
        SceneBone* bone = stack.back();
        stack.pop_back();
        order.push_back(bone);
        pushReversed(bone->firstChild);
    }
    return order;
}

// The item's mesh and its levels of detail get skins of the object's bones and
// their weights from the object's path; a mesh that is an instance of a skinned
// one takes this scene's bone nodes named as its model's.
void SkinItemMesh(Scene* scene, const SceneLink* link, Mesh* mesh, uint32_t boneCount)
{
    Skin* top = Skin_AttachTop(mesh, boneCount);
    if (!top)
        return;
    // Bone nodes follow the item nodes in the same array: bone b is at itemCount + b.
    Node* const* boneNodes = scene->nodes + scene->itemCount;
    // A hierarchy already present means the model was skinned before, so its weights and bones are
    // not read again; the nodes are bound to this scene's bones instead.
    if (top->hierarchy)
    {
        Skin_BindNodes(mesh, mesh->previousInstance, boneNodes, scene->boneCount);
        return;
    }
    std::vector<Mesh*> levels;
    for (Mesh* level = mesh; level && level->skin && levels.size() < kSkinMaxLevels; level = level->nextLevel)
        levels.push_back(level);
    char path[kPathSize];
    // Counting down with k-- > 0 visits the last level first and ends after 0 without the unsigned
    // index wrapping.
    for (size_t k = levels.size(); k-- > 0;)
    {
        char suffix[32] = "";
        // The full mesh has no suffix and the next levels count from zero: level 1 reads
        // "[LOD_0]", level 2 "[LOD_1]".
        if (k > 0)
            std::snprintf(suffix, sizeof suffix, "[LOD_%d]", int(k - 1));
        if (ItemMeshPath(scene, link, suffix, path))
            Skin_ReadWeights(levels[k]->skin, path);
    }
    const SceneItem* item = &scene->items[link->item];
    const std::vector<SceneBone*> order = BonesInTreeOrder(item->firstBone);
    for (Mesh* level : levels)
        for (const SceneBone* bone : order)
        {
            Matrix inverseRest;
            std::memcpy(&inverseRest, bone->inverseRest, sizeof inverseRest);
            // The last two arguments, has a child and has a later sibling, describe the tree only
            // together with the depth first order. For A with child C and sibling B the calls are
            // A (true, true), C (false, false), B (false, false).
            Skin_AddBone(level->skin, bone->skinIndex, boneNodes[bone->index], &inverseRest, bone->firstChild != nullptr,
                         bone->next != nullptr);
        }
    // Building waits until each level has both its weights and its bones.
    for (size_t k = levels.size(); k-- > 0;)
        Skin_Build(levels[k]->skin, levels[k]);
}

// Bone nodes, their parents and rest poses, and the bone tree of each object.
bool BuildHierarchy(Scene* scene, const uint32_t* boneParents)
{
    // Entries of boneParents are bone numbers counted from 1, with 0 for a bone that hangs from
    // its object: 3 means bones[2]. The steps below depend on their order, since the bone lists
    // change from file order to trees on the way.
    if (scene->boneCount == 0)
        return true;
    for (uint32_t b = 0; b < scene->boneCount; ++b)
    {
        SceneBone* bone = &scene->bones[b];
        bone->index = b;
        // Bones start without a parent because a parent bone may come later in the array and have
        // no node yet.
        Node* node = Node_Create(nullptr);
        if (!node)
            return false;
        scene->nodes[scene->itemCount + b] = node;
        if (bone->name)
        {
            Node_SetName(node, NodeName(bone->name, b).c_str());
            // The node carries the name from here on. Clearing the pointer keeps Scene_FreeShared
            // from freeing it a second time.
            Mem_Free(bone->name);
            bone->name = nullptr;
        }
    }
    // Items hung from a bone are moved under it while the bone lists are still in file order,
    // because parentBone counts along that list: 0 is the object's first bone, 2 its third. After
    // the lists become trees the count would land on other bones. If the list is too short, the
    // item stays under the parent MakeItemNodes gave it.
    for (uint32_t i = 0; i < scene->itemCount; ++i)
    {
        const SceneLink* link = &scene->links[i];
        if (link->parentObject < 0)
            continue;
        SceneBone* bone = scene->items[scene->links[link->parentObject].item].firstBone;
        for (int32_t n = link->parentBone; bone && n > 0; --n)
            bone = bone->next;
        if (bone)
            Node_SetParent(scene->nodes[scene->items[link->item].node], scene->nodes[scene->itemCount + bone->index]);
    }
    // Links need not stand in item order, so this finds the link of an item by the item's index.
    std::vector<const SceneLink*> itemLinks(scene->itemCount, nullptr);
    for (uint32_t l = 0; l < scene->itemCount; ++l)
        if (scene->links[l].item >= 0 && scene->links[l].item < scene->itemCount)
            itemLinks[scene->links[l].item] = &scene->links[l];
    static const float kUnit[3] = {1, 1, 1};
    for (uint32_t i = 0; i < scene->itemCount; ++i)
    {
        SceneItem* item = &scene->items[i];
        std::vector<SceneBone*> chain;
        // The file order is saved here, as the next pointers are rewritten below.
        for (SceneBone* bone = item->firstBone; bone; bone = bone->next)
            chain.push_back(bone);
        if (chain.empty())
            continue;
        for (uint32_t n = 0; n < chain.size(); ++n)
        {
            SceneBone* bone = chain[n];
            const uint32_t p = boneParents ? boneParents[bone->index] : 0;
            Node* node = scene->nodes[scene->itemCount + bone->index];
            // p - 1 turns the number into an index: p = 3 takes the node at itemCount + 2. Bones
            // without a parent bone go under the object's own node.
            Node_SetParent(node, p ? scene->nodes[scene->itemCount + p - 1] : scene->nodes[item->node]);
            bone->ownerNode = item->node;
            // The skin index is the bone's place in the object's file order, counted from 0 for
            // each object, and is not the scene-wide bone->index.
            bone->skinIndex = n;
            Scene_PoseBoneAtRest(node, bone);
        }
        // The chain becomes a tree: each bone goes to the front of its parent's children.
        std::vector<SceneBone*> roots;
        // The whole chain is cleared before any bone is linked. If bone 0 has bone 2 as its
        // parent, bone 2 gets its child first, and clearing it later in the same loop would lose
        // that child.
        for (SceneBone* bone : chain)
            bone->firstChild = bone->next = nullptr;
        SceneBone* rootList = nullptr;
        for (SceneBone* bone : chain)
        {
            const uint32_t p = boneParents ? boneParents[bone->index] : 0;
            SceneBone** list = p ? &scene->bones[p - 1].firstChild : &rootList;
            // Adding at the front reverses siblings: bones 0, 1, 2 without parents end up as the
            // root list 2, 1, 0.
            bone->next = *list;
            *list = bone;
        }
        item->firstBone = rootList;
        // Inverse rest poses, parents before children.
        std::vector<std::pair<SceneBone*, Matrix>> stack;
        Matrix identity;
        Matrix_Identity(&identity);
        for (SceneBone* bone = rootList; bone; bone = bone->next)
            stack.emplace_back(bone, identity);
        while (!stack.empty())
        {
            // The pair is copied out, since pop_back destroys the entry it came from.
            auto [bone, parentRest] = stack.back();
            stack.pop_back();
            Matrix local, rest, inverse;
            Scene_BuildItemMatrix(&local, bone->restPosition, bone->restDirection, bone->pivot, kUnit, bone->pivotRotation);
            // The local pose is multiplied by the parent's rest pose, so rest is relative to the
            // object and not to the scene. Starting the roots from the identity keeps the object's
            // own placement out of the inverse.
            Matrix_Multiply(&rest, &local, &parentRest);
            Matrix_Invert(&inverse, &rest);
            std::memcpy(bone->inverseRest, &inverse, sizeof bone->inverseRest);
            for (SceneBone* child = bone->firstChild; child; child = child->next)
                stack.emplace_back(child, rest);
        }
        // Skinning comes last for the object because it reads the tree links, skinIndex and
        // inverseRest set above.
        if (const SceneLink* link = itemLinks[i])
            SkinItemMesh(scene, link, Node_GetMesh(scene->nodes[item->node]), uint32_t(chain.size()));
    }
    return true;
}

// Nothing happens to lights when none were created, and clearing the pointer lets
// Scene_CreateLights make them anew.
void DestroyLights(Scene* scene)
{
    for (uint32_t i = 0; scene->lights && i < scene->lightCount; ++i)
        Light_Destroy(scene->lights[i]);
    Mem_Free(scene->lights);
    scene->lights = nullptr;
}

// The node of light slot i, or none when the slot's item is not a light.
Node* LightNode(const Scene* scene, uint32_t i)
{
    // Lights are consecutive items: with firstLight 5, slot 2 is item 7. The 64-bit sum cannot
    // wrap before it is compared with the item count.
    const int64_t item = int64_t(scene->firstLight) + i;
    if (scene->firstLight < 0 || item >= scene->itemCount || !scene->items[item].light)
        return nullptr;
    return scene->nodes[scene->items[item].node];
}

// The scene text opened after its two header lines, with its version; none when
// it cannot be opened, or when it is of a version the reader does not know
// (refused is then set and the reason printed).
void* OpenText(const char* path, int* version, bool* refused)
{
    void* file = File_Open(path, "r");
    // Here *refused is left as it was, which lets the caller tell a missing text, where the cache
    // may still serve, from one of an unknown version.
    if (!file)
        return nullptr;
    char line[1025];
    *version = 3; // a file without a version line holds nothing to read
    // The version is taken from the second line; the first is read just to get past it.
    if (File_GetLine(line, sizeof line, file) && File_GetLine(line, sizeof line, file))
        *version = String_ReadInt(line);
    if (Scene_ReadsVersion(*version))
        return file;
    File_Close(file);
    std::fprintf(stderr, "kiln: the scene %s is of LightWave scene version %d, which is not read (1, 3 and 5 are)\n",
                 path, *version);
    *refused = true;
    return nullptr;
}

// A record fresh for reading: the scene's folder, the loop flag, no camera or light yet.
void StartRecord(Scene* scene, const char* path, uint32_t flags)
{
    *scene = Scene{};
    // Both kinds of slash are accepted and the last one wins: "data/cars/car.lws" gives the folder
    // "data/cars". Without a slash the folder is empty and ItemMeshPath uses bare names.
    const char* slash = std::strrchr(path, '\\');
    if (const char* forward = std::strrchr(path, '/'); forward && (!slash || forward > slash))
        slash = forward;
    const size_t folder = slash ? static_cast<size_t>(slash - path) : 0;
    // The extra zeroed byte ends the string, as the copy below brings no terminator.
    scene->directory = static_cast<char*>(Mem_Calloc(folder + 1, 4));
    std::memcpy(scene->directory, path, folder);
    scene->flags = flags & kSceneLoop;
    scene->firstCamera = scene->firstLight = -1;
    scene->zoomFactor = kSceneDefaultZoom;
}

// Takes down a finished scene as well as one whose load stopped halfway: null arrays and empty
// node slots are skipped. The node loop must run before Scene_FreeShared, which sets the counts to
// zero.
void DestroyRecord(Scene* scene)
{
    DestroyLights(scene);
    for (uint32_t n = 0; scene->nodes && n < uint32_t(scene->itemCount) + scene->boneCount; ++n)
        if (scene->nodes[n])
        {
            Mesh* mesh = Node_GetMesh(scene->nodes[n]);
            // The mesh is taken off the node first, so the scene destroys it itself and the node
            // no longer refers to it.
            Node_SetMesh(scene->nodes[n], nullptr);
            Mesh_Destroy(&mesh);
            Node_Destroy(&scene->nodes[n]);
        }
    Mem_Free(scene->nodes);
    scene->nodes = nullptr;
    Scene* previous = scene->previousInstance;
    Scene* next = scene->nextInstance;
    // Items and bones belong to the whole chain of instances, so they go with the last one left.
    if (!previous && !next)
    {
        Scene_FreeShared(scene);
        if (scene->flags & kSceneHoldsEntry)
            NameTable_Release(g_names, scene);
    }
    else
    {
        if (previous)
            previous->nextInstance = next;
        if (next)
            next->previousInstance = previous;
        if (scene->flags & kSceneHoldsEntry)
        {
            // The name stays findable while an instance lives. With A, B, C linked in that order
            // and A holding the entry, destroying A gives it to B; destroying a holder at the end
            // gives it to the one before.
            Scene* heir = next ? next : previous;
            NameTable_Replace(g_names, scene, heir);
            heir->flags |= kSceneHoldsEntry;
        }
    }
    Scene_FreeLoading(scene);
    Pool_Free(g_pool, scene);
}

int DestroyEach(void* entry, void*)
{
    DestroyRecord(static_cast<Scene*>(entry));
    return 0;
}
} // namespace

// Returns an offset and not a pointer, because growing may move the block and leave earlier
// pointers stale.
uint32_t Scene_AddName(char** block, uint32_t* used, uint32_t* capacity, const char* name)
{
    const uint32_t length = static_cast<uint32_t>(std::strlen(name)) + 1;
    const uint32_t offset = *used;
    if (offset + length > *capacity)
    {
        // Rounds up to a multiple of the step. With 250 bytes used and a name of 9 characters, 10
        // with its terminator, 260 are needed and the capacity becomes 512.
        const uint32_t grown = (offset + length + kNameBlockStep - 1) / kNameBlockStep * kNameBlockStep;
        *block = static_cast<char*>(Mem_ReallocZero(*block, 4, grown + 4));
        *capacity = grown;
    }
    std::memcpy(*block + offset, name, length);
    *used = offset + length;
    return offset;
}

// Parents are numbered from 1, with 0 for none. Returns whether an entry was changed; afterwards
// each bone's way up ends at 0.
bool Scene_CutBoneParentLoops(uint32_t* parents, uint32_t count)
{
    bool cut = false;
    // Numbers past the last bone and bones that are their own parent go first, so that p - 1 below
    // is a valid index.
    for (uint32_t b = 0; b < count; ++b)
        if (parents[b] > count || parents[b] == b + 1)
        {
            parents[b] = 0;
            cut = true;
        }
    for (uint32_t b = 0; b < count; ++b)
    {
        uint32_t p = parents[b];
        // The step limit is for bones that lead into a loop without being in it. With parents {2,
        // 3, 2} the first bone never meets itself and is left alone after 3 steps; the second gets
        // back to itself through the third and has its parent set to 0.
        for (uint32_t steps = 0; p != 0 && steps < count; ++steps)
        {
            if (p == b + 1)
            {
                parents[b] = 0;
                cut = true;
                break;
            }
            p = parents[p - 1];
        }
    }
    return cut;
}

// For the last instance of a chain: the others point at these same arrays, so calling it earlier
// would leave them with freed items and bones.
void Scene_FreeShared(Scene* scene)
{
    for (uint32_t i = 0; scene->items && i < scene->itemCount; ++i)
    {
        SceneItem* item = &scene->items[i];
        Mem_Free(item->keys);
        Mem_Free(item->dissolveValues);
        Mem_Free(item->dissolveTimes);
        Mem_Free(item->intensityValues);
        Mem_Free(item->intensityTimes);
        Mem_Free(item->light);
    }
    for (uint32_t b = 0; scene->bones && b < scene->boneCount; ++b)
    {
        Mem_Free(scene->bones[b].name);
        Mem_Free(scene->bones[b].keys);
    }
    Mem_Free(scene->items);
    Mem_Free(scene->bones);
    Mem_Free(scene->weightMapNames);
    scene->items = nullptr;
    scene->bones = nullptr;
    scene->weightMapNames = nullptr;
    // The counts are cleared after the loops above, which need them to reach the data inside the
    // arrays.
    scene->itemCount = scene->boneCount = 0;
}

// Drops what is needed just while loading. The pointers are cleared, so Scene_Load can call it and
// DestroyRecord again later. rootLink points into links and is cleared with it, not freed.
void Scene_FreeLoading(Scene* scene)
{
    Mem_Free(scene->directory);
    Mem_Free(scene->links);
    Mem_Free(scene->itemNames);
    scene->directory = nullptr;
    scene->links = nullptr;
    scene->rootLink = nullptr;
    scene->itemNames = nullptr;
    scene->itemNamesUsed = scene->itemNamesCapacity = 0;
}

void Scene_Init()
{
    // A second call keeps the existing pool and table, and the scenes in them.
    if (!g_pool)
        g_pool = Pool_Create(sizeof(Scene), 8);
    if (!g_names)
        g_names = NameTable_Create();
}

void Scene_Shutdown()
{
    if (!g_pool)
        return;
    // Scenes go first, since destroying them uses both the pool and the name table.
    Scene_DestroyAll();
    Pool_Release(&g_pool);
    NameTable_Destroy(g_names);
    g_names = nullptr;
}

void Scene_DestroyAll()
{
    if (!g_pool)
        return;
    // Instances may go in whatever order the pool gives: each leaves its chain, and the last one
    // frees the shared data.
    Pool_ForEach(g_pool, DestroyEach, nullptr);
    Pool_FreeAll(g_pool, 0);
}

// Gives a clone when the same path and flags are already loaded; otherwise the scene is read from
// the text or its cache, then gets nodes, first poses, bones and lastly its table entry. Returns
// null without a name, before Scene_Init, or when loading fails.
Scene* Scene_Load(const char* name, Node* parent, uint32_t flags)
{
    if (!name || !g_pool)
        return nullptr;
    const size_t length = std::strlen(name);
    char path[kPathSize], key[kPathSize + 16], cache[kPathSize];
    // The extension is matched without case: "CAR.LWS" is used as it is, "car" becomes "car.lws".
    const bool hasExtension = length >= 4 && !strcasecmp(name + length - 4, ".lws");
    if (std::snprintf(path, sizeof path, hasExtension ? "%s" : "%s.lws", name) >= kPathSize)
        return nullptr;
    // The flags are part of the key, "car.lws" with 4 giving "car.lws4", so loads with different
    // flags neither share an instance nor a cache. The 16 spare bytes hold the up to 10 digits of
    // the flags.
    std::snprintf(key, sizeof key, "%s%u", path, flags);
    Cache_PathForName(cache, sizeof cache, key, 0, "lsf");

    if (!(flags & kSceneNoShare))
    {
        const uint32_t keyWord = 0;
        if (auto* found = static_cast<Scene*>(NameTable_Find(g_names, key, &keyWord)))
        {
            // The find is paired with a release because a clone takes no entry of its own.
            NameTable_Release(g_names, found);
            return Scene_Clone(found, parent);
        }
    }

    bool refused = false;
    int version = 0;
    // The text is opened when it is newer than the cache. With no file the cache is tried, also
    // when the newer text could not be opened.
    void* file = File_IsNewer(path, cache) ? OpenText(path, &version, &refused) : nullptr;
    if (refused)
        return nullptr;
    auto* scene = static_cast<Scene*>(Pool_Alloc(g_pool));
    if (!scene)
    {
        if (file)
            File_Close(file);
        return nullptr;
    }
    StartRecord(scene, path, flags);

    uint32_t* itemParents = nullptr;
    uint32_t* boneParents = nullptr;
    bool loaded = true;
    if (!file)
    {
        loaded = Scene_ReadCache(scene, cache, &boneParents) != 0;
        // The flags kept are those of this call, whatever the cache filled into the record.
        if (loaded)
            scene->flags = flags & kSceneLoop;
        else
        {
            // A cache that cannot be read is made again from the text.
            Scene_FreeLoading(scene);
            // StartRecord overwrites the pointers without freeing them, so the loading data had to
            // be released first.
            StartRecord(scene, path, flags);
            // If this fails or refuses the version too, loaded stays false and the record is
            // destroyed below.
            file = OpenText(path, &version, &refused);
        }
    }
    if (file)
    {
        Scene_ParseLws(file, scene, version, &itemParents, &boneParents);
        File_Close(file);
        // The cache is written before BuildHierarchy, which frees the bone names and turns the
        // file order lists into trees.
        Scene_WriteCache(scene, cache, boneParents);
        loaded = true;
    }
    if (loaded)
    {
        const uint32_t nodes = uint32_t(scene->itemCount) + scene->boneCount;
        // A scene without nodes still gets an array of one. Zeroed slots tell DestroyRecord which
        // nodes were never made.
        scene->nodes = static_cast<Node**>(Mem_Calloc((nodes ? nodes : 1) * sizeof(Node*), 8));
        loaded = MakeItemNodes(scene, parent, flags);
    }
    if (loaded)
    {
        for (uint32_t i = 0; i < scene->itemCount; ++i)
        {
            const SceneItem* item = &scene->items[i];
            if (item->keyCount > 0)
                Scene_PoseAtKey(scene->nodes[item->node], &item->keys[0], item->pivot, item->pivotRotation);
        }
        loaded = BuildHierarchy(scene, boneParents);
    }
    Mem_Free(itemParents);
    Mem_Free(boneParents);
    // Links and item names are needed up to the skinning in BuildHierarchy, which makes mesh paths
    // from them.
    Scene_FreeLoading(scene);
    if (!loaded)
    {
        DestroyRecord(scene);
        return nullptr;
    }
    Scene_SetTime(scene, 0.0f);
    // The entry is added last, so a scene that failed to load is never found by name, and one
    // loaded with kSceneNoShare is not found at all.
    if (!(flags & kSceneNoShare))
    {
        scene->flags |= kSceneHoldsEntry;
        NameTable_Add(g_names, key, scene, 0);
    }
    return scene;
}

// The copied record shares items, bones and weight map names with its source; nodes, meshes and
// lights are made for it. It joins the source's chain of instances, so either may be destroyed
// first.
Scene* Scene_Clone(Scene* source, Node* parent)
{
    if (!source)
        return nullptr;
    auto* scene = static_cast<Scene*>(Pool_Alloc(g_pool));
    if (!scene)
        return nullptr;
    *scene = *source;
    // One scene of the chain holds the table entry, and the loading pointers cleared below stay
    // the source's to free.
    scene->flags &= ~kSceneHoldsEntry;
    scene->directory = nullptr;
    scene->links = nullptr;
    scene->rootLink = nullptr;
    scene->itemNames = nullptr;
    const uint32_t count = uint32_t(source->itemCount) + source->boneCount;
    scene->nodes = static_cast<Node**>(Mem_Calloc((count ? count : 1) * sizeof(Node*), 8));
    std::vector<Node*> pending;
    char name[kPathSize];
    for (uint32_t n = 0; n < count; ++n)
    {
        // Copies the node and any of its ancestors in the scene not copied yet, top first.
        pending.clear();
        // Climbs until the parent is outside the scene or already copied. Slot order alone would
        // not do: an item hung from a bone has a lower slot than the bone, yet needs the bone's
        // copy as its parent.
        for (Node* at = source->nodes[n];;)
        {
            uint32_t index;
            if (!at || !Scene_FindNodeIndex(source, at, &index) || scene->nodes[index])
                break;
            pending.push_back(at);
            at = at->parent;
        }
        for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        {
            Node* original = *it;
            uint32_t index = 0, parentIndex = 0;
            Scene_FindNodeIndex(source, original, &index);
            // Nodes whose parent lies outside the source scene go under the parent given by the
            // caller.
            Node* under = original->parent && Scene_FindNodeIndex(source, original->parent, &parentIndex)
                              ? scene->nodes[parentIndex]
                              : parent;
            Node* copy = Node_Create(under);
            scene->nodes[index] = copy;
            if (!copy)
                continue;
            Node_SetLocalMatrix(copy, &original->local);
            if (Node_GetName(original, name, sizeof name))
                Node_SetName(copy, name);
        }
    }
    // Meshes wait until the nodes are copied, because binding a skin needs the clone's bone nodes,
    // which lie after the item nodes.
    for (uint32_t i = 0; i < scene->itemCount; ++i)
    {
        const SceneItem* item = &scene->items[i];
        Node* copy = scene->nodes[item->node];
        Mesh* mesh = item->flags & kItemNoMesh ? nullptr : Node_GetMesh(source->nodes[item->node]);
        if (copy && mesh)
        {
            Mesh* clone = Mesh_Clone(mesh);
            Skin_BindNodes(clone, mesh, scene->nodes + scene->itemCount, scene->boneCount);
            Node_SetMesh(copy, clone);
        }
    }
    // The copied pointer is still the source's array. Left in place, it would make
    // Scene_CloneLights return at once and both scenes would destroy the same lights.
    scene->lights = nullptr;
    Scene_CloneLights(scene, source);
    // The clone goes in right after its source: A, C becomes A, clone, C.
    scene->previousInstance = source;
    scene->nextInstance = source->nextInstance;
    if (source->nextInstance)
        source->nextInstance->previousInstance = scene;
    source->nextInstance = scene;
    scene->currentTime = scene->previousTime = 0.0f;
    Scene_SetTime(scene, 0.0f);
    return scene;
}

// Destroys this instance and clears the caller's pointer; others of its chain live on.
void Scene_Destroy(Scene** scene)
{
    if (!scene || !*scene)
        return;
    DestroyRecord(*scene);
    *scene = nullptr;
}

// Indices below itemCount are item nodes in slot order, the rest bones. An index past the end
// gives none.
Node* Scene_GetNode(const Scene* scene, uint32_t index)
{
    return index < uint32_t(scene->itemCount) + scene->boneCount ? scene->nodes[index] : nullptr;
}

Node* Scene_FindNodeByHash(const Scene* scene, uint32_t hash)
{
    if (hash == 0)
        return nullptr;
    // Bone nodes are not searched. When names repeat, the lowest slot wins.
    for (uint32_t n = 0; n < scene->itemCount; ++n)
        if (scene->nodes[n] && scene->nodes[n]->nameHash == hash)
            return scene->nodes[n];
    return nullptr;
}

Node* Scene_FindNodeIndexed(const Scene* scene, const char* name, int32_t n)
{
    char text[kPathSize];
    std::snprintf(text, sizeof text, "%s_%.2d", name, n);
    return Scene_FindNodeByHash(scene, Hash_String(text, 0, 1));
}

// A linear search over items and bones. *index is left untouched when the node is null or not of
// this scene, which Scene_Clone uses to see where the scene's own tree ends.
bool Scene_FindNodeIndex(const Scene* scene, const Node* node, uint32_t* index)
{
    const uint32_t count = uint32_t(scene->itemCount) + scene->boneCount;
    for (uint32_t n = 0; node && n < count; ++n)
        if (scene->nodes[n] == node)
        {
            *index = n;
            return true;
        }
    return false;
}

Node* Scene_GetBoneNode(const Scene* scene, const SceneBone* bone)
{
    return bone && bone->index < scene->boneCount ? scene->nodes[scene->itemCount + bone->index] : nullptr;
}

// Cameras are consecutive items from firstCamera. The field of view is optional, and is not
// written when there is no such camera.
Node* Scene_GetCameraNode(const Scene* scene, uint32_t n, float* fieldOfView)
{
    if (n >= scene->cameraCount || scene->firstCamera < 0 || scene->firstCamera + n >= scene->itemCount)
        return nullptr;
    if (fieldOfView)
    {
        // A zoom that is not a positive number (an envelope, or a cache made before) is the default.
        const float zoom = scene->zoomFactor > 0.0f && std::isfinite(scene->zoomFactor) ? scene->zoomFactor
                                                                                          : kSceneDefaultZoom;
        *fieldOfView = 2.0f * std::atan(1.0f / zoom);
    }
    return scene->nodes[scene->items[scene->firstCamera + n].node];
}

void Scene_CreateLights(Scene* scene)
{
    // Lights that exist are kept, so a repeated call changes nothing.
    if (scene->lightCount == 0 || scene->lights)
        return;
    scene->lights = static_cast<Light**>(Mem_Calloc(scene->lightCount * sizeof(Light*), 8));
    // Indexed by the definition's type, 0 to 2, which is checked before use.
    static const int32_t kKinds[] = {kLightDirectional, kLightPoint, kLightSoftSpot};
    for (uint32_t i = 0; i < scene->lightCount; ++i)
    {
        Node* node = LightNode(scene, i);
        // A skipped slot stays null, so slot i goes on matching item firstLight + i.
        if (!node)
            continue;
        const SceneItem* item = &scene->items[scene->firstLight + i];
        const SceneLightDef* def = item->light;
        if (def->type < 0 || def->type > 2)
            continue;
        // An envelope drives the intensity from the next pose on, so only the colour can rule the light out.
        const bool enveloped = item->intensityCount > 1;
        const float intensity = enveloped ? Scene_EnvelopeIntensity(item, scene->currentTime) : def->intensity;
        const float test = enveloped ? 1.0f : intensity;
        const uint32_t colour = def->colour;
        if (Colour_GetRed(colour) / 255.0f * test == 0.0f || Colour_GetGreen(colour) / 255.0f * test == 0.0f ||
            Colour_GetBlue(colour) / 255.0f * test == 0.0f)
            continue;
        const uint32_t kind = static_cast<uint32_t>(kKinds[def->type]);
        Light* light = Light_Create(node, kind);
        if (!light)
            continue;
        Light_SetColour(light, Colour_GetRed(colour), Colour_GetGreen(colour), Colour_GetBlue(colour));
        if (def->range != 0.0f)
            Light_SetRadius(light, def->range);
        // Degrees become radians, 90 giving about 1.571; the other kinds have no cone.
        if (kind == kLightSpot || kind == kLightSoftSpot)
            Light_SetConeAngle(light, def->coneAngle / 360.0f * 2.0f * 3.14159265358979f);
        Light_SetIntensity(light, intensity);
        Light_SetIntensityFactor(light, 1.0f);
        scene->lights[i] = light;
    }
    Scene_EnableLights(scene, 1);
}

// Slots without a light are passed over, and a scene with no lights created is left as it is.
void Scene_EnableLights(Scene* scene, uint32_t on)
{
    for (uint32_t i = 0; scene->lights && i < scene->lightCount; ++i)
        if (scene->lights[i])
            Light_Enable(scene->lights[i], on);
}

// Needs the clone's nodes in place, since each light is hung on the clone's node of the same slot.
// Slots empty in the source stay empty.
void Scene_CloneLights(Scene* scene, const Scene* source)
{
    if (!source->lights || scene->lights)
        return;
    scene->lights = static_cast<Light**>(Mem_Calloc(source->lightCount * sizeof(Light*), 8));
    for (uint32_t i = 0; i < source->lightCount; ++i)
        if (Node* node = source->lights[i] ? LightNode(scene, i) : nullptr)
            scene->lights[i] = Light_Clone(source->lights[i], node);
}

Pool* Scene_GetPool()
{
    return g_pool;
}

// None before Scene_Init and after Scene_Shutdown.
NameTable* Scene_GetNameTable()
{
    return g_names;
}
