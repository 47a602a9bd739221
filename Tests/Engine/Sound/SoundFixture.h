// A working folder "game" with DATA and Streams inside a temporary folder,
// and the sound system on a mixer that the test pulls itself, one game frame
// at a time.
#pragma once

#include "Engine/Data/FileSys.h"
#include "Engine/Sound/Sound.h"
#include "Platform/Audio/Audio.h"
#include "Support/TestSupport.h"
#include "WaveBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace test
{
constexpr uint32_t kFrameSamples = 735; // 1/60 s at 44.1 kHz

class SoundFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir_ / "game/DATA");
        std::filesystem::create_directories(dir_ / "game/Streams");
        cwd_ = std::make_unique<ScopedWorkingDir>(dir_ / "game");
        FileSys_Init();
        Audio_SetPulledByCaller(1);
        Sound_Init();
    }

    void TearDown() override
    {
        Sound_Shutdown();
        Audio_SetPulledByCaller(0);
        FileSys_Shutdown();
        cwd_.reset();
    }

    // A file under the working folder ("../" for its parent); "/" separates folders.
    static void Write(const std::string& path, const Bytes& bytes)
    {
        WriteFile(path, std::string(bytes.begin(), bytes.end()));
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
    std::unique_ptr<ScopedWorkingDir> cwd_;
};
} // namespace test
