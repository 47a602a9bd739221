// One player's note highway: a level animation carrying a guitar with five
// string buttons, up to twenty notes and sustain trails on each string that
// slide from the string's far end towards the buttons as the song plays, the
// player's string and strum actions, and the judging of each note by the song
// position: hit, missed, sustain held or broken. Judgements only change the
// notes' looks; the game keeps no score.
#pragma once

#include "MusicGame/Notes/MusicNotes.h"

#include <cstdint>

struct AnimSet;
struct ConfigEntry;
struct KiController;
struct KiControllerAction;
struct KiFrontEnd;
struct Node;
struct Viewport;

constexpr int32_t kMusicSlotsPerString = 20;

// One shown note and its sustain trail.
struct MusicNoteSlot
{
    Node* noteNode;
    AnimSet* noteAnim;
    Node* sustainNode;
    AnimSet* sustainAnim;
    MusicNote* note; // none while the slot is free
};

struct MusicPlayer
{
    uint32_t index;
    Node* root;
    Viewport* camera;
    KiFrontEnd* hud; // user word: this record
    KiController* controller;
    Node* levelNode;
    AnimSet* levelAnim;
    Node* linkNode; // "linkFrame" of the level animation's clip: carries the guitar
    uint32_t levelClipStamp; // the clip the link node was looked up for; all bits at start
    Node* guitarNode;
    AnimSet* guitarAnim;
    Node* stringButtonAnchors[kMusicStrings];
    Node* stringStarts[kMusicStrings]; // where a note at the start of the visible range is
    Node* stringEnds[kMusicStrings];   // ... and at its end
    uint32_t guitarClipStamp;
    Node* stringButtonNodes[kMusicStrings];
    AnimSet* stringButtonAnims[kMusicStrings];
    MusicNoteSlot slots[kMusicStrings][kMusicSlotsPerString];
    KiControllerAction* stringActions[kMusicStrings];
    KiControllerAction* strumAction;
    uint32_t noteCount;
    MusicNote* notes; // in time order
    int32_t visibleAhead;  // milliseconds of the highway ahead of the song position
    int32_t visibleBehind; // ... and behind it
    int32_t pressWindow;   // milliseconds either side of a note's time
    int32_t minSustain;    // shorter durations are no sustains
    int32_t lastHitString; // -1 after a miss or a broken sustain
    uint32_t judgeFrom;    // notes before it are judged and hold no sustain
    uint32_t showFrom;     // notes before it are done with the display
    int32_t cursorPosition; // the song position the two were moved at
};

// The strings' input of one frame, a bit per string.
struct MusicStringInput
{
    int32_t strum; // the strum was just pressed
    uint32_t pressed; // just pressed or held
    uint32_t held;
    uint32_t released; // just released
};

// A zero-filled record with its clip stamps unset and no string hit yet.
void MusicPlayer_Init(MusicPlayer* player, uint32_t index);
// Reads the player's keys from the level configuration (its "LevelConfig"
// section set): the animations under new nodes below the root, the highway's
// sizes, the notes, the controller of player index + 1 bound to padIndex,
// and the HUD.
void MusicMain_LoadPlayerConfig(MusicPlayer* player, ConfigEntry* config, uint32_t padIndex);
// Replaces the notes; nothing when the file cannot be opened.
void MusicMain_LoadNotes(MusicPlayer* player, const char* path);
// Every slot freed with its looks back to "normal" at time 0, every note's
// flags cleared, no string hit yet, the HUD inactive.
void MusicPlayer_Reset(MusicPlayer* player);
// Frees what the player holds (controller, HUD, nodes, animations, notes).
void MusicPlayer_Destroy(MusicPlayer* player);

// One frame at the song position: the animations, the guitar and buttons
// placed, the input read and judged (not when judge is 0: the highway then
// only moves), the notes shown and the HUD ticked.
void MusicMain_UpdatePlayer(MusicPlayer* player, int32_t songPositionMs, float frameTime, int judge);

// The string input of the player's actions this frame; the buttons play
// "Press", "Held", "Release" and "Off" as they go (buttonsRunning: a bit for
// each button whose clip has not ended).
MusicStringInput MusicPlayer_ReadInput(MusicPlayer* player, uint32_t buttonsRunning);
// The judgement of one frame: notes in the press window are hit or missed
// by the strum (one note by the highest pressed string, a chord by the exact
// set), hammer-ons and pull-offs without it, notes past the window missed,
// and held sustains broken by a strum or a change of the held strings.
void MusicPlayer_Judge(MusicPlayer* player, int32_t songPositionMs, const MusicStringInput& input);
// The notes of the visible range given slots, placed between their string's
// start and end nodes, their trails stretched, their looks switched.
void MusicPlayer_UpdateDisplay(MusicPlayer* player, int32_t songPositionMs, float frameTime);
