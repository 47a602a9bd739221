// A working folder "game" with DATA and Streams inside a temporary folder,
// and the sound system on a mixer that the test pulls itself, one game frame
// at a time.
#pragma once

#include "Engine/Sound.h"
#include "Platform/Audio.h"
#include "Support/TestSupport.h"
#include "WaveBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace test
{
constexpr uint32_t kFrameSamples = 735; // 1/60 s at 44.1 kHz

class SoundFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::create_directories(dir_ / "game/DATA");
        std::filesystem::create_directories(dir_ / "game/Streams");
        std::filesystem::current_path(dir_ / "game");
        Audio_SetPulledByCaller(1);
        Sound_Init();
    }

    void TearDown() override
    {
        Sound_Shutdown();
        Audio_SetPulledByCaller(0);
        std::filesystem::current_path(previous_);
    }

    // A file under the working folder ("../" for its parent); "/" separates folders.
    void Write(const std::string& path, const Bytes& bytes)
    {
        const std::filesystem::path full = dir_ / ("game/" + path);
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
    }

    // Stereo 16-bit 44.1 kHz data whose left sample is the frame number
    // (wrapping at 16 bits) and whose right sample is its negative.
    static Bytes CountingData(uint32_t frames, int start = 0)
    {
        std::vector<int16_t> samples(2 * frames);
        for (uint32_t f = 0; f < frames; ++f)
        {
            samples[2 * f] = static_cast<int16_t>(f + start);
            samples[2 * f + 1] = static_cast<int16_t>(-static_cast<int16_t>(f + start));
        }
        return Samples(samples);
    }

    static Bytes CountingWave(uint32_t frames, int start = 0)
    {
        return WaveFileBytes(PcmFormat(2, 44100), CountingData(frames, start));
    }

    // Mixes frames of output and runs one sound update per 1/60 s.
    std::vector<int16_t> RunFrames(int frames)
    {
        std::vector<int16_t> out(2 * kFrameSamples * static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i)
        {
            Audio_Mix(out.data() + 2 * kFrameSamples * i, kFrameSamples);
            Sound_Update(1.0f / 60.0f);
        }
        return out;
    }

    TempDir dir_;
    std::filesystem::path previous_;
};
} // namespace test
