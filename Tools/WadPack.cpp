#include "Tools/WadPack.h"

#include "Engine/Hash.h"
#include "Engine/Memory.h"
#include "Engine/Wad.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace
{
struct PackEntry
{
    std::string name;
    uint32_t flags;
    std::vector<uint8_t> data; // as stored
    uint32_t size;             // decoded
    std::vector<size_t> children;
};

bool IsText(const fs::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    return extension == ".txt" || extension == ".cfg" || extension == ".lws";
}

std::vector<uint8_t> DropCarriageReturns(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> text;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text.push_back(bytes[i]);
    }
    return text;
}

void Append32(std::vector<uint8_t>* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(uint8_t(value >> (8 * i)));
}

bool RoundTrips(const std::vector<uint8_t>& packed, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> decoded(size + 1);
    uint32_t decodedSize = 0;
    return Huffman_Decode(packed.data(), uint32_t(packed.size()), decoded.data(), &decodedSize) &&
           decodedSize == size && std::memcmp(decoded.data(), data, size) == 0;
}

PackEntry MakeFile(const std::string& name, uint32_t flags, std::vector<uint8_t> bytes, bool compress)
{
    PackEntry entry{name, flags, std::move(bytes), 0, {}};
    entry.size = uint32_t(entry.data.size());
    if (compress)
    {
        std::vector<uint8_t> packed = WadPack_Compress(entry.data.data(), entry.data.size());
        if (!packed.empty() && packed.size() < entry.data.size() &&
            RoundTrips(packed, entry.data.data(), entry.data.size()))
        {
            entry.data = std::move(packed);
            entry.flags |= WAD_ENTRY_COMPRESSED;
        }
    }
    return entry;
}

// Adds the folder's children to the list, depth first, sorted by name.
bool AddFolder(const fs::path& folder, size_t self, std::vector<PackEntry>* entries, bool compress, std::string* error)
{
    std::vector<fs::directory_entry> items{fs::directory_iterator(folder), fs::directory_iterator()};
    std::sort(items.begin(), items.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    for (const fs::directory_entry& item : items)
    {
        const std::string name = item.path().filename().string();
        if (item.is_directory())
        {
            entries->push_back(PackEntry{name, WAD_ENTRY_FOLDER, {}, 0, {}});
            const size_t index = entries->size() - 1;
            (*entries)[self].children.push_back(index);
            if (!AddFolder(item.path(), index, entries, compress, error))
                return false;
            continue;
        }
        std::ifstream in(item.path(), std::ios::binary);
        if (!in)
        {
            *error = "cannot read " + item.path().string();
            return false;
        }
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (IsText(item.path()))
        {
            entries->push_back(MakeFile(name, 0, DropCarriageReturns(bytes), compress));
            (*entries)[self].children.push_back(entries->size() - 1);
        }
        entries->push_back(MakeFile(name, WAD_ENTRY_BYTE_MODE, std::move(bytes), compress));
        (*entries)[self].children.push_back(entries->size() - 1);
    }
    return true;
}
} // namespace

std::vector<uint8_t> WadPack_Compress(const uint8_t* data, size_t size)
{
    if (size == 0 || size > INT32_MAX)
        return {};
    uint32_t counts[256] = {};
    for (size_t i = 0; i < size; ++i)
        ++counts[data[i]];
    HuffmanNode nodes[kHuffmanMaxNodes] = {};
    int symbols = 0;
    for (int s = 0; s < 256; ++s)
    {
        if (counts[s])
        {
            nodes[symbols].frequency = counts[s];
            nodes[symbols].symbol = uint8_t(s);
            ++symbols;
        }
    }
    // Descending frequency; equal ones by symbol.
    std::stable_sort(nodes, nodes + symbols,
                     [](const HuffmanNode& a, const HuffmanNode& b) { return a.frequency > b.frequency; });
    // Flatter frequencies give shorter codes; halving keeps the order.
    for (;;)
    {
        Huffman_BuildTree(nodes, symbols, 1);
        int longest = 0;
        for (int i = 0; i < symbols; ++i)
            longest = std::max(longest, int(nodes[i].codeLength));
        if (longest <= kWadPackMaxCodeBits)
            break;
        for (int i = 0; i < symbols; ++i)
            nodes[i].frequency = std::max(1u, nodes[i].frequency / 2);
    }

    std::vector<uint8_t> out;
    Append32(&out, uint32_t(size));
    out.push_back(uint8_t(symbols - 1));
    uint32_t codeOf[256] = {};
    uint16_t lengthOf[256] = {};
    for (int i = 0; i < symbols; ++i)
    {
        Append32(&out, nodes[i].frequency);
        out.push_back(nodes[i].symbol);
        codeOf[nodes[i].symbol] = nodes[i].code;
        lengthOf[nodes[i].symbol] = nodes[i].codeLength;
    }
    uint64_t pending = 0;
    int pendingBits = 0;
    for (size_t i = 0; i < size; ++i)
    {
        pending |= uint64_t(codeOf[data[i]]) << pendingBits;
        pendingBits += lengthOf[data[i]];
        while (pendingBits >= 8)
        {
            out.push_back(uint8_t(pending));
            pending >>= 8;
            pendingBits -= 8;
        }
    }
    if (pendingBits > 0)
        out.push_back(uint8_t(pending));
    return out;
}

bool WadPack_Write(const char* folder, const char* output, bool compress, std::string* error)
{
    std::error_code status;
    if (!fs::is_directory(folder, status))
    {
        *error = std::string(folder) + " is not a folder";
        return false;
    }
    std::vector<PackEntry> entries{PackEntry{"", WAD_ENTRY_FOLDER, {}, 0, {}}};
    if (!AddFolder(folder, 0, &entries, compress, error))
        return false;

    std::vector<WadEntry> table(entries.size());
    std::vector<uint8_t> names;
    uint64_t dataOffset = 0;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const PackEntry& entry = entries[i];
        WadEntry& record = table[i];
        record.nameOffset = uint32_t(names.size());
        names.insert(names.end(), entry.name.begin(), entry.name.end());
        names.push_back(0);
        record.nameHash = i == 0 ? 0 : Hash_String(entry.name.c_str(), 0, 1);
        record.dataOffset = uint32_t(dataOffset);
        record.storedSize = uint32_t(entry.data.size());
        record.size = entry.size;
        record.flags = entry.flags;
        record.firstChild = entry.children.empty() ? kWadNoEntry : uint32_t(entry.children.front());
        record.nextSibling = kWadNoEntry;
        dataOffset += entry.data.size();
    }
    for (const PackEntry& entry : entries)
    {
        for (size_t c = 0; c + 1 < entry.children.size(); ++c)
            table[entry.children[c]].nextSibling = uint32_t(entry.children[c + 1]);
    }
    const uint64_t tables = sizeof(WadHeader) + table.size() * sizeof(WadEntry) + names.size();
    if (tables + dataOffset > UINT32_MAX)
    {
        *error = "the archive would pass 4 GB";
        return false;
    }
    const WadHeader header{kWadMagic, uint32_t(tables), uint32_t(table.size()), uint32_t(names.size())};
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(table.data()), std::streamsize(table.size() * sizeof(WadEntry)));
    out.write(reinterpret_cast<const char*>(names.data()), std::streamsize(names.size()));
    for (const PackEntry& entry : entries)
        out.write(reinterpret_cast<const char*>(entry.data.data()), std::streamsize(entry.data.size()));
    out.close();
    if (!out)
    {
        *error = std::string("cannot write ") + output;
        return false;
    }
    return true;
}
