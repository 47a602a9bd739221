/*
 * Packs a folder tree into one archive file. WadPack_Write has AddFolder collect the tree into a
 * flat list, then builds one record per entry, a block of names and the joined file data, and
 * writes them in that order behind a header. Entries refer to each other by index into the list,
 * which becomes the index in the archive's table. On the way MakeFile compresses a file where that
 * saves space, and a file that WadPack_HoldsText accepts is stored twice, as text and as bytes.
 */
#include "Tools/WadPack.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Data/Wad.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace
{
// One future record of the table. The children are indices into the entry list, in the order in
// which they will be linked as siblings.
struct PackEntry
{
    std::string name;
    uint32_t flags;
    std::vector<uint8_t> data; // as stored
    uint32_t size;             // decoded
    std::vector<size_t> children;
};

// Drops a carriage return only right before a line feed: a lone one stays, and "\r\r\n" becomes
// "\r\n".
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

// Lowest byte first: 0x01020304 is stored as 04 03 02 01.
void Append32(std::vector<uint8_t>* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(uint8_t(value >> (8 * i)));
}

// Decodes the packed bytes again and compares size and content; on a mismatch MakeFile keeps the
// plain bytes.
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
    // Taken before the data may be replaced by its packed form, as this is the decoded size.
    entry.size = uint32_t(entry.data.size());
    if (compress)
    {
        std::vector<uint8_t> packed = WadPack_Compress(entry.data.data(), entry.data.size());
        // Only a strictly smaller result is worth keeping: the packed form spends 5 bytes plus 5
        // for each distinct byte value before its first code, 1285 when all 256 occur. An empty
        // file gives an empty result and stays as it is.
        if (!packed.empty() && packed.size() < entry.data.size() &&
            RoundTrips(packed, entry.data.data(), entry.data.size()))
        {
            entry.data = std::move(packed);
            entry.flags |= WAD_ENTRY_COMPRESSED;
        }
    }
    return entry;
}

// The state that AddFolder's recursion shares. The warnings may be null, the error may not.
struct Packing
{
    std::vector<PackEntry>* entries;
    bool compress;
    std::vector<fs::path> open; // the folders being packed, outermost first, as canonical paths
    std::string* error;
    std::vector<std::string>* warnings;
};

bool Fail(Packing* packing, const std::string& what)
{
    *packing->error = what;
    return false;
}

// Adds the folder's children to the list, depth first, sorted by name.
bool AddFolder(const fs::path& folder, size_t self, Packing* packing)
{
    std::error_code status;
    // The canonical path has links resolved, so a link back to a folder still being packed is
    // recognised below instead of recursing without end.
    const fs::path canonical = fs::canonical(folder, status);
    if (status)
        return Fail(packing, "cannot read " + folder.string() + ": " + status.message());
    for (const fs::path& outer : packing->open)
        if (outer == canonical)
            return Fail(packing, "folder loop: " + folder.string() + " leads back to " + outer.string());
    std::vector<fs::directory_entry> items;
    for (fs::directory_iterator it(folder, status), end; !status && it != end; it.increment(status))
        items.push_back(*it);
    if (status)
        return Fail(packing, "cannot read " + folder.string() + ": " + status.message());
    // Directory iteration has no set order; sorting makes the order of entries depend on the names
    // alone.
    std::sort(items.begin(), items.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    packing->open.push_back(canonical);

    std::vector<PackEntry>& entries = *packing->entries;
    std::vector<std::pair<uint32_t, std::string>> hashes;
    for (const fs::directory_entry& item : items)
    {
        const std::string name = item.path().filename().string();
        const uint32_t hash = Hash_String(name.c_str(), 0, 1);
        // Compares with the items already seen in this folder. A shared hash is only a warning,
        // and the packing goes on with both.
        for (const auto& [otherHash, other] : hashes)
            if (otherHash == hash && packing->warnings)
                packing->warnings->push_back((item.path().parent_path() / other).string() + " and " + name +
                                             " have one name hash (names that differ only in case): the engine "
                                             "finds only " + other);
        hashes.emplace_back(hash, name);

        if (item.is_directory(status))
        {
            // The folder's entry comes before its content, so with a folder A holding one binary
            // file and a binary file B beside it, the root is 0, A is 1, its file 2 and B 3.
            // Growing the list can move the entries, which is why entries[self] is looked up anew
            // each time.
            entries.push_back(PackEntry{name, WAD_ENTRY_FOLDER, {}, 0, {}});
            const size_t index = entries.size() - 1;
            entries[self].children.push_back(index);
            if (!AddFolder(item.path(), index, packing))
                return false;
            continue;
        }
        std::ifstream in(item.path(), std::ios::binary);
        std::vector<uint8_t> bytes;
        if (in)
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A failed open leaves the stream failed without end of file and ends here; an empty file
        // leaves it good and passes.
        if (!in && !in.eof())
            return Fail(packing, "cannot read " + item.path().string());
        // The text copy goes in first, without carriage returns and without the byte mode flag. It
        // must be made before the bytes are moved into the second entry.
        if (WadPack_HoldsText(name, bytes.data(), bytes.size()))
        {
            entries.push_back(MakeFile(name, 0, DropCarriageReturns(bytes), packing->compress));
            entries[self].children.push_back(entries.size() - 1);
        }
        entries.push_back(MakeFile(name, WAD_ENTRY_BYTE_MODE, std::move(bytes), packing->compress));
        entries[self].children.push_back(entries.size() - 1);
    }
    // Only folders on the way down to the current one may stay listed, or a second link to a
    // finished folder would count as a loop.
    packing->open.pop_back();
    return true;
}
} // namespace

// The three extensions decide by themselves, whatever the content. Other files must be valid UTF-8
// without control characters except tab, line feed, form feed and carriage return; an empty file
// therefore counts as text.
bool WadPack_HoldsText(const std::string& name, const uint8_t* bytes, size_t size)
{
    std::string extension = fs::path(name).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    if (extension == ".txt" || extension == ".cfg" || extension == ".lws")
        return true;
    for (size_t i = 0; i < size;)
    {
        const uint8_t lead = bytes[i];
        if (lead < 0x80)
        {
            if ((lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\f' && lead != '\r') || lead == 0x7F)
                return false;
            ++i;
            continue;
        }
        // Multi-byte sequences: no overlong forms, surrogates or code points past U+10FFFF.
        const int extra = lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2
                          : lead >= 0xF0 && lead <= 0xF4 ? 3 : -1;
        // Refuses bytes that cannot start a sequence and sequences cut off by the end: a two-byte
        // lead as the last byte has size - i = 1, which is not more than extra = 1.
        if (extra < 0 || size - i <= size_t(extra))
            return false;
        const uint8_t second = bytes[i + 1];
        const uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        const uint8_t high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        // E0 80 80 fails here as an overlong form, since 80 is below A0, and ED A0 80 as the
        // surrogate U+D800, since A0 is above 9F.
        if (second < low || second > high)
            return false;
        for (int k = 2; k <= extra; ++k)
            if ((bytes[i + size_t(k)] & 0xC0) != 0x80)
                return false;
        i += size_t(extra) + 1;
    }
    return true;
}

// The result holds the decoded size, the number of symbols less one, a frequency and symbol for
// each, then the codes as a bit stream. It is empty for no input or more than INT32_MAX bytes.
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
        // A symbol in use must not fall to 0: 1000, 3, 1 become 500, 1, 1.
        for (int i = 0; i < symbols; ++i)
            nodes[i].frequency = std::max(1u, nodes[i].frequency / 2);
    }

    std::vector<uint8_t> out;
    Append32(&out, uint32_t(size));
    // Less one, so that all 256 symbols fit a byte as 255.
    out.push_back(uint8_t(symbols - 1));
    uint32_t codeOf[256] = {};
    uint16_t lengthOf[256] = {};
    for (int i = 0; i < symbols; ++i)
    {
        // The frequency as flattened above, not the true count: the stream carries no codes, so a
        // decoder needs the very values the final tree was built from.
        Append32(&out, nodes[i].frequency);
        out.push_back(nodes[i].symbol);
        codeOf[nodes[i].symbol] = nodes[i].code;
        lengthOf[nodes[i].symbol] = nodes[i].codeLength;
    }
    uint64_t pending = 0;
    int pendingBits = 0;
    for (size_t i = 0; i < size; ++i)
    {
        // Codes fill each byte from its lowest bit up: with 101 waiting, a next code of 11 makes
        // 11101. Fewer than 8 bits are left over between rounds, so 64 bits leave ample room.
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

bool WadPack_Write(const char* folder, const char* output, bool compress, std::string* error,
                   std::vector<std::string>* warnings)
{
    std::error_code status;
    if (!fs::is_directory(folder, status))
    {
        *error = std::string(folder) + " is not a folder";
        return false;
    }
    // The root is entry 0 and has an empty name; AddFolder fills in its children.
    std::vector<PackEntry> entries{PackEntry{"", WAD_ENTRY_FOLDER, {}, 0, {}}};
    Packing packing{&entries, compress, {}, error, warnings};
    if (!AddFolder(folder, 0, &packing))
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
        // Offsets count from the start of the data block. The sum is kept in 64 bits, so the size
        // check below sees the true total even where this field was cut to 32.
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
        // Children 1, 4, 5 link 1 to 4 and 4 to 5, while 5 keeps kWadNoEntry. Writing c + 1 <
        // size() avoids the wrap that size() - 1 would have for no children.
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
    // Opened only after the checks above have passed, so an earlier failure leaves an existing
    // output file as it was.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(table.data()), std::streamsize(table.size() * sizeof(WadEntry)));
    out.write(reinterpret_cast<const char*>(names.data()), std::streamsize(names.size()));
    for (const PackEntry& entry : entries)
        out.write(reinterpret_cast<const char*>(entry.data.data()), std::streamsize(entry.data.size()));
    // Closing flushes what is still buffered, so a disk error at that point shows in the test
    // below.
    out.close();
    if (!out)
    {
        *error = std::string("cannot write ") + output;
        return false;
    }
    return true;
}
