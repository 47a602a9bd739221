// Wave files read back for the sound tests, and the measures they check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test
{
struct Wave
{
    bool ok = false;
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint16_t bits = 0;
    std::vector<double> samples; // interleaved, -1 to 1

    size_t Frames() const { return channels ? samples.size() / channels : 0; }
    double Seconds() const { return rate ? double(Frames()) / rate : 0; }
};

// Through the engine's own wave reader.
Wave ReadWave(const std::string& path);
Wave DecodeWave(const std::string& bytes);

double Peak(const std::vector<double>& x);
double RmsDb(const std::vector<double>& x);
double Mean(const std::vector<double>& x);
// The largest step between neighbours inside a loop, and the step from its
// last sample back to its first.
double LargestStep(const std::vector<double>& x);
double JoinStep(const std::vector<double>& x);
// The same for the change of slope (the second difference).
double LargestBend(const std::vector<double>& x);
double JoinBend(const std::vector<double>& x);
// Pearson correlation of two sounds over their common length.
double Correlation(const std::vector<double>& a, const std::vector<double>& b);

// The non-comment lines of a source file.
std::vector<std::string> SourceLines(const std::string& path);
} // namespace test
