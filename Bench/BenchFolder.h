// A fresh temporary working folder for the length of a benchmark, so that
// what the engine writes (cache folders, save files) stays out of the folder
// the benchmarks are run from. Removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench
{
class ScopedWorkingFolder
{
public:
    ScopedWorkingFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kiln-bench-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
        previous_ = std::filesystem::current_path();
        if (!path_.empty())
            std::filesystem::current_path(path_);
    }
    ~ScopedWorkingFolder()
    {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::filesystem::path previous_;
};
} // namespace bench
