// The LightWave scene text reader, versions 1, 3 and 5 (LightWave 9). Version
// 5 reads as version 3, except that the lines that add items carry an item id
// and blank lines fall inside items: an item ends where the next one, or a
// scene keyword, begins.
#include "Scene/Anim/SceneInternal.h"

#include "Engine/Base/Maths.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Strings.h"
#include "Engine/Data/FileSys.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include <strings.h>

namespace
{
// Turns the text of a scene into items, bones, motion keys, envelopes and a link tree, one line at
// a time. Read splits a line into fields and sends it by state: with no current item it is a scene
// keyword, with an open block it belongs to that motion or envelope, and otherwise it describes
// the current item. The item being read sits at index itemCount and is counted only when it ends.
// Bones, parents and sibling chains are kept as indices while the arrays grow and may move. Finish
// then trims the arrays, adds end keys, makes the bone pointers and places the links, so it must
// run last.
constexpr int kLineSize = 1025;
constexpr int kMaxFields = 20;
constexpr uint32_t kItemGrowth = 10;
constexpr uint32_t kBoneGrowth = 100;
constexpr uint32_t kMaxKeys = 0xFFFE; // a count and the end key fit 16 bits
constexpr float kDegrees = 3.14159265358979f / 180.0f;
constexpr int kScaleChannel = 6;
// One bit for each of the nine channels, 0 to 8, as KeyChannel numbers them.
constexpr uint32_t kAllChannels = 0x1FF;

// Channels 0 to 2 are position, 3 to 5 angles and 6 to 8 scale, so channel 4 is angles[1]. There
// is no range check; callers must pass 0 to 8.
float* KeyChannel(MotionKey* key, int channel)
{
    if (channel < 3)
        return &key->position[channel];
    if (channel < 6)
        return &key->angles[channel - 3];
    return &key->scale[channel - 6];
}

// Holds the state between lines, so one reader serves one read of one scene. The scene owns the
// items, bones and keys made here; the parent lists belong to the reader until they are copied
// out.
class LwsReader
{
public:
    LwsReader(Scene* scene, int version) : scene_(scene), version_(version) {}

    void Read(void* file);
    // The references are handed over as they were read: a parent that PlaceLinks refuses or cuts
    // is still in this list. Null when the scene has no items.
    uint32_t* TakeItemParents() { return itemParents_.empty() ? nullptr : Copy(itemParents_); }
    // One entry for each bone, taken after Finish has cut the loops in place. Null when there are
    // no bones.
    uint32_t* TakeBoneParents() { return boneParents_.empty() ? nullptr : Copy(boneParents_); }

private:
    // Which reader the next lines go to while an item is open. None sends them to ItemKeyword.
    enum class Block
    {
        None,
        Motion,
        Dissolve,
        Intensity,
    };

    static uint32_t* Copy(const std::vector<uint32_t>& list)
    {
        auto* out = static_cast<uint32_t*>(Mem_Alloc(list.size() * sizeof(uint32_t), 4));
        std::memcpy(out, list.data(), list.size() * sizeof(uint32_t));
        return out;
    }

    // Fields count from 1. A number outside the line gives an empty string, so a short line can be
    // compared and converted without a null check.
    const char* Field(int n) const { return n >= 1 && n <= fieldCount_ ? fields_[n - 1] : ""; }
    float Number(int n) const { return String_ReadFloat(Field(n)); }
    int32_t Integer(int n) const { return String_ReadInt(Field(n)); }
    uint32_t Colour(int first) const;

    SceneItem* Item() { return current_ >= 0 ? &scene_->items[current_] : nullptr; }
    SceneBone* Bone() { return bone_ >= 0 ? &scene_->bones[bone_] : nullptr; }
    // bone_ keeps its value when an item ends, so the item's own first bone is tested too. Without
    // that, a pivot or parent line of a later item with no bones would change the previous
    // object's last bone.
    bool HasBones() { return current_ >= 0 && itemFirstBone_[current_] >= 0 && bone_ >= 0; }
    // Divides by the scene's frame rate, so the FramesPerSecond line has to come before the
    // motions that use it.
    float Seconds(float frame) const { return frame / scene_->framesPerSecond; }
    bool Version1() const { return version_ == 1; }
    bool ItemIds() const { return version_ >= 5; }
    bool EndsItem(const char* key) const;
    char* SkipItemId(char* text) const;

    void SceneKeyword();
    void ItemKeyword();
    bool NewItem(const char* name, uint16_t flags);
    void AddBone();
    void OpenMotion(int bone);
    void MotionLine();
    void MotionV1();
    void MotionV3();
    void MergeKey(float time, float value);
    void CloseMotion();
    void StartEnvelope(float** values, float** times, uint16_t* count);
    void EnvelopeLine(float** values, float** times, uint16_t* count);
    void DissolveLine();
    void CloseBlock();
    void EndItem();
    void Finish();
    void PlaceLinks();

    Scene* scene_;
    int version_;
    // The line as read. It stays whole because names and paths may contain blanks.
    char line_[kLineSize] = {};
    // The copy that is cut into fields. fields_ points into it, so a field lasts only until the
    // next line is read.
    char copy_[kLineSize] = {};
    char* fields_[kMaxFields] = {};
    int fieldCount_ = 0;

    int32_t current_ = -1; // current item
    int32_t bone_ = -1;    // the last bone added
    Block block_ = Block::None;
    // Lines seen since the keyword that opened the block, the first one being 1. The block readers
    // find the key count and the key number from it.
    int blockLine_ = 0;
    int32_t motionBone_ = -1; // the motion block fills this bone, else the current item
    int channelCount_ = 0;
    int channel_ = 0;
    // Counts lines inside one channel's envelope, apart from blockLine_, which runs on through the
    // whole motion.
    int envelopeLine_ = 0;
    bool inEnvelope_ = false;
    // Keys announced by the block's count line. The arrays were made for that many plus one, so
    // key numbers from here up are refused.
    uint32_t envelopeKeys_ = 0;
    bool skipNextLine_ = false;
    int32_t firstFrame_ = 0;
    int32_t lastFrame_ = 0;

    // One for each item: kind in the top four bits and index + 1 in the low sixteen, 0 for no
    // parent.
    std::vector<uint32_t> itemParents_;
    // One for each bone: the parent's scene-wide bone index + 1, or 0 when the parent is the
    // object itself.
    std::vector<uint32_t> boneParents_;
    std::vector<int32_t> itemFirstBone_; // scene-wide index of each item's first bone
    std::vector<int32_t> boneNext_;      // the next bone of the same object
};

uint32_t LwsReader::Colour(int first) const
{
    // Version 1 gives channels as whole numbers, clamped so that 300 becomes 255 instead of
    // wrapping to 44 in a byte. The other versions give floats, which are packed as they are.
    if (Version1())
    {
        auto byte = [](int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
        return Colour_PackRGB(byte(Integer(first)), byte(Integer(first + 1)), byte(Integer(first + 2)));
    }
    return Colour_PackFloatsRGB(Number(first), Number(first + 1), Number(first + 2));
}

void LwsReader::Read(void* file)
{
    while (File_GetLine(line_, kLineSize, file))
    {
        // Tested before the blank-line check, so the line after a closed version 3 motion is
        // dropped whatever it holds.
        if (skipNextLine_)
        {
            skipNextLine_ = false;
            continue;
        }
        if (line_[0] == '\0')
        {
            if (ItemIds())
                CloseBlock();
            else
                EndItem();
            continue;
        }
        // Splitting works on the copy, which leaves line_ intact for SceneKeyword to take whole
        // names and paths from.
        std::memcpy(copy_, line_, kLineSize);
        const int found = String_TokeniseWhitespace(copy_, fields_, kMaxFields, 0);
        // Keeps Field inside fields_ when the count found is larger than the array.
        fieldCount_ = found < kMaxFields ? found : kMaxFields;
        // Ending the item first sets current_ to -1, so this same line goes on to SceneKeyword
        // below and can begin the next item.
        if (current_ >= 0 && ItemIds() && EndsItem(Field(1)))
            EndItem();
        if (current_ < 0)
            SceneKeyword();
        else if (block_ == Block::Motion)
            MotionLine();
        else if (block_ == Block::Dissolve)
            DissolveLine();
        else if (block_ == Block::Intensity)
            EnvelopeLine(&Item()->intensityValues, &Item()->intensityTimes, &Item()->intensityCount);
        else
            ItemKeyword();
    }
    // The text may stop without a blank line after the last item. It has to be counted before
    // Finish trims the arrays to itemCount.
    EndItem();
    Finish();
}

// Version 5 lines that begin a new item or the scene's own settings.
bool LwsReader::EndsItem(const char* key) const
{
    static const char* const kKeys[] = {"AddNullObject",     "LoadObjectLayer",  "AddCamera",       "AddLight",
                                        "AmbientColor",      "AmbIntensity",     "AmbientIntensity", "FramesPerSecond",
                                        "PreviewFirstFrame", "PreviewLastFrame"};
    for (const char* k : kKeys)
        if (!std::strcmp(key, k))
            return true;
    return false;
}

// In version 5, the text after the item id (eight hexadecimal digits and a blank) that leads it.
char* LwsReader::SkipItemId(char* text) const
{
    if (!ItemIds())
        return text;
    int digits = 0;
    // The loop stops at the terminator, so text[8] is read only after eight digits have been seen.
    // The cast is needed because isxdigit is undefined for negative char values.
    while (digits < 8 && std::isxdigit(static_cast<unsigned char>(text[digits])))
        ++digits;
    // Anything but eight digits and then a blank or the end is taken as the name itself. "10000002
    // Cube" gives "Cube", while "Facade 2" is returned unchanged.
    if (digits < 8 || (text[8] != ' ' && text[8] != '\t' && text[8] != '\0'))
        return text;
    text += 8;
    while (*text == ' ' || *text == '\t')
        ++text;
    return text;
}

// A blank line closes whatever block the item left open.
void LwsReader::CloseBlock()
{
    // A motion cut short still needs CloseMotion to fill its missing channels and add the cleared
    // key at its end.
    if (block_ == Block::Motion)
        CloseMotion();
    block_ = Block::None;
    skipNextLine_ = false;
}

void LwsReader::EndItem()
{
    // The block must close while current_ is still set, because CloseMotion reaches the keys
    // through Item().
    CloseBlock();
    if (current_ >= 0)
    {
        // Counting here and not in NewItem keeps the open item at index itemCount. With no open
        // item nothing is counted, so repeated blank lines do no harm.
        ++scene_->itemCount;
        current_ = -1;
    }
}

void LwsReader::SceneKeyword()
{
    const char* key = Field(1);
    Scene* s = scene_;
    if (!std::strcmp(key, "PreviewFirstFrame"))
        firstFrame_ = Integer(2);
    else if (!std::strcmp(key, "PreviewLastFrame"))
        lastFrame_ = Integer(2);
    else if (!std::strcmp(key, "FramesPerSecond"))
    {
        // Start and length are worked out only here, so both preview frames must have been read
        // already. With frames 30 to 90 at 30 frames a second, the start is 1 second and the
        // length is 3 - 1 = 2.
        s->framesPerSecond = Number(2);
        s->startTime = static_cast<float>(firstFrame_) / s->framesPerSecond;
        s->length = static_cast<float>(lastFrame_) / s->framesPerSecond - s->startTime;
    }
    else if (!std::strcmp(key, "AmbientColor"))
        s->ambientColour = Colour(2);
    else if (!std::strcmp(key, "AmbIntensity") || !std::strcmp(key, "AmbientIntensity"))
        s->ambientIntensity = Number(2);
    else if (!std::strcmp(key, "AddNullObject"))
    {
        // Taken from the raw line so that blanks in the name survive. One separator is stepped
        // over, unless the line ends right after the keyword.
        char* rest = line_ + std::strlen("AddNullObject");
        NewItem(SkipItemId(*rest ? rest + 1 : rest), kItemNoMesh);
    }
    else if (!std::strcmp(key, Version1() ? "LoadObject" : "LoadObjectLayer"))
    {
        // The path field: the rest of the line after the keyword (and the layer number and item id).
        char* path = copy_;
        // Restores the text that splitting had cut up, so a path with blanks is whole again. The
        // fields, key among them, must not be used after this.
        std::memcpy(copy_, line_, kLineSize);
        // Steps over the keyword, and after version 1 over the layer number too. In version 5,
        // "LoadObjectLayer 1 10000000 Objects/Big Tree.lwo" ends up as the item name "Big Tree".
        for (int skip = Version1() ? 1 : 2; skip > 0; --skip)
        {
            while (*path == ' ' || *path == '\t')
                ++path;
            while (*path && *path != ' ' && *path != '\t')
                ++path;
        }
        while (*path == ' ' || *path == '\t')
            ++path;
        path = SkipItemId(path);
        char* pieces[64];
        const int found = String_Tokenise(path, pieces, 64, Version1() ? "\\" : "/", 0);
        char* name = found > 0 ? pieces[(found < 64 ? found : 64) - 1] : path;
        if (char* extension = String_FindNoCase(name, ".lwo"))
            *extension = '\0';
        NewItem(name, 0);
    }
    else if (!std::strcmp(key, Version1() ? "ShowCamera" : "AddCamera"))
    {
        if (NewItem("Camera", kItemNoMesh | kItemCamera))
        {
            // itemCount is still the new camera's own index here. The field must be negative
            // before the read, or the first camera is never recorded.
            if (s->firstCamera < 0)
                s->firstCamera = s->itemCount;
            ++s->cameraCount;
        }
    }
    else if (!std::strcmp(key, "AddLight"))
    {
        if (NewItem("Light", kItemNoMesh | kItemLight))
        {
            // PlaceLinks finds a light by adding its number to firstLight, so the lights must
            // follow one another in the item list. Cameras work the same way.
            if (s->firstLight < 0)
                s->firstLight = s->itemCount;
            ++s->lightCount;
            // Zeroed memory, so a setting the text leaves out reads as 0.
            Item()->light = static_cast<SceneLightDef*>(Mem_Calloc(sizeof(SceneLightDef), 4));
        }
    }
}

// The new item becomes the current one at the item count; false when the count is full.
bool LwsReader::NewItem(const char* name, uint16_t flags)
{
    Scene* s = scene_;
    if (s->itemCount == 0xFFFF)
        return false; // the item count is 16 bits
    if (s->itemCount == s->itemCapacity)
    {
        // Grows by ten but stops at 0xFFFF, the largest value the 16-bit capacity holds. Growing
        // may move both arrays, so pointers to items and links must not be kept across a call.
        const uint32_t capacity = s->itemCapacity + kItemGrowth < 0xFFFF ? s->itemCapacity + kItemGrowth : 0xFFFF;
        s->items = static_cast<SceneItem*>(Mem_ReallocZero(s->items, 8, capacity * sizeof(SceneItem)));
        s->links = static_cast<SceneLink*>(Mem_ReallocZero(s->links, 8, capacity * sizeof(SceneLink)));
        s->itemCapacity = static_cast<uint16_t>(capacity);
    }
    const uint16_t index = s->itemCount;
    current_ = index;
    SceneItem* item = &s->items[index];
    std::memset(item, 0, sizeof *item);
    item->flags = flags;
    SceneLink* link = &s->links[index];
    std::memset(link, 0, sizeof *link);
    // The name is kept as an offset because the text block may move when it grows.
    link->name = Scene_AddName(&s->itemNames, &s->itemNamesUsed, &s->itemNamesCapacity, name);
    itemParents_.resize(index + 1u);
    itemParents_[index] = 0;
    itemFirstBone_.resize(index + 1u);
    itemFirstBone_[index] = -1;
    // Numbers items that share a name, with mesh and no-mesh items counted apart. Three objects
    // called "Tree" get 0, 1 and 2, and a null object called "Tree" starts again at 0. The nearest
    // earlier match has the highest number so far, so the search stops there.
    for (int32_t i = index - 1; i >= 0; --i)
        if ((s->items[i].flags & kItemNoMesh) == (flags & kItemNoMesh) &&
            !std::strcmp(s->itemNames + s->links[i].name, s->itemNames + link->name))
        {
            link->instance = s->links[i].instance + 1;
            break;
        }
    return true;
}

void LwsReader::AddBone()
{
    Scene* s = scene_;
    if (s->boneCount == 0xFFFF)
        return;
    if (s->boneCount == s->boneCapacity)
    {
        s->boneCapacity += kBoneGrowth;
        s->bones = static_cast<SceneBone*>(Mem_ReallocZero(s->bones, 8, s->boneCapacity * sizeof(SceneBone)));
    }
    const int32_t index = s->boneCount++;
    // Both lists gain an entry with each bone, so a bone's index is valid in them as well as in
    // the bone array.
    boneParents_.push_back(0);
    boneNext_.push_back(-1);
    if (itemFirstBone_[current_] < 0)
        itemFirstBone_[current_] = index;
    else
    {
        // Appending at the tail keeps file order. Items are read one at a time, so an object's
        // bones also have consecutive indices, which the parent lines in ItemKeyword count on.
        int32_t last = itemFirstBone_[current_];
        while (boneNext_[last] >= 0)
            last = boneNext_[last];
        boneNext_[last] = index;
    }
    bone_ = index;
}

// The order of the tests matters: the "Bone" and "Light" branches match by prefix and swallow
// whatever begins so. The item and bone pointers are fetched anew for each line, because AddBone
// and NewItem can move the arrays.
void LwsReader::ItemKeyword()
{
    const char* key = Field(1);
    SceneItem* item = Item();
    SceneBone* bone = Bone();
    const bool light = item->flags & kItemLight;
    const bool camera = item->flags & kItemCamera;
    const bool object = !light && !camera;
    if (object && !std::strcmp(key, "AddBone"))
        AddBone();
    else if (object && !std::strcmp(key, "BoneFalloffType"))
    {
        // Handled before the "Bone" prefix branch, which would take this key once a bone exists.
        // Type 4 gives 8; a type outside 1 to 8 leaves the falloff as it was.
        static const float kExponents[] = {1, 2, 4, 8, 10, 12, 14, 18};
        const int32_t type = Integer(2);
        if (type >= 1 && type <= 8)
            item->boneFalloff = kExponents[type - 1];
    }
    else if (object && bone && !std::strncmp(key, "Bone", 4))
    {
        if (!std::strcmp(key, "BoneName"))
        {
            // The field lies in copy_, which the next line overwrites, so the bone needs its own
            // copy. Freeing first lets a repeated BoneName replace the earlier one.
            Mem_Free(bone->name);
            bone->name = String_Duplicate(Field(2));
        }
        else if (!std::strcmp(key, "BoneActive"))
            bone->flags = static_cast<uint16_t>(Flags_Set(bone->flags, kBoneActive, Integer(2) != 0));
        else if (!std::strcmp(key, "BoneRestPosition"))
            for (int i = 0; i < 3; ++i)
                bone->restPosition[i] = Number(2 + i);
        else if (!std::strcmp(key, "BoneRestDirection"))
            for (int i = 0; i < 3; ++i)
                bone->restDirection[i] = Number(2 + i) * kDegrees;
        else if (!std::strcmp(key, "BoneRestLength"))
            bone->restLength = Number(2);
        else if (!std::strcmp(key, "BoneStrength"))
            bone->strength = Number(2);
        else if (!std::strcmp(key, "BoneMotion"))
            OpenMotion(bone_);
        else if (!std::strcmp(key, "BoneWeightMapName"))
            bone->weightMapName = Scene_AddName(&scene_->weightMapNames, &scene_->weightMapNamesUsed,
                                                &scene_->weightMapNamesCapacity, Field(2));
    }
    else if (object && bone && !std::strcmp(key, "ScaleBoneStrength"))
        bone->flags = static_cast<uint16_t>(Flags_Set(bone->flags, kBoneScaleStrength, Integer(2) != 0));
    else if (camera && !std::strcmp(key, "CameraMotion"))
        OpenMotion(-1);
    else if (camera && !std::strcmp(key, "ZoomFactor"))
        scene_->zoomFactor = Number(2);
    else if (light && item->light && !std::strncmp(key, "Light", 5))
    {
        SceneLightDef* def = item->light;
        if (!std::strcmp(key, "LightMotion"))
            OpenMotion(-1);
        else if (!std::strcmp(key, "LightColor"))
            def->colour = Colour(2);
        else if (!std::strcmp(key, "LightIntensity"))
        {
            if (!strcasecmp(Field(2), "(envelope)"))
            {
                // Version 1 opens no block here and leaves the intensity as it was.
                if (!Version1())
                {
                    block_ = Block::Intensity;
                    blockLine_ = 0;
                }
            }
            else
                def->intensity = Number(2);
        }
        else if (!std::strcmp(key, "LightType"))
            def->type = Integer(2);
        else if (!std::strcmp(key, "LightFalloff") || !std::strcmp(key, "LightFalloffType"))
            def->falloff = Integer(2);
        else if (!std::strcmp(key, "LightRange"))
            def->range = Number(2);
        else if (!std::strcmp(key, "LightConeAngle"))
            def->coneAngle = Number(2);
        else if (!std::strcmp(key, "LightEdgeAngle"))
            def->edgeAngle = Number(2);
        else if (!std::strcmp(key, "LightName"))
            def->name = Scene_AddName(&scene_->itemNames, &scene_->itemNamesUsed, &scene_->itemNamesCapacity, Field(2));
    }
    else if (light && item->light && !std::strcmp(key, "ConeAngle"))
        item->light->coneAngle = Number(2);
    else if (light && item->light && !std::strcmp(key, "EdgeAngle"))
        item->light->edgeAngle = Number(2);
    else if (!std::strcmp(key, "ObjectMotion"))
        OpenMotion(-1);
    else if (!std::strcmp(key, "ObjDissolve") || !std::strcmp(key, "ObjectDissolve"))
    {
        if (!std::strcmp(Field(2), "(envelope)"))
        {
            block_ = Block::Dissolve;
            blockLine_ = 0;
        }
    }
    else if (!std::strcmp(key, "ParentObject"))
    {
        // The number counts from 1. For a bone it is a bone of the same object: with the first
        // bone at index 12, parent 3 is stored as 15, which means index 14. For an item, parent 2
        // is stored as 0x10000002.
        const int32_t n = Integer(2);
        if (HasBones())
            boneParents_[bone_] = n >= 1 ? static_cast<uint32_t>(n) + static_cast<uint32_t>(itemFirstBone_[current_]) : 0;
        else if (n >= 1 && n <= 0xFFFF)
            itemParents_[current_] = kParentObject << 28 | static_cast<uint32_t>(n);
    }
    else if (!std::strcmp(key, "ParentItem"))
    {
        // The id has the kind in its top four bits, a bone number in bits 16 to 27 and an item
        // number from 0 in the low sixteen. For a bone whose object starts at bone 12, 40020000
        // gives 2 + 12 + 1 = 15; an object as parent gives 0. For an item, 20000001 becomes
        // 0x20000002. A low half of 0xFFFF is refused because adding 1 would carry into the bone
        // number.
        const uint32_t id = String_ParseHex(Field(2), nullptr);
        if (HasBones())
            boneParents_[bone_] = id >> 28 == kParentObject ? 0 : (id >> 16 & 0xFFF) + itemFirstBone_[current_] + 1;
        else if ((id & 0xFFFF) < 0xFFFF)
            itemParents_[current_] = (id & 0xFFFF0000u) | ((id & 0xFFFF) + 1);
    }
    else if (!std::strcmp(key, "PivotRotation"))
    {
        // After an object's first AddBone, pivot lines belong to the latest bone, so the object's
        // own must come before it. The angles are turned into radians.
        float* out = HasBones() ? bone->pivotRotation : item->pivotRotation;
        for (int i = 0; i < 3; ++i)
            out[i] = Number(2 + i) * kDegrees;
    }
    else if (!std::strcmp(key, "PivotPoint") || !std::strcmp(key, "PivotPosition"))
    {
        // Stored negated because the item matrix begins by translating by this value, which brings
        // the pivot point to the origin.
        float* out = HasBones() ? bone->pivot : item->pivot;
        for (int i = 0; i < 3; ++i)
            out[i] = -Number(2 + i);
    }
}

// Takes a scene-wide bone index, or -1 to fill the current item. The counters must start from
// zero, since the motion readers tell lines apart by their number.
void LwsReader::OpenMotion(int bone)
{
    block_ = Block::Motion;
    blockLine_ = 0;
    motionBone_ = bone;
    channelCount_ = 0;
    channel_ = 0;
    inEnvelope_ = false;
    envelopeLine_ = 0;
}

void LwsReader::MotionLine()
{
    ++blockLine_;
    if (Version1())
        MotionV1();
    else
        MotionV3();
}

void LwsReader::MotionV1()
{
    // References to the owner's own fields, so a new array or count is stored back in the bone or
    // item directly.
    MotionKey*& keys = motionBone_ >= 0 ? scene_->bones[motionBone_].keys : Item()->keys;
    uint16_t& count = motionBone_ >= 0 ? scene_->bones[motionBone_].keyCount : Item()->keyCount;
    if (!std::strcmp(Field(1), "EndBehavior"))
    {
        CloseMotion();
        return;
    }
    if (blockLine_ == 2)
    {
        const int32_t n = Integer(2);
        // A negative count becomes 0 and a large one is capped at kMaxKeys. The array gets one
        // entry more, for the cleared key after the last.
        envelopeKeys_ = n < 0 ? 0 : static_cast<uint32_t>(n) > kMaxKeys ? kMaxKeys : static_cast<uint32_t>(n);
        Mem_Free(keys);
        keys = static_cast<MotionKey*>(Mem_Calloc((envelopeKeys_ + 1) * sizeof(MotionKey), 4));
        count = 0;
        return;
    }
    if (blockLine_ < 3 || !keys)
        return;
    const uint32_t k = static_cast<uint32_t>(blockLine_ - 3) / 2;
    if (k >= envelopeKeys_)
        return;
    MotionKey* key = &keys[k];
    if ((blockLine_ - 3) % 2 == 0)
    {
        for (int c = 0; c < 9; ++c)
            *KeyChannel(key, c) = Number(2 + c) * (c >= 3 && c < 6 ? kDegrees : 1.0f);
        // Marks the key as complete, so CloseMotion has nothing to fill in.
        key->channels = kAllChannels;
        // The count follows the value lines that really arrive, so a list shorter than announced
        // does not leave empty keys at its end.
        if (count < k + 1)
            count = static_cast<uint16_t>(k + 1);
    }
    else
        key->time = Seconds(static_cast<float>(Integer(2))) - scene_->startTime;
}

// Each channel has its own envelope, and their keys are merged into one list. Unlike in version 1,
// values are stored as read, with no change from degrees, and times are already in seconds.
void LwsReader::MotionV3()
{
    if (blockLine_ == 1)
    {
        channelCount_ = Integer(2);
        channel_ = 0;
        return;
    }
    if (!inEnvelope_)
    {
        if (!strcasecmp(Field(1), "Channel"))
            channel_ = Integer(2);
        else if (!strcasecmp(Field(1), "{") && !strcasecmp(Field(2), "Envelope"))
        {
            inEnvelope_ = true;
            envelopeLine_ = 0;
        }
        else if (!strcasecmp(Field(1), "}") && channel_ >= channelCount_ - 1)
        {
            // Earlier channels' closing braces are passed over, and only the one after the last
            // channel number ends the motion. With nine channels that is the brace after channel
            // 8.
            CloseMotion();
            skipNextLine_ = true;
        }
        return;
    }
    // The first line inside an envelope is passed over; the list grows key by key, so no count is
    // needed.
    if (++envelopeLine_ == 1)
        return;
    // Leaving the envelope here lets the closing brace that follows reach the test above.
    if (!strcasecmp(Field(2), "Behaviors"))
        inEnvelope_ = false;
    else if (!strcasecmp(Field(2), "Key") && channel_ >= 0 && channel_ < 9)
        MergeKey(Number(4) - scene_->startTime, Number(3));
}

// Finds or makes the key for a time and sets the current channel in it, so channels keyed at the
// same time share one key. The list must stay sorted by time, because Scene_FindKeyPair searches
// it.
void LwsReader::MergeKey(float time, float value)
{
    MotionKey*& keys = motionBone_ >= 0 ? scene_->bones[motionBone_].keys : Item()->keys;
    uint16_t& count = motionBone_ >= 0 ? scene_->bones[motionBone_].keyCount : Item()->keyCount;
    uint32_t at;
    if (count == 0 || time > keys[count - 1].time)
    {
        // Stopping at kMaxKeys leaves room for Finish to add an end key without overflowing the
        // 16-bit count.
        if (count >= kMaxKeys)
            return;
        at = count;
    }
    else if (count == 1)
        at = 0;
    else
    {
        float fraction;
        const uint32_t k = Scene_FindKeyPair(keys, count, time, &fraction);
        // A fraction of 1 means the second key of the pair has this very time. Strictly between 0
        // and 1 a new key goes in: with keys at 0 and 2, time 0.5 gives pair 0 and fraction 0.25,
        // so it becomes key 1 and the old key 1 moves to 2.
        if (fraction == 1.0f)
            at = k + 1;
        else if (fraction > 0.0f && fraction < 1.0f)
        {
            if (count >= kMaxKeys)
                return;
            at = k + 1;
            keys = static_cast<MotionKey*>(Mem_Realloc(keys, 4, (count + 1u) * sizeof(MotionKey)));
            std::memmove(&keys[at + 1], &keys[at], (count - at) * sizeof(MotionKey));
            // The slot still holds the key that was moved up; its channel bits must go, or
            // CloseMotion would take its old values as set.
            std::memset(&keys[at], 0, sizeof(MotionKey));
            ++count;
        }
        else
            at = k;
    }
    // Holds only for a time beyond the last key, or the first key of an empty list; an inserted
    // key has already raised the count.
    if (at == count)
    {
        keys = static_cast<MotionKey*>(Mem_Realloc(keys, 4, (count + 1u) * sizeof(MotionKey)));
        std::memset(&keys[at], 0, sizeof(MotionKey));
        ++count;
    }
    MotionKey* key = &keys[at];
    key->time = time;
    *KeyChannel(key, channel_) = value;
    // The bit separates a value that was read from one that CloseMotion must work out.
    key->channels |= 1u << channel_;
}

// Gives each key a value in all nine channels, since the merged keys may hold only some of them. A
// first key without a value gets 0, or 1 for scale; later gaps are interpolated, or hold the last
// value when no later key sets the channel.
void LwsReader::CloseMotion()
{
    MotionKey*& keys = motionBone_ >= 0 ? scene_->bones[motionBone_].keys : Item()->keys;
    const uint16_t count = motionBone_ >= 0 ? scene_->bones[motionBone_].keyCount : Item()->keyCount;
    block_ = Block::None;
    if (!keys)
        return;
    for (uint32_t k = 0; k < count; ++k)
        for (int c = 0; c < 9; ++c)
        {
            const uint32_t bit = 1u << c;
            if (keys[k].channels & bit)
                continue;
            float value = c >= kScaleChannel ? 1.0f : 0.0f;
            if (k > 0)
            {
                // Keys are filled in order, so the previous one is complete. If X is 0 at time 0
                // and 4 at time 4, a key at 1 gets 1; a key at 2 then goes a third of the way from
                // 1 to 4 and gets 2, on the same straight line.
                value = *KeyChannel(&keys[k - 1], c);
                for (uint32_t next = k + 1; next < count; ++next)
                    if (keys[next].channels & bit)
                    {
                        // Two keys at the same time would make the interpolation divide by zero,
                        // so the earlier value is kept.
                        const float span = keys[next].time - keys[k - 1].time;
                        const float t = span != 0.0f ? Math_Unlerp(keys[k - 1].time, keys[next].time, keys[k].time) : 0.0f;
                        value = Math_Lerp(value, *KeyChannel(&keys[next], c), t);
                        break;
                    }
            }
            *KeyChannel(&keys[k], c) = value;
            keys[k].channels |= bit;
        }
    // A cleared key follows the last one and is not part of the count. Finish keeps this up when
    // it adds an end key.
    keys = static_cast<MotionKey*>(Mem_Realloc(keys, 4, (count + 1u) * sizeof(MotionKey)));
    std::memset(&keys[count], 0, sizeof(MotionKey));
}

// Line 2 of an envelope gives its key count and makes its arrays (one spare entry).
void LwsReader::StartEnvelope(float** values, float** times, uint16_t* count)
{
    const int32_t n = Integer(2);
    // Sets the limit for the key lines, with negative counts taken as 0. The stored count starts
    // at 0 and rises as keys arrive, so an envelope cut short reports only what was read.
    envelopeKeys_ = n < 0 ? 0 : static_cast<uint32_t>(n) > kMaxKeys ? kMaxKeys : static_cast<uint32_t>(n);
    Mem_Free(*values);
    Mem_Free(*times);
    *values = static_cast<float*>(Mem_Calloc((envelopeKeys_ + 1) * sizeof(float), 4));
    *times = static_cast<float*>(Mem_Calloc((envelopeKeys_ + 1) * sizeof(float), 4));
    *count = 0;
}

// Version 3: the key lines follow the count; the line after the last key ends the envelope.
void LwsReader::EnvelopeLine(float** values, float** times, uint16_t* count)
{
    ++blockLine_;
    if (blockLine_ == 2)
        StartEnvelope(values, times, count);
    if (blockLine_ < 3 || !*values)
        return;
    const uint32_t k = static_cast<uint32_t>(blockLine_ - 3);
    if (k >= envelopeKeys_)
    {
        block_ = Block::None;
        return;
    }
    (*values)[k] = Number(3);
    (*times)[k] = Number(4);
    *count = static_cast<uint16_t>(k + 1);
}

void LwsReader::DissolveLine()
{
    SceneItem* item = Item();
    if (!Version1())
    {
        EnvelopeLine(&item->dissolveValues, &item->dissolveTimes, &item->dissolveCount);
        return;
    }
    // Version 1 uses two lines for each key, the amount and then the frame, and ends at
    // EndBehavior, not after the last key.
    ++blockLine_;
    if (!std::strcmp(Field(1), "EndBehavior"))
        block_ = Block::None;
    else if (blockLine_ == 2)
        StartEnvelope(&item->dissolveValues, &item->dissolveTimes, &item->dissolveCount);
    if (block_ == Block::None || blockLine_ < 3 || !item->dissolveValues)
        return;
    const uint32_t k = static_cast<uint32_t>(blockLine_ - 3) / 2;
    if (k >= envelopeKeys_)
        return;
    if ((blockLine_ - 3) % 2 == 0)
    {
        const float amount = Number(2);
        // Amounts are held to 0 to 1, so 1.2 is stored as 1.
        item->dissolveValues[k] = amount < 0.0f ? 0.0f : amount > 1.0f ? 1.0f : amount;
        if (item->dissolveCount < k + 1)
            item->dissolveCount = static_cast<uint16_t>(k + 1);
    }
    else
        item->dissolveTimes[k] = Seconds(Number(2));
}

void LwsReader::Finish()
{
    Scene* s = scene_;
    if (s->itemCount < s->itemCapacity)
    {
        // NewItem makes room in steps, so the unused tail is given back. The arrays may move,
        // which is why pointers into them are made only after this.
        s->items = static_cast<SceneItem*>(Mem_Realloc(s->items, 8, s->itemCount * sizeof(SceneItem)));
        s->links = static_cast<SceneLink*>(Mem_Realloc(s->links, 8, s->itemCount * sizeof(SceneLink)));
        s->itemCapacity = s->itemCount;
    }
    itemParents_.resize(s->itemCount);
    itemFirstBone_.resize(s->itemCount, -1);

    // Motions that end before the scene does hold their last pose to the end.
    auto extend = [s](MotionKey*& keys, uint16_t& count) {
        // A single key needs no end key, as its pose does not change. With a last key at 1.5 and a
        // length of 2, a copy is added at time 2. The upper limit keeps the count within 16 bits.
        if (count >= 2 && count < kMaxKeys + 1 && keys[count - 1].time < s->length)
        {
            // Two places beyond the old count: one for the end key and one for the cleared key
            // after it.
            keys = static_cast<MotionKey*>(Mem_Realloc(keys, 4, (count + 2u) * sizeof(MotionKey)));
            keys[count] = keys[count - 1];
            keys[count].time = s->length;
            ++count;
            std::memset(&keys[count], 0, sizeof(MotionKey));
        }
    };
    for (uint32_t b = 0; b < s->boneCount; ++b)
        extend(s->bones[b].keys, s->bones[b].keyCount);
    for (uint32_t i = 0; i < s->itemCount; ++i)
    {
        SceneItem* item = &s->items[i];
        extend(item->keys, item->keyCount);
        // Here one value is enough for an end entry, and the copy at the scene's length holds the
        // last dissolve amount.
        if (item->dissolveCount > 0 && item->dissolveTimes[item->dissolveCount - 1] < s->length)
        {
            const uint32_t n = item->dissolveCount;
            item->dissolveValues = static_cast<float*>(Mem_Realloc(item->dissolveValues, 4, (n + 1) * sizeof(float)));
            item->dissolveTimes = static_cast<float*>(Mem_Realloc(item->dissolveTimes, 4, (n + 1) * sizeof(float)));
            item->dissolveValues[n] = item->dissolveValues[n - 1];
            item->dissolveTimes[n] = s->length;
            ++item->dissolveCount;
        }
    }

    if (s->boneCount > 0)
    {
        // This is the last time the bones move, so the indices can become pointers in the loops
        // below.
        s->bones = static_cast<SceneBone*>(Mem_Realloc(s->bones, 8, s->boneCount * sizeof(SceneBone)));
        s->boneCapacity = s->boneCount;
        for (uint32_t b = 0; b < s->boneCount; ++b)
        {
            s->bones[b].index = b;
            s->bones[b].next = boneNext_[b] >= 0 ? &s->bones[boneNext_[b]] : nullptr;
        }
        for (uint32_t i = 0; i < s->itemCount; ++i)
            s->items[i].firstBone = itemFirstBone_[i] >= 0 ? &s->bones[itemFirstBone_[i]] : nullptr;
        Scene_CutBoneParentLoops(boneParents_.data(), s->boneCount);
    }
    PlaceLinks();
}

// Turns the parent references into a tree of first children and next siblings. A reference that is
// out of range or names the item itself makes the item a root.
void LwsReader::PlaceLinks()
{
    Scene* s = scene_;
    const int32_t count = s->itemCount;
    std::vector<int32_t> parent(count, -1);
    for (int32_t i = 0; i < count; ++i)
    {
        SceneLink* link = &s->links[i];
        link->item = i;
        link->parentObject = -1;
        link->parentBone = -1;
        link->firstChild = -1;
        link->nextSibling = -1;
        const uint32_t ref = itemParents_[i];
        // References store index + 1, so a reference of 0 gives -1 here and counts as no parent.
        const int32_t index = static_cast<int32_t>(ref & 0xFFFF) - 1;
        int32_t p = -1;
        switch (ref >> 28)
        {
        case kParentObject:
            p = index;
            break;
        case kParentLight:
            // Light and camera numbers count within their own kind. With firstLight at 5, the
            // reference 0x20000002 gives index 1 and so item 6.
            p = s->firstLight >= 0 && index >= 0 && static_cast<uint32_t>(index) < s->lightCount ? s->firstLight + index : -1;
            break;
        case kParentCamera:
            p = s->firstCamera >= 0 && index >= 0 && static_cast<uint32_t>(index) < s->cameraCount ? s->firstCamera + index : -1;
            break;
        case kParentBone:
            p = index;
            if (p >= 0 && p < count)
            {
                link->parentObject = p;
                link->parentBone = static_cast<int32_t>(ref >> 16 & 0xFFF);
            }
            break;
        default:
            break;
        }
        parent[i] = p >= 0 && p < count && p != i ? p : -1;
        // The bone reference goes with the parent, or the link would name a bone of an object it
        // does not hang from.
        if (parent[i] < 0)
            link->parentObject = link->parentBone = -1;
    }
    // A parent chain that comes back to its item is cut there.
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t p = parent[i];
        // The step limit is needed because the chain may run into a loop that does not contain
        // this item; that loop is cut when one of its own items is reached. If 0 and 1 name each
        // other, 0 is cut and becomes a root, and 1 stays its child.
        for (int32_t steps = 0; p >= 0 && steps < count; ++steps)
        {
            if (p == i)
            {
                parent[i] = -1;
                s->links[i].parentObject = s->links[i].parentBone = -1;
                break;
            }
            p = parent[p];
        }
    }
    int32_t root = -1;
    // Each link is put at the front of its list, so going backwards leaves children and roots in
    // file order.
    for (int32_t i = count - 1; i >= 0; --i)
    {
        SceneLink* link = &s->links[i];
        int32_t& list = parent[i] < 0 ? root : s->links[parent[i]].firstChild;
        link->nextSibling = list;
        list = i;
    }
    // Points into the link array, which must not be resized from here on. Null when the scene has
    // no items.
    s->rootLink = root >= 0 ? &s->links[root] : nullptr;
}
} // namespace

bool Scene_ReadsVersion(int version)
{
    return version == 1 || version == 3 || version == 5;
}

void Scene_ParseLws(void* file, Scene* scene, int version, uint32_t** itemParents, uint32_t** boneParents)
{
    // The reader's lists end with this function, so the caller receives copies made with
    // Mem_Alloc, and owns them. Either may be null.
    LwsReader reader(scene, version);
    reader.Read(file);
    *itemParents = reader.TakeItemParents();
    *boneParents = reader.TakeBoneParents();
}
