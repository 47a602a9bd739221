// The effects record, shared by the effects module's sources only.
#pragma once

#include "Game/Effects/Effects.h"

struct Scene;

struct EffectStreak
{
    float timer; // 0: free
    float brightness;
    Vector3d start;
    Vector3d end;
};

struct EffectsData
{
    BatchTexture* sprites[kEffectSpriteCount];
    Node* turboNodes[16];
    Scene* turboScenes[16];
    Node* shieldNodes[16];
    Scene* shieldScenes[16];
    Vector3d ring[kEffectsRing];
    Node* startNodes[kEffectsStartViews];
    Scene* startScenes[kEffectsStartViews];
    LineBatch* streakBatch;
    EffectStreak streaks[kEffectsStreaks];
    char starEquivalent[kEffectsStarNameSize];
    int32_t numberToDrop;
};

// None before EffectsData_Load.
EffectsData* Effects_Record();
