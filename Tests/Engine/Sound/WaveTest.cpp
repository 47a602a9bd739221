/*
 * Builds wave files in memory as byte vectors and checks how the Wave functions open, search and
 * read them. Wave_OpenMemory fills in the format and the RIFF chunk; that RIFF chunk is then
 * handed to Wave_FindData, which fills in a data chunk for Wave_Read to draw from. Damage to the
 * RIFF header or the format chunk has to fail at opening, while missing or oversized data is
 * reported only by the search. The broken files come from the same chunk helpers, given a false
 * size or a shortened body.
 */
#include "Engine/Sound/Wave.h"
#include "WaveBytes.h"

#include <gtest/gtest.h>

namespace
{
using test::Bytes;
using test::Chunk;
using test::FormatBody;
using test::Join;
using test::PcmFormat;
using test::Riff;

const AudioFormat kStereo = PcmFormat(2, 44100);

// Byte i holds i, so a read that starts or resumes at the wrong offset shows up as a wrong value.
// Values would wrap after 256 bytes; the longest ramp here is 100.
Bytes Ramp(size_t n)
{
    Bytes out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(i);
    return out;
}

TEST(Wave, ReadsFormatAndDataInParts)
{
    const Bytes file = test::WaveFileBytes(kStereo, Ramp(100));
    AudioFormat format{};
    WaveChunk riff{};
    WaveFile* wave = Wave_OpenMemory(file.data(), file.size(), &format, &riff);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(format.formatTag, kAudioFormatPcm);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.samplesPerSec, 44100u);
    EXPECT_EQ(format.avgBytesPerSec, 176400u);
    EXPECT_EQ(format.blockAlign, 4);
    EXPECT_EQ(format.bitsPerSample, 16);
    // The RIFF size counts all that follows its own 8-byte header: 4 for the form type, 8 + 16 for
    // the format chunk and 8 for the data header make 36, then the 100 data bytes.
    EXPECT_EQ(riff.size, 36u + 100u);
    EXPECT_EQ(riff.formType, Wave_FourCc('W', 'A', 'V', 'E'));

    WaveChunk data{};
    ASSERT_EQ(Wave_FindData(wave, &riff, &data), 1);
    EXPECT_EQ(data.size, 100u);
    uint8_t into[100] = {};
    uint32_t read = 0;
    // The size in the data chunk doubles as the count of bytes left: 100 falls to 40 here. The
    // next call asks for 60 again and gets the remaining 40, which exactly fill the buffer from
    // offset 60.
    ASSERT_EQ(Wave_Read(wave, &data, 60, into, &read), 1);
    EXPECT_EQ(read, 60u);
    EXPECT_EQ(data.size, 40u);
    ASSERT_EQ(Wave_Read(wave, &data, 60, into + 60, &read), 1);
    EXPECT_EQ(read, 40u);
    EXPECT_EQ(data.size, 0u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(into[i], i);

    // Finding the data again starts over.
    ASSERT_EQ(Wave_FindData(wave, &riff, &data), 1);
    ASSERT_EQ(Wave_Read(wave, &data, 1, into, &read), 1);
    EXPECT_EQ(into[0], 0);
    Wave_Close(wave);
}

TEST(Wave, LongerFormatChunksAndOtherChunksAreStepped)
{
    // A PCM format chunk of 18 bytes, an odd-sized chunk with its pad byte,
    // and a chunk after the data.
    const Bytes file = Riff(Join({Chunk("fmt ", FormatBody(kStereo, {0, 0})), Chunk("LIST", Bytes(7, 'x')),
                                  Chunk("data", Ramp(8)), Chunk("cue ", Bytes(4, 0))}));
    AudioFormat format{};
    WaveChunk riff{}, data{};
    WaveFile* wave = Wave_OpenMemory(file.data(), file.size(), &format, &riff);
    ASSERT_NE(wave, nullptr);
    // The LIST body of 7 bytes takes up 8 with its pad byte. A search that forgot the pad would
    // look for the next chunk header one byte too early and miss the data.
    ASSERT_EQ(Wave_FindData(wave, &riff, &data), 1);
    EXPECT_EQ(data.size, 8u);
    uint8_t into[8];
    uint32_t read = 0;
    EXPECT_EQ(Wave_Read(wave, &data, 8, into, &read), 1);
    EXPECT_EQ(into[7], 7);
    Wave_Close(wave);
}

TEST(Wave, OtherFormatsKeepTheirExtraBytesInsideTheChunk)
{
    AudioFormat adpcm = kStereo;
    adpcm.formatTag = 2;
    // The first two bytes are the extra size, low byte first: 4, followed by just that many bytes.
    // The second file below states 9 and has 2.
    const Bytes extra = {4, 0, 1, 2, 3, 4};
    Bytes file = Riff(Join({Chunk("fmt ", FormatBody(adpcm, extra)), Chunk("data", Ramp(4))}));
    AudioFormat format{};
    WaveChunk riff{};
    WaveFile* wave = Wave_OpenMemory(file.data(), file.size(), &format, &riff);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(format.formatTag, 2);
    Wave_Close(wave);

    // The extra size promises more than the chunk holds.
    file = Riff(Join({Chunk("fmt ", FormatBody(adpcm, {9, 0, 1, 2})), Chunk("data", Ramp(4))}));
    EXPECT_EQ(Wave_OpenMemory(file.data(), file.size(), &format, &riff), nullptr);
    // No room for the extra size at all.
    file = Riff(Join({Chunk("fmt ", FormatBody(adpcm)), Chunk("data", Ramp(4))}));
    EXPECT_EQ(Wave_OpenMemory(file.data(), file.size(), &format, &riff), nullptr);
}

TEST(Wave, BadFilesDoNotOpen)
{
    AudioFormat badAlign = kStereo;
    badAlign.blockAlign = 3;
    AudioFormat badRate = kStereo;
    badRate.avgBytesPerSec = 1000;
    // The two derived sizes are zeroed along with the channels so that they still agree with each
    // other, leaving the channel count itself as the reason to refuse.
    AudioFormat noChannels = kStereo;
    noChannels.channels = 0;
    noChannels.blockAlign = 0;
    noChannels.avgBytesPerSec = 0;
    const Bytes good = test::WaveFileBytes(kStereo, Ramp(16));
    const Bytes data = Chunk("data", Ramp(16));
    const Bytes wave = {'W', 'A', 'V', 'E'};

    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    // A trailing number replaces the size written in the chunk's header while the body stays as it
    // is. The cut at 30 falls inside the format body, which runs from byte 20 (12 for RIFF and
    // form type, 8 for the chunk header) to byte 36.
    const Case cases[] = {
        {"empty", {}},
        {"header cut short", Bytes(good.begin(), good.begin() + 6)},
        {"format cut short", Bytes(good.begin(), good.begin() + 30)},
        {"not RIFF", Join({Bytes{'R', 'I', 'F', 'X'}, Bytes(good.begin() + 4, good.end())})},
        {"not WAVE", Chunk("RIFF", Join({Bytes{'A', 'V', 'I', ' '}, Chunk("fmt ", FormatBody(kStereo)), data}))},
        {"RIFF too small for its form type", Chunk("RIFF", wave, 2)},
        {"RIFF past the end of the file", Riff(Join({Chunk("fmt ", FormatBody(kStereo)), data}), 1000)},
        {"no format chunk", Riff(data)},
        {"format shorter than 16 bytes", Riff(Join({Chunk("fmt ", Bytes(14, 1)), data}))},
        {"format past the RIFF end", Riff(Join({Chunk("fmt ", FormatBody(kStereo), 400), data}))},
        {"chunk before the format past the RIFF end", Riff(Join({Chunk("LIST", Bytes(4, 0), 99), data}))},
        {"sizes of PCM disagree", Riff(Join({Chunk("fmt ", FormatBody(badAlign)), data}))},
        {"bytes per second disagree", Riff(Join({Chunk("fmt ", FormatBody(badRate)), data}))},
        {"no channels", Riff(Join({Chunk("fmt ", FormatBody(noChannels)), data}))},
    };
    for (const Case& c : cases)
    {
        AudioFormat format{};
        WaveChunk riff{};
        WaveFile* file = Wave_OpenMemory(c.bytes.data(), c.bytes.size(), &format, &riff);
        EXPECT_EQ(file, nullptr) << c.what;
        // When a case passes, the file is null here, so closing a null file has to be harmless
        // too.
        Wave_Close(file);
    }
}

TEST(Wave, MissingOrOversizedDataIsNotFound)
{
    const Bytes format = Chunk("fmt ", FormatBody(kStereo));
    const Bytes noData = Riff(format);
    // The header states 17 bytes where 16 follow, the smallest overrun there can be.
    const Bytes dataPastEnd = Riff(Join({format, Chunk("data", Ramp(16), 17)}));
    for (const Bytes* bytes : {&noData, &dataPastEnd})
    {
        AudioFormat f{};
        WaveChunk riff{}, data{};
        WaveFile* wave = Wave_OpenMemory(bytes->data(), bytes->size(), &f, &riff);
        ASSERT_NE(wave, nullptr);
        EXPECT_EQ(Wave_FindData(wave, &riff, &data), 0);
        Wave_Close(wave);
    }

    // A file cut inside its data: the RIFF size no longer fits.
    Bytes cut = Riff(Join({format, Chunk("data", Ramp(16))}));
    // The size in the RIFF header still counts the 4 bytes removed, so this fails at opening and
    // never gets as far as the search.
    cut.resize(cut.size() - 4);
    AudioFormat f{};
    WaveChunk riff{};
    EXPECT_EQ(Wave_OpenMemory(cut.data(), cut.size(), &f, &riff), nullptr);
}
} // namespace
