// Movie playback: a demuxer and decoders for one MPEG file, its pictures drawn
// over the whole of a window and its sound played through the sound output
// (Platform/Audio) while that is open; the sound is then the movie's clock.
// The graph plays on the caller's thread while the caller waits in
// MediaGraph_Wait. Calls return 0 on success or a negative failure code.
#pragma once

#include "Platform/Window/Window.h"

#include <cstdint>

struct MediaGraph;

enum : int32_t
{
    MEDIA_E_FAIL = static_cast<int32_t>(0x80004005),
    MEDIA_E_OUTOFMEMORY = static_cast<int32_t>(0x8007000E),
    MEDIA_E_NOINTERFACE = static_cast<int32_t>(0x80004002), // the graph shows no pictures
    MEDIA_E_FILENOTFOUND = static_cast<int32_t>(0x80070002),
    MEDIA_E_CANNOTRENDER = static_cast<int32_t>(0x80040218), // no stream it can play
    MEDIA_E_NOEVENT = static_cast<int32_t>(0x80004004),
    MEDIA_E_WRONGSTATE = static_cast<int32_t>(0x80040227),
};

enum : int32_t
{
    MEDIA_EVENT_COMPLETE = 1, // every stream has played to its end
};

// The graph draws into the window; without one it decodes and drops every
// picture and sound as fast as it can.
int32_t MediaGraph_Create(HWND window, MediaGraph** graph);
// Stops playing and gives the window back as it was found.
void MediaGraph_Release(MediaGraph* graph);

// Opens the file (a name of any case, with "\" or "/") and the decoders of its
// MPEG picture and sound streams.
int32_t MediaGraph_RenderFile(MediaGraph* graph, const char* path);
int32_t MediaGraph_Pause(MediaGraph* graph);
int32_t MediaGraph_Run(MediaGraph* graph);
int32_t MediaGraph_Stop(MediaGraph* graph);
// Plays for at most that long; returns at once while a completion waits to be taken.
void MediaGraph_Wait(MediaGraph* graph, uint32_t milliseconds);
// Takes the next event without waiting; MEDIA_E_NOEVENT when there is none.
int32_t MediaGraph_GetEvent(MediaGraph* graph, int32_t* code, intptr_t* param1, intptr_t* param2);
int32_t MediaGraph_FreeEventParams(MediaGraph* graph, int32_t code, intptr_t param1, intptr_t param2);
int32_t MediaGraph_GetFramesDrawn(MediaGraph* graph, int32_t* frames);

// The video window: the graph's window while it plays. Each call fails with
// MEDIA_E_NOINTERFACE when the file has no pictures. Position and size apply
// while the window is not full-screen.
int32_t MediaGraph_SetWindowStyle(MediaGraph* graph, uint32_t style);
int32_t MediaGraph_SetTopMost(MediaGraph* graph, int topMost);
int32_t MediaGraph_SetLeft(MediaGraph* graph, int left);
int32_t MediaGraph_SetTop(MediaGraph* graph, int top);
int32_t MediaGraph_SetWidth(MediaGraph* graph, int width);
int32_t MediaGraph_SetHeight(MediaGraph* graph, int height);
int32_t MediaGraph_GetFullScreenMode(MediaGraph* graph, int* fullscreen);
int32_t MediaGraph_SetFullScreenMode(MediaGraph* graph, int fullscreen);
// Key and mouse messages of the video window go to the drain.
int32_t MediaGraph_GetMessageDrain(MediaGraph* graph, HWND* drain);
int32_t MediaGraph_SetMessageDrain(MediaGraph* graph, HWND drain);
int32_t MediaGraph_SetWindowForeground(MediaGraph* graph);
