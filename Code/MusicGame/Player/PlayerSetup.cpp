// A player's highway from the level configuration: the stage, the guitar,
// its buttons, twenty note and trail looks a string, the notes, the
// controller and the HUD; and the reset and release of all of it.
#include "MusicGame/Player/PlayerInternal.h"

#include "Engine/Data/Config.h"
#include "Interface/KiController.h"
#include "Interface/KiFrontEnd.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"

#include <climits>
#include <cstdio>

namespace
{
// Stamp for "no clip seen yet". It differs from every clip index from 0 up, so the first update
// finds the clip changed and looks up the link node and the string anchors.
constexpr uint32_t kNoClip = 0xFFFFFFFFu;

// The result lives in one static buffer and holds only until the next call, so callers pass it
// straight to a lookup and never keep it.
const char* Indexed(const char* format, int32_t n)
{
    static char key[64];
    std::snprintf(key, sizeof key, format, n);
    return key;
}

// The animation set the key names, under a new node below the root.
AnimSet* LoadAnim(MusicPlayer* p, ConfigEntry* config, const char* key, Node** node)
{
    const char* name = Config_GetValue(config, key);
    if (!name || !*name)
        return nullptr;
    *node = Node_Create(p->root);
    // The node is made only once a name is known, so a missing or empty key leaves *node
    // untouched. It stays in *node whatever the load returns.
    return AnimSet_Load(name, "ANIM", *node, nullptr);
}

// Slot 0 of each string loaded, the other nineteen its copies, each under a
// node of its own, hidden until a note takes the slot.
void LoadSlotLooks(MusicPlayer* p, ConfigEntry* config, int32_t s, const char* key, bool sustain)
{
    MusicNoteSlot* slots = p->slots[s];
    // References to the chosen pair of fields let one body serve notes and sustain trails alike.
    Node*& first = sustain ? slots[0].sustainNode : slots[0].noteNode;
    AnimSet*& firstAnim = sustain ? slots[0].sustainAnim : slots[0].noteAnim;
    firstAnim = LoadAnim(p, config, Indexed(key, s + 1), &first);
    // Without a first look there is nothing to clone: slots 1 and up get neither node nor set,
    // which is why MusicPlayer_FreeSlot tests each pointer.
    if (!firstAnim)
        return;
    Node_SetFlags(first, kNodeHidden, 1);
    for (int32_t k = 1; k < kMusicSlotsPerString; ++k)
    {
        Node*& node = sustain ? slots[k].sustainNode : slots[k].noteNode;
        AnimSet*& anim = sustain ? slots[k].sustainAnim : slots[k].noteAnim;
        node = Node_Create(p->root);
        Node_SetFlags(node, kNodeHidden, 1);
        anim = AnimSet_Clone(firstAnim, node);
    }
}

void LoadController(MusicPlayer* p, uint32_t padIndex)
{
    p->controller = KiController_Create();
    if (!p->controller)
        return;
    KiController_BindDevices(p->controller, padIndex);
    char path[64];
    // Files count from 1: player index 0 reads ControllerPC_1.cfg. The string actions below are
    // numbered the same way, so string 0 is "stringButton1".
    std::snprintf(path, sizeof path, "Configs\\Controller\\ControllerPC_%u.cfg", p->index + 1);
    KiController_Load(p->controller, path);
    for (int32_t s = 0; s < kMusicStrings; ++s)
        p->stringActions[s] = KiController_FindActionByName(p->controller, Indexed("stringButton%d", s + 1));
    p->strumAction = KiController_FindActionByName(p->controller, "StrumButton");
}

void DestroyAnim(AnimSet** anim, Node** node)
{
    // The set goes before the node it was loaded or cloned under.
    AnimSet_Destroy(anim);
    Node_Destroy(node);
}
} // namespace

// Overwrites every field without releasing anything, so it is for a new player or one already
// through MusicPlayer_Destroy.
void MusicPlayer_Init(MusicPlayer* p, uint32_t index)
{
    *p = MusicPlayer{};
    p->index = index;
    p->levelClipStamp = p->guitarClipStamp = kNoClip;
    p->lastHitString = -1;
    // No position is below INT32_MIN, so the first MusicPlayer_FollowPosition cannot take the song
    // for rewound.
    p->cursorPosition = INT32_MIN;
    p->root = Node_Create(nullptr);
}

void MusicMain_LoadPlayerConfig(MusicPlayer* p, ConfigEntry* config, uint32_t padIndex)
{
    p->levelAnim = LoadAnim(p, config, "levelAnim", &p->levelNode);
    p->guitarAnim = LoadAnim(p, config, "guitarAnim", &p->guitarNode);
    Config_GetInt(config, "visibleStreamSize", &p->visibleAhead);
    Config_GetInt(config, "visiblePastNotesSize", &p->visibleBehind);
    Config_GetInt(config, "pressAllowedRange", &p->pressWindow);
    Config_GetInt(config, "minDurationForSustainVisual", &p->minSustain);
    for (int32_t s = 0; s < kMusicStrings; ++s)
        p->stringButtonAnims[s] =
            LoadAnim(p, config, Indexed("stringButtonAnim%d", s + 1), &p->stringButtonNodes[s]);
    for (int32_t s = 0; s < kMusicStrings; ++s)
        LoadSlotLooks(p, config, s, "stringNotesAnim%d", false);
    for (int32_t s = 0; s < kMusicStrings; ++s)
        LoadSlotLooks(p, config, s, "stringSustainAnim%d", true);
    // Has to follow the read of minDurationForSustainVisual, because the note loader is given
    // p->minSustain.
    MusicMain_LoadNotes(p, Config_GetValue(config, "notesFile"));
    LoadController(p, padIndex);
    // The HUD is optional. It gets the player as user data before its file is loaded, and starts
    // inactive.
    if (const char* hud = Config_GetValue(config, "playerHud"); hud && *hud)
    {
        p->hud = KiFrontEnd_Create();
        KiFrontEnd_SetUserData(p->hud, p);
        KiFrontEnd_Load(p->hud, hud);
        KiFrontEnd_SetActive(p->hud, 0);
    }
}

// The new notes are loaded before the old ones are touched, so a load that yields no list leaves
// the player with its present notes.
void MusicMain_LoadNotes(MusicPlayer* p, const char* path)
{
    MusicNote* notes = nullptr;
    const uint32_t count = MusicNotes_Load(path, p->minSustain, &notes);
    if (!notes)
        return;
    // Must run while p->notes and p->noteCount still describe the old list: it writes to the notes
    // held by the slots, then clears the slots' pointers, which would otherwise outlive the list
    // freed next.
    MusicPlayer_Reset(p);
    MusicNotes_Free(&p->notes);
    p->notes = notes;
    p->noteCount = count;
}

void MusicPlayer_FreeSlot(MusicNoteSlot* slot)
{
    // The note has to be unmarked before the pointer is dropped, as the slot is the way to it
    // here.
    if (slot->note)
        slot->note->flags &= ~kNoteShown;
    slot->note = nullptr;
    for (AnimSet* anim : {slot->noteAnim, slot->sustainAnim})
        if (anim)
        {
            // Back to the start of "normal", so the next note to take the slot does not begin in
            // the clip or at the time the last one left.
            AnimSet_SwitchClipByName(anim, "normal");
            AnimSet_SetTime(anim, 0.0f);
        }
    for (Node* node : {slot->noteNode, slot->sustainNode})
        if (node)
            Node_SetFlags(node, kNodeHidden, 1);
}

void MusicPlayer_FollowPosition(MusicPlayer* p, int32_t songPositionMs)
{
    // A step back means the song was rewound, so both scans start again from the first note. From
    // 5000 to 5016 they stay; from 5000 to 2000 they return to 0. Note flags are not cleared here,
    // only in MusicPlayer_Reset.
    if (songPositionMs < p->cursorPosition)
        p->judgeFrom = p->showFrom = 0;
    p->cursorPosition = songPositionMs;
}

void MusicPlayer_Reset(MusicPlayer* p)
{
    for (auto& string : p->slots)
        for (MusicNoteSlot& slot : string)
            MusicPlayer_FreeSlot(&slot);
    // Clears every flag, not just the shown mark that freeing a slot removes.
    for (uint32_t i = 0; i < p->noteCount; ++i)
        p->notes[i].flags = 0;
    p->lastHitString = -1;
    p->judgeFrom = p->showFrom = 0;
    p->cursorPosition = INT32_MIN;
    KiFrontEnd_SetActive(p->hud, 0);
}

void MusicPlayer_Destroy(MusicPlayer* p)
{
    KiController_Destroy(&p->controller);
    KiFrontEnd_Destroy(&p->hud);
    for (auto& string : p->slots)
        for (MusicNoteSlot& slot : string)
        {
            DestroyAnim(&slot.noteAnim, &slot.noteNode);
            DestroyAnim(&slot.sustainAnim, &slot.sustainNode);
        }
    for (int32_t s = 0; s < kMusicStrings; ++s)
        DestroyAnim(&p->stringButtonAnims[s], &p->stringButtonNodes[s]);
    DestroyAnim(&p->guitarAnim, &p->guitarNode);
    DestroyAnim(&p->levelAnim, &p->levelNode);
    Camera_Destroy(&p->camera);
    // The root goes after the nodes created below it.
    Node_Destroy(&p->root);
    MusicNotes_Free(&p->notes);
    // Keeps the count in step with the freed list, so a loop over the notes runs zero times.
    p->noteCount = 0;
}
