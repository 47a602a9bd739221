// The level's state, shared by the track module's sources only.
#pragma once

#include "Game/Track/Track.h"

struct InGameMenu;

struct TrackState
{
    Pool* levelObjects;
    uint32_t initialLaps; // the lap count when the race began
    Node* skyDomeNode;
    Mesh* skyDome;
    Node* gridCameraRoot;
    Scene* gridCamera;
    float nearClip; // as read; 0 or less reads as the default
    float farClip;
    uint32_t farClipForViews;
    uint32_t fogColour;
    float fogStart;
    uint32_t fixedCameraCount; // placed so far: the next point's index
    GameObject** respawnPoints;
    uint32_t respawnCount;
    TrackGroupHashFn groupHash;
    uint32_t objectives[kTrackObjectives];
    uint32_t objectiveCount;
    InGameMenu* missionScreens; // the level's in-game menu; none without one
};

TrackState& Track_State();
// The level objects of the "RESPAWN" group, in pool order, in place of the
// last level's.
void Track_CollectRespawnPoints();
void Track_FreeRespawnPoints();
