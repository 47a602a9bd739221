/*
 * Opens the input as a wave file in memory and, if a data chunk is found, reads it in 4096-byte
 * blocks until a read fails or gives nothing.
 */
#include "Engine/Sound/Wave.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    AudioFormat format{};
    WaveChunk riff{};
    WaveFile* file = Wave_OpenMemory(bytes, size, &format, &riff);
    if (!file)
        return 0;
    WaveChunk data{};
    if (Wave_FindData(file, &riff, &data))
    {
        uint8_t block[4096];
        uint32_t read = 0;
        while (Wave_Read(file, &data, sizeof block, block, &read) && read > 0)
        {
        }
    }
    Wave_Close(file);
    return 0;
}
