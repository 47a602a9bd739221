// A working folder with a data folder for the fuzz targets, made once per run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fuzz
{
inline void EnterWorkingFolder()
{
    static char folder[] = "/tmp/kiln-fuzz-XXXXXX";
    static bool entered = false;
    if (entered)
        return;
    if (!mkdtemp(folder) || chdir(folder) != 0 || mkdir("DATA", 0777) != 0)
        std::abort();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    entered = true;
}

// Writes the input as a file of the working folder.
inline void WriteInput(const char* path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path, "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
}
} // namespace fuzz
