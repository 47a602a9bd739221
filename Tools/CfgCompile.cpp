// kiln-cfgc: compiles a readable configuration source into a "cfb" file.
#include "Engine/FileSys.h"
#include "Tools/ConfigSource.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
const char* const kUsage =
    "usage: kiln-cfgc SOURCE --name NAME --data DIR\n"
    "       kiln-cfgc SOURCE -o FILE\n"
    "\n"
    "Compiles a readable configuration source into the compiled form the engine\n"
    "reads. With --name and --data the file goes where the engine looks for the\n"
    "configuration it loads under NAME (for example 'Configs\\GameData.cfg'):\n"
    "DIR/[Cache]/XX/XXXXXXXX.cfb, from the hash of NAME. With -o it goes to FILE.\n"
    "\n"
    "Source lines:\n"
    "  Key = value      the value runs to a # comment and is trimmed;\n"
    "                   \"a quoted value\" keeps its spaces and #\n"
    "  Name {           opens a block (its entry has the value \"{\")\n"
    "  }                closes it\n"
    "  # comment        blank lines and comments are ignored\n";

int Usage(FILE* out, int code)
{
    std::fputs(kUsage, out);
    return code;
}
} // namespace

int main(int argc, char** argv)
{
    const char* source = nullptr;
    const char* name = nullptr;
    const char* data = nullptr;
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))
            return Usage(stdout, 0);
        if (!std::strcmp(argv[i], "--name") && hasValue)
            name = argv[++i];
        else if (!std::strcmp(argv[i], "--data") && hasValue)
            data = argv[++i];
        else if (!std::strcmp(argv[i], "-o") && hasValue)
            output = argv[++i];
        else if (argv[i][0] != '-' && !source)
            source = argv[i];
        else
            return Usage(stderr, 2);
    }
    if (!source || (output ? name || data : !name || !data))
        return Usage(stderr, 2);

    std::string path;
    if (output)
    {
        path = output;
    }
    else
    {
        char cachePath[64];
        Cache_PathForName(cachePath, sizeof cachePath, name, 0, "cfb");
        std::string relative = cachePath;
        for (char& c : relative)
            c = c == '\\' ? '/' : c;
        path = std::string(data) + "/" + relative;
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    }
    std::string error;
    if (!ConfigSource_Compile(source, path.c_str(), &error))
    {
        std::fprintf(stderr, "kiln-cfgc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
