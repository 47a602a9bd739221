/*
 * Owns the single jukebox and its tracks, a doubly linked list in number order whose nodes come
 * from a pool. Initialisation loads streams until one is missing and frees everything again if it
 * found none, so a null g_jukebox is how the public functions know there is nothing to do.
 * Selecting a track pauses the old one and moves the current pointer, and a separate call to play
 * makes it heard; the previous and next steps pause, move and play in one go. Shutdown releases
 * the streams, the copied names, the pool and the jukebox itself.
 */
#include "FrontEnd/Jukebox/Jukebox.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Sound/Music.h"
#include "FrontEnd/Jukebox/JukeboxInternal.h"
#include "Game/Random/GameRandom.h"
#include "Kits/Graphics/Core/RwStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// current stays null until a track is selected, and until then play, pause and the steps have no
// effect. first and last are both null or both set.
struct Jukebox
{
    int32_t initialised;
    Pool* tracks;
    float volume;
    JukeboxTrack* current;
    JukeboxTrack* first;
    JukeboxTrack* last;
};

Jukebox* g_jukebox = nullptr;

// Stored names and looked-up names both go through here, because they match only when hashed with
// the same settings.
uint32_t NameHash(const char* name)
{
    return Hash_String(name, 0, 1);
}

// "Music\00-09\Track07" in the block folders, "Music\Track07" without them.
void StreamName(char* out, size_t size, int32_t n, bool blockFolders)
{
    // Integer division finds the block: for 27, 27 / 10 * 10 is 20, which gives
    // "Music\20-29\Track27".
    if (blockFolders)
        std::snprintf(out, size, "Music\\%.2d-%.2d\\Track%.2d", n / 10 * 10, n / 10 * 10 + 9, n);
    else
        std::snprintf(out, size, "Music\\Track%.2d", n);
}

// Fits the file system's own line reader to the signature that Jukebox_ReadTrackText takes.
char* StandardGets(char* buffer, int size, void* file)
{
    return FileSys_GetStandardFileFunctions()->rwfgets(buffer, size, file);
}

// The id, artist and title from "Streams\NAME.txt" on the plain file system.
void ReadText(JukeboxTrack* track)
{
    char path[512];
    std::snprintf(path, sizeof path, "Streams\\%s.txt", track->streamName);
    const RwFileFunctions* files = FileSys_GetStandardFileFunctions();
    void* file = files->rwfopen(path, "rt");
    if (!file)
        return;
    JukeboxTrackText text;
    Jukebox_ReadTrackText(StandardGets, file, &text);
    files->rwfclose(file);
    // Replaces the hash of the stream name, so a track with a text file is found by its id and no
    // longer by its stream name.
    track->nameHash = NameHash(text.id);
    std::memcpy(track->artist, text.artist, sizeof track->artist);
    std::memcpy(track->title, text.title, sizeof track->title);
}

// Takes over the stream in either case: the track keeps it on success, and it is released here on
// failure. The name is copied because the caller's buffer is a local one.
bool AddTrack(MusicStream* stream, const char* name)
{
    JukeboxTrack* track = static_cast<JukeboxTrack*>(Pool_Alloc(g_jukebox->tracks));
    char* copy = track ? String_Duplicate(name) : nullptr;
    if (!copy)
    {
        Pool_Free(g_jukebox->tracks, track);
        Music_Release(stream);
        return false;
    }
    track->nameHash = NameHash(name);
    track->stream = stream;
    track->streamName = copy;
    track->enabled = 1;
    track->earlier = g_jukebox->last;
    if (g_jukebox->last)
        g_jukebox->last->later = track;
    else
        g_jukebox->first = track;
    g_jukebox->last = track;
    // Comes last because it builds the file path from streamName and may overwrite the nameHash
    // set above; without a text file that hash stands.
    ReadText(track);
    return true;
}

// Track 0 settles the folder layout for all the others. The first number that fails to load ends
// the search, so with tracks 0, 1 and 3 present only 0 and 1 are listed.
void Discover()
{
    bool blockFolders = true;
    for (int32_t n = 0; n < kJukeboxMaxTracks; ++n)
    {
        char name[64];
        StreamName(name, sizeof name, n, blockFolders);
        MusicStream* stream = Music_Load(name, 1);
        if (!stream && n == 0)
        {
            blockFolders = false;
            StreamName(name, sizeof name, n, blockFolders);
            stream = Music_Load(name, 1);
        }
        if (!stream || !AddTrack(stream, name))
            return;
    }
}

void Release()
{
    // Following t->later after the frees is sound because the nodes belong to the pool, which goes
    // only after the loop.
    for (JukeboxTrack* t = g_jukebox->first; t; t = t->later)
    {
        Music_Release(t->stream);
        Mem_Free(t->streamName);
    }
    Pool_Release(&g_jukebox->tracks);
    Mem_Free(g_jukebox);
    g_jukebox = nullptr;
}

// An index past the end gives null, while a negative one gives the first track because the loop
// does not run.
JukeboxTrack* TrackAt(int32_t index)
{
    JukeboxTrack* t = g_jukebox->first;
    for (; t && index > 0; --index)
        t = t->later;
    return t;
}

void PlayCurrent()
{
    JukeboxTrack* t = g_jukebox->current;
    if (!t)
        return;
    // The stream is started once; later calls only lift the pause, so a track resumes where it was
    // paused.
    if (!t->started)
    {
        Music_Play(t->stream);
        t->started = 1;
    }
    Music_Pause(t->stream, 0);
    t->paused = 0;
    // Jukebox_SetVolume reaches only the current track, so one that was in the background gets the
    // present volume here.
    Music_SetVolume(t->stream, g_jukebox->volume);
}

void PauseCurrent()
{
    JukeboxTrack* t = g_jukebox->current;
    if (!t || !t->started)
        return;
    Music_Pause(t->stream, 1);
    Music_SetVolume(t->stream, g_jukebox->volume);
    t->paused = 1;
}

// Walks from the current track one way to the first enabled track, or to the
// end of the list; an enabled one becomes current. The music plays on.
void Step(bool later)
{
    if (!Jukebox_AnyTrackEnabled() || !g_jukebox->current)
        return;
    JukeboxTrack* t = g_jukebox->current;
    auto next = [later](JukeboxTrack* from) { return later ? from->later : from->earlier; };
    // Leaves before pausing anything, so a step past either end does not interrupt the music.
    if (!next(t))
        return;
    PauseCurrent();
    // Stops at an enabled track or at the end of the list. From track 2 with 3 disabled and 4
    // enabled it lands on 4; if 4 is also disabled and is the last, track 2 stays current and the
    // call below resumes it.
    do
        t = next(t);
    while (!t->enabled && next(t));
    if (t->enabled)
        g_jukebox->current = t;
    PlayCurrent();
}
} // namespace

void Jukebox_Init()
{
    if (g_jukebox)
        return;
    g_jukebox = static_cast<Jukebox*>(Mem_Calloc(sizeof(Jukebox), 16));
    if (!g_jukebox)
        return;
    g_jukebox->tracks = Pool_Create(sizeof(JukeboxTrack), 16);
    g_jukebox->volume = 1.0f;
    if (g_jukebox->tracks)
        Discover();
    // An empty list covers a failed pool as well as a search that found nothing. Releasing sets
    // g_jukebox back to null, and the interface callbacks are then not registered.
    if (!g_jukebox->first)
    {
        Release();
        return;
    }
    Jukebox_RegisterCallbacks();
    g_jukebox->initialised = 1;
}

void Jukebox_Shutdown()
{
    // The display remembers a track by its address. Forgetting it here keeps a later track at the
    // same address from passing for one already shown.
    Jukebox_ResetDisplay();
    if (g_jukebox)
        Release();
}

int32_t Jukebox_GetTrackCount()
{
    return g_jukebox ? Pool_GetCount(g_jukebox->tracks) : 0;
}

JukeboxTrack* Jukebox_FindTrack(const char* name)
{
    return name ? Jukebox_FindTrackByHash(NameHash(name)) : nullptr;
}

JukeboxTrack* Jukebox_FindTrackByHash(uint32_t nameHash)
{
    if (!g_jukebox)
        return nullptr;
    for (JukeboxTrack* t = g_jukebox->first; t; t = t->later)
        if (t->nameHash == nameHash)
            return t;
    return nullptr;
}

// Changes only the flag: disabling the current track does not stop it, but later steps and random
// picks pass it over.
void Jukebox_SetTrackEnabled(JukeboxTrack* track, int enabled)
{
    if (track)
        track->enabled = enabled;
}

int Jukebox_AnyTrackEnabled()
{
    if (!g_jukebox)
        return 0;
    for (const JukeboxTrack* t = g_jukebox->first; t; t = t->later)
        if (t->enabled)
            return 1;
    return 0;
}

JukeboxTrack* Jukebox_GetCurrentTrack()
{
    return g_jukebox ? g_jukebox->current : nullptr;
}

void Jukebox_SelectTrack(int32_t index)
{
    // Also answers 0 without a jukebox, which is what protects the uses of g_jukebox below.
    if (!Jukebox_AnyTrackEnabled())
        return;
    const int32_t count = Jukebox_GetTrackCount();
    JukeboxTrack* chosen = nullptr;
    // Draws again until it hits an enabled track, which ends because the test above found at least
    // one. The number of draws taken from the game's random source therefore varies. A given index
    // is used as it is, even if that track is disabled.
    if (index == -1)
        do
            chosen = TrackAt(GameRandom_Below(count));
        while (!chosen->enabled);
    else
        chosen = TrackAt(index);
    if (!chosen)
        return;
    // Has to come before the assignment, since it acts on whichever track is current. Selecting
    // the track that is already playing pauses it.
    PauseCurrent();
    g_jukebox->current = chosen;
}

void Jukebox_Play()
{
    if (g_jukebox)
        PlayCurrent();
}

void Jukebox_Pause()
{
    if (g_jukebox)
        PauseCurrent();
}

void Jukebox_PrevTrack()
{
    if (g_jukebox)
        Step(false);
}

void Jukebox_NextTrack()
{
    if (g_jukebox)
        Step(true);
}

void Jukebox_SetVolume(float volume)
{
    if (!g_jukebox)
        return;
    // Not a number reads as silence.
    g_jukebox->volume = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;
    if (g_jukebox->current)
        Music_SetVolume(g_jukebox->current->stream, g_jukebox->volume);
}

float Jukebox_GetVolume()
{
    return g_jukebox ? g_jukebox->volume : 0.0f;
}

void Jukebox_GetTrackInfo(char* artist, char* title)
{
    const JukeboxTrack* t = Jukebox_GetCurrentTrack();
    if (artist)
        std::snprintf(artist, kJukeboxTextSize, "%s", t ? t->artist : "");
    if (title)
        std::snprintf(title, kJukeboxTextSize, "%s", t ? t->title : "");
}
