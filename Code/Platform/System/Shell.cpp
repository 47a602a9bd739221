/*
 * Checks a web address and hands it to the desktop's opener. Shell_OpenAddress refuses what
 * Shell_IsWebAddress rejects, then calls the replacement in g_opener, or RunOpener when none is
 * set.
 */
#include "Platform/System/Shell.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
ShellOpenFn g_opener = nullptr;

// Starts "xdg-open ADDRESS" detached (its parent ends at once, so nothing
// waits for the browser) and reports whether the program could be run: a
// close-on-exec pipe stays silent when the exec succeeds.
int RunOpener(const char* address)
{
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return 0;
    const pid_t child = fork();
    // The middle child forks again and ends, so the waitpid below returns at once and leaves no
    // zombie.
    if (child == 0)
    {
        close(report[0]);
        if (fork() == 0)
        {
            setsid();
            char program[] = "xdg-open";
            char* const argv[] = {program, const_cast<char*>(address), nullptr};
            execvp(program, argv);
            // Reached only when execvp failed; the errno bytes tell the parent.
            const int error = errno;
            (void)!write(report[1], &error, sizeof error);
        }
        // _exit skips the exit handlers and stdio flushing inherited from the parent.
        _exit(0);
    }
    // With this end left open, the read below would never see end of file.
    close(report[1]);
    int status = 0;
    if (child > 0)
        while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR)
    {
    }
    close(report[0]);
    return child > 0 && got == 0;
}
} // namespace

int Shell_IsWebAddress(const char* address)
{
    if (!address)
        return 0;
    size_t scheme = 0;
    if (strncasecmp(address, "http://", 7) == 0)
        scheme = 7;
    else if (strncasecmp(address, "https://", 8) == 0)
        scheme = 8;
    if (!scheme || !address[scheme])
        return 0;
    for (const char* p = address; *p; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= ' ' || c >= 0x7F)
            return 0;
    }
    return 1;
}

int Shell_OpenAddress(HWND owner, const char* address)
{
    (void)owner;
    if (!Shell_IsWebAddress(address))
        return 0;
    return g_opener ? g_opener(address) : RunOpener(address);
}

void Shell_SetOpener(ShellOpenFn fn)
{
    g_opener = fn;
}
