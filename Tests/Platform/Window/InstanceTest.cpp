/*
 * Checks that one process at a time can hold the instance lock, and where its file is put.
 */
#include "Platform/Window/Instance.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
TEST(Instance, SecondClaimFailsWhileTheFirstHolds)
{
    test::TempDir dir;
    const std::string lock = dir / "kiln.lock";
    test::ScopedEnv lockName("KILN_INSTANCE_LOCK", lock.c_str());
    EXPECT_EQ(Instance_ClaimMutex("Zolt Mutex"), 1);
    EXPECT_TRUE(std::filesystem::exists(lock));

    // The second claim comes from another process. The child reports its answer as its exit status
    // and leaves through _exit, so it does not run the parent's cleanup, such as removing the
    // folder.
    const pid_t child = fork();
    if (child == 0)
        _exit(Instance_ClaimMutex("Zolt Mutex"));
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Instance, LockFileIsNamedAfterTheMutex)
{
    test::TempDir dir;
    // With no explicit lock path, the name comes from the mutex and the runtime folder.
    test::ScopedEnv lockName("KILN_INSTANCE_LOCK", nullptr);
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path().c_str());
    EXPECT_EQ(Instance_ClaimMutex("Zolt Mutex"), 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "Zolt Mutex.lock"));
}
} // namespace
