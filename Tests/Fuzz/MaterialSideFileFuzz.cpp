// A mesh stream's material side file of any bytes, read for its first line.
#include "Engine/Data/FileSys.h"
#include "FuzzSupport.h"
#include "Scene/Mesh/Mesh.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string file;
    // The path doubles as the set-up flag: it is empty only until the first input has been
    // handled.
    if (file.empty())
    {
        fuzz::EnterWorkingFolder();
        FileSys_Init();
        Cache_Init(6);
        char path[260];
        Cache_PathForName(path, sizeof path, "Objects\\Fuzzed", 0, "M07");
        file = std::string("DATA/") + path;
        std::replace(file.begin(), file.end(), '\\', '/');
    }
    fuzz::WriteInput(file.c_str(), data, size);
    char line[260];
    // A non-zero fill means a terminator found below was written by the reader, not left over in
    // the buffer.
    std::memset(line, 0x55, sizeof line);
    const int read = Mesh_ReadMaterialLine("Objects\\Fuzzed", 7, line);
    const size_t length = strnlen(line, sizeof line);
    // The return value must be non-zero exactly when the line has text, and the text must not end
    // in a newline.
    if (length >= sizeof line || (read != 0) != (length > 0) || (length > 0 && line[length - 1] == '\n'))
        std::abort();
    return 0;
}
