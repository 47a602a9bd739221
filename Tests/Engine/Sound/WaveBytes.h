// Builds the bytes of wave files for the sound tests.
#pragma once

#include "Platform/Audio/Audio.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace test
{
typedef std::vector<uint8_t> Bytes;

inline void Put32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void Put16(Bytes& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// A chunk with its id, its size (the body's, unless another is declared), its
// body and the pad byte of an odd size.
inline Bytes Chunk(const char* id, const Bytes& body, int64_t declaredSize = -1)
{
    Bytes out(id, id + 4);
    Put32(out, declaredSize < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(declaredSize));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1)
        out.push_back(0);
    return out;
}

inline Bytes Riff(const Bytes& body, int64_t declaredSize = -1)
{
    Bytes wave = {'W', 'A', 'V', 'E'};
    wave.insert(wave.end(), body.begin(), body.end());
    Bytes out = Chunk("RIFF", wave, declaredSize);
    return out;
}

inline AudioFormat PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits = 16)
{
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    return AudioFormat{kAudioFormatPcm, channels, rate, rate * align, align, bits};
}

// The 16 bytes of a format, then extra bytes of the chunk.
inline Bytes FormatBody(const AudioFormat& f, const Bytes& extra = {})
{
    Bytes out;
    Put16(out, f.formatTag);
    Put16(out, f.channels);
    Put32(out, f.samplesPerSec);
    Put32(out, f.avgBytesPerSec);
    Put16(out, f.blockAlign);
    Put16(out, f.bitsPerSample);
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

inline Bytes Samples(const std::vector<int16_t>& samples)
{
    Bytes out(samples.size() * 2);
    std::memcpy(out.data(), samples.data(), out.size());
    return out;
}

// A plain wave file: "fmt " then "data".
inline Bytes WaveFileBytes(const AudioFormat& f, const Bytes& data)
{
    Bytes body = Chunk("fmt ", FormatBody(f));
    const Bytes dataChunk = Chunk("data", data);
    body.insert(body.end(), dataChunk.begin(), dataChunk.end());
    return Riff(body);
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
} // namespace test
