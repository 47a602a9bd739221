// LightWave scene text (version 3) in the form the engine's scene reader
// reads: objects, nulls, one light and one camera, each with keyed motion.
#pragma once

#include "Tools/LwoWrite.h"

#include <string>
#include <vector>

struct LwsKey
{
    float time; // seconds
    LwoVec3 position;
    float heading, pitch, bank; // radians; heading 0 faces +z, pitch down is positive
};

struct LwsItem
{
    enum class Kind
    {
        Object, // name: the object file's path, "Levels/X/Road.lwo"
        Null,
        Light,
        Camera,
    } kind;
    std::string name;
    std::vector<LwsKey> keys;    // at least one
    int parent = -1;             // an earlier object or null item
    float zoom = 3.2f;           // a camera's
    LwoVec3 colour{1, 1, 1};     // a light's
    float intensity = 1;
};

struct LwsScene
{
    float seconds = 1; // its length
    float framesPerSecond = 30;
    LwoVec3 ambient{0.3f, 0.3f, 0.35f};
    float ambientIntensity = 0.6f;
    std::vector<LwsItem> items; // objects and nulls first, then lights and cameras
};

std::string LwsWrite_Text(const LwsScene& scene);
// The heading and pitch that face along the direction.
void LwsWrite_Facing(LwoVec3 direction, float* heading, float* pitch);
