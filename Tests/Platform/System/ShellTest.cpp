/*
 * Checks which addresses are handed to the system's opener and in what form. The first test
 * records the addresses instead of starting anything, while the second starts a real process and
 * reads back the arguments it got.
 */
#include "Platform/System/Shell.h"
#include "Support/OpenedAddresses.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The working directory matters here: a relative name created by a command inside an address would
// land in dir, where the second test looks for it.
class ShellTest : public ::testing::Test
{
protected:
    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};
};

TEST_F(ShellTest, OnlyWebAddressesReachTheOpener)
{
    struct Case
    {
        const char* address;
        int opened;
    };
    // The scheme may be in any case but must come first and have something after it. Spaces,
    // control characters and bytes above 0x7e are refused anywhere in the address.
    const Case cases[] = {
        {"https://example.org/extras?x=1&y=2", 1},
        {"http://example.org", 1},
        {"HTTPS://EXAMPLE.ORG/", 1},
        {"https://", 0},
        {"file:///etc/passwd", 0},
        {"javascript:alert(1)", 0},
        {"-x https://example.org", 0},
        {"--help", 0},
        {"https://example.org/a b", 0},
        {"https://example.org/\nrm", 0},
        {"https://example.org/\t", 0},
        {"https://example.org/\x7f", 0},
        {"https://example.org/\xc3\xa9", 0},
        {"ftp://example.org", 0},
        {"", 0},
    };
    test::OpenedAddresses opened;
    for (const Case& c : cases)
    {
        // Without this, an address from an earlier case would still be in the list compared below.
        opened.Clear();
        EXPECT_EQ(Shell_IsWebAddress(c.address), c.opened) << c.address;
        EXPECT_EQ(Shell_OpenAddress(nullptr, c.address), c.opened) << c.address;
        EXPECT_EQ(opened.Get(), c.opened ? std::vector<std::string>{c.address} : std::vector<std::string>{}) << c.address;
    }
    EXPECT_EQ(Shell_OpenAddress(nullptr, nullptr), 0);
}

// The real opener, a stand-in "xdg-open" first on the path: the address
// arrives as its one argument, and what a shell would run stays text.
TEST_F(ShellTest, TheOpenerGetsTheAddressAsItsOneArgument)
{
    const std::string bin = dir / "bin";
    std::filesystem::create_directories(bin);
    // The script writes to args.part and then renames it, so the waiting loop never finds args
    // half written.
    test::WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + (dir / "args.part") +
                                           "\"\nmv \"" + (dir / "args.part") + "\" \"" + (dir / "args") + "\"\n");
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    // The usual folders stay on the path because the script itself needs mv.
    test::ScopedEnv path("PATH", (bin + ":/usr/bin:/bin").c_str());

    // ${IFS} stands in for the spaces, which the address check would refuse.
    const std::string address = "https://example.org/?q=$(touch${IFS}made);touch${IFS}made2`touch${IFS}made3`";
    ASSERT_EQ(Shell_OpenAddress(nullptr, address.c_str()), 1);
    // The call does not wait for the opener to finish, so its output is polled for, with an upper
    // bound.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(dir / "args") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(test::ReadFile(dir / "args"), "1\n" + address + "\n");
    for (const char* made : {"made", "made2", "made3"})
        EXPECT_FALSE(std::filesystem::exists(dir / made)) << made;

    // No opener on the path: nothing was started.
    test::ScopedEnv empty("PATH", (dir / "none").c_str());
    EXPECT_EQ(Shell_OpenAddress(nullptr, "https://example.org"), 0);
}
} // namespace
