/*
 * Reads the shared command line, works out where the result goes and runs the tool's compile
 * function once. The path comes straight from -o, or from the cache path of the name placed under
 * the data folder. The exit code is 0 for success or help, 1 when compiling fails and 2 for a
 * wrong command line.
 */
#include "Tools/CacheTool.h"

#include "Engine/Data/FileSys.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

int CacheTool_Run(int argc, char** argv, const char* tool, const char* usage, const char* extension,
                  CacheToolCompileFn compile)
{
    const char* source = nullptr;
    const char* name = nullptr;
    const char* data = nullptr;
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))
            return std::fputs(usage, stdout), 0;
        if (!std::strcmp(argv[i], "--name") && hasValue)
            name = argv[++i];
        else if (!std::strcmp(argv[i], "--data") && hasValue)
            data = argv[++i];
        else if (!std::strcmp(argv[i], "-o") && hasValue)
            output = argv[++i];
        else if (argv[i][0] != '-' && !source)
            source = argv[i];
        else
            return std::fputs(usage, stderr), 2;
    }
    // -o excludes both --name and --data; without it both are needed.
    if (!source || (output ? name || data : !name || !data))
        return std::fputs(usage, stderr), 2;

    std::string path;
    if (output)
        path = output;
    else
    {
        char cachePath[64];
        Cache_PathForName(cachePath, sizeof cachePath, name, 0, "%s", extension);
        std::string relative = cachePath;
        // The cache path may hold backslashes, which wouldn't part folders here.
        for (char& c : relative)
            c = c == '\\' ? '/' : c;
        path = std::string(data) + "/" + relative;
        // A failure here is left to show when the compile function cannot write its file.
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    }
    std::string error;
    if (!compile(source, path.c_str(), &error))
    {
        std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
        return 1;
    }
    return 0;
}
