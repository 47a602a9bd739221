// A working folder with a data folder and the scene module started, for the
// scene and animation-set tests; scene texts and animation-set sources are
// written into it by hand.
#pragma once

#include "Engine/Core/Process.h"
#include "Engine/Data/FileSys.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"
#include "Support/TestSupport.h"
#include "Tools/AnimSetSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace test
{
class SceneFiles : public ::testing::Test
{
protected:
    TempDir dir;
    ScopedWorkingDir cwd{dir.Path()};

    void SetUp() override
    {
        std::filesystem::create_directory("DATA");
        FileSys_Init();
        Cache_Init(6);
        Node_InitPool();
        Scene_Init();
    }
    void TearDown() override
    {
        Scene_Shutdown();
        Node_DestroyAll();
        FileSys_Shutdown();
    }
    // Writes DATA/NAME.lws: the two header lines, then the body.
    void Write(const std::string& name, int version, const std::string& body)
    {
        WriteFile("DATA/" + name + ".lws", "LWSC\n" + std::to_string(version) + "\n" + body);
    }
    // Compiles the source into the file AnimSet_Load finds for the name.
    void WriteSet(const std::string& name, const std::string& source)
    {
        std::string bytes, error;
        ASSERT_TRUE(AnimSetSource_CompileText(source, &bytes, &error)) << error;
        WriteFile(CacheFile(name, "atf"), bytes);
    }
    // Where the cache file of that name and extension lies.
    static std::string CacheFile(const std::string& name, const char* extension)
    {
        char path[512];
        Cache_PathForName(path, sizeof path, name.c_str(), 0, "%s", extension);
        std::string out = std::string("DATA/") + path;
        for (char& c : out)
            if (c == '\\')
                c = '/';
        return out;
    }
};

// A process that stays current until it is ended, so that what reads the
// current process's frame time (the animation triggers) reads the test's.
class StayingProcess
{
public:
    void Start() { Process_SetUpdate(process_ = Process_Create(), Stay); }
    void End()
    {
        if (!process_)
            return;
        Process_SetUpdate(process_, Leave);
        Process_Update(0.0f);
        process_ = nullptr;
    }
    void SetFrameTime(float dt) { process_->frameTime = dt; }

private:
    static Process* Stay(Process* process, float) { return process; }
    static Process* Leave(Process*, float) { return nullptr; }
    Process* process_ = nullptr;
};

// Version-3 motion of one channel: "Channel c" with keys (value, time).
inline std::string Channel(int c, std::initializer_list<std::pair<float, float>> keys)
{
    std::string s = "Channel " + std::to_string(c) + "\n{ Envelope\n  " + std::to_string(keys.size()) + "\n";
    for (auto [value, time] : keys)
        s += "  Key " + std::to_string(value) + " " + std::to_string(time) + " 0 0 0 0 0 0 0\n";
    return s + "  Behaviors 1 1\n}\n";
}

// A version-3 motion block with the given channels; the last channel named closes it.
inline std::string Motion(const std::string& keyword, int channels, const std::string& body)
{
    return keyword + "\nNumChannels " + std::to_string(channels) + "\n" + body + "EndMotion\n";
}
} // namespace test
