#include "Platform/Window/Instance.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
std::string LockPath(const char* name)
{
    if (const char* path = std::getenv("KILN_INSTANCE_LOCK"); path && *path)
        return path;
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (!folder || !*folder)
        folder = std::getenv("TMPDIR");
    if (!folder || !*folder)
        folder = "/tmp";
    std::string file = name ? name : "";
    for (char& c : file)
        if (c == '/')
            c = '_';
    return std::string(folder) + "/" + file + ".lock";
}
} // namespace

int Instance_ClaimMutex(const char* name)
{
    const std::string path = LockPath(name);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return 1; // no place for a lock: do not stop the game over it
    int result;
    do
        result = flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0)
    {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? 0 : 1;
    }
    // The descriptor stays open, holding the lock until the process ends.
    return 1;
}
