// Pooled particles: small textured quads that move, grow, spin, change frame
// and fade over a fixed lifetime, handed to the quad batch every frame.
#pragma once

#include "Engine/Base/Maths.h"

#include <cstdint>

struct BatchTexture;
struct Node;
struct Particle;
struct Pool;

constexpr uint32_t kParticleCapacity = 1500;

enum : uint32_t
{
    kParticleFade = 0x1,
    kParticleAccelerate = 0x2,
    kParticleDrag = 0x4,
    kParticleSpin = 0x8,
    kParticleGrow = 0x10,
    kParticleFrames = 0x20,
    kParticleFadeColour = 0x40,
    kParticleSecondFade = 0x80, // kept for game code
    kParticleGroundCallback = 0x100,
    kParticleUpdateCallback = 0x200,
    kParticleDeathCallback = 0x400,
    kParticleRelative = 0x800, // position relative to the node's world position
    kParticleOriented = 0x1000,
    kParticleBatched = 0x2000,
    kParticleStreak = 0x4000,
};

// Non-zero ends the particle's frame: nothing drawn, no ageing; the ground
// callback is then removed.
typedef uintptr_t (*ParticleGroundFn)(Particle* particle, Vector3d ground, uintptr_t data);
typedef uintptr_t (*ParticleUpdateFn)(Particle* particle, uintptr_t data);
typedef void (*ParticleDeathFn)(Particle* particle, uintptr_t data);

struct Particle
{
    Node* node; // the quad's camera filter, and the origin with kParticleRelative
    BatchTexture* texture;
    Vector3d position;
    Vector3d previousPosition;
    Vector3d velocity;     // units per second
    Vector3d acceleration; // units per second squared
    Vector3d normal;       // oriented quads
    Vector3d up;
    float drag; // share of the velocity lost per second
    float size[2];
    float growth[2]; // size change per second
    float lifetime;
    float remainingLife;
    float rotation; // degrees, camera-facing quads
    float spin;     // degrees per second
    uint32_t frame;
    float frameDuration;
    float frameClock;
    uint8_t colour[4]; // red, green, blue, alpha
    uint32_t flags;
    float floorHeight;
    ParticleGroundFn groundCallback;
    uintptr_t groundData;
    ParticleUpdateFn updateCallback;
    uintptr_t updateData;
    ParticleDeathFn deathCallback;
    uintptr_t deathData;
};

void Particle_Init();
// Frees the pool with every particle left in it; no death callback runs.
void Particle_Shutdown();
Pool* Particle_GetPool();
// Colours in 0..1; none without a texture or at the capacity.
Particle* Particle_Create(Node* node, BatchTexture* texture, const Vector3d* position, const Vector3d* velocity,
                          const float size[2], float red, float green, float blue, float alpha, float lifetime);
void Particle_Destroy(Particle* particle);
void Particle_DestroyAll();
void Particle_RemoveAll();
void Particle_UpdateAll(float frameTime);
int Particle_Update(Particle* particle, const float* frameTime);
// Sets the age, moving, growing and spinning the particle linearly over the difference.
void Particle_Advance(Particle* particle, float age);
int32_t Particle_GetCount();

void Particle_SetGrowth(Particle* particle, float rate);
void Particle_SetRotation(Particle* particle, float rotation);
void Particle_SetSpin(Particle* particle, float spin);
void Particle_SetDrag(Particle* particle, float drag);
void Particle_SetColourFade(Particle* particle, int on);
void Particle_SetFadeFlags(Particle* particle, int fade, int second);
void Particle_SetAcceleration(Particle* particle, const Vector3d* acceleration);
// Given vectors replace the stored normal and up.
void Particle_SetOrientation(Particle* particle, int on, const Vector3d* normal, const Vector3d* up);
void Particle_SetBatched(Particle* particle, int on);
void Particle_SetGroundCallback(Particle* particle, float floorHeight, ParticleGroundFn callback, uintptr_t data);
void Particle_SetUpdateCallback(Particle* particle, ParticleUpdateFn callback, uintptr_t data);
void Particle_SetDeathCallback(Particle* particle, ParticleDeathFn callback, uintptr_t data);
void Particle_GetPosition(const Particle* particle, Vector3d* out);
void Particle_GetPreviousPosition(const Particle* particle, Vector3d* out);
void Particle_GetVelocity(const Particle* particle, Vector3d* out);
void Particle_SetVelocity(Particle* particle, const Vector3d* velocity);
float Particle_GetLifetime(const Particle* particle);
