// The jukebox: the game's background music. At start-up it finds the
// numbered tracks "Streams\Music\00-09\Track00" and on (or, without a track 0
// there, "Streams\Music\Track00" and on), up to the first number missing, and
// reads each one's id, artist and title from the text file beside it. One
// current track plays as a looping stream; steps move between the enabled
// tracks without wrapping round. Without any track there is no jukebox and
// every call does nothing.
#pragma once

#include <cstddef>
#include <cstdint>

struct KiFrontEnd;
struct MusicStream;
struct VariableList;

constexpr int32_t kJukeboxMaxTracks = 100;
constexpr size_t kJukeboxTextSize = 128; // 127 characters and the end

struct JukeboxTrack
{
    uint32_t nameHash; // of the id line, else of the stream name; upper-cased
    MusicStream* stream;
    char* streamName;
    int32_t enabled;
    char artist[kJukeboxTextSize];
    char title[kJukeboxTextSize];
    int32_t started; // its stream has been started once
    int32_t paused;
    JukeboxTrack* earlier; // the track numbered one lower
    JukeboxTrack* later;
};

// Discovers the tracks and, with at least one, registers the interface
// callbacks "Jukebox_UpdateDisplay", "Jukebox_GetArtistName" and
// "Jukebox_GetTrackName", in that order.
void Jukebox_Init();
// Releases the tracks' streams and the jukebox.
void Jukebox_Shutdown();

int32_t Jukebox_GetTrackCount();
// By id (or stream name), matched without case.
JukeboxTrack* Jukebox_FindTrack(const char* name);
JukeboxTrack* Jukebox_FindTrackByHash(uint32_t nameHash);
void Jukebox_SetTrackEnabled(JukeboxTrack* track, int enabled);
int Jukebox_AnyTrackEnabled();
JukeboxTrack* Jukebox_GetCurrentTrack();
// The track at that index in discovery order becomes current, paused and not
// yet started; -1 draws one of the enabled tracks from the game's random
// source. Nothing happens while no track is enabled.
void Jukebox_SelectTrack(int32_t index);
// Starts or resumes the current track at the jukebox's volume.
void Jukebox_Play();
void Jukebox_Pause();
// To the nearest enabled track numbered lower (Prev) or higher (Next), and
// plays it; at the first or last track nothing happens.
void Jukebox_PrevTrack();
void Jukebox_NextTrack();
// Clamped to 0..1 and applied to the current track.
void Jukebox_SetVolume(float volume);
float Jukebox_GetVolume();
// The current track's artist and title into buffers of kJukeboxTextSize;
// either may be none. Empty without a current track.
void Jukebox_GetTrackInfo(char* artist, char* title);

// The interface callbacks: the owner element's state 7 for the display time
// (the one argument, in seconds) after a change of track, then 2; its text
// the current artist; its text the current title.
uint32_t Jukebox_UpdateDisplay(VariableList* args, void* owner, KiFrontEnd* context);
uint32_t Jukebox_GetArtistName(VariableList* args, void* owner, KiFrontEnd* context);
uint32_t Jukebox_GetTrackName(VariableList* args, void* owner, KiFrontEnd* context);

// A track's text file: three lines, the id, the artist and the title, each
// kept to 127 characters without its line end. gets reads one line or part
// of one as fgets does. A missing line leaves its text empty.
typedef char* (*JukeboxGetsFn)(char* buffer, int size, void* file);
struct JukeboxTrackText
{
    char id[kJukeboxTextSize];
    char artist[kJukeboxTextSize];
    char title[kJukeboxTextSize];
};
void Jukebox_ReadTrackText(JukeboxGetsFn gets, void* file, JukeboxTrackText* text);
