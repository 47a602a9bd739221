/*
 * Builds the scene text in one string: version, preview range and ambient light first, then the
 * items in the order given. An item writes the lines that open it, then its motion, then its
 * parent, because those later lines belong to the item last opened. Numbers pass through one
 * formatter, so equal scenes give equal text.
 */
#include "Tools/LwsWrite.h"

#include <cmath>
#include <cstdio>

namespace
{
// Shortest round trip of a float, as the reader's number parser takes it.
std::string Number(float v)
{
    char text[32];
    // Nine significant digits bring a finite float back exactly. Negative zero compares equal to
    // 0, so it is written as "0" and not "-0".
    std::snprintf(text, sizeof text, "%.9g", double(v == 0.0f ? 0.0f : v));
    return text;
}

void Motion(std::string& out, const char* keyword, const std::vector<LwsKey>& keys)
{
    out += std::string(keyword) + "\nNumChannels 9\n";
    for (int channel = 0; channel < 9; ++channel)
    {
        // Channels 0 to 2 hold the position, 3 to 5 heading, pitch and bank, 6 to 8 a constant
        // scale of 1. The nine share the same key times.
        out += "Channel " + std::to_string(channel) + "\n{ Envelope\n  " + std::to_string(keys.size()) + "\n";
        for (const LwsKey& k : keys)
        {
            const float values[9] = {k.position.x, k.position.y, k.position.z, k.heading, k.pitch, k.bank, 1, 1, 1};
            out += "  Key " + Number(values[channel]) + " " + Number(k.time) + " 0 0 0 0 0 0 0\n";
        }
        out += "  Behaviors 1 1\n}\n";
    }
    out += "EndMotion\n";
}
} // namespace

std::string LwsWrite_Text(const LwsScene& scene)
{
    std::string out = "LWSC\n3\n\n";
    const long last = std::lround(scene.seconds * scene.framesPerSecond);
    out += "PreviewFirstFrame 0\nPreviewLastFrame " + std::to_string(last) + "\nFramesPerSecond " +
           Number(scene.framesPerSecond) + "\n\n";
    out += "AmbientColor " + Number(scene.ambient.x) + " " + Number(scene.ambient.y) + " " + Number(scene.ambient.z) +
           "\nAmbientIntensity " + Number(scene.ambientIntensity) + "\n";
    for (const LwsItem& item : scene.items)
    {
        out += "\n";
        switch (item.kind)
        {
        case LwsItem::Kind::Object: out += "LoadObjectLayer 1 " + item.name + "\n"; break;
        case LwsItem::Kind::Null: out += "AddNullObject " + item.name + "\n"; break;
        case LwsItem::Kind::Light:
            out += "AddLight\nLightName " + item.name + "\nLightColor " + Number(item.colour.x) + " " +
                   Number(item.colour.y) + " " + Number(item.colour.z) + "\nLightIntensity " +
                   Number(item.intensity) + "\nLightType 0\n";
            break;
        case LwsItem::Kind::Camera: out += "AddCamera\nZoomFactor " + Number(item.zoom) + "\n"; break;
        }
        const char* keyword = item.kind == LwsItem::Kind::Light    ? "LightMotion"
                              : item.kind == LwsItem::Kind::Camera ? "CameraMotion"
                                                                   : "ObjectMotion";
        Motion(out, keyword, item.keys);
        if (item.parent >= 0)
        {
            char id[16];
            // The parent's index follows a 1 as seven hex digits: index 10 gives "1000000A". It
            // counts within all items, so objects and nulls must come before lights and cameras.
            std::snprintf(id, sizeof id, "1%07X", unsigned(item.parent));
            out += std::string("ParentItem ") + id + "\n";
        }
    }
    return out;
}

// The direction needs no unit length. Straight down, (0, -1, 0), gives heading 0 and pitch pi/2.
void LwsWrite_Facing(LwoVec3 d, float* heading, float* pitch)
{
    *heading = std::atan2(d.x, d.z);
    *pitch = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z));
}
