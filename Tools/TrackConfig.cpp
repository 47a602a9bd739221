/*
 * Writes a track's configuration as text in memory: TrackConfig_Files returns names with their
 * sources and leaves saving to the caller. Definition makes an object's file and Level a level
 * variant's, both built from the small formatters above them. The first level lends its name to
 * the shared folder, models and sky, so desc.levels must not be empty.
 */
#include "Tools/TrackConfig.h"

#include <cstdio>

namespace
{
std::string Value(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

// Names the four handlers after the type: "Ground" gives "Constructor = Ground_Constructor" and so
// on.
std::string Callbacks(const char* type)
{
    std::string s;
    for (const char* slot : {"Constructor", "Destructor", "Update", "Collision"})
        s += std::string("        ") + slot + " = " + type + "_" + slot + "\n";
    return s;
}

std::string Definition(const TrackDesc& desc, const TrackObject& o)
{
    const std::string model = "Levels\\" + desc.levels[0].name + "\\" + o.name + ".lwo";
    std::string s = "# " + o.name + ", made by kiln-trackgen.\nObject {\n    Description {\n";
    s += "        Name = " + o.name + "\n";
    // The same model serves for drawing and for collision; an object that is not drawn just lacks
    // the visual line.
    if (o.drawn)
        s += "        VisualModel = " + model + "\n";
    s += "        PhysicalModel = " + model + "\n";
    if (o.concave)
        s += "        Concave = true\n";
    if (o.phantom)
        s += "        Phantom = true\n";
    s += "        Mass = 0\n        Friction = " + Value(o.friction) + "\n";
    if (o.role == TrackObject::Role::Ground)
    {
        s += Callbacks("Ground");
        s += "        U32Val0 = " + std::to_string(o.groundKind) + "\n";
        // Dust needs both ground kind 1 and a name in desc.dust. Its three values land in U32Val3
        // to U32Val5.
        if (o.groundKind == 1 && !desc.dust.empty())
        {
            s += "        StringVal0 = " + desc.dust + "\n        U32Val2 = 1\n";
            for (int i = 0; i < 3; ++i)
                s += "        U32Val" + std::to_string(3 + i) + " = " + std::to_string(desc.dustValues[i]) + "\n";
        }
    }
    else
        s += Callbacks("GenericObject");
    return s + "    }\n}\n";
}

std::string Colour(const float* rgb)
{
    return Value(rgb[0]) + ", " + Value(rgb[1]) + ", " + Value(rgb[2]);
}

// One level file. Map and grid come from the level itself, while the object folder and sky come
// from the first level, so several levels can share one ground.
std::string Level(const TrackDesc& desc, const std::string& level, bool night, bool reverse)
{
    const std::string& ground = desc.levels[0].name;
    std::string s = "# " + level + (night ? " at night" : "") + (reverse ? " in reverse" : "") +
                    ", made by kiln-trackgen.\nTrackConfig {\n";
    const auto key = [&s](const std::string& k, const std::string& v) { s += "    " + k + " = " + v + "\n"; };
    key("MapFilename", TrackConfig_MapName(level, reverse));
    key("ConfigRoot", "Configs\\Levels\\" + ground);
    key("ConfigRootShared", "Configs\\Objects");
    key("SkyDome", "Levels\\" + ground + (night ? "\\SkyNight_ZW.lwo" : "\\Sky_ZW.lwo"));
    key("GridCamera", TrackConfig_GridName(level, reverse));
    // night indexes the fog table, 0 for day and 1 for night: three colour parts, then the start
    // distance.
    key("FogColourRGB", Colour(desc.fog[night]));
    key("FogStart", Value(desc.fog[night][3]));
    for (const auto& setting : desc.settings)
    {
        // At night a day setting whose key also stands in nightSettings is left out, so the file
        // does not carry both values. With day "A = 1" and night "A = 2", the night file holds
        // just "A = 2".
        bool replaced = false;
        for (const auto& later : desc.nightSettings)
            replaced = replaced || (night && later.first == setting.first);
        if (!replaced)
            key(setting.first, setting.second);
    }
    if (night)
        for (const auto& setting : desc.nightSettings)
            key(setting.first, setting.second);
    s += "}\n";
    // A block of its own after TrackConfig's closing brace, the same in all variants and left out
    // when no sprite is named.
    if (!desc.mistSprite.empty())
        s += "Weather {\n    MistSprite = " + desc.mistSprite + "\n    MistColour = " + desc.mistColours +
             "\n    MistDensity = " + Value(desc.mistDensity) + "\n}\n";
    return s;
}
} // namespace

std::string TrackConfig_MapName(const std::string& level, bool reverse)
{
    return "Levels\\" + level + (reverse ? "\\MapReverse.lws" : "\\Map.lws");
}

std::string TrackConfig_GridName(const std::string& level, bool reverse)
{
    return "Levels\\" + level + (reverse ? "\\GridReverse.lws" : "\\Grid.lws");
}

// Takes no direction: forward and reverse share one HUD map.
std::string TrackConfig_HudMapName(const std::string& level)
{
    return "Levels\\" + level + "\\HudMap.lws";
}

// Objects come first, then for each level its four variants followed by its aliases. Objects with
// Role::None get no file.
std::vector<TrackConfigFile> TrackConfig_Files(const TrackDesc& desc, const std::vector<TrackObject>& objects)
{
    std::vector<TrackConfigFile> files;
    const std::string folder = "Configs\\Levels\\" + desc.levels[0].name + "\\";
    for (const TrackObject& o : objects)
        if (o.role != TrackObject::Role::None)
            files.push_back({folder + o.name + ".cfg", Definition(desc, o)});
    // The index is a pair of bits, 1 for night and 2 for reverse, matching the tests below.
    // Variant 3 sets both and ends in "_NightReverse", so the order here must not change alone.
    static const char* const kEndings[4] = {"", "_Night", "_Reverse", "_NightReverse"};
    for (const TrackLevelDesc& level : desc.levels)
    {
        for (int variant = 0; variant < 4; ++variant)
            files.push_back({"Configs\\Levels\\" + level.name + kEndings[variant] + ".cfg",
                             Level(desc, level.name, variant & 1, variant & 2)});
        // An alias is used as the complete file name, with no folder or ".cfg" added, and holds
        // the forward day version.
        for (const std::string& alias : level.aliases)
            files.push_back({alias, Level(desc, level.name, false, false)});
    }
    return files;
}
