/*
 * Loads, clones, plays and draws the 3D visuals of element state blocks. A visual text becomes an
 * anim set or a scene under the block's own node, and field-mask bits record what loaded; later
 * steps test those bits together with the pointers. The camera is made after the visual, because
 * it needs the bits, and without it nothing is drawn. Drawing looks through a camera found inside
 * the anim set or scene. Where a block could show several kinds, the anim set comes before the
 * scene and the scene before the sprite.
 */
#include "Interface/KiElementVisual.h"

#include "Engine/Base/Maths.h"
#include "Engine/Base/Strings.h"
#include "Interface/KiElement.h"
#include "Interface/KiInterface.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"
#include "Scene/Mesh/Mesh.h"

#include <cstring>
#include <strings.h>

namespace
{
constexpr float kDefaultNearClip = 0.5f;
constexpr float kDefaultFarClip = 400.0f;
constexpr float kScreenWidth = 640.0f;
constexpr float kScreenHeight = 480.0f;
constexpr size_t kNameSize = 256;
// Either bit means something drawable loaded. The node bit alone does not, since it is set before
// the file is read.
constexpr uint32_t kVisuals3D = KI_FIELD_ANIM_SET | KI_FIELD_SCENE;

// Copies text up to its end or the separator, spaces trimmed; false when it does not fit.
bool CopyPart(const char* text, const char* end, char* out)
{
    while (text < end && *text == ' ')
        ++text;
    while (end > text && end[-1] == ' ')
        --end;
    const size_t length = size_t(end - text);
    // Room is kept for the terminator, so 255 characters fit and 256 do not. A part of spaces only
    // passes as an empty string.
    if (length >= kNameSize)
        return false;
    std::memcpy(out, text, length);
    out[length] = '\0';
    return true;
}

// "File.lws" then up to three of "Looping", "UseNormals" and "CreateLights", joined by ",".
void LoadScene(KiElementState* s, const char* text)
{
    // For "a.lws, Looping,CreateLights" the file is "a.lws", the first turn sets the loop flag and
    // the second asks for lights; with no comma left, the loop ends.
    const char* comma = std::strchr(text, ',');
    char file[kNameSize];
    if (!CopyPart(text, comma ? comma : text + std::strlen(text), file))
        return;
    uint32_t flags = 0;
    bool lights = false;
    // An unknown or overlong word is ignored but still uses up one of the three turns. The comma
    // has moved on before the word is copied, so skipping one cannot stall the loop.
    for (int option = 0; comma && option < 3; ++option)
    {
        const char* start = comma + 1;
        comma = std::strchr(start, ',');
        char word[kNameSize];
        if (!CopyPart(start, comma ? comma : start + std::strlen(start), word))
            continue;
        if (strcasecmp(word, "Looping") == 0)
            flags |= kSceneLoop;
        else if (strcasecmp(word, "UseNormals") == 0)
            flags |= kSceneMeshFlag2;
        else if (strcasecmp(word, "CreateLights") == 0)
            lights = true;
    }
    s->scene = Scene_Load(file, s->visualNode, flags);
    if (!s->scene)
        return;
    s->fieldMask |= KI_FIELD_SCENE;
    if (lights)
    {
        // The lights sit in the one world: they are on only while their visual draws.
        Scene_CreateLights(s->scene);
        Scene_EnableLights(s->scene, 0);
    }
}

// The set is compiled under its name without the extension.
void LoadAnimSet(KiElementState* s, const char* text, const char* extension)
{
    // The extension pointer lies inside the text, so "walk.anim" gives "walk" and whatever follows
    // the extension is dropped.
    char name[kNameSize];
    if (!CopyPart(text, extension, name))
        return;
    s->animSet = AnimSet_Load(name, "", s->visualNode, nullptr);
    if (s->animSet)
        s->fieldMask |= KI_FIELD_ANIM_SET;
}

// Given several bits, one match is enough, which the tests with kVisuals3D depend on.
bool Has(const KiElementState* s, uint32_t bit)
{
    return (s->fieldMask & bit) != 0;
}

// The 3D visual an element shows of its current state, as KiElement_GetVisual finds it.
void Find3D(const KiElement* e, Scene** scene, AnimSet** animSet)
{
    *scene = nullptr;
    *animSet = nullptr;
    KiElement_GetVisual(e, nullptr, scene, animSet);
}

// The axes of the visual's rotation: up and at from (0, 1, 0) and (0, 0, 1).
void RotationAxes(const float* angles, Vector3d* at, Vector3d* up)
{
    const Vector3d xAxis{1.0f, 0.0f, 0.0f};
    *up = Vector3d{0.0f, 1.0f, 0.0f};
    *at = Vector3d{0.0f, 0.0f, 1.0f};
    Vector3d turned;
    if (angles[0] != 0.0f)
    {
        *up = *Vec3_RotateAroundAxis(&turned, up, &xAxis, -angles[0]);
        // The operand order keeps at on its unturned side: x (1, 0, 0) crossed with up (0, 1, 0)
        // gives (0, 0, 1).
        Vec3_Cross(at, &xAxis, up);
        Vec3_Normalize(at);
    }
    if (angles[1] != 0.0f)
        *at = *Vec3_RotateAroundAxis(&turned, at, &g_upAxis, -angles[1]);
    if (angles[2] != 0.0f)
    {
        const Vector3d axis = *at;
        *up = *Vec3_RotateAroundAxis(&turned, up, &axis, angles[2]);
    }
    Vec3_Normalize(at);
    Vec3_Normalize(up);
}

struct EyePose
{
    Vector3d position;
    Vector3d at;
    Vector3d up;
};

// The pose is taken in world space, so it can be put back whatever the parent node has done in
// between.
EyePose SaveEye(Node* eye)
{
    EyePose pose;
    Node_GetWorldPosition(eye, &pose.position);
    Node_GetWorldOrientation(eye, &pose.at, &pose.up);
    return pose;
}

void RestoreEye(Node* eye, const EyePose& pose)
{
    Node_SetWorldPosition(eye, &pose.position);
    Node_SetWorldOrientation(eye, &pose.at, &pose.up);
}
} // namespace

// True means the text named a 3D visual, even if its file failed to load. ".anim" wins when both
// extensions occur. The block must not hold a visual yet, as its node pointer is overwritten.
bool KiVisual_Load(KiElementState* s, const char* text)
{
    const char* anim = String_FindNoCase(text, ".anim");
    const bool scene = String_FindNoCase(text, ".lws") != nullptr;
    if (!anim && !scene)
        return false;
    // Meshes of interface visuals take no fog.
    const uint32_t fog = Mesh_GetDefaultFog();
    // The default is shared by all mesh loading, so it is changed only around this load and put
    // back on success and failure alike.
    Mesh_SetDefaultFog(0);
    s->visualNode = Node_Create(nullptr);
    if (s->visualNode)
    {
        s->fieldMask |= KI_FIELD_VISUAL_NODE;
        if (anim)
            LoadAnimSet(s, text, anim);
        else
            LoadScene(s, text);
    }
    Mesh_SetDefaultFog(fog);
    return true;
}

// The gained bits are returned and not written to the target's field mask, so the caller has to
// merge them. Node and anim set together give 0x140000; if the clone fails, only the node bit
// comes back.
uint32_t KiVisual_Inherit(KiElementState* target, const KiElementState* source, uint32_t mask)
{
    const uint32_t take = mask & source->fieldMask;
    // The node bit must be in both the mask and the source, or nothing is taken. A target with a
    // node keeps what it has.
    if (!(take & KI_FIELD_VISUAL_NODE) || target->visualNode)
        return 0;
    target->visualNode = Node_Create(nullptr);
    if (!target->visualNode)
        return 0;
    uint32_t gained = KI_FIELD_VISUAL_NODE;
    if ((take & KI_FIELD_ANIM_SET) && source->animSet)
    {
        target->animSet = AnimSet_Clone(source->animSet, target->visualNode);
        gained |= target->animSet ? uint32_t(KI_FIELD_ANIM_SET) : 0u;
    }
    else if ((take & KI_FIELD_SCENE) && source->scene)
    {
        target->scene = Scene_Clone(source->scene, target->visualNode);
        gained |= target->scene ? uint32_t(KI_FIELD_SCENE) : 0u;
    }
    return gained;
}

// Clip distances are read only here, so they must be in the block before this call; a second call
// leaves the existing camera alone.
void KiVisual_CreateCamera(KiElementState* s)
{
    if (!Has(s, kVisuals3D) || s->visualCamera)
        return;
    const float nearClip = Has(s, KI_FIELD_NEAR_CLIP) ? s->nearClip : kDefaultNearClip;
    const float farClip = Has(s, KI_FIELD_FAR_CLIP) ? s->farClip : kDefaultFarClip;
    // The rectangle is set again at every drawing.
    s->visualCamera = Camera_CreateViewportScaled(0.0f, 0.0f, s->currentSize[0] / kScreenWidth,
                                                  s->currentSize[1] / kScreenHeight, nearClip, farClip);
}

void KiVisual_Free(KiElementState* s)
{
    // The anim set and scene go before the node they hang under.
    Camera_Destroy(&s->visualCamera);
    AnimSet_Destroy(&s->animSet);
    Scene_Destroy(&s->scene);
    Node_Destroy(&s->visualNode);
}

// A scene at 2.0 seconds with a frame of 0.1 starts the new one at 2.1. When the two blocks hold
// different kinds, the new visual keeps its own time. The pause flag is not looked at here.
void KiVisual_HandOver(const KiElementState* from, KiElementState* to, float frameTime)
{
    if (from == to)
        return;
    if (Has(from, KI_FIELD_ANIM_SET) && Has(to, KI_FIELD_ANIM_SET) && to->animSet)
        AnimSet_Advance(to->animSet, frameTime, kAnimEndOwn);
    else if (Has(from, KI_FIELD_SCENE) && Has(to, KI_FIELD_SCENE) && from->scene && to->scene)
        Scene_SetTime(to->scene, Scene_GetTime(from->scene) + frameTime);
}

void KiVisual_Advance(KiElementState* s, float frameTime)
{
    if (s->flags & KI_BLOCK_VISUAL_PAUSED)
        return;
    if (Has(s, KI_FIELD_ANIM_SET) && s->animSet)
        AnimSet_Advance(s->animSet, frameTime, kAnimEndOwn);
    else if (Has(s, KI_FIELD_SCENE) && s->scene)
        Scene_SetTime(s->scene, Scene_GetTime(s->scene) + frameTime);
}

void KiVisual_Render(const KiElement* e, KiElementState* s, const float* r)
{
    // Drawn only inside the open 2D pass, into a rectangle that has an area.
    if (!Has(s, kVisuals3D) || !s->visualCamera || !s->visualNode || r[2] <= 0.0f || r[3] <= 0.0f ||
        !Camera_IsUpdating())
        return;
    float fov = 0.0f;
    Node* eye = nullptr;
    Scene* lit = nullptr; // a scene's lights, when it made them
    if (Has(s, KI_FIELD_ANIM_SET) && s->animSet)
    {
        // Without a current clip there is no eye, and the visual is not drawn this frame.
        const char* clip = AnimSet_GetCurrentClipName(s->animSet);
        eye = clip ? AnimSet_GetClipCamera(s->animSet, clip, 0, &fov) : nullptr;
    }
    else if (Has(s, KI_FIELD_SCENE) && s->scene)
    {
        eye = Scene_GetCameraNode(s->scene, 0, &fov);
        lit = s->scene;
    }
    if (!eye)
        return; // a visual without a camera has no view
    Viewport* camera = s->visualCamera;
    Camera_SetFov(camera, fov);
    // The view window takes the rectangle's shape from its size; the aspect is
    // the virtual screen's, so the visual keeps its proportions in any box.
    Camera_SetAspect(camera, kScreenWidth, kScreenHeight);
    // Bounds of 160, 120, 320, 240 become 0.25, 0.25, 0.5, 0.5 of the screen.
    Camera_SetViewportScaled(camera, r[0] / kScreenWidth, r[1] / kScreenHeight, r[2] / kScreenWidth,
                             r[3] / kScreenHeight);
    // Depth left by earlier drawing would otherwise cut into the visual.
    Camera_Clear(camera, 0, 1);

    const float* angles = e->visualRotation;
    // Unrotated visuals skip the saving, turning and restoring altogether.
    const bool turned = angles[0] != 0.0f || angles[1] != 0.0f || angles[2] != 0.0f;
    EyePose pose{};
    if (turned)
    {
        // The eye may hang under the visual's node: it stays where it was.
        pose = SaveEye(eye);
        Vector3d at, up;
        RotationAxes(angles, &at, &up);
        Node_SetOrientation(s->visualNode, &at, &up);
        RestoreEye(eye, pose);
    }
    if (lit)
        Scene_EnableLights(lit, 1);
    Camera_RenderSceneNested(camera, s->visualNode, eye);
    if (lit)
        Scene_EnableLights(lit, 0);
    if (turned)
    {
        // The node returns to its unturned axes first and the eye second; the other way round,
        // turning the node would carry a child eye off its restored pose.
        const Vector3d at{0.0f, 0.0f, 1.0f};
        Node_SetOrientation(s->visualNode, &at, &g_upAxis);
        RestoreEye(eye, pose);
    }
}

void KiElement_GetVisual(const KiElement* e, Sprite** sprite, Scene** scene, AnimSet** animSet)
{
    if (sprite)
        *sprite = nullptr;
    if (scene)
        *scene = nullptr;
    if (animSet)
        *animSet = nullptr;
    if (!e || (e->type != KI_TYPE_VISUAL && e->type != KI_TYPE_PUSH_BUTTON))
        return;
    const KiElementState* s = KiElement_GetCurrentState(e);
    if (!s)
        return;
    // The kind is settled before the outputs are looked at: a caller asking only for the scene
    // gets null while an anim set is present, not the scene behind it.
    if (Has(s, KI_FIELD_ANIM_SET) && s->animSet)
    {
        if (animSet)
            *animSet = s->animSet;
    }
    else if (Has(s, KI_FIELD_SCENE) && s->scene)
    {
        if (scene)
            *scene = s->scene;
    }
    else if (Has(s, KI_FIELD_SPRITE) && s->sprite && sprite)
    {
        *sprite = s->sprite;
    }
}

// Unlike KiElement_GetVisual this does not check the element's type, and the node may be there
// although its file did not load.
Node* KiElement_GetVisualNode(const KiElement* e)
{
    const KiElementState* s = KiElement_GetCurrentState(e);
    return s ? s->visualNode : nullptr;
}

// At most one of the two pointers is set, and an element showing a sprite has neither, so the call
// then does nothing.
void KiElement_SetVisualTime(KiElement* e, float seconds)
{
    Scene* scene;
    AnimSet* animSet;
    Find3D(e, &scene, &animSet);
    if (animSet)
        AnimSet_SetTime(animSet, seconds);
    else if (scene)
        Scene_SetTime(scene, seconds);
}

float KiElement_GetVisualTime(const KiElement* e)
{
    Scene* scene;
    AnimSet* animSet;
    Find3D(e, &scene, &animSet);
    return animSet ? AnimSet_GetClipTime(animSet) : scene ? Scene_GetTime(scene) : 0.0f;
}

float KiElement_GetVisualLength(const KiElement* e)
{
    Scene* scene;
    AnimSet* animSet;
    Find3D(e, &scene, &animSet);
    return animSet ? AnimSet_GetClipLength(animSet) : scene ? Scene_GetLength(scene) : 0.0f;
}

// The flag belongs to the current state's block, so after a state change the new block follows its
// own flag, and the old one is still paused on return unless cleared.
void KiElement_PauseVisual(KiElement* e, int paused)
{
    KiElementState* s = KiElement_GetCurrentState(e);
    if (!s)
        return;
    if (paused)
        s->flags |= KI_BLOCK_VISUAL_PAUSED;
    else
        s->flags &= ~uint32_t(KI_BLOCK_VISUAL_PAUSED);
}
