/*
 * Decodes a wave file into samples and measures them, so that sound tests can compare numbers.
 * ReadWave loads the bytes and DecodeWave walks their chunks with the engine's reader. The
 * measures share no state; the two join measures treat the samples as a loop, so JoinStep needs at
 * least one sample and JoinBend two.
 */
#include "SoundWaves.h"

#include "Engine/Sound/Wave.h"
#include "Support/TestSupport.h"
#include "Tools/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace test
{
Wave DecodeWave(const std::string& bytes)
{
    Wave wave;
    AudioFormat format{};
    WaveChunk riff{}, data{};
    WaveFile* file = Wave_OpenMemory(bytes.data(), bytes.size(), &format, &riff);
    if (!file)
        return wave;
    std::vector<uint8_t> raw;
    uint32_t read = 0;
    // Only 16-bit PCM is read. Other formats leave ok false, though rate, channels and bits are
    // still filled in below.
    if (format.formatTag == 1 && format.bitsPerSample == 16 && Wave_FindData(file, &riff, &data))
    {
        raw.resize(data.size);
        wave.ok = data.size > 0 && Wave_Read(file, &data, data.size, raw.data(), &read) == 1;
    }
    Wave_Close(file);
    wave.rate = format.samplesPerSec;
    wave.channels = format.channels;
    wave.bits = format.bitsPerSample;
    // Samples are little-endian pairs: bytes 00 80 make 0x8000, which is -32768 and so -1.0. An
    // odd last byte is dropped.
    for (size_t i = 0; wave.ok && i + 1 < read; i += 2)
        wave.samples.push_back(int16_t(uint16_t(raw[i] | raw[i + 1] << 8)) / 32768.0);
    return wave;
}

Wave ReadWave(const std::string& path)
{
    return DecodeWave(ReadFile(path));
}

double Peak(const std::vector<double>& x)
{
    return Synth_Peak(x);
}

double RmsDb(const std::vector<double>& x)
{
    // The small term keeps silence finite, at -200 dB.
    return 20 * std::log10(Synth_Rms(x) + 1e-10);
}

double Mean(const std::vector<double>& x)
{
    double sum = 0;
    for (double v : x)
        sum += v;
    // An empty sound divides by 1 and gives 0.
    return sum / std::max<size_t>(1, x.size());
}

double LargestStep(const std::vector<double>& x)
{
    double largest = 0;
    for (size_t i = 1; i < x.size(); ++i)
        largest = std::max(largest, std::fabs(x[i] - x[i - 1]));
    return largest;
}

double JoinStep(const std::vector<double>& x)
{
    return std::fabs(x.front() - x.back());
}

double LargestBend(const std::vector<double>& x)
{
    double largest = 0;
    for (size_t i = 2; i < x.size(); ++i)
        largest = std::max(largest, std::fabs(x[i] - 2 * x[i - 1] + x[i - 2]));
    return largest;
}

double JoinBend(const std::vector<double>& x)
{
    const size_t n = x.size();
    // Two second differences cross the seam, one centred on the last-to-first join and one on the
    // first sample.
    return std::max(std::fabs(x[0] - 2 * x[n - 1] + x[n - 2]), std::fabs(x[1] - 2 * x[0] + x[n - 1]));
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    const size_t n = std::min(a.size(), b.size());
    double sa = 0, sb = 0, sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < n; ++i)
    {
        sa += a[i];
        sb += b[i];
        sab += a[i] * b[i];
        saa += a[i] * a[i];
        sbb += b[i] * b[i];
    }
    const double cov = sab - sa * sb / n, va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    // The common factor n cancels here, and the tiny term turns a constant sound's 0/0 into 0.
    return cov / std::sqrt(va * vb + 1e-30);
}

std::vector<std::string> SourceLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#' && line.find_first_not_of(" \t\r") != std::string::npos)
            lines.push_back(line);
    return lines;
}
} // namespace test
