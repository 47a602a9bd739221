// The race camera's settings from a vehicle configuration: the "Camera"
// block's slots and rear view, and its "TrackCam" trackside cameras.
#include "Game/Camera/RaceCameraInternal.h"

#include "Engine/Data/Config.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Fills a RaceCamera from a vehicle configuration and then adapts it to the number of human
// players. RaceCamera_ReadConfig drives the work: it reads the "Camera" block slot by slot, hands
// over to ReadTrackCams for the trackside cameras, and last rescales the offsets for two players.
// ReadVector and ReadFlag write their result only when the key is found, so a missing key keeps
// what the record already held. The record must therefore carry its defaults before the call. Keys
// of numbered items are built by Key just before each read.
bool Key(char* out, size_t size, const char* format, uint32_t n)
{
    return std::snprintf(out, size, format, n) > 0;
}

// Goes through a local array so that a failed read leaves out untouched.
bool ReadVector(ConfigEntry* config, const char* key, Vector3d* out)
{
    float v[3];
    if (!Config_GetVector3(config, key, v))
        return false;
    *out = {v[0], v[1], v[2]};
    return true;
}

// Any nonzero answer is stored as 1; a missing key leaves out as it was.
bool ReadFlag(ConfigEntry* config, const char* key, uint32_t* out)
{
    int32_t on = 0;
    if (!Config_GetBool(config, key, &on))
        return false;
    *out = on != 0;
    return true;
}

// Reads one slot's keys, each ending in the slot number counted from 0. An unused slot returns
// early and keeps the rest of its earlier values.
void ReadSlot(RaceCamera* c, ConfigEntry* config, uint32_t s, uint32_t humanPlayers)
{
    char key[64];
    // A slot without the key is used.
    Key(key, sizeof key, "Use%u", s);
    ReadFlag(config, key, &c->useSlot[s]);
    if (!c->useSlot[s])
        return;
    Vector3d v;
    Key(key, sizeof key, "Offset%u", s);
    if (ReadVector(config, key, &v))
        RaceCamera_SetOffset(c, &v, s);
    Key(key, sizeof key, "InterestOffset%u", s);
    ReadVector(config, key, &c->interestOffset[s]);
    Key(key, sizeof key, "LinearSpeed%u", s);
    Config_GetFloat(config, key, &c->linearSpeed[s]);
    Key(key, sizeof key, "DoPick%u", s);
    ReadFlag(config, key, &c->doPick[s]);
    Key(key, sizeof key, "TiltAmount%u", s);
    Config_GetFloat(config, key, &c->tiltAmount[s]);
    Key(key, sizeof key, "ShakeAmount%u", s);
    Config_GetFloat(config, key, &c->shakeAmount[s]);
    Key(key, sizeof key, "2PlayerOffset%u", s);
    // The player count is tested first, so the key is looked up only for two players; v is
    // overwritten here after its use for the plain offset.
    if (humanPlayers == 2 && ReadVector(config, key, &v))
        RaceCamera_SetTwoPlayerOffset(c, &v, s);
    Key(key, sizeof key, "Radius%u", s);
    // The square is renewed only together with the radius, which keeps the pair in step: a radius
    // of 3 stores 9.
    if (Config_GetFloat(config, key, &c->radius[s]))
        c->radiusSquared[s] = c->radius[s] * c->radius[s];
}

void ReadTrackCams(RaceCamera* c, ConfigEntry* config)
{
    // Without "NumCameras" nothing below runs and trackCamEnabled keeps its value.
    ConfigScope scope(config, "KhRaycastVehicle", "Camera::TrackCam");
    int32_t count = 0;
    if (!Config_GetInt(config, "NumCameras", &count))
        return;
    c->trackCamEnabled = 1;
    ReadFlag(config, "TrackCamOveride", &c->trackCamOverride);
    // The file counts cameras from 1 and the array from 0, so Cam1 fills trackCams[0]. The cap
    // keeps the index inside the array, and the signed type makes a zero or negative count run no
    // turn.
    for (int32_t n = std::min(count, static_cast<int32_t>(kTrackCameras)); n >= 1; --n)
    {
        TrackCamEntry& e = c->trackCams[n - 1];
        char key[64];
        Key(key, sizeof key, "Cam%u::InnerCircle", static_cast<uint32_t>(n));
        // "InnerCircle" decides whether the entry counts. With "NumCameras" at 3 and no
        // Cam2::InnerCircle, trackCamCount rises by 2, although Cam2's other keys are still read.
        if (Config_GetFloat(config, key, &e.innerCircle))
        {
            e.enabled = 1;
            c->trackCamCount += 1;
        }
        // Built anew for each camera because the pointers lead into that camera's own entry.
        const struct
        {
            const char* name;
            float* field;
        } keys[] = {{"InnerCircleDamping", &e.innerCircleDamping},
                    {"OuterCircle", &e.outerCircle},
                    {"OuterCircleDamping", &e.outerCircleDamping},
                    {"TrackHeight", &e.trackHeight},
                    {"TrackHeightDamping", &e.trackHeightDamping},
                    {"TrackCamInterestOffset_Single", &e.interestOffsetSingle},
                    {"TrackCamInterestOffset_Multi", &e.interestOffsetMulti}};
        for (const auto& k : keys)
        {
            std::snprintf(key, sizeof key, "Cam%d::%s", n, k.name);
            Config_GetFloat(config, key, k.field);
        }
    }
    if (c->trackCamCount > 0)
        RaceCamera_SelectTrackCam(c, 0);
}
} // namespace

// Config may be null, which leaves only the defaults and the two-player scaling; fixedOffset may
// be null when the caller does not want it.
void RaceCamera_ReadConfig(RaceCamera* c, ConfigEntry* config, uint32_t humanPlayers, Vector3d* fixedOffset)
{
    if (fixedOffset)
        *fixedOffset = {-1.0f, 0.5f, -1.0f};
    if (config)
    {
        {
            ConfigScope scope(config, "KhRaycastVehicle", "Camera");
            uint32_t off = 0;
            // These keys can only switch a view off. The result of ReadFlag has to be tested
            // before off, since off still holds the first key's answer when the second key is
            // missing.
            if (ReadFlag(config, "DisableRearCam", &off) && off)
                c->rearCamEnabled = 0;
            if (ReadFlag(config, "DisableAutoRearCam", &off) && off)
                c->autoRearCamEnabled = 0;
            for (uint32_t s = 0; s < kRaceCameraSlots; ++s)
                ReadSlot(c, config, s, humanPlayers);
            ReadFlag(config, "Simple", &c->simple);
            Config_GetFloat(config, "DropValue1", &c->dropValue);
            ReadVector(config, "OffsetRear", &c->offsetRear);
            ReadVector(config, "InterestOffsetRear", &c->interestOffsetRear);
            if (fixedOffset)
                ReadVector(config, "FixedOffset", fixedOffset);
        }
        // Runs after the block above has ended the "Camera" scope, as it opens its own scope on
        // the same config.
        ReadTrackCams(c, config);
    }
    // Two players share the screen in wide, low halves.
    if (humanPlayers == 2)
        for (uint32_t s = 0; s < kRaceCameraSlots; ++s)
        {
            // Comes after all reading, so defaults and configured offsets are scaled alike. A
            // height of 2 becomes 1.4 and a distance of -5 becomes -10; a second call on the same
            // record would scale unread values again.
            c->offset[s].y *= 0.7f;
            c->offset[s].z *= 2.0f;
            c->interestOffset[s].y *= 0.7f;
        }
    c->slot = 0;
}
