// The command line the compiling tools share: SOURCE --name NAME --data DIR
// puts the compiled file where the engine looks for NAME (its cache path with
// the tool's extension), SOURCE -o FILE anywhere.
#pragma once

#include <string>

typedef bool (*CacheToolCompileFn)(const char* source, const char* output, std::string* error);

int CacheTool_Run(int argc, char** argv, const char* tool, const char* usage, const char* extension,
                  CacheToolCompileFn compile);
