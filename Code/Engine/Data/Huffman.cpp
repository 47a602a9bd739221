// The Huffman trees of compressed archive entries and their decoding. Large
// entries are decoded through a table that turns twelve bits at a time into
// every whole code they hold, up to four symbols a look-up.
#include "Engine/Base/Memory.h"
#include "Engine/Data/Wad.h"

#include <algorithm>
#include <cstring>

namespace
{
// Outputs from this size on are worth a table; smaller ones walk the tree.
constexpr uint32_t kTableMinOutput = 4096;
constexpr int kTableBits = 12;
constexpr uint32_t kTableSlots = 1u << kTableBits;
constexpr uint64_t kTableMask = kTableSlots - 1;
constexpr int kSlotSymbols = 4;
// A window holds at least 57 bits, enough for this many look-ups.
constexpr int kLookupsPerWindow = 4;
static_assert(kLookupsPerWindow * kTableBits <= 57, "a window's look-ups stay inside its bits");

struct BitReader
{
    const uint8_t* bytes;
    uint64_t size;
    uint64_t position; // in bits

    // Eight whole bytes from the position's byte on lie inside the data.
    bool HasWindow() const { return (position >> 3) + 8 <= size; }
    // At least 57 bits from the position, with HasWindow.
    uint64_t Window() const
    {
        uint64_t window;
        std::memcpy(&window, bytes + (position >> 3), sizeof window);
        return window >> (position & 7);
    }
    // As Window anywhere: bytes past the end read as zero.
    uint64_t Peek() const
    {
        if (HasWindow())
            return Window();
        const uint64_t byte = position >> 3;
        uint64_t window = 0;
        for (uint64_t i = 0; byte + i < size && i < 8; ++i)
            window |= uint64_t(bytes[byte + i]) << (8 * i);
        return window >> (position & 7);
    }
};

bool IsLeaf(const HuffmanNode& node)
{
    return node.zero < 0;
}

// Down from the node to a leaf, a bit at a time; codes may be of any length.
int WalkFrom(const HuffmanNode* nodes, int node, BitReader* reader)
{
    while (!IsLeaf(nodes[node]))
    {
        uint64_t window = reader->Peek();
        for (int i = 0; i < 56 && !IsLeaf(nodes[node]); ++i, window >>= 1)
        {
            node = (window & 1) ? nodes[node].one : nodes[node].zero;
            ++reader->position;
        }
    }
    return node;
}

// Where the first bits of a pattern lead: a leaf and its code's length, or the
// inner node reached after all the table's bits.
struct FirstCode
{
    int16_t node;
    uint8_t bits;
};

// Every pattern whose low bits are the node's code (depth bits) leads to it.
void FillFirstCodes(const HuffmanNode* nodes, int node, uint32_t code, int depth, FirstCode* first)
{
    if (IsLeaf(nodes[node]) || depth == kTableBits)
    {
        for (uint32_t pattern = code; pattern < kTableSlots; pattern += 1u << depth)
            first[pattern] = FirstCode{int16_t(node), uint8_t(depth)};
        return;
    }
    FillFirstCodes(nodes, nodes[node].zero, code, depth + 1, first);
    FillFirstCodes(nodes, nodes[node].one, code | 1u << depth, depth + 1, first);
}

// The whole codes at the start of a pattern: their symbols and the bits they
// take, or no symbol when the first code is longer than the pattern (node is
// then the inner node its bits lead to).
struct TableSlot
{
    uint8_t symbols[kSlotSymbols];
    uint8_t count;
    uint8_t bits;
    int16_t node;
};

void BuildTable(const HuffmanNode* nodes, int root, TableSlot* table)
{
    FirstCode first[kTableSlots];
    FillFirstCodes(nodes, root, 0, 0, first);
    for (uint32_t pattern = 0; pattern < kTableSlots; ++pattern)
    {
        TableSlot slot{};
        slot.node = first[pattern].node;
        if (!IsLeaf(nodes[slot.node]))
            slot.bits = kTableBits;
        // The next code starts where the last ended; it counts while its bits are the pattern's own.
        while (slot.count < kSlotSymbols)
        {
            const FirstCode& next = first[pattern >> slot.bits];
            if (!IsLeaf(nodes[next.node]) || slot.bits + next.bits > kTableBits)
                break;
            slot.symbols[slot.count++] = nodes[next.node].symbol;
            slot.bits = uint8_t(slot.bits + next.bits);
        }
        table[pattern] = slot;
    }
}

// The symbol of a code longer than the table: its first bits led to the slot's node.
uint8_t DecodeLong(const HuffmanNode* nodes, const TableSlot& slot, BitReader* reader)
{
    reader->position += kTableBits;
    return nodes[WalkFrom(nodes, slot.node, reader)].symbol;
}

void DecodeWithTable(const HuffmanNode* nodes, int root, BitReader* reader, uint8_t* out, uint8_t* end)
{
    TableSlot table[kTableSlots];
    BuildTable(nodes, root, table);
    // Whole windows from inside the data while a window's symbols fit the output.
    while (end - out >= kLookupsPerWindow * kSlotSymbols && reader->HasWindow())
    {
        uint64_t window = reader->Window();
        for (int k = 0; k < kLookupsPerWindow; ++k)
        {
            const TableSlot& slot = table[window & kTableMask];
            if (!slot.count)
            {
                *out++ = DecodeLong(nodes, slot, reader);
                break;
            }
            std::memcpy(out, slot.symbols, kSlotSymbols);
            out += slot.count;
            window >>= slot.bits;
            reader->position += slot.bits;
        }
    }
    // The last symbols a look-up at a time, past the data's end if need be.
    while (out < end)
    {
        const TableSlot& slot = table[reader->Peek() & kTableMask];
        if (!slot.count)
        {
            *out++ = DecodeLong(nodes, slot, reader);
            continue;
        }
        const size_t kept = std::min<size_t>(slot.count, size_t(end - out));
        std::memcpy(out, slot.symbols, kept);
        out += kept;
        reader->position += slot.bits;
    }
}

void SetBranch(HuffmanNode* nodes, int parent, int child, int one)
{
    (one ? nodes[parent].one : nodes[parent].zero) = int16_t(child);
    nodes[child].parent = int16_t(parent);
}

bool AtLeast(uint32_t a, uint32_t b)
{
    return int32_t(a) >= int32_t(b);
}
} // namespace

int Huffman_BuildTree(HuffmanNode* nodes, int leafCount, int codes)
{
    int16_t active[kHuffmanMaxLeaves];
    int activeCount = 0;
    if (leafCount > kHuffmanMaxLeaves)
        leafCount = kHuffmanMaxLeaves;
    for (int i = 0; i < leafCount; ++i)
    {
        nodes[i].zero = nodes[i].one = nodes[i].parent = -1;
        nodes[i].code = 0;
        nodes[i].codeLength = 0;
    }
    for (int i = 0; i < leafCount && nodes[i].frequency != 0; ++i)
        active[activeCount++] = int16_t(i);

    int next = leafCount;
    while (activeCount > 1)
    {
        const int a = active[activeCount - 1];
        const int b = active[activeCount - 2];
        activeCount -= 2;
        const int n = next++;
        nodes[n] = HuffmanNode{nodes[a].frequency + nodes[b].frequency, 0, -1, -1, -1, 0, 0};
        SetBranch(nodes, n, a, 0);
        SetBranch(nodes, n, b, 1);
        int at = activeCount;
        while (at > 0 && !AtLeast(nodes[active[at - 1]].frequency, nodes[n].frequency))
            --at;
        std::memmove(active + at + 1, active + at, sizeof active[0] * size_t(activeCount - at));
        active[at] = int16_t(n);
        ++activeCount;
    }
    const int root = activeCount == 1 ? active[0] : 0;

    if (codes)
    {
        for (int i = 0; i < leafCount && nodes[i].frequency != 0; ++i)
        {
            uint16_t length = 0;
            for (int node = i; nodes[node].parent >= 0; node = nodes[node].parent)
                ++length;
            // The bit nearest the root is the lowest; codes past 32 bits keep only their low bits.
            uint32_t code = 0;
            uint16_t bit = length;
            for (int node = i; nodes[node].parent >= 0; node = nodes[node].parent)
            {
                --bit;
                if (bit < 32 && nodes[nodes[node].parent].one == node)
                    code |= 1u << bit;
            }
            nodes[i].code = code;
            nodes[i].codeLength = length;
        }
    }
    return root;
}

uint8_t* Huffman_Decode(const uint8_t* data, uint32_t storedSize, uint8_t* output, uint32_t* sizeOut)
{
    if (!data || storedSize < 5)
        return nullptr;
    uint32_t size;
    std::memcpy(&size, data, sizeof size);
    const int symbols = data[4] + 1;
    const uint64_t bitsStart = 5 + 5 * uint64_t(symbols);
    // A code spends at least a bit a byte: more would only make a huge block.
    if (bitsStart > storedSize || uint64_t(size) > 8 * uint64_t(storedSize))
        return nullptr;
    if (sizeOut)
        *sizeOut = size;

    HuffmanNode nodes[kHuffmanMaxNodes];
    for (int i = 0; i < symbols; ++i)
    {
        std::memcpy(&nodes[i].frequency, data + 5 + 5 * i, 4);
        nodes[i].symbol = data[5 + 5 * i + 4];
    }
    Huffman_BuildTree(nodes, symbols, 0);
    int root = 0;
    while (nodes[root].parent >= 0)
        root = nodes[root].parent;

    if (!output)
    {
        output = static_cast<uint8_t*>(Mem_Alloc(size_t(size) + 1, 8));
        if (!output)
            return nullptr;
    }
    if (IsLeaf(nodes[root]))
    {
        std::memset(output, nodes[root].symbol, size);
        return output;
    }

    BitReader reader{data + bitsStart, storedSize - bitsStart, 0};
    if (size >= kTableMinOutput)
    {
        DecodeWithTable(nodes, root, &reader, output, output + size);
        return output;
    }
    for (uint32_t i = 0; i < size; ++i)
        output[i] = nodes[WalkFrom(nodes, root, &reader)].symbol;
    return output;
}
