/*
 * Runs the life of pooled particles from creation to death. Particle_Init makes the pool that
 * Particle_Create draws from, and g_particles holds it with the live count. Each frame
 * Particle_UpdateAll sends every pool entry through Particle_Update, which moves it, runs its
 * callbacks, hands a quad to the quad batch and then ages it. Flags decide which of these steps
 * apply, and the setters keep them in line with their values. Particles leave through
 * Particle_Destroy, which runs the death callback before the memory goes back.
 */
#include "Scene/Batch/Particle.h"

#include "Engine/Base/Pool.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265358979f;

// The count is kept here by create and destroy, separately from the pool, and is what the capacity
// is checked against.
struct Particles
{
    Pool* pool;
    uint32_t capacity;
    uint32_t count;
};

Particles g_particles;

// Truncates and does not clamp: 1.0 gives 255, 0.5 gives 127, and 2.0 gives 510, of which the low
// byte 254 remains.
uint8_t ToByte(float value)
{
    return static_cast<uint8_t>(static_cast<int32_t>(value * 255.0f));
}

void SetFlag(Particle* p, uint32_t flag, bool on)
{
    if (on)
        p->flags |= flag;
    else
        p->flags &= ~flag;
}

void AddScaled(Vector3d& v, const Vector3d& d, float s)
{
    v.x += d.x * s;
    v.y += d.y * s;
    v.z += d.z * s;
}

float Grown(float size, float growth, float dt)
{
    const float s = size + growth * dt;
    // A shrinking particle stops at zero, as a negative size would turn the quad inside out. Size
    // 1 with growth -4 over 0.5 seconds would be -1 and becomes 0.
    return s > 0.0f ? s : 0.0f;
}

void Draw(Particle* p)
{
    // Fading works on a copy, so the stored colour stays whole and the fade does not build up from
    // frame to frame.
    uint8_t colour[4] = {p->colour[0], p->colour[1], p->colour[2], p->colour[3]};
    if (p->flags & kParticleFade)
    {
        // Half a sine wave over the life: nothing at birth, full strength halfway, nothing at the
        // end. With a quarter of the life left the factor is about 0.707, and alpha 255 becomes
        // 180. The clamp removes small negative results, which must not reach the unsigned cast,
        // and a zero lifetime avoids the division.
        const float f =
            p->lifetime > 0.0f ? std::clamp(std::sin(kPi * p->remainingLife / p->lifetime), 0.0f, 1.0f) : 0.0f;
        colour[3] = static_cast<uint8_t>(static_cast<float>(colour[3]) * f);
        if (p->flags & kParticleFadeColour)
            for (int i = 0; i < 3; ++i)
                colour[i] = static_cast<uint8_t>(static_cast<float>(colour[i]) * f);
    }
    Vector3d at = p->position;
    if ((p->flags & kParticleRelative) && p->node)
    {
        Vector3d origin;
        Node_GetWorldPosition(p->node, &origin);
        AddScaled(at, origin, 1.0f);
    }
    // An oriented particle is drawn only when it is also batched. A batched streak that is not
    // oriented draws nothing here.
    const bool oriented = p->flags & kParticleOriented, batched = p->flags & kParticleBatched;
    if (oriented)
    {
        if (!batched)
            return;
        // The oriented add takes colours as floats in 0..1, the billboard add as bytes.
        const float c[4] = {colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, colour[3] / 255.0f};
        QuadBatch_AddOriented(p->node, p->texture, &at, &p->up, &p->normal, c, p->size);
        return;
    }
    if (batched && (p->flags & kParticleStreak))
        return;
    QuadBatch_AddBillboard(p->node, p->texture, &at, colour, p->rotation, p->size);
}

int UpdateOne(void* entry, void* data)
{
    Particle_Update(static_cast<Particle*>(entry), static_cast<const float*>(data));
    return 0;
}

int DestroyOne(void* entry, void*)
{
    Particle_Destroy(static_cast<Particle*>(entry));
    return 0;
}
} // namespace

void Particle_Init()
{
    // A repeated call keeps the existing pool.
    if (!g_particles.pool)
        g_particles.pool = Pool_Create(sizeof(Particle), 4);
    g_particles.capacity = kParticleCapacity;
    g_particles.count = 0;
}

void Particle_Shutdown()
{
    Pool_Release(&g_particles.pool);
    // With the pool pointer and capacity at zero, Particle_Create returns null until the next
    // Particle_Init.
    g_particles = Particles{};
}

Pool* Particle_GetPool()
{
    return g_particles.pool;
}

int32_t Particle_GetCount()
{
    return static_cast<int32_t>(g_particles.count);
}

Particle* Particle_Create(Node* node, BatchTexture* texture, const Vector3d* position, const Vector3d* velocity,
                          const float size[2], float red, float green, float blue, float alpha, float lifetime)
{
    if (!texture || !g_particles.pool || g_particles.count >= g_particles.capacity)
        return nullptr;
    Particle* p = static_cast<Particle*>(Pool_Alloc(g_particles.pool));
    if (!p)
        return nullptr;
    *p = Particle{};
    p->node = node;
    p->texture = texture;
    // Both positions start equal, so the first frame shows no jump to anyone comparing them.
    p->position = p->previousPosition = *position;
    p->velocity = *velocity;
    p->normal = Vector3d{0.0f, 0.0f, 1.0f};
    p->up = Vector3d{0.0f, 1.0f, 0.0f};
    p->size[0] = size[0];
    p->size[1] = size[1];
    p->lifetime = p->remainingLife = lifetime;
    p->colour[0] = ToByte(red);
    p->colour[1] = ToByte(green);
    p->colour[2] = ToByte(blue);
    p->colour[3] = ToByte(alpha);
    // Fading in and out is on from the start; the other behaviours wait for their setters.
    p->flags = kParticleFade;
    ++g_particles.count;
    return p;
}

void Particle_Destroy(Particle* particle)
{
    if (!particle)
        return;
    // The callback runs while the particle is still allocated, so it can read its fields.
    if ((particle->flags & kParticleDeathCallback) && particle->deathCallback)
        particle->deathCallback(particle, particle->deathData);
    Pool_Free(g_particles.pool, particle);
    if (g_particles.count)
        --g_particles.count;
}

void Particle_DestroyAll()
{
    if (!g_particles.pool)
        return;
    // Going through Particle_Destroy gives each particle its death callback before the pool is
    // emptied as a whole. Particle_RemoveAll does just this first step.
    Pool_ForEach(g_particles.pool, DestroyOne, nullptr);
    Pool_FreeAll(g_particles.pool, 0);
    g_particles.count = 0;
}

void Particle_RemoveAll()
{
    if (g_particles.pool)
        Pool_ForEach(g_particles.pool, DestroyOne, nullptr);
}

void Particle_UpdateAll(float frameTime)
{
    if (g_particles.pool)
        Pool_ForEach(g_particles.pool, UpdateOne, &frameTime);
}

int Particle_Update(Particle* p, const float* frameTime)
{
    const float dt = *frameTime;
    // Saved before the move, so the two positions span this frame's path.
    p->previousPosition = p->position;
    // The position moves with the velocity from before this frame's acceleration and drag, so
    // swapping these steps would change every path.
    AddScaled(p->position, p->velocity, dt);
    if (p->flags & kParticleAccelerate)
        AddScaled(p->velocity, p->acceleration, dt);
    if (p->flags & kParticleDrag)
    {
        // Drag stops a particle; it never turns it round.
        const float keep = std::max(0.0f, 1.0f - p->drag * dt);
        p->velocity = Vector3d{p->velocity.x * keep, p->velocity.y * keep, p->velocity.z * keep};
    }
    if (p->flags & kParticleGrow)
    {
        p->size[0] = Grown(p->size[0], p->growth[0], dt);
        p->size[1] = Grown(p->size[1], p->growth[1], dt);
    }
    if (p->flags & kParticleSpin)
        p->rotation += p->spin * dt;
    if (p->flags & kParticleFrames)
    {
        p->frameClock += dt;
        // One update moves on by at most one frame. The surplus stays in the clock: with 0.25 on
        // it and a duration of 0.1, 0.15 carries over.
        if (p->frameClock > p->frameDuration)
        {
            ++p->frame;
            p->frameClock -= p->frameDuration;
        }
    }
    // Tested after the move. While the callback returns zero it stays in place and is called again
    // on each update at or below the floor.
    if ((p->flags & kParticleGroundCallback) && p->groundCallback && p->position.y <= p->floorHeight)
    {
        const Vector3d ground{p->position.x, p->floorHeight, p->position.z};
        if (p->groundCallback(p, ground, p->groundData))
        {
            p->flags &= ~kParticleGroundCallback;
            p->groundCallback = nullptr;
            return 0;
        }
    }
    // Returning early also skips ageing, so a particle whose callback keeps answering non-zero
    // does not run out of life.
    if ((p->flags & kParticleUpdateCallback) && p->updateCallback && p->updateCallback(p, p->updateData))
        return 0;
    // Drawing comes before ageing, so the quad shows the life left at the start of the frame.
    Draw(p);
    p->remainingLife -= dt;
    // This has to be the last use of p, as the memory goes back to the pool. A remaining life of
    // exactly zero still gets one more update.
    if (p->remainingLife < 0.0f)
        Particle_Destroy(p);
    return 0;
}

void Particle_Advance(Particle* p, float age)
{
    // The step is the wanted age less the present one: with lifetime 2 and 1.5 left the age is
    // 0.5, so age 1 steps by 0.5. A smaller age gives a negative step and runs the particle
    // backwards. Acceleration and drag play no part.
    const float step = age - (p->lifetime - p->remainingLife);
    p->remainingLife = p->lifetime - age;
    AddScaled(p->position, p->velocity, step);
    p->size[0] = Grown(p->size[0], p->growth[0], step);
    p->size[1] = Grown(p->size[1], p->growth[1], step);
    p->rotation += p->spin * step;
}

void Particle_SetGrowth(Particle* p, float rate)
{
    p->growth[0] = p->growth[1] = rate;
    // A rate of zero clears the flag, so Particle_Update skips the step. Spin, drag and
    // acceleration work the same way.
    SetFlag(p, kParticleGrow, rate != 0.0f);
}

void Particle_SetRotation(Particle* p, float rotation)
{
    p->rotation = rotation;
}

void Particle_SetSpin(Particle* p, float spin)
{
    p->spin = spin;
    SetFlag(p, kParticleSpin, spin != 0.0f);
}

void Particle_SetDrag(Particle* p, float drag)
{
    p->drag = drag;
    SetFlag(p, kParticleDrag, drag != 0.0f);
}

void Particle_SetColourFade(Particle* p, int on)
{
    SetFlag(p, kParticleFadeColour, on != 0);
}

void Particle_SetFadeFlags(Particle* p, int fade, int second)
{
    SetFlag(p, kParticleFade, fade != 0);
    SetFlag(p, kParticleSecondFade, second != 0);
}

void Particle_SetAcceleration(Particle* p, const Vector3d* acceleration)
{
    p->acceleration = *acceleration;
    SetFlag(p, kParticleAccelerate, acceleration->x != 0.0f || acceleration->y != 0.0f || acceleration->z != 0.0f);
}

void Particle_SetOrientation(Particle* p, int on, const Vector3d* normal, const Vector3d* up)
{
    // The flag alone does not make the quad appear; Draw also wants kParticleBatched.
    SetFlag(p, kParticleOriented, on != 0);
    if (normal)
        p->normal = *normal;
    if (up)
        p->up = *up;
}

void Particle_SetBatched(Particle* p, int on)
{
    SetFlag(p, kParticleBatched, on != 0);
}

void Particle_SetGroundCallback(Particle* p, float floorHeight, ParticleGroundFn callback, uintptr_t data)
{
    p->floorHeight = floorHeight;
    p->groundCallback = callback;
    p->groundData = data;
    // The flag is set even for a null callback, which is why Particle_Update tests the pointer as
    // well. The update and death callbacks follow the same pattern.
    p->flags |= kParticleGroundCallback;
}

void Particle_SetUpdateCallback(Particle* p, ParticleUpdateFn callback, uintptr_t data)
{
    p->updateCallback = callback;
    p->updateData = data;
    p->flags |= kParticleUpdateCallback;
}

void Particle_SetDeathCallback(Particle* p, ParticleDeathFn callback, uintptr_t data)
{
    p->deathCallback = callback;
    p->deathData = data;
    p->flags |= kParticleDeathCallback;
}

void Particle_GetPosition(const Particle* p, Vector3d* out)
{
    *out = p->position;
}

void Particle_GetPreviousPosition(const Particle* p, Vector3d* out)
{
    *out = p->previousPosition;
}

void Particle_GetVelocity(const Particle* p, Vector3d* out)
{
    *out = p->velocity;
}

void Particle_SetVelocity(Particle* p, const Vector3d* velocity)
{
    p->velocity = *velocity;
}

float Particle_GetLifetime(const Particle* p)
{
    return p->lifetime;
}
