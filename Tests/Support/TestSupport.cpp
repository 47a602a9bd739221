/*
 * Gives tests a controlled process environment: scoped objects change the working folder, a
 * variable or a temporary folder and undo it when destroyed, so nested ones must end in reverse
 * order. RunProgram starts a child and collects its output through two pipes, and MakeMovie builds
 * on it to run ffmpeg. The manual clock keeps its time in one global shared by the whole process,
 * because the clock source is a plain function without a context argument.
 */
#include "Support/TestSupport.h"

#include "Platform/System/Clock.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace test
{
TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kiln-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // Errors are swallowed because an exception leaving a destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedWorkingDir::ScopedWorkingDir(const std::string& path) : previous_(std::filesystem::current_path().string())
{
    std::filesystem::current_path(path);
}

ScopedWorkingDir::~ScopedWorkingDir()
{
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name)
{
    // The old value is copied before Set runs, since changing the environment can invalidate
    // getenv's pointer. The flag tells a variable that was unset from one that was empty.
    const char* previous = std::getenv(name);
    hadPrevious_ = previous != nullptr;
    if (previous)
        previous_ = previous;
    Set(value);
}

ScopedEnv::~ScopedEnv()
{
    Set(hadPrevious_ ? previous_.c_str() : nullptr);
}

void ScopedEnv::Set(const char* value)
{
    if (value)
        setenv(name_.c_str(), value, 1);
    else
        unsetenv(name_.c_str());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    const std::filesystem::path target(path);
    // A bare file name has an empty parent, and create_directories would fail on that.
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Both outputs are drained in one loop, so the child can't stall on a full pipe while the other is
// being read. A program that could not be started, or that a signal ended, gives exit code -1.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment, const std::string& workingDir,
                         int timeoutSeconds, int stopAfterSeconds)
{
    ProcessResult result;
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps the child from inheriting these descriptors; the copies dup2 makes at 1
    // and 2 stay open in it.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        return result;

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    for (const std::string& setting : environment)
    {
        // The name keeps its equals sign, so HOME=/x replaces HOME=... but leaves HOMEPAGE=...
        // alone. A later setting replaces an earlier one of the same name.
        const std::string name = setting.substr(0, setting.find('=') + 1);
        for (auto it = env.begin(); it != env.end();)
            it = it->rfind(name, 0) == 0 ? env.erase(it) : it + 1;
        env.push_back(setting);
    }
    // These pointers reach into the strings of env, which must not change until the spawn is done.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    if (!workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or the reads below would never see the end of the
    // output.
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0)
    {
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }

    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (open > 0)
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Only whole seconds are compared. With a start at 100.9 and a limit of 60, the kill comes
        // once the clock reads 161, about 60.1 seconds later.
        if (now.tv_sec - start.tv_sec > timeoutSeconds)
        {
            kill(pid, SIGKILL);
            break;
        }
        if (stopAfterSeconds > 0 && now.tv_sec - start.tv_sec >= stopAfterSeconds)
        {
            kill(pid, SIGTERM);
            // Zero marks the request as sent, so SIGTERM goes out once; the loop then reads on
            // until the pipes close or the time limit strikes.
            stopAfterSeconds = 0;
        }
        // The 200 ms wait brings the loop back to the time checks even when the child prints
        // nothing.
        if (poll(fds, 2, 200) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i)
        {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0)
                sinks[i]->append(buffer, static_cast<size_t>(n));
            else
            {
                close(fds[i].fd);
                // poll skips negative descriptors, so a finished pipe drops out while the other is
                // still read.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& fd : fds)
        if (fd.fd >= 0)
            close(fd.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

namespace
{
std::atomic<uint32_t> g_manualMs{0};

uint32_t ManualSource()
{
    return g_manualMs.load();
}
} // namespace

void ManualClock_Install(uint32_t startMs)
{
    // The time is set before the source is switched, so the first reading is already startMs.
    g_manualMs = startMs;
    Clock_SetSource(ManualSource);
}

void ManualClock_Advance(uint32_t ms)
{
    // Unsigned arithmetic wraps: 0xFFFFFFF0 advanced by 0x20 reads 0x10, which lets tests cross
    // the overflow.
    g_manualMs += ms;
}

void ManualClock_Remove()
{
    Clock_SetSource(nullptr);
}
namespace
{
// Returns the first executable match in PATH order, or an empty string. RunProgram needs this
// because posix_spawn does not search PATH.
std::string FindOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The comparison includes the end so that a trailing colon counts: "/bin:" gives "/bin" and
    // then an empty entry, which stands for the current folder.
    while (start <= folders.size())
    {
        const size_t end = folders.find(':', start);
        const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}
} // namespace

bool MakeMovie(const std::string& path, double seconds, bool picture, bool sound)
{
    const std::string ffmpeg = FindOnPath("ffmpeg");
    if (ffmpeg.empty() || (!picture && !sound))
        return false;
    const std::string duration = std::to_string(seconds);
    // ffmpeg applies options to the next file named, so the inputs come first and the codec
    // options follow them, ahead of the output path. With -y it overwrites without asking.
    std::vector<std::string> args = {"-loglevel", "error", "-y"};
    if (picture)
        args.insert(args.end(), {"-f", "lavfi", "-i", "color=c=red:s=160x120:r=25:d=" + duration});
    if (sound)
        args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + duration});
    if (picture)
        args.insert(args.end(), {"-c:v", "mpeg1video", "-b:v", "400k"});
    if (sound)
        args.insert(args.end(), {"-c:a", "mp2", "-b:a", "128k"});
    args.insert(args.end(), {"-f", "mpeg", path});
    const ProcessResult result = RunProgram(ffmpeg, args, {}, "", 60);
    return result.exitCode == 0 && access(path.c_str(), R_OK) == 0;
}
} // namespace test
