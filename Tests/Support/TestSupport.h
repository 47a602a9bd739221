// Helpers shared by the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test
{
// A folder of its own under the system's temporary folder, removed with the object.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Makes the folder the working folder for the object's life.
class ScopedWorkingDir
{
public:
    explicit ScopedWorkingDir(const std::string& path);
    ~ScopedWorkingDir();
    ScopedWorkingDir(const ScopedWorkingDir&) = delete;
    ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

private:
    std::string previous_;
};

// Sets an environment variable for the object's life (unset when value is null).
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    void Set(const char* value);
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string previous_;
    bool hadPrevious_;
};

// Whole files as bytes; WriteFile makes the missing folders of the path.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

struct ProcessResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program with extra environment settings (NAME=VALUE) in a working
// folder and waits for it, at most timeoutSeconds. With stopAfterSeconds the
// program is asked to end (SIGTERM, as the system asks) once that time has
// passed, for a program that would otherwise wait for a player.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment, const std::string& workingDir,
                         int timeoutSeconds = 60, int stopAfterSeconds = 0);

// Writes an MPEG-1 movie of that many seconds with the ffmpeg tool: a red
// picture at 25 frames a second and, or, a 440 Hz tone. True when written.
bool MakeMovie(const std::string& path, double seconds, bool picture, bool sound);

// A clock the tests set by hand.
void ManualClock_Install(uint32_t startMs);
void ManualClock_Advance(uint32_t ms);
void ManualClock_Remove();
} // namespace test
