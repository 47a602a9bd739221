// The interface layer's core: the one global record, the type tags that tell
// records apart, the name tables of element types, element states and save
// modes, the pools of front ends, callback entries and controllers, the
// interface's own song and the quit request.
#pragma once

#include <cstdint>

struct MusicStream;
struct Pool;
struct KiSerialise;

constexpr int kKiElementTypeCount = 6;
constexpr int kKiElementStateCount = 8;
constexpr int kKiSerialiseModeCount = 5;

enum KiElementType : int32_t
{
    KI_TYPE_NONE = 0,
    KI_TYPE_DYNAMIC_TEXT = 1,
    KI_TYPE_VISUAL = 2,
    KI_TYPE_PUSH_BUTTON = 3,
    KI_TYPE_TOGGLE_BUTTON = 4,
    KI_TYPE_ACTION = 5,
};

enum KiElementStateIndex : uint32_t
{
    KI_STATE_DEFAULT = 0,
    KI_STATE_DISABLED = 1,
    KI_STATE_INACTIVE = 2,
    KI_STATE_UNHIGHLIGHTED = 3,
    KI_STATE_HIGHLIGHTED = 4,
    KI_STATE_PRESSED = 5,
    KI_STATE_TOGGLED = 6,
    KI_STATE_CUSTOM = 7,
};

// Starts the layer once: pools, tags, name tables and the standard callbacks,
// whose registry entries come before any the game adds. Later calls do nothing.
void KiInterface_Init();
// Frees what Init made (the program never calls it; tests pair it with Init).
void KiInterface_Shutdown();
int KiInterface_IsInitialised();

uint32_t KiInterface_GetInterfaceHash();
uint32_t KiInterface_GetPageHash();
uint32_t KiInterface_GetElementHash();
uint32_t KiInterface_GetControllerHash();
uint32_t KiInterface_GetSerialiseHash();
// The save flow's one record.
KiSerialise* KiInterface_GetSerialiser();
Pool* KiInterface_GetFrontEndPool();
Pool* KiInterface_GetCallbackPool();
Pool* KiInterface_GetControllerPool();

// Name lookups without regard to case; a null name gives -1, and slot 0 of
// the state and mode tables matches only an empty name.
int32_t KiElement_GetTypeIndex(const char* name);
int32_t KiElement_GetStateIndex(const char* name);
int32_t KiSerialise_GetModeIndex(const char* name);
// The stored full name; "" out of range.
const char* KiElement_GetStateName(uint32_t index);

// One looping song at a time. Opening closes the one open; 1 when opened.
int KiInterface_OpenMusic(const char* name);
void KiInterface_StartMusic();
void KiInterface_PauseMusic(int pause);
void KiInterface_StopMusic();
MusicStream* KiInterface_GetMusicStream();

// Once set it stays set.
void KiInterface_SetQuitRequest();
uint32_t KiInterface_GetQuitRequest();
