// kiln-trackgen: makes a level from a readable track description: its objects
// with their bitmaps, its map, fly-over and HUD map scenes, and its compiled
// level and object configurations.
#include "Engine/Data/FileSys.h"
#include "Tools/ConfigSource.h"
#include "Tools/TrackConfig.h"
#include "Tools/TrackNodes.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

// Goes to stdout with exit code 0 when help is asked for, and to stderr with exit code 2 when the
// arguments make no valid command.
const char* const kUsage =
    "usage: kiln-trackgen DESCRIPTION --data DIR [--sources DIR]\n"
    "\n"
    "Makes the level a track description describes, in the data folder DIR:\n"
    "  Levels/LEVEL/*.lwo and *.bmp      road, kerbs, verges, walls, terrain, floor,\n"
    "                                    kill plane, gantry, ramps, water, skies,\n"
    "                                    the HUD map's outline and blip\n"
    "  Levels/NAME/Map.lws, MapReverse.lws   the map scene each way round: objects,\n"
    "                                    16 __TruckPosition, __Waypoint<n>_<width>[...]\n"
    "                                    and __Fixed_Camera<n> nulls, the level's nodes\n"
    "  Levels/NAME/Grid.lws, GridReverse.lws the fly-over camera\n"
    "  Levels/LEVEL/HudMap.lws           the outline from above, Blip_00 to Blip_15\n"
    "  Configs\\Levels\\NAME.cfg, NAME_Night, NAME_Reverse, NAME_NightReverse and\n"
    "  Configs\\Levels\\LEVEL\\*.cfg (object definitions), compiled into DIR's cache\n"
    "for the level and each of its variants (NAME). --sources also writes the\n"
    "readable configuration sources under their names in that folder.\n"
    "\n"
    "Description lines ('#' starts a comment; D is metres along the centre line\n"
    "from where the first corner's arc ends, ACROSS metres towards the loop's\n"
    "inside):\n"
    "  level NAME | variant NAME | alias CONFIGNAME\n"
    "  corner X Z radius R [bank DEG] [height H] [width W]   in driving order\n"
    "  width W | step S | line D | kerb W | infield | gantry HEIGHT\n"
    "  verge inner|outer|both W [rise H] | wall inner|outer|both HEIGHT THICKNESS\n"
    "  terrain MARGIN CELL HILLS | sun AZIMUTH ELEVATION\n"
    "  sky day|night R G B R G B | fog day|night R G B START\n"
    "  dust FILE A B C | mist FILE COLOURS DENSITY | set KEY VALUE | night KEY VALUE\n"
    "  waypoints SPACING\n"
    "  grid ROW COLUMN | cameras COUNT HEIGHT DISTANCE\n"
    "  topspeed MS | grip MS2 | brake MS2\n"
    "  ramp NAME LENGTH TOP WIDTH HEIGHT | water NAME D LENGTH\n"
    "  place NAME D ACROSS | across NAME D COUNT SPACING | along NAME FROM TO STEP ACROSS\n"
    "  put NAME X Z | scatter NAME COUNT NEAR FAR SEED\n"
    "    each node line then takes [up H] [turn DEG] [only LEVEL] ('place' also [under NAME])\n";

// Prints the reason and returns 1, so main can end with "return Fail(...)"; exit code 2 is kept
// for wrong arguments.
int Fail(const std::string& why)
{
    std::fprintf(stderr, "kiln-trackgen: %s\n", why.c_str());
    return 1;
}

// A loading name ("Levels\X\Map.lws") as a path below the folder.
fs::path Below(const std::string& folder, const std::string& name)
{
    // Loading names use backslashes, which a path on Linux would take as part of a file name. With
    // the folder "out", "Levels\X\Map.lws" becomes out/Levels/X/Map.lws.
    std::string relative = name;
    for (char& c : relative)
        c = c == '\\' ? '/' : c;
    return fs::path(folder) / relative;
}

// Makes the folders above the path, then writes the bytes over any earlier file. The error pointer
// must not be null, as it is written through without a check.
bool WriteText(const fs::path& path, const std::string& bytes, std::string* error)
{
    // A folder that could not be made is not reported here: opening the file in it then fails, and
    // the check after the flush tells.
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    // The flush pushes out what the stream still buffers, and the stream's state also carries a
    // failed open or write. Leaving this to the destructor would lose the failure.
    if (!file.flush())
    {
        *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// Parses before it writes, so a source with a mistake leaves neither a compiled nor a readable
// file. The readable copy comes last, and a null sources folder skips it and still counts as
// success.
bool WriteConfig(const TrackConfigFile& config, const std::string& data, const char* sources, std::string* error)
{
    std::vector<ConfigSourceEntry> entries;
    if (!ConfigSource_Parse(config.source, &entries, error))
    {
        *error = config.name + ":" + *error;
        return false;
    }
    char cache[64];
    // The name made here is relative to the data folder, so Below has to put the folder in front
    // before anything is opened.
    Cache_PathForName(cache, sizeof cache, config.name.c_str(), 0, "%s", "cfb");
    const fs::path path = Below(data, cache);
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    if (!ConfigSource_Write(entries, path.string().c_str()))
    {
        *error = "cannot write " + path.string();
        return false;
    }
    return !sources || WriteText(Below(sources, config.name), config.source, error);
}
} // namespace

// Writes the objects and bitmaps, then the scenes, then the configurations. The first failure ends
// the run with 1 and leaves the files written before it in place. The meshes are made first
// because the map scenes and the configurations are both made from the list of objects.
int main(int argc, char** argv)
{
    const char* source = nullptr;
    const char* data = nullptr;
    const char* sources = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        // An option that comes last has no value, so it falls through to the final branch and gets
        // the usage text, as a second description name does.
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))
            return std::fputs(kUsage, stdout), 0;
        if (!std::strcmp(argv[i], "--data") && hasValue)
            data = argv[++i];
        else if (!std::strcmp(argv[i], "--sources") && hasValue)
            sources = argv[++i];
        else if (argv[i][0] != '-' && !source)
            source = argv[i];
        else
            return std::fputs(kUsage, stderr), 2;
    }
    if (!source || !data)
        return std::fputs(kUsage, stderr), 2;

    std::ifstream in(source, std::ios::binary);
    if (!in)
        return Fail(std::string("cannot read ") + source);
    std::ostringstream text;
    text << in.rdbuf();
    TrackDesc desc;
    TrackModel model;
    std::string error;
    // Errors of the line builder start with a line number, so with the file name in front they
    // read "track.txt:12: this corner does not turn". The model is built only from a text that
    // parsed.
    if (!TrackText_Parse(text.str(), &desc, &error) || !TrackModel_Build(desc, &model, &error))
        return Fail(std::string(source) + ":" + error);

    std::vector<TrackObject> objects;
    std::vector<BitmapDesc> bitmaps;
    TrackMesh_Build(model, &objects, &bitmaps);
    // The first level names the folder that its variants share: objects, bitmaps and the HUD map
    // are written there once. At least one level must exist here.
    const std::string& ground = desc.levels[0].name;
    const std::string folder = "Levels\\" + ground + "\\";
    for (const TrackObject& o : objects)
    {
        const fs::path path = Below(data, folder + o.name + ".lwo");
        std::error_code ignored;
        fs::create_directories(path.parent_path(), ignored);
        if (!LwoWrite_File(o.object, path.string(), &error))
            return Fail(o.name + ": " + error);
    }
    for (const BitmapDesc& b : bitmaps)
        if (!WriteText(Below(data, folder + b.name), Bitmap_Bytes(b), &error))
            return Fail(error);

    // A level with one variant makes four passes, and so four map scenes and four fly-over scenes.
    for (const TrackLevelDesc& level : desc.levels)
        for (bool reverse : {false, true})
        {
            LwsScene map;
            if (!TrackNodes_Map(model, objects, level.name, reverse, &map, &error))
                return Fail(std::string(source) + ":" + error);
            if (!WriteText(Below(data, TrackConfig_MapName(level.name, reverse)), LwsWrite_Text(map), &error) ||
                !WriteText(Below(data, TrackConfig_GridName(level.name, reverse)),
                           LwsWrite_Text(TrackNodes_FlyOver(model, reverse)), &error))
                return Fail(error);
        }
    if (!WriteText(Below(data, TrackConfig_HudMapName(ground)), LwsWrite_Text(TrackNodes_HudMap(model)), &error))
        return Fail(error);

    for (const TrackConfigFile& config : TrackConfig_Files(desc, objects))
        if (!WriteConfig(config, data, sources, &error))
            return Fail(error);
    return 0;
}
