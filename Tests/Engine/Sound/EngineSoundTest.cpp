// The engine starts, updates and shuts down sound lists, sound and music.
#include "Engine/Core/Process.h"
#include "Engine/Sound/Music.h"
#include "Engine/Sound/SoundInternal.h"
#include "Engine/Sound/SoundList.h"
#include "Scene/SceneFixture.h"
#include "Support/TestSupport.h"
#include "WaveBytes.h"

#include <filesystem>
#include <memory>

namespace
{
// Does no work and hands back the process it was given.
Process* Stay(Process* p, float)
{
    return p;
}

// Writes silence. A stereo 16-bit frame takes 4 bytes, so 100 frames make 400 bytes of data.
void WriteWave(const std::string& path, uint32_t frames)
{
    const test::Bytes bytes =
        test::WaveFileBytes(test::PcmFormat(2, 44100), test::Bytes(frames * 4, 0));
    test::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

class EngineSound : public test::SceneTest
{
protected:
    // The files, the working folder and the pulled mixer must be in place before the base class
    // starts the engine.
    void SetUp() override
    {
        std::filesystem::create_directories(dir_ / "DATA");
        WriteWave(dir_ / "DATA/Sounds/Click.wav", 100);
        WriteWave(dir_ / "Streams/Song.wav", 44100);
        cwd_ = std::make_unique<test::ScopedWorkingDir>(dir_.Path());
        Audio_SetPulledByCaller(1);
        SceneTest::SetUp();
    }

    void TearDown() override
    {
        SceneTest::TearDown();
        Audio_SetPulledByCaller(0);
        cwd_.reset();
    }

    test::TempDir dir_;
    // Declared after dir_ so that it is destroyed first, should TearDown not have reset it.
    std::unique_ptr<test::ScopedWorkingDir> cwd_;
};

TEST_F(EngineSound, FrameReleasesFinishedSounds)
{
    uint32_t group = 0;
    ASSERT_NE(SoundList_Add("Sounds\\Click.wav", "Click", 0, &group), 0u);
    MusicStream* song = Music_Load("Song", 1);
    ASSERT_NE(song, nullptr);
    Music_Play(song);
    SoundList_PlayByName("Click", group, 0, 1.0f, 0, 0.0f, nullptr);
    // The three voices are the loaded click, the song and the instance that the play made of the
    // click.
    EXPECT_EQ(Pool_GetCount(Sound_GetModule().voices), 3);

    Process_SetUpdate(Process_Create(), Stay);
    int16_t out[2 * 200];
    // 200 frames run past the click's 100 but cover under 5 ms of the one-second song, so the
    // update finds just the click finished.
    Audio_Mix(out, 200);
    Engine_Update();
    EXPECT_EQ(Pool_GetCount(Sound_GetModule().voices), 2); // the click's instance has gone
    EXPECT_GT(Music_GetPositionMs(song), 0);
    // Shut-down frees the song, the list's sound and the pools.
}
} // namespace
