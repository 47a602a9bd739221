// A player's frame: the stage, guitar and buttons move on, the guitar rides
// the stage's link node and each button its anchor on the guitar, then the
// input is judged, the notes shown and the HUD ticked.
#include "MusicGame/Player/PlayerInternal.h"

#include "Interface/KiFrontEnd.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"

#include <cstdio>

namespace
{
// The node takes the target's world position and orientation.
void Follow(Node* node, Node* target)
{
    if (!node || !target)
        return;
    Vector3d position, at, up;
    Node_GetWorldPosition(target, &position);
    Node_GetWorldOrientation(target, &at, &up);
    Node_SetWorldPosition(node, &position);
    Node_SetWorldOrientation(node, &at, &up);
}

// True when the set plays another clip than the stamp says, which it then takes.
bool ClipChanged(const AnimSet* anim, uint32_t* stamp)
{
    const uint32_t clip = static_cast<uint32_t>(anim->currentClip);
    if (clip == *stamp)
        return false;
    *stamp = clip;
    return true;
}

Node* StringNode(const Scene* scene, const char* name, int32_t s)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%d", name, s + 1);
    return scene ? Scene_FindNodeIndexed(scene, text, 0) : nullptr;
}

void PlaceGuitar(MusicPlayer* p)
{
    if (p->levelAnim && ClipChanged(p->levelAnim, &p->levelClipStamp))
    {
        const Scene* scene = AnimSet_GetCurrentScene(p->levelAnim);
        p->linkNode = scene ? Scene_FindNodeIndexed(scene, "linkFrame", 0) : nullptr;
    }
    Follow(p->guitarNode, p->linkNode);
    if (p->guitarAnim && ClipChanged(p->guitarAnim, &p->guitarClipStamp))
    {
        const Scene* scene = AnimSet_GetCurrentScene(p->guitarAnim);
        for (int32_t s = 0; s < kMusicStrings; ++s)
        {
            p->stringButtonAnchors[s] = StringNode(scene, "StringButton", s);
            p->stringStarts[s] = StringNode(scene, "StringStart", s);
            p->stringEnds[s] = StringNode(scene, "StringEnd", s);
        }
    }
    for (int32_t s = 0; s < kMusicStrings; ++s)
        Follow(p->stringButtonNodes[s], p->stringButtonAnchors[s]);
}
} // namespace

void MusicMain_UpdatePlayer(MusicPlayer* p, int32_t songPositionMs, float frameTime, int judge)
{
    if (p->levelAnim)
        AnimSet_Advance(p->levelAnim, frameTime, kAnimEndOwn);
    if (p->guitarAnim)
        AnimSet_Advance(p->guitarAnim, frameTime, kAnimEndOwn);
    uint32_t running = 0;
    for (int32_t s = 0; s < kMusicStrings; ++s)
        if (p->stringButtonAnims[s] && AnimSet_Advance(p->stringButtonAnims[s], frameTime, kAnimEndOwn))
            running |= 1u << s;
    PlaceGuitar(p);
    if (judge)
        MusicPlayer_Judge(p, songPositionMs, MusicPlayer_ReadInput(p, running));
    MusicPlayer_UpdateDisplay(p, songPositionMs, frameTime);
    KiFrontEnd_Tick(p->hud, frameTime);
}
