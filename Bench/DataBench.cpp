/*
 * Times how fast packed game data is read: loading a compiled configuration, finding one entry in
 * it, and unpacking the same megabyte with the archive's Huffman decoder and with zlib. The
 * configuration files are generated and written to a temporary folder before timing starts, while
 * the two decoders work purely in memory. All input is made the same way on every run, so results
 * can be compared between runs, and the two decoders with each other.
 */
#include "BenchFolder.h"

#include "Engine/Base/Memory.h"
#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Data/Wad.h"
#include "Tools/ConfigSource.h"
#include "Tools/WadPack.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace
{
// A working folder with a data folder, for the benchmarks' compiled files.
class BenchFolder
{
public:
    BenchFolder()
    {
        // Made by hand because Write puts its files straight into this folder.
        std::filesystem::create_directories("DATA/[Cache]");
        FileSys_Init();
        Config_Init();
    }
    ~BenchFolder() { FileSys_Shutdown(); }

    // Writes the entries as a compiled file of the data folder; returns its cache path.
    std::string Write(const std::vector<ConfigSourceEntry>& entries, const char* name)
    {
        // One file under two names: for load.cfb the engine is given [Cache]\load.cfb, relative to
        // the data folder, and the writer DATA/[Cache]/load.cfb, relative to the working folder.
        std::string path = std::string("[Cache]\\") + name;
        ConfigSource_Write(entries, ("DATA/[Cache]/" + std::string(name)).c_str());
        return path;
    }

private:
    bench::ScopedWorkingFolder folder_; // made before the constructor's body runs
};

// Blocks of keyed values, as the vehicle and page files are.
std::vector<ConfigSourceEntry> MakeEntries(int blocks, int keysPerBlock)
{
    // The last field is the nesting depth, 0 for a block and 1 for its keys. A block counts as an
    // entry too, so 1000 blocks of 20 keys make 21,000. Key4 of Block3 ends in 12.
    std::vector<ConfigSourceEntry> entries;
    for (int b = 0; b < blocks; ++b)
    {
        entries.push_back({"Block" + std::to_string(b), "{", 0});
        for (int k = 0; k < keysPerBlock; ++k)
            entries.push_back({"Key" + std::to_string(k), "1.25,2.5,3.75|" + std::to_string(b * k), 1});
    }
    return entries;
}

void BM_ConfigLoad(benchmark::State& state)
{
    BenchFolder folder;
    const std::string path = folder.Write(MakeEntries(1000, 20), "load.cfb"); // about 1 MB
    const uint32_t size = File_GetSize(path.c_str(), 1);
    for (auto _ : state)
    {
        // The release is timed along with the read, and keeps the loaded copies from piling up
        // over the iterations.
        ConfigEntry* handle = Config_ReadCompiled(path.c_str());
        benchmark::DoNotOptimize(handle);
        Config_Release(handle);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    state.counters["file_bytes"] = size;
}
BENCHMARK(BM_ConfigLoad)->Unit(benchmark::kMillisecond);

void BM_ConfigFindEntry(benchmark::State& state)
{
    BenchFolder folder;
    const std::string path = folder.Write(MakeEntries(200, 9), "find.cfb"); // 2,000 entries
    ConfigEntry* handle = Config_ReadCompiled(path.c_str());
    // The key sought is the last one of the last block, so a search from the front has to pass
    // everything before it.
    for (auto _ : state)
        benchmark::DoNotOptimize(Config_FindEntry(handle, "Block199::Key8"));
    state.SetItemsProcessed(state.iterations());
    Config_Release(handle);
}
BENCHMARK(BM_ConfigFindEntry);

// A megabyte of text-like bytes, the kind the archives mostly hold.
const std::vector<uint8_t>& SampleData()
{
    // Built on the first call and then shared, so both decoders get identical bytes and neither
    // timing includes making them.
    static const std::vector<uint8_t> data = [] {
        const char* const words[] = {"Radius", " = ", "0.35", "\r\n", "Wheel", " {", "}", "Texture", "Mesh",
                                     "Configs\\", ".png", "Speed", "  ", "1200", "Surface", "#"};
        // The seed is fixed, and the standard defines this generator's sequence, so the sample is
        // the same on every platform.
        std::mt19937 random(42);
        std::vector<uint8_t> bytes;
        while (bytes.size() < (1u << 20))
        {
            const char* word = words[random() % (sizeof words / sizeof words[0])];
            bytes.insert(bytes.end(), word, word + std::char_traits<char>::length(word));
        }
        // The last word may run past the megabyte; this cuts it to exactly 1,048,576 bytes.
        bytes.resize(1u << 20);
        return bytes;
    }();
    return data;
}

void BM_WadDecode(benchmark::State& state)
{
    const std::vector<uint8_t>& data = SampleData();
    const std::vector<uint8_t> packed = WadPack_Compress(data.data(), data.size());
    std::vector<uint8_t> out(data.size() + 1);
    for (auto _ : state)
    {
        uint32_t size = 0;
        benchmark::DoNotOptimize(Huffman_Decode(packed.data(), uint32_t(packed.size()), out.data(), &size));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    // Packed size over original size, so lower is better: 0.5 means half.
    state.counters["ratio"] = double(packed.size()) / double(data.size());
}
BENCHMARK(BM_WadDecode)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state)
{
    const std::vector<uint8_t>& data = SampleData();
    // The bound is the most zlib can need for this input. compress2 then overwrites packedSize
    // with the real length, which is why later code uses it and not packed.size().
    uLongf packedSize = compressBound(data.size());
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, data.data(), data.size(), Z_DEFAULT_COMPRESSION);
    std::vector<uint8_t> out(data.size());
    for (auto _ : state)
    {
        // uncompress reads this as the room available and writes back the length produced, so it
        // is set afresh on each pass.
        uLongf size = out.size();
        benchmark::DoNotOptimize(uncompress(out.data(), &size, packed.data(), packedSize));
    }
    // Counts unpacked bytes, as BM_WadDecode does, so the two speeds compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.counters["ratio"] = double(packedSize) / double(data.size());
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
} // namespace
