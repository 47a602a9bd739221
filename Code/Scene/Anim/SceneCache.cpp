// The compiled scene cache ("lsf"): the parsed scene as written at once after
// a text read, read back with every count, index and read checked, and no
// count believed beyond what the rest of the file can hold.
#include "Scene/Anim/SceneInternal.h"

#include "Engine/Base/Memory.h"
#include "Engine/Data/FileSys.h"
#include "Platform/System/Files.h"

#include <cstring>
#include <vector>

namespace
{
// Reader::Text compares a length read from the file with these limits before it allocates, so a
// damaged length word cannot ask for a huge block: 16 MiB for a name block, 64 KiB for one bone
// name.
constexpr uint32_t kMaxNameBlock = 1u << 24;
constexpr uint32_t kMaxBoneName = 1u << 16;
constexpr int32_t kNone = -1;

// The fewest bytes each record takes in the file, so that no count asks for
// more records than the rest of the file can hold.
constexpr uint32_t kKeyBytes = 44;
// The sums follow the order of the writes: 46 bytes for an item with no keys, envelopes or light,
// 28 for a link, 152 for a bone with no keys. A field added to or taken from the records has to be
// changed here too, or the check before the allocation no longer matches the file.
constexpr uint32_t kItemBytes = 2 + 24 + 2 + 2 + 2 + 4 + 4 + 2 + 4;
constexpr uint32_t kLinkBytes = 28;
constexpr uint32_t kBoneBytes = 48 + 8 + 2 + 8 + 64 + 4 + 8 + 2 + 8;

// Little-endian values into a block that is written whole once complete.
class Writer
{
public:
    void U16(uint16_t v) { Put(v, 2); }
    void U32(uint32_t v) { Put(v, 4); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32s(const float* v, uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i)
            F32(v[i]);
    }
    void F32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    // A counted text: its length, then its characters zero-filled to the padded length.
    void Text(const char* text, uint32_t n)
    {
        U32(n);
        // An unnamed bone arrives here as a null text with n 0, so the pointer is used only when
        // there are characters to copy.
        if (n)
            bytes_.insert(bytes_.end(), text, text + n);
        // Reader::Text steps over the same Stream_PaddedLength(n), so both sides must go on using
        // that one function for the next value to be found.
        bytes_.resize(bytes_.size() + static_cast<size_t>(Stream_PaddedLength(n) - n), 0);
    }
    void Keys(const MotionKey* keys, uint32_t n)
    {
        for (uint32_t k = 0; k < n; ++k)
        {
            F32s(keys[k].position, 3);
            F32s(keys[k].angles, 3);
            F32s(keys[k].scale, 3);
            F32(keys[k].time);
            U32(keys[k].channels);
        }
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    // Takes the low byte first by shifting, so the file does not depend on the byte order of the
    // machine: U16(0x1234) adds 0x34, then 0x12.
    void Put(uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t> bytes_;
};

// Reads over the whole file; a read past its end fails the reader and gives zeros.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint16_t U16() { return static_cast<uint16_t>(Get(2)); }
    uint32_t U32() { return Get(4); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    void F32s(float* out, uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i)
            out[i] = F32();
    }
    float F32()
    {
        const uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    // A counted text of at most limit characters, in a zero-filled block of its length + 4.
    char* Text(uint32_t limit, uint32_t* length)
    {
        const uint32_t n = U32();
        // The limit is tested before n is used for the block size, which also keeps n + 4 from
        // wrapping. On failure the caller's length is left as it was.
        if (!ok_ || n > limit || Stream_PaddedLength(n) > Left())
            return Fail(), nullptr;
        // The four extra zero bytes end the text even if the file's characters have no terminator.
        // A text of length 0 still gives a block, not null; the caller owns it and releases it
        // with Mem_Free.
        auto* text = static_cast<char*>(Mem_Calloc(n + 4, 4));
        std::memcpy(text, data_ + at_, n);
        at_ += static_cast<size_t>(Stream_PaddedLength(n));
        if (length)
            *length = n;
        return text;
    }
    // Null means either no keys, which is no failure, or keys that cannot fit, which fails the
    // reader. Callers therefore store the key count only when they get an array, so a count never
    // stands beside a null pointer.
    MotionKey* Keys(uint32_t n)
    {
        if (n == 0 || !Fits(n, kKeyBytes))
            return nullptr;
        auto* keys = static_cast<MotionKey*>(Mem_Calloc(n * sizeof(MotionKey), 4));
        for (uint32_t k = 0; k < n; ++k)
        {
            F32s(keys[k].position, 3);
            F32s(keys[k].angles, 3);
            F32s(keys[k].scale, 3);
            keys[k].time = F32();
            keys[k].channels = U32();
        }
        return keys;
    }
    // True when count records of at least that many bytes each fit in the rest of the file.
    bool Fits(uint64_t count, uint64_t bytesEach)
    {
        // The product is formed in 64 bits so that it cannot wrap. The result is the state of the
        // whole reader: after an earlier failure it is false even for a count that would fit.
        Check(count * bytesEach <= Left());
        return ok_;
    }
    // Failure is sticky: once a check has failed, no later one can set the reader right again.
    // This lets the callers read long runs of fields and test Ok() only before they allocate or
    // follow an index.
    void Check(bool condition) { ok_ = ok_ && condition; }
    void Fail() { ok_ = false; }
    bool Ok() const { return ok_; }

private:
    size_t Left() const { return size_ - at_; }
    uint32_t Get(int n)
    {
        // A failed read does not move the position, so at_ never passes size_ and the subtraction
        // in Left() cannot wrap.
        Check(static_cast<size_t>(n) <= Left());
        if (!ok_)
            return 0;
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<uint32_t>(data_[at_ + i]) << (8 * i);
        at_ += static_cast<size_t>(n);
        return v;
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool ok_ = true;
};

bool InRange(int32_t index, uint32_t count)
{
    return index == kNone || (index >= 0 && static_cast<uint32_t>(index) < count);
}

// The cameras or the lights: none, or a run of items from the first.
bool RunHolds(int32_t first, uint32_t count, uint32_t items)
{
    // Compares with items - count rather than adding first and count, which could overflow. With 5
    // items, a run of 3 may start at 2 but not at 3. When count is 0, first is not looked at.
    return count == 0 || (first >= 0 && count <= items && static_cast<uint32_t>(first) <= items - count);
}

// Stores the whole capacity, not just the used part, so the block must really be that long. An
// empty block is only its zero used count, with no text after it.
void WriteNameBlock(Writer& out, const char* block, uint32_t used, uint32_t capacity)
{
    out.U32(used);
    if (used != 0)
        out.Text(block, capacity);
}

char* ReadNameBlock(Reader& in, uint32_t* used, uint32_t* capacity)
{
    *used = in.U32();
    // Also taken when the read itself failed, since that gives 0. The capacity is then left
    // untouched.
    if (*used == 0)
        return nullptr;
    char* block = in.Text(kMaxNameBlock, capacity);
    // The capacity is the counted text's own length, so the used part must lie within it.
    in.Check(*used <= *capacity);
    return block;
}

void ReadEnvelope(Reader& in, uint16_t count, float** values, float** times)
{
    // Values and times are two separate arrays of the same count, hence two floats for each entry.
    // Both stay null when the count is 0 or does not fit, and ReadItem then leaves its count at 0.
    if (count == 0 || !in.Fits(count, 2 * sizeof(float)))
        return;
    *values = static_cast<float*>(Mem_Calloc(count * sizeof(float), 4));
    *times = static_cast<float*>(Mem_Calloc(count * sizeof(float), 4));
    in.F32s(*values, count);
    in.F32s(*times, count);
}

void ReadItem(Reader& in, Scene* scene, SceneItem* item, std::vector<int32_t>& firstBones, uint32_t i, uint32_t bones)
{
    // The place of the item's node index. The writer puts 0 there, so the value is skipped and
    // item->node is not set from the cache.
    in.U16();
    in.F32s(item->pivot, 3);
    in.F32s(item->pivotRotation, 3);
    const uint16_t keys = in.U16();
    const uint16_t dissolve = in.U16();
    ReadEnvelope(in, dissolve, &item->dissolveValues, &item->dissolveTimes);
    if (item->dissolveValues)
        item->dissolveCount = dissolve;
    const uint16_t intensity = in.U16();
    ReadEnvelope(in, intensity, &item->intensityValues, &item->intensityTimes);
    if (item->intensityValues)
        item->intensityCount = intensity;
    // Kept as an index because the bones are not allocated yet; Scene_ReadCache turns it into a
    // pointer once everything has been read.
    firstBones[i] = in.I32();
    in.Check(InRange(firstBones[i], bones));
    item->boneFalloff = in.F32();
    item->flags = in.U16();
    item->keys = in.Keys(keys);
    if (item->keys)
        item->keyCount = keys;
    const uint32_t hasLight = in.U32();
    // The writer stores exactly 0 or 1, so another value shows that the file is damaged or the
    // reader is out of step with it.
    in.Check(hasLight <= 1);
    if (hasLight && in.Ok())
    {
        SceneLightDef* def = item->light = static_cast<SceneLightDef*>(Mem_Calloc(sizeof(SceneLightDef), 4));
        def->name = in.U32();
        def->colour = in.U32();
        def->type = in.I32();
        def->intensity = in.F32();
        def->range = in.F32();
        def->coneAngle = in.F32();
        def->edgeAngle = in.F32();
        def->falloff = in.I32();
        // An offset equal to the capacity is allowed: the block has four zero bytes beyond it, so
        // such a name reads as an empty text.
        in.Check(def->name <= scene->itemNamesCapacity);
    }
}

void ReadBone(Reader& in, const Scene* scene, SceneBone* bone, std::vector<int32_t>& links)
{
    in.F32s(bone->pivot, 3);
    in.F32s(bone->pivotRotation, 3);
    in.F32s(bone->restPosition, 3);
    in.F32s(bone->restDirection, 3);
    bone->restLength = in.F32();
    bone->strength = in.F32();
    const uint16_t keys = in.U16();
    bone->ownerNode = in.U32();
    bone->skinIndex = in.U32();
    in.F32s(bone->inverseRest, 16);
    bone->weightMapName = in.U32();
    // Without a weight-map name block there is nothing to point into, so only offset 0 is accepted
    // then.
    in.Check(scene->weightMapNamesUsed ? bone->weightMapName <= scene->weightMapNamesCapacity : bone->weightMapName == 0);
    // Each bone adds two entries, first child and then next, so bone b has them at 2 * b and 2 * b
    // + 1.
    links.push_back(in.I32());
    links.push_back(in.I32());
    in.Check(InRange(links[links.size() - 2], scene->boneCount) && InRange(links.back(), scene->boneCount));
    bone->flags = in.U16();
    uint32_t length = 0;
    bone->name = in.Text(kMaxBoneName, &length);
    // The writer stores a null name as length 0, and Reader::Text returns a block even for that.
    // Freeing it brings back the null that marks a bone without a name.
    if (bone->name && length == 0)
    {
        Mem_Free(bone->name);
        bone->name = nullptr;
    }
    bone->keys = in.Keys(keys);
    if (bone->keys)
        bone->keyCount = keys;
}

// Every item's bone chain ends, and no bone is in two chains.
bool ChainsHold(const Scene* scene)
{
    std::vector<bool> seen(scene->boneCount, false);
    for (uint32_t i = 0; i < scene->itemCount; ++i)
        for (const SceneBone* bone = scene->items[i].firstBone; bone; bone = bone->next)
        {
            // A bone met twice means a loop or two chains that run together. Marking also bounds
            // the walk: in 0 -> 1 -> 0 the third step finds bone 0 marked and stops. It relies on
            // bone->index being the bone's place in the array.
            if (seen[bone->index])
                return false;
            seen[bone->index] = true;
        }
    return true;
}
} // namespace

// Must run while the links and item names still exist and while bone->next is still the object's
// chain, before the build makes it the next sibling. Pointers go out as indices from the start of
// their array, with -1 for null. Scene_ReadCache reads the same fields in the same order, so the
// two must be changed together. Returns the result of the file write.
int Scene_WriteCache(const Scene* scene, const char* path, const uint32_t* boneParents)
{
    Writer out;
    out.F32(scene->framesPerSecond);
    out.F32(scene->length);
    out.F32(scene->startTime);
    out.U32(scene->ambientColour);
    out.F32(scene->ambientIntensity);
    out.I32(scene->firstCamera);
    out.U32(scene->cameraCount);
    out.I32(scene->firstLight);
    out.U32(scene->lightCount);
    WriteNameBlock(out, scene->weightMapNames, scene->weightMapNamesUsed, scene->weightMapNamesCapacity);
    WriteNameBlock(out, scene->itemNames, scene->itemNamesUsed, scene->itemNamesCapacity);
    out.F32(scene->zoomFactor);
    out.U16(scene->reserved[0]);
    out.U16(scene->reserved[1]);
    out.U32(scene->flags);
    out.U16(scene->itemCount);
    out.U16(scene->boneCount);
    for (uint32_t i = 0; i < scene->itemCount; ++i)
    {
        const SceneItem* item = &scene->items[i];
        out.U16(0);
        out.F32s(item->pivot, 3);
        out.F32s(item->pivotRotation, 3);
        out.U16(item->keyCount);
        out.U16(item->dissolveCount);
        out.F32s(item->dissolveValues, item->dissolveCount);
        out.F32s(item->dissolveTimes, item->dissolveCount);
        out.U16(item->intensityCount);
        out.F32s(item->intensityValues, item->intensityCount);
        out.F32s(item->intensityTimes, item->intensityCount);
        out.I32(item->firstBone ? static_cast<int32_t>(item->firstBone - scene->bones) : kNone);
        out.F32(item->boneFalloff);
        out.U16(item->flags);
        out.Keys(item->keys, item->keyCount);
        out.U32(item->light ? 1 : 0);
        if (const SceneLightDef* def = item->light)
        {
            out.U32(def->name);
            out.U32(def->colour);
            out.I32(def->type);
            out.F32(def->intensity);
            out.F32(def->range);
            out.F32(def->coneAngle);
            out.F32(def->edgeAngle);
            out.I32(def->falloff);
        }
    }
    for (uint32_t i = 0; i < scene->itemCount; ++i)
    {
        const SceneLink* link = &scene->links[i];
        out.U32(link->name);
        out.U32(link->instance);
        out.I32(link->parentObject);
        out.I32(link->parentBone);
        out.I32(link->firstChild);
        out.I32(link->nextSibling);
        out.I32(link->item);
    }
    out.I32(scene->rootLink ? static_cast<int32_t>(scene->rootLink - scene->links) : kNone);
    for (uint32_t b = 0; b < scene->boneCount; ++b)
    {
        const SceneBone* bone = &scene->bones[b];
        out.F32s(bone->pivot, 3);
        out.F32s(bone->pivotRotation, 3);
        out.F32s(bone->restPosition, 3);
        out.F32s(bone->restDirection, 3);
        out.F32(bone->restLength);
        out.F32(bone->strength);
        out.U16(bone->keyCount);
        // Owner node, skin index and inverse rest matrix hold their places as zeros, and the first
        // child below is written as none; the cache carries no values for them.
        out.U32(0);
        out.U32(0);
        const float zero[16] = {};
        out.F32s(zero, 16);
        out.U32(bone->weightMapName);
        out.I32(kNone);
        out.I32(bone->next ? static_cast<int32_t>(bone->next - scene->bones) : kNone);
        out.U16(bone->flags);
        out.Text(bone->name, bone->name ? static_cast<uint32_t>(std::strlen(bone->name)) : 0);
        out.Keys(bone->keys, bone->keyCount);
    }
    // One word for each bone even when no parents are given, because the reader expects the table
    // whenever there are bones.
    for (uint32_t b = 0; b < scene->boneCount; ++b)
        out.U32(boneParents ? boneParents[b] : 0);
    // Written beside and renamed over, so a cache is never left cut short.
    return FsFile_WriteWhole(File_ResolvePath(path), out.Bytes().data(), out.Bytes().size());
}

// Fills the scene from the cache and returns 1, or returns 0 with *boneParents null. On success
// the caller owns the parent table, which stays null for a scene without bones. If the file cannot
// be loaded, the scene is not touched.
int Scene_ReadCache(Scene* scene, const char* path, uint32_t** boneParents)
{
    *boneParents = nullptr;
    uint32_t size = 0;
    auto* data = static_cast<uint8_t*>(File_LoadWhole(path, &size));
    if (!data)
        return 0;
    Reader in(data, size);
    scene->framesPerSecond = in.F32();
    scene->length = in.F32();
    scene->startTime = in.F32();
    scene->ambientColour = in.U32();
    scene->ambientIntensity = in.F32();
    scene->firstCamera = in.I32();
    scene->cameraCount = in.U32();
    scene->firstLight = in.I32();
    scene->lightCount = in.U32();
    scene->weightMapNames = ReadNameBlock(in, &scene->weightMapNamesUsed, &scene->weightMapNamesCapacity);
    scene->itemNames = ReadNameBlock(in, &scene->itemNamesUsed, &scene->itemNamesCapacity);
    scene->zoomFactor = in.F32();
    scene->reserved[0] = in.U16();
    scene->reserved[1] = in.U16();
    scene->flags = in.U32();
    const uint16_t items = in.U16();
    const uint16_t bones = in.U16();
    // Items need a name block because their links and lights hold offsets into it. The camera and
    // light runs are checked against the local count, as scene->itemCount is not set until the
    // arrays exist.
    in.Check((items == 0 || scene->itemNames) && RunHolds(scene->firstCamera, scene->cameraCount, items) &&
             RunHolds(scene->firstLight, scene->lightCount, items));
    // Tested before the allocation: 100 items need at least 100 * (46 + 28) = 7400 bytes in the
    // rest of the file. If they do not fit, the reader has failed and the loops below do not run.
    if (in.Fits(items, kItemBytes + kLinkBytes) && items)
    {
        scene->items = static_cast<SceneItem*>(Mem_Calloc(items * sizeof(SceneItem), 8));
        scene->links = static_cast<SceneLink*>(Mem_Calloc(items * sizeof(SceneLink), 8));
        scene->itemCount = scene->itemCapacity = items;
    }
    std::vector<int32_t> firstBones(items, kNone);
    for (uint32_t i = 0; i < items && in.Ok(); ++i)
        ReadItem(in, scene, &scene->items[i], firstBones, i, bones);
    for (uint32_t i = 0; i < items && in.Ok(); ++i)
    {
        SceneLink* link = &scene->links[i];
        link->name = in.U32();
        link->instance = in.U32();
        link->parentObject = in.I32();
        link->parentBone = in.I32();
        link->firstChild = in.I32();
        link->nextSibling = in.I32();
        link->item = in.I32();
        in.Check(link->name <= scene->itemNamesCapacity && InRange(link->parentObject, items) &&
                 link->parentBone >= kNone && InRange(link->firstChild, items) && InRange(link->nextSibling, items) &&
                 link->item >= 0 && link->item < items);
    }
    const int32_t root = in.I32();
    // With no items only -1 passes; with items there must be a root among them.
    in.Check(InRange(root, items) && (items == 0 || root != kNone));
    if (in.Ok() && root != kNone)
        scene->rootLink = &scene->links[root];
    // The bones are made only once the items and links have been read whole.
    if (in.Fits(bones, kBoneBytes + sizeof(uint32_t)) && bones)
    {
        scene->bones = static_cast<SceneBone*>(Mem_Calloc(bones * sizeof(SceneBone), 8));
        scene->boneCount = scene->boneCapacity = bones;
    }
    std::vector<int32_t> boneLinks;
    for (uint32_t b = 0; b < bones && in.Ok(); ++b)
    {
        scene->bones[b].index = b;
        ReadBone(in, scene, &scene->bones[b], boneLinks);
    }
    if (in.Ok() && bones)
    {
        *boneParents = static_cast<uint32_t*>(Mem_Calloc(bones * sizeof(uint32_t), 4));
        for (uint32_t b = 0; b < bones; ++b)
        {
            (*boneParents)[b] = in.U32();
            // The bone count itself is an accepted value: with 3 bones, 0 to 3 pass and 4 fails.
            in.Check((*boneParents)[b] <= bones);
        }
        // A nonzero result rejects the whole cache instead of going on with the table the call
        // leaves.
        in.Check(!Scene_CutBoneParentLoops(*boneParents, bones));
    }
    // Indices become pointers only now, when each has passed its range check and both arrays
    // exist. ChainsHold has to come after this, since it follows the pointers.
    if (in.Ok())
    {
        for (uint32_t i = 0; i < items; ++i)
            scene->items[i].firstBone = firstBones[i] != kNone ? &scene->bones[firstBones[i]] : nullptr;
        for (uint32_t b = 0; b < bones; ++b)
        {
            const int32_t child = boneLinks[2 * b], next = boneLinks[2 * b + 1];
            scene->bones[b].firstChild = child != kNone ? &scene->bones[child] : nullptr;
            scene->bones[b].next = next != kNone ? &scene->bones[next] : nullptr;
        }
        in.Check(ChainsHold(scene));
    }
    // Names, keys and envelopes were copied into blocks of their own, so nothing in the scene
    // points into the file data.
    Mem_Free(data);
    if (!in.Ok())
    {
        Mem_Free(*boneParents);
        *boneParents = nullptr;
        // The item names and links go with the rest of the loading data.
        Scene_FreeShared(scene);
        return 0;
    }
    return 1;
}
