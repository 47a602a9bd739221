// The animation-path settings, shared by the type's sources.
#pragma once

#include "Objects/AnimPath/AnimPath.h"

// Group flags.
enum : uint32_t
{
    kAnimPathGroupWaits = 1,  // no member moves its route in this cycle
    kAnimPathGroupBehind = 2, // a member fell behind or was stopped: wait in the next
};

struct AnimPathGroup
{
    uint32_t nameHash;
    uint32_t flags;
    uint32_t nextFlags;
};

struct AnimPathSettings
{
    GameObject* targets[kAnimPathTargetCount];
    uint32_t objectCount;
    uint32_t updateTurn; // place of the object being updated in this cycle
    uint32_t flags;
    uint32_t nextFlags;
    uint32_t groupCount;
    AnimPathGroup* groups;
    uint32_t checkTurn;
    float physicalSq;
    float animSq;
    float physicalWhenHitSq;
    float notShownSq;
    float interpenetrationSq;
    uint32_t checksPerCycle;
    uint32_t checksDone;
    float followGain;
    uint32_t targetLine;
    uint32_t visionPickLine;
    AnimPathData* list; // the most recent first
};

AnimPathSettings* AnimPath_GetSettings();
AnimPathData* AnimPath_GetData(const GameObject* object);
// The first "Route" node of the route scene or of the route set's current clip.
Node* AnimPath_FindRouteNode(const AnimPathData* data);
// Bits kAnimPathNextClip and kAnimPathRandomClip: a new route clip, with its route node.
void AnimPath_SwitchRouteClip(AnimPathData* data);
