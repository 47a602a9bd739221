// Liquid surfaces: named liquids of a rest depth and up to ten circular waves
// on one shared clock, sampled for height and normal (the mesh layer moves
// liquid meshes by them).
#pragma once

#include "Engine/Base/Maths.h"

#include <cstdint>

struct Pool;

constexpr uint32_t kLiquidMaxWaves = 10;

struct Liquid;

struct LiquidWave
{
    Liquid* liquid;
    float centreX;
    float centreZ;
    float speed;
    float amplitude;
    float frequency;
    uint32_t range; // 0: unlimited
};

struct Liquid
{
    uint32_t nameHash;
    Pool* wavePool;
    LiquidWave* waves[kLiquidMaxWaves];
    uint32_t waveCount;
    float depth;
    float normalResolution;
};

void Liquid_Init();
// Destroys every liquid and the pool; there is no default liquid afterwards.
void Liquid_Shutdown();
// One liquid per child of "Liquid"; a missing file adds none. The liquids added.
uint32_t Liquid_Load(const char* configPath);
// A copy of the default liquid with its own empty wave pool; none after shut-down.
Liquid* Liquid_Create();
// None for a centre means the origin. None when the liquid has ten waves already.
LiquidWave* Liquid_AddWave(Liquid* liquid, const float* centre, float speed, float amplitude, float frequency,
                           uint32_t range);
void Liquid_Destroy(Liquid** liquid);
// By the name's hash (white space kept, upper-cased), or by the hash when no name is given.
Liquid* Liquid_Find(const char* name, uint32_t nameHash);
void Liquid_SetCurrent(Liquid* liquid);
// The current liquid, or the default one.
Liquid* Liquid_GetCurrent();
// The clock moves by at most 0.04 s a call.
void Liquid_AdvanceTime(float frameTime);
float Liquid_GetTime();
// Adds the wave's height at the point to its y.
void Liquid_WaveHeight(const LiquidWave* wave, Vector3d* point);
// The current liquid's height and normal at x, z; either output may be none.
void Liquid_Sample(float x, float z, float* height, Vector3d* normal);
