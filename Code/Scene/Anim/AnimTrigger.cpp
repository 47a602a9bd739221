/*
 * Turns trigger names such as "&Sound_steps,Large" into definitions and runs them on scene nodes.
 * AnimTrigger_LoadDefinition stores the parsed definition, links it to the set through an entry in
 * the set's trigger-data pool, and hands back AnimTrigger_Fire with the name's hash as its data
 * word. AnimTrigger_Fire uses that hash to find the definition, then makes or stops one instance
 * per node; AnimTrigger_UpdateSet later does the playing, emitting and drawing. Cloned sets share
 * definitions through reference counts in g_cache, so instances record which set started them.
 * AnimTrigger_Init must run before definitions can be loaded.
 */
#include "Scene/Anim/AnimTrigger.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Core/Process.h"
#include "Engine/Data/Config.h"
#include "Engine/Sound/Sound.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
// The index of a name here is the type number that AnimTrigger_ParseName returns and the switches
// compare with the kAnimTrigger type constants, so the order must follow those constants.
const char* const kTypeNames[] = {"Sound", "Particle", "Flare", "Rumble"};
constexpr uint32_t kMaxTokens = 10;
constexpr size_t kTokenSize = 256;

// Owns the storage of the definitions; g_cache only counts the references to them.
Pool* g_definitions = nullptr;
NameTable* g_cache = nullptr;

// The set's trigger data is a pool of AnimTriggerEntry. It stays null until the first definition
// is loaded for the set or a clone receives its copy, so callers test it.
Pool* ListOf(const AnimSet* set)
{
    return static_cast<Pool*>(AnimSet_GetTriggerData(set));
}

struct Tokens
{
    char text[kMaxTokens][kTokenSize];
    uint32_t count = 0;
};

// Cuts the whole name at its commas, so token 0 still carries the "&Type_" head. An empty field
// yields an empty token, which keeps later options in their places: "&Sound_a,,10-60" gives
// "&Sound_a", "" and "10-60". Splitting ends after kMaxTokens tokens, and what follows is dropped.
void Split(const char* name, Tokens* tokens)
{
    const char* p = name;
    while (tokens->count < kMaxTokens)
    {
        const char* comma = std::strchr(p, ',');
        const size_t length = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
        // A longer token is cut to 255 characters, leaving room for the terminator.
        const size_t kept = length < kTokenSize - 1 ? length : kTokenSize - 1;
        std::memcpy(tokens->text[tokens->count], p, kept);
        tokens->text[tokens->count++][kept] = '\0';
        if (!comma)
            break;
        p = comma + 1;
    }
}

// "a-b"; anything that does not split into exactly two parts is ignored.
bool ReadRange(const char* token, float* low, float* high)
{
    // "10-60" gives 10 and 60, since atof stops at the dash. A leading, trailing or second dash is
    // refused, which also rules out negative bounds. On refusal low and high keep their old
    // values.
    const char* dash = std::strchr(token, '-');
    if (!dash || dash == token || !dash[1] || std::strchr(dash + 1, '-'))
        return false;
    *low = static_cast<float>(std::atof(token));
    *high = static_cast<float>(std::atof(dash + 1));
    return true;
}

float Clamp(float x, float low, float high)
{
    return x < low ? low : x > high ? high : x;
}

float Length(const Vector3d& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Equal bounds return at once without drawing a random number, so a fixed value in a definition
// costs no draw.
float Random(float a, float b)
{
    return a == b ? a : Math_RandomRange(a, b);
}

// Reads the options by position: token 1 the looping and size mode, 2 the volume range, 3 the
// pitch range, 4 the frequency pair. main is the path without the type head. Succeeds when at
// least one sound loads.
bool LoadSound(AnimTrigger* def, const Tokens& tokens, const char* main)
{
    if (tokens.count > 1)
    {
        // A word that matches none of these leaves the flags alone, giving a positioned one-shot
        // of normal range.
        const char* option = tokens.text[1];
        if (!strcasecmp(option, "True") || !strcasecmp(option, "Looping3D"))
            def->flags |= kAnimTriggerLooping;
        else if (!strcasecmp(option, "Looping3DLarge"))
            def->flags |= kAnimTriggerLooping | kAnimTriggerLarge;
        else if (!strcasecmp(option, "Looping2D"))
            def->flags |= kAnimTriggerLooping | kAnimTriggerFlat;
        else if (!strcasecmp(option, "Large"))
            def->flags |= kAnimTriggerLarge;
    }
    if (tokens.count > 2 && ReadRange(tokens.text[2], &def->volumeMin, &def->volumeMax))
        def->flags |= kAnimTriggerVolumeRange;
    if (tokens.count > 3 && ReadRange(tokens.text[3], &def->pitchMin, &def->pitchMax))
    {
        def->flags |= kAnimTriggerPitchRange;
        // Read only when the pitch range parsed. The pair is a base and a span, not a low and a
        // high: UpdateSound computes pitch times span plus base.
        if (tokens.count > 4)
            ReadRange(tokens.text[4], &def->frequencyBase, &def->frequencySpan);
    }
    // The looping option has to be parsed before this point, because it decides how the sounds are
    // loaded.
    const uint32_t loadFlags = def->flags & kAnimTriggerLooping ? uint32_t{kSoundLoadLoopingEntry} : 0u;
    // "step<N>.wav" stands for step1.wav, step2.wav and so on, of which AnimTrigger_Fire picks one
    // at random.
    const char* mark = std::strstr(main, "<N>");
    if (!mark)
    {
        def->sounds[0] = Sound_Load(main, loadFlags);
        def->variantCount = def->sounds[0] ? 1 : 0;
        return def->variantCount > 0;
    }
    char head[kTokenSize];
    std::snprintf(head, sizeof head, "%.*s", static_cast<int>(mark - main), main);
    for (uint32_t v = 0; v < kAnimTriggerMaxVariants; ++v)
    {
        char variant[2 * kTokenSize];
        std::snprintf(variant, sizeof variant, "%s%u%s", head, v + 1, mark + 3);
        def->sounds[v] = Sound_Load(variant, loadFlags);
        // Numbering must have no gap: if 1, 2 and 4 exist, loading ends at 3 and variantCount is
        // 2.
        if (!def->sounds[v])
            break;
        def->variantCount = v + 1;
    }
    return def->variantCount > 0;
}

// Fills a particle definition from the "ParticleFountain" section of the config at path. Fails
// without a config, an image name or a loaded texture.
bool LoadFountain(AnimTrigger* def, const char* path)
{
    ConfigEntry* config = Config_Load(path);
    if (!config)
        return false;
    Config_SetSection(config, "ParticleFountain");
    char image[kTokenSize];
    Config_GetString(config, "Image", image, sizeof image);
    Config_GetUInt(config, "AlphaType", &def->alphaType);
    Config_GetBool(config, "Fade", &def->fade);
    Config_GetFloat(config, "Inertia", &def->inertia);
    Config_GetFloat(config, "InitialStep", &def->initialStep);
    Config_GetFloat(config, "Density", &def->density);
    // The pair is reset before each read and copied only when the read succeeds, so a missing
    // range leaves the definition's own values in place.
    float pair[2] = {0, 0};
    if (Config_GetFloats(config, "InitialSize", pair, 2))
        def->sizeMin = pair[0], def->sizeMax = pair[1];
    pair[0] = pair[1] = 0;
    if (Config_GetFloats(config, "Lifespan", pair, 2))
        def->lifespanMin = pair[0], def->lifespanMax = pair[1];
    pair[0] = pair[1] = 0;
    if (Config_GetFloats(config, "Scaling", pair, 2))
        def->scalingMin = pair[0], def->scalingMax = pair[1];
    pair[0] = pair[1] = 0;
    if (Config_GetFloats(config, "Rotation", pair, 2))
        def->rotationMin = pair[0], def->rotationMax = pair[1];
    // The results of the vector and colour reads are not tested, so the buffers start at zero and
    // are cleared between reads; otherwise velocities could carry over into gravity.
    float vectors[6] = {0, 0, 0, 0, 0, 0};
    Config_GetVector3List(config, "InitialVelocity", vectors, 2);
    def->velocityMin = Vector3d{vectors[0], vectors[1], vectors[2]};
    def->velocityMax = Vector3d{vectors[3], vectors[4], vectors[5]};
    std::memset(vectors, 0, sizeof vectors);
    Config_GetVector3List(config, "Gravity", vectors, 2);
    def->gravityMin = Vector3d{vectors[0], vectors[1], vectors[2]};
    def->gravityMax = Vector3d{vectors[3], vectors[4], vectors[5]};
    uint8_t colours[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    Config_GetRGBAList(config, "InitialColour", colours, 2);
    std::memcpy(def->colourMin, colours, 4);
    std::memcpy(def->colourMax, colours + 4, 4);
    // The two flags select the branch in UpdateEmission; with neither set the emission keeps its
    // stored value.
    def->hasSpeedRange = Config_GetVector2(config, "SpeedRange", def->speedRange) ? 1 : 0;
    def->hasAccnForce = Config_GetVector2(config, "AccnForce", def->accnForce) ? 1 : 0;
    // Released before the image test so that both ways out give the config back.
    Config_Release(config);
    if (!image[0])
        return false;
    def->particleTexture = QuadBatch_LoadTexture(image, nullptr, static_cast<uint8_t>(def->alphaType));
    return def->particleTexture != nullptr;
}

// Values up to 1 count as a fraction of 255: "0.5" becomes 127.5 and "1" becomes 255, while "200"
// stays 200.
float ReadRumbleByte(const char* token)
{
    const float value = static_cast<float>(std::atof(token));
    return value <= 1.0f ? value * 255.0f : value;
}

bool LoadRumble(AnimTrigger* def, const Tokens& tokens, const char* main)
{
    // One value is the short form, three or four the long form. Two are refused because the long
    // form needs both its second and third value.
    if (tokens.count == 2 || tokens.count > 4)
        return false;
    def->rumbleFirst = static_cast<float>(std::atof(main));
    if (tokens.count >= 3)
    {
        def->rumbleLong = 1;
        def->rumbleSecond = static_cast<float>(std::atof(tokens.text[1]));
        def->rumbleThird = ReadRumbleByte(tokens.text[2]);
    }
    if (tokens.count == 4)
    {
        const char* b = tokens.text[3];
        // Any other word counts as false.
        def->rumbleBool = !strcasecmp(b, "TRUE") || !strcasecmp(b, "YES") || !strcasecmp(b, "ON") || !strcmp(b, "1");
    }
    return true;
}

// Frees a definition whatever its reference count, so it is reached only through Release on the
// last reference or at shutdown. The instances' voices go first, as they play the definition's
// sounds, then the instance pool, the sounds, the textures and finally the definition's slot.
void FreeDefinition(AnimTrigger* def)
{
    if (def->instances)
    {
        int32_t count = 0;
        // Pool_ToArray hands over an array that must be freed here; the instances in it still
        // belong to the pool.
        void** instances = Pool_ToArray(def->instances, &count);
        for (int32_t i = 0; i < count; ++i)
            Sound_Release(&static_cast<AnimTriggerInstance*>(instances[i])->voice);
        Mem_Free(instances);
        Pool_Release(&def->instances);
    }
    for (Sound*& sound : def->sounds)
        Sound_Release(&sound);
    QuadBatch_ReleaseTexture(&def->particleTexture);
    QuadBatch_ReleaseTexture(&def->flareTexture);
    Pool_Free(g_definitions, def);
}

// Drops one reference, and frees the definition only when NameTable_Release reports that it was
// the last.
void Release(AnimTrigger* def)
{
    if (def && NameTable_Release(g_cache, def))
        FreeDefinition(def);
}

// Input for both match callbacks: MatchDefinition reads the hash, MatchNode the node.
struct Search
{
    uint32_t hash;
    Node* node;
    void* found;
};

// A non-zero result ends Pool_ForEach, which then returns the matching entry; AnimTrigger_Fire
// relies on this to look things up.
int MatchDefinition(void* entry, void* data)
{
    auto* search = static_cast<Search*>(data);
    return static_cast<AnimTriggerEntry*>(entry)->definition->nameHash == search->hash;
}

int MatchNode(void* entry, void* data)
{
    return static_cast<AnimTriggerInstance*>(entry)->node == static_cast<Search*>(data)->node;
}

// Hashes the node's name without its last three characters, so "Wheel_01" hashes as "Wheel" and
// numbered copies share one hash. Names of three characters or fewer are hashed whole. The
// Hash_String arguments must stay the same as in AnimTrigger_EnableByName, or names would no
// longer match.
uint32_t NodeHash(Node* node)
{
    char name[256];
    Node_GetName(node, name, sizeof name);
    const size_t length = std::strlen(name);
    if (length > 3)
        name[length - 3] = '\0';
    return Hash_String(name, 0, 1);
}

// Turns v by angle (radians) about x, then about y.
Vector3d RotateX(const Vector3d& v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return Vector3d{v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}

Vector3d RotateY(const Vector3d& v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return Vector3d{v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// Carries out the start that AnimTrigger_Fire requested, then lets volume and frequency follow the
// node's speed. Looping instances own a voice, while one-shots play the definition's shared sound
// directly, so the speed-driven part is heard only on loops.
void UpdateSound(AnimTriggerInstance* instance, const AnimTrigger* def, float speed, float dt)
{
    if (instance->startRequest)
    {
        instance->startRequest = 0;
        const bool large = def->flags & kAnimTriggerLarge;
        // A loop that already has its voice is left playing; a repeated start does not restart it.
        if (instance->looping && !instance->voice)
        {
            instance->voice = Sound_PlayInstance(instance->sound, instance->source);
            if (instance->voice)
            {
                // A random offset of up to 750 keeps loops of the same sound from running at an
                // identical rate.
                Sound_SetFrequency(instance->voice, 24000u + static_cast<uint32_t>(Math_RandomRange(0.0f, 750.0f)));
                if (large)
                {
                    Sound_SetRange(instance->voice, 350.0f);
                    Sound_SetRolloff(instance->voice, 4.0f);
                }
            }
        }
        else if (!instance->looping && instance->sound)
        {
            if (large)
            {
                Sound_SetRange(instance->sound, 350.0f);
                Sound_SetRolloff(instance->sound, 4.0f);
            }
            Sound_SetGain(instance->sound, 1.0f);
            Sound_Play(instance->sound, instance->source);
        }
    }
    if (def->flags & kAnimTriggerVolumeRange && def->volumeMax != 0.0f)
    {
        // With a range of 10-60, a speed of 30 aims at 0.5 and any speed above 60 at 1. Speeds
        // below 10 aim at 10/60, so the gain does not head for silence. The test for a zero
        // maximum guards this division.
        const float target = Clamp(speed, def->volumeMin, def->volumeMax) / def->volumeMax;
        // Moves part of the way each frame: at a dt of 0.02 a tenth of the remaining gap is
        // closed.
        instance->gain += (target - instance->gain) * dt * 5.0f;
        if (instance->voice)
            Sound_SetGain(instance->voice, instance->gain);
    }
    if (def->flags & kAnimTriggerPitchRange && def->pitchMax != 0.0f)
    {
        const float target = Clamp(speed, def->pitchMin, def->pitchMax) / def->pitchMax;
        instance->pitch += (target - instance->pitch) * dt * 5.0f;
        // For example, a pitch of 0.5 with a span of 20000 and a base of 10000 gives 20000.
        if (instance->voice)
            Sound_SetFrequency(instance->voice, static_cast<uint32_t>(std::floor(
                                                    std::floor(instance->pitch * def->frequencySpan) + def->frequencyBase)));
    }
}

// Updates the 0 to 1 strength that EmitParticles applies. It is kept on the definition, so all
// instances of that definition, clones' included, read and move the same value. A speed range
// takes precedence over an acceleration range.
void UpdateEmission(AnimTrigger* def, float speed, float change, float dt)
{
    float s = def->emission;
    if (def->hasSpeedRange && def->speedRange[1] != 0.0f)
        s = Clamp(speed, def->speedRange[0], def->speedRange[1]) / def->speedRange[1];
    else if (def->hasAccnForce && def->accnForce[1] > def->accnForce[0])
    {
        const float x = def->accnForce[0], y = def->accnForce[1];
        float t = 0.0f;
        if (change > x)
        {
            // With limits 2 and 6 a change of 4 gives t = 0.5. The strength jumps up to t at once
            // but is not pulled down here.
            t = std::fmin(change - x, y - x) / (y - x);
            s = std::fmin(std::fmax(s, t), 1.0f);
        }
        // Falls back towards t, slowly above 0.5 and ten times faster below it, so a strong burst
        // lingers. At or under the lower limit t is 0 and the emission fades out.
        s += (t - s) * dt * (s > 0.5f ? 0.1f : 1.0f);
    }
    def->emission = Clamp(s, 0.0f, 1.0f);
}

// Emits this frame's particles along the path from previous to position, turned to the node's
// direction and scaled by the emission. The caller must pass a dt above zero, since the inertia
// share divides by it.
void EmitParticles(AnimTrigger* def, const Vector3d& previous, const Vector3d& position, const Vector3d& at,
                   float dt)
{
    const Vector3d d{position.x - previous.x, position.y - previous.y, position.z - previous.z};
    const uint32_t count = AnimTrigger_ParticleCount(Length(d), def->density, Math_RandomRange(0.0f, 1.0f));
    // The clamp keeps rounding in at.y from pushing acos outside its domain and producing NaN. A
    // level direction, at.y = 0, gives a pitch of 0.
    const float pitch = -(std::acos(Clamp(at.y, -1.0f, 1.0f)) - static_cast<float>(M_PI) / 2.0f);
    const float heading = -std::atan2(at.x, at.z);
    const float s = def->emission;
    for (uint32_t i = 0; i < count; ++i)
    {
        float size[2] = {Random(def->sizeMin, def->sizeMax), Random(def->sizeMin, def->sizeMax)};
        Vector3d velocity{Random(def->velocityMin.x, def->velocityMax.x), Random(def->velocityMin.y, def->velocityMax.y),
                          Random(def->velocityMin.z, def->velocityMax.z)};
        const Vector3d gravity{Random(def->gravityMin.x, def->gravityMax.x),
                               Random(def->gravityMin.y, def->gravityMax.y),
                               Random(def->gravityMin.z, def->gravityMax.z)};
        float colour[4];
        for (int c = 0; c < 4; ++c)
            colour[c] = Random(def->colourMin[c], def->colourMax[c]) / 255.0f;
        float life = Random(def->lifespanMin, def->lifespanMax);
        velocity = RotateY(RotateX(velocity, pitch), heading);
        if (def->inertia != 0.0f)
        {
            // Adds part of the frame's movement to the velocity: an inertia of 0.005 at a dt of
            // 0.02 adds a quarter of d, and the share is capped at all of it.
            const float share = std::fmin(def->inertia / dt, 1.0f);
            velocity = Vector3d{velocity.x + d.x * share, velocity.y + d.y * share, velocity.z + d.z * share};
        }
        Vector3d start = position;
        if (count > 1)
        {
            // Spreads several particles over the path so fast movement leaves no gaps: three sit
            // at 1/3, 2/3 and the full distance. A single one starts at the current position.
            const float f = static_cast<float>(i + 1) / static_cast<float>(count);
            start = Vector3d{previous.x + d.x * f, previous.y + d.y * f, previous.z + d.z * f};
        }
        if (def->initialStep != 0.0f)
            start = Vector3d{start.x + d.x * def->initialStep, start.y + d.y * def->initialStep,
                             start.z + d.z * def->initialStep};
        // Speed, opacity and life scale directly with the emission, while size only drops to half:
        // at 0.5 the factor is 0.75.
        velocity = Vector3d{velocity.x * s, velocity.y * s, velocity.z * s};
        size[0] *= 0.5f + s / 2.0f;
        size[1] *= 0.5f + s / 2.0f;
        colour[3] *= s;
        life *= s;
        // Skips particles too short-lived or small to matter. An emission of 0 makes life 0, so
        // nothing is created.
        if (life <= 0.1f || size[0] <= 0.1f || size[1] <= 0.1f)
            continue;
        start.y += 0.25f;
        Particle* particle = Particle_Create(nullptr, def->particleTexture, &start, &velocity, size, colour[0],
                                             colour[1], colour[2], colour[3], life);
        if (!particle)
            continue;
        Particle_SetBatched(particle, 1);
        Particle_SetGrowth(particle, Random(def->scalingMin, def->scalingMax));
        Particle_SetRotation(particle, Random(def->rotationMin, def->rotationMax));
        Particle_SetSpin(particle, Random(def->rotationMin, def->rotationMax));
        Particle_SetAcceleration(particle, &gravity);
        Particle_SetDrag(particle, 0.96f);
        Particle_SetFadeFlags(particle, def->fade, 0);
        if (def->alphaType <= 1)
            Particle_SetColourFade(particle, def->fade);
    }
}

// Ends an instance and returns its slot, so the pointer is dead afterwards. Only the looping voice
// is released; the sound belongs to the definition. AnimTrigger_DestroyForSet calls this on the
// entry being visited, so Pool_ForEach has to tolerate the current entry being freed.
void Stop(AnimTrigger* def, AnimTriggerInstance* instance)
{
    Sound_Release(&instance->voice);
    Pool_Free(def->instances, instance);
}

// Runs the visit on each instance of the set's definitions that the set started.
struct Visit
{
    const AnimSet* set;
    void (*each)(AnimTrigger* def, AnimTriggerInstance* instance, const void* data);
    const void* data;
    AnimTrigger* def;
};

int VisitInstance(void* entry, void* data)
{
    auto* visit = static_cast<Visit*>(data);
    auto* instance = static_cast<AnimTriggerInstance*>(entry);
    // A definition shared with clones holds instances of several sets in one pool; this test keeps
    // one set from updating or stopping another's.
    if (instance->set == visit->set)
        visit->each(visit->def, instance, visit->data);
    // Zero keeps Pool_ForEach going to the next entry.
    return 0;
}

int VisitDefinition(void* entry, void* data)
{
    auto* visit = static_cast<Visit*>(data);
    visit->def = static_cast<AnimTriggerEntry*>(entry)->definition;
    // The instance pool is created by the first AnimTrigger_Fire, so a definition that has not
    // fired has none.
    if (visit->def->instances)
        Pool_ForEach(visit->def->instances, VisitInstance, visit);
    return 0;
}

// Does nothing for a null set or one without triggers. The data pointer is passed through
// unchanged and must stay valid during the call.
void VisitSet(const AnimSet* set, void (*each)(AnimTrigger*, AnimTriggerInstance*, const void*), const void* data)
{
    Pool* list = set ? ListOf(set) : nullptr;
    Visit visit{set, each, data, nullptr};
    if (list)
        Pool_ForEach(list, VisitDefinition, &visit);
}

struct Enable
{
    uint32_t hash;
    int enable;
};

void EnableEach(AnimTrigger*, AnimTriggerInstance* instance, const void* data)
{
    // Both directions request a restart, so on re-enabling the position is taken afresh and
    // movement made while disabled does not count as a burst of speed.
    const auto* enable = static_cast<const Enable*>(data);
    if (instance->nodeHash == enable->hash)
        instance->flags = enable->enable ? (instance->flags & ~kAnimTriggerDisabled) | kAnimTriggerRestart
                                         : instance->flags | kAnimTriggerDisabled | kAnimTriggerRestart;
}

struct CloneData
{
    AnimSet* clone;
    Pool* list;
};

// Copies the entry but shares the definition. A reference is added only for an entry that was
// really allocated, so each later release has its match.
int CloneEach(void* entry, void* data)
{
    auto* clone = static_cast<CloneData*>(data);
    auto* copy = static_cast<AnimTriggerEntry*>(Pool_Alloc(clone->list));
    if (!copy)
        return 0;
    copy->set = clone->clone;
    copy->definition = static_cast<AnimTriggerEntry*>(entry)->definition;
    NameTable_AddRef(g_cache, copy->definition);
    return 0;
}

int DestroyEach(void* entry, void*)
{
    AnimTrigger_Destroy(static_cast<AnimTriggerEntry*>(entry));
    return 0;
}

// Used at shutdown only: frees the definition without asking g_cache about remaining references.
int FreeEach(void* entry, void*)
{
    FreeDefinition(static_cast<AnimTrigger*>(entry));
    return 0;
}
} // namespace

// A repeated call changes nothing while the pools exist.
void AnimTrigger_Init()
{
    if (g_definitions)
        return;
    g_definitions = Pool_Create(sizeof(AnimTrigger), 8);
    g_cache = NameTable_Create();
}

// Definitions are freed even if sets still refer to them, and before the pool that stores them is
// released.
void AnimTrigger_Shutdown()
{
    if (!g_definitions)
        return;
    Pool_ForEach(g_definitions, FreeEach, nullptr);
    NameTable_Destroy(g_cache);
    g_cache = nullptr;
    Pool_Release(&g_definitions);
}

Pool* AnimTrigger_GetDefinitionPool()
{
    return g_definitions;
}

NameTable* AnimTrigger_GetCache()
{
    return g_cache;
}

// Matches the head without regard to case. "&Particle_smoke,x" gives type 1 and sets prefix to
// "smoke,x", the text after the head; it points into name and lives no longer than name does. Both
// outputs are optional and stay untouched when nothing matches.
int AnimTrigger_ParseName(const char* name, uint32_t* type, const char** prefix)
{
    if (!name)
        return 0;
    for (uint32_t t = 0; t < 4; ++t)
    {
        char head[16];
        const int length = std::snprintf(head, sizeof head, "&%s_", kTypeNames[t]);
        if (!strncasecmp(name, head, static_cast<size_t>(length)))
        {
            if (type)
                *type = t;
            if (prefix)
                *prefix = name + length;
            return 1;
        }
    }
    return 0;
}

// Distance gives one to three particles: 0.5 gives 1, 0.9 gives 2, and 1 or more gives 3. A
// density below 1 is the chance that this batch appears at all, compared with chance; from 1 up it
// multiplies the count, so 3 at a density of 2.5 gives 7.
uint32_t AnimTrigger_ParticleCount(float distance, float density, float chance)
{
    uint32_t count = 1;
    if (distance > 1.0f / 3.0f)
        count = std::min(static_cast<uint32_t>(3.0f * distance), 3u);
    if (density < 1.0f)
        return chance <= density ? count : 0;
    return std::max(static_cast<uint32_t>(static_cast<float>(count) * density), 1u);
}

// Returns the callback for a trigger name, or null if the name is not one of these types or its
// resources fail to load. Null lets the caller treat the trigger as not handled here.
AnimTriggerFn AnimTrigger_LoadDefinition(AnimSet* set, const char* name, uint32_t* data)
{
    if (!g_definitions || !set)
        return nullptr;
    Pool* list = ListOf(set);
    if (!list)
    {
        list = Pool_Create(sizeof(AnimTriggerEntry), 8);
        AnimSet_SetTriggerData(set, list);
    }
    uint32_t type = 0;
    const char* main = nullptr;
    if (!AnimTrigger_ParseName(name, &type, &main))
        return nullptr;
    auto* def = static_cast<AnimTrigger*>(Pool_Alloc(g_definitions));
    if (!def)
        return nullptr;
    def->nameHash = Hash_String(name, 1, 1);
    def->type = type;
    char key[40];
    // The set's address is part of the key, so two sets loading the same name get separate
    // definitions. Sharing comes about only through AnimTrigger_CloneForSet.
    std::snprintf(key, sizeof key, "%.8x_%.16" PRIxPTR, def->nameHash, reinterpret_cast<uintptr_t>(set));
    // Registered before loading, so a failure further down can go through Release, which also
    // frees whatever was loaded by then.
    NameTable_Add(g_cache, key, def, 0);

    Tokens tokens;
    Split(name, &tokens);
    char first[kTokenSize];
    // The path is taken from main because token 0 still has the type head in front of it.
    const char* comma = std::strchr(main, ',');
    std::snprintf(first, sizeof first, "%.*s", static_cast<int>(comma ? comma - main : std::strlen(main)), main);
    bool ok = false;
    switch (type)
    {
    case kAnimTriggerSound: ok = LoadSound(def, tokens, first); break;
    case kAnimTriggerParticle: ok = LoadFountain(def, first); break;
    case kAnimTriggerFlare:
        // The size is the third token; the second is not read for a flare. A missing or zero size
        // fails before the texture is loaded.
        def->flareSize = tokens.count > 2 ? static_cast<float>(std::atof(tokens.text[2])) : 0.0f;
        ok = def->flareSize != 0.0f && (def->flareTexture = QuadBatch_LoadTexture(first, nullptr, 0)) != nullptr;
        break;
    default: ok = LoadRumble(def, tokens, first); break;
    }
    auto* entry = ok ? static_cast<AnimTriggerEntry*>(Pool_Alloc(list)) : nullptr;
    if (!entry)
    {
        Release(def);
        return nullptr;
    }
    entry->set = set;
    entry->definition = def;
    // AnimTrigger_Fire gets this word back and finds the definition by it. It depends on the name
    // alone, so the same word works for a clone's entries.
    if (data)
        *data = def->nameHash;
    return AnimTrigger_Fire;
}

// Starts or stops the trigger on one node. It only records requests on the instance; sound and
// particles follow in AnimTrigger_UpdateInstance. A start on a node that already has an instance
// reuses it, and a stop without one does nothing.
void AnimTrigger_Fire(AnimSet* set, const char*, Node* node, uint32_t phase, float, float, uint32_t data)
{
    Search search{data, node, nullptr};
    Pool* list = set ? ListOf(set) : nullptr;
    auto* entry = list ? static_cast<AnimTriggerEntry*>(Pool_ForEach(list, MatchDefinition, &search)) : nullptr;
    if (!entry || !node)
        return;
    AnimTrigger* def = entry->definition;
    if (!def->instances)
        def->instances = Pool_Create(sizeof(AnimTriggerInstance), 8);
    auto* instance = static_cast<AnimTriggerInstance*>(Pool_ForEach(def->instances, MatchNode, &search));
    if (phase == kAnimStop)
    {
        if (instance)
            Stop(def, instance);
        return;
    }
    if (!instance)
    {
        instance = static_cast<AnimTriggerInstance*>(Pool_Alloc(def->instances));
        if (!instance)
            return;
        instance->set = set;
        instance->node = node;
        instance->definition = def;
        instance->nodeHash = NodeHash(node);
        // Makes the first update take the current position as the previous one, so a new instance
        // begins with no movement instead of a jump from an unset position.
        instance->flags = kAnimTriggerRestart;
    }
    switch (def->type)
    {
    case kAnimTriggerSound:
    {
        // The minimum covers a draw equal to the upper bound: with three variants a draw of 3.0
        // would give index 3, and is brought back to 2.
        const uint32_t v = def->variantCount > 1
                               ? std::min(static_cast<uint32_t>(Math_RandomRange(0.0f, static_cast<float>(def->variantCount))),
                                          def->variantCount - 1)
                               : 0;
        if (def->sounds[v])
        {
            instance->startRequest = 1;
            instance->looping = def->flags & kAnimTriggerLooping ? 1 : 0;
            instance->sound = def->sounds[v];
            // A flat sound gets no source node and so is played without a position.
            instance->source = def->flags & kAnimTriggerFlat ? nullptr : node;
        }
        break;
    }
    case kAnimTriggerParticle: instance->flags |= kAnimTriggerRestart; break;
    case kAnimTriggerRumble:
        instance->startRequest = 1;
        instance->rumbleThird = def->rumbleThird;
        instance->rumbleFirst = def->rumbleFirst;
        instance->rumbleSecond = def->rumbleSecond;
        instance->rumbleLong = def->rumbleLong;
        instance->rumbleBool = def->rumbleBool;
        break;
    // A flare needs no request; it is drawn on each update for as long as its instance exists.
    default: break;
    }
}

// Measures how far the node moved since the last update and hands speed and change of speed to the
// part for its type. A disabled instance returns before anything is stored, which is why enabling
// it asks for a restart.
void AnimTrigger_UpdateInstance(AnimTriggerInstance* instance)
{
    if (!instance || instance->flags & kAnimTriggerDisabled)
        return;
    AnimTrigger* def = instance->definition;
    const float dt = Process_GetFrameTime();
    Vector3d position, at, up;
    Node_GetWorldPosition(instance->node, &position);
    Node_GetWorldOrientation(instance->node, &at, &up);
    const bool restart = instance->flags & kAnimTriggerRestart;
    if (restart)
        instance->previous = position;
    // The speed is in tenths of units per second: 0.5 units in 0.02 seconds gives 2.5.
    const Vector3d d{position.x - instance->previous.x, position.y - instance->previous.y,
                     position.z - instance->previous.z};
    // A frame of no time (entered, resumed or paused) keeps the last speed.
    const float speed = dt > 0.0f ? Length(d) / dt / 10.0f : instance->lastSpeed;
    const float change = std::fabs(speed - instance->lastSpeed);
    if (restart)
    {
        instance->lastSpeed = speed;
        instance->flags &= ~kAnimTriggerRestart;
    }
    switch (def->type)
    {
    case kAnimTriggerSound: UpdateSound(instance, def, speed, dt); break;
    case kAnimTriggerParticle:
        // Skipped in a frame of no time, because EmitParticles divides by dt.
        if (def->particleTexture && dt > 0.0f)
        {
            UpdateEmission(def, speed, change, dt);
            EmitParticles(def, instance->previous, position, at, dt);
        }
        break;
    case kAnimTriggerFlare:
    {
        static const uint8_t kWhite[4] = {255, 255, 255, 255};
        const float size[2] = {def->flareSize, def->flareSize};
        QuadBatch_SetWrap(1);
        QuadBatch_AddBillboard(nullptr, def->flareTexture, &position, kWhite, 0.0f, size);
        break;
    }
    // Rumble is the remaining type. Its strength is animated through the node's scale: an unscaled
    // node gives 0, a scale of 1.5 gives 0.5.
    default: instance->strength = AnimSet_GetNodeScale(instance->node) - 1.0f; break;
    }
    // Stored last, since the code above compares against the values of the previous update.
    instance->lastSpeed = speed;
    instance->previous = position;
}

// Meant for one call per frame: a second call in the same frame would find no movement, read the
// speed as 0 and draw the flares again.
void AnimTrigger_UpdateSet(AnimSet* set)
{
    VisitSet(set, [](AnimTrigger*, AnimTriggerInstance* instance, const void*) { AnimTrigger_UpdateInstance(instance); },
             nullptr);
}

// Counts the set's enabled rumble instances and reports the greatest strength. The strengths are
// those left by the last AnimTrigger_UpdateSet, so that should run first. With none active both
// results are 0.
uint32_t AnimTrigger_GetRumble(const AnimSet* set, float* strongest)
{
    struct Rumble
    {
        uint32_t count;
        float strongest;
    } rumble{0, 0.0f};
    VisitSet(set,
             [](AnimTrigger* def, AnimTriggerInstance* instance, const void* data) {
                 // The visit passes its data as const, but it points to the local rumble, which is
                 // not const, so writing through the cast is allowed.
                 auto* r = static_cast<Rumble*>(const_cast<void*>(data));
                 if (def->type != kAnimTriggerRumble || instance->flags & kAnimTriggerDisabled)
                     return;
                 // The first instance sets the value outright, so strengths below 0 survive: -0.2
                 // and -0.5 give -0.2, not 0.
                 r->strongest = r->count++ ? std::max(r->strongest, instance->strength) : instance->strength;
             },
             &rumble);
    if (strongest)
        *strongest = rumble.strongest;
    return rumble.count;
}

// nodeName is the node's name without its last three characters, as NodeHash stores it. Only
// instances that exist now are changed; one started later begins enabled.
void AnimTrigger_EnableByName(AnimSet* set, const char* nodeName, int enable)
{
    if (!nodeName)
        return;
    const Enable data{Hash_String(nodeName, 0, 1), enable};
    VisitSet(set, EnableEach, &data);
}

// Gives the clone its own list of entries on the shared definitions. Running instances are not
// copied, so the clone stays quiet until its own events fire. The clone's trigger data is
// overwritten, so it should not hold a list yet.
void AnimTrigger_CloneForSet(AnimSet* source, AnimSet* clone)
{
    Pool* list = source ? ListOf(source) : nullptr;
    if (!list || !clone || !g_cache)
        return;
    CloneData data{clone, Pool_Create(sizeof(AnimTriggerEntry), 8)};
    Pool_ForEach(list, CloneEach, &data);
    AnimSet_SetTriggerData(clone, data.list);
}

// Gives up the entry's reference only; the entry's slot goes when its list is released.
void AnimTrigger_Destroy(AnimTriggerEntry* entry)
{
    if (entry)
        Release(entry->definition);
}

void AnimTrigger_DestroyForSet(AnimSet* set)
{
    Pool* list = set ? ListOf(set) : nullptr;
    if (!list)
        return;
    // The set's instances stop first, of every clip: a clone shares the definitions.
    VisitSet(set, [](AnimTrigger* def, AnimTriggerInstance* instance, const void*) { Stop(def, instance); }, nullptr);
    // References are dropped after the stops, because the last one frees the definition together
    // with the instance pool that the stops work on.
    if (g_cache)
        Pool_ForEach(list, DestroyEach, nullptr);
    Pool_Release(&list);
    // The set outlives its list, so the pointer is cleared; a second call then returns early.
    AnimSet_SetTriggerData(set, nullptr);
}
