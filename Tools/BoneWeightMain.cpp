// kiln-bwl: writes the bone weights of a LightWave object's weight maps as a "bwl" file.
#include "Tools/BoneWeights.h"
#include "Tools/CacheTool.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>

namespace
{
const char* const kUsage =
    "usage: kiln-bwl OBJECT.lwo --maps MAP[,MAP...] --name NAME --data DIR\n"
    "       kiln-bwl OBJECT.lwo --maps MAP[,MAP...] -o FILE\n"
    "\n"
    "Writes the bone weights of a LightWave object for the engine's skinned\n"
    "meshes: for each vertex of the mesh built from the object (three a\n"
    "triangle, the triangles ordered by surface), one weight a bone, taken from\n"
    "the bones' weight maps, named by --maps in the order the object's bones are\n"
    "added in its scene.\n"
    "With --name and --data the file goes where the engine looks for the weights\n"
    "of the object it loads under NAME (for example 'Objects\\Samples\\Arm'):\n"
    "DIR/[Cache]/XX/XXXXXXXX.bwl, from the hash of NAME.lwo. With -o it goes to FILE.\n";

// Held globally because CacheToolCompileFn is a plain function pointer with no argument for the
// maps. main fills it before CacheTool_Run calls Write.
std::vector<std::string> g_maps;

bool Write(const char* source, const char* output, std::string* error)
{
    return BoneWeights_WriteFile(source, g_maps, output, error);
}

// Empty names are kept, so "a,,b" gives three names and "" gives one empty name; main refuses such
// lists.
std::vector<std::string> Split(const std::string& list)
{
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1)
        names.push_back(list.substr(start, comma - start));
    names.push_back(list.substr(start));
    return names;
}
} // namespace

int main(int argc, char** argv)
{
    // --maps is this tool's own; --name gains the ".lwo" the engine's weights are named by.
    std::vector<std::string> kept;
    // Starts at 0 to keep the program name in front, since CacheTool_Run begins reading at index
    // 1.
    for (int i = 0; i < argc; ++i)
    {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--maps") && hasValue)
            g_maps = Split(argv[++i]);
        else if (!std::strcmp(argv[i], "--name") && hasValue)
        {
            std::string name = argv[++i];
            // The length test keeps the pointer from starting before the text. "Arm" becomes
            // "Arm.lwo", while "Arm.LWO" stays as it is.
            if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".lwo") != 0)
                name += ".lwo";
            kept.push_back("--name");
            kept.push_back(name);
        }
        else
            kept.push_back(argv[i]);
    }
    // A plain --help has no maps, so it must skip the check below and reach CacheTool_Run, which
    // prints the usage and returns 0.
    bool help = false;
    for (const std::string& arg : kept)
        help |= arg == "--help" || arg == "-h";
    if (!help && (g_maps.empty() || std::find(g_maps.begin(), g_maps.end(), "") != g_maps.end()))
        return std::fputs(kUsage, stderr), 2;
    // These pointers lead into the strings of kept, which must not change or go away until
    // CacheTool_Run returns.
    std::vector<char*> args;
    for (std::string& arg : kept)
        args.push_back(arg.data());
    return CacheTool_Run(int(args.size()), args.data(), "kiln-bwl", kUsage, "bwl", Write);
}
