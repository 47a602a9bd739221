/*
 * Windows bitmap bytes are turned into an RwImage and back. Reading loads the whole file into
 * memory and passes it to BmpDecode, which works out size, masks and row layout from the headers
 * and confirms that all pixel rows lie inside the buffer before it creates an image. Pixels then
 * come out top row first, as palette indices or as 32-bit colour. Writing picks 8, 24 or 32 bits
 * from the image's content, builds headers, palette and bottom-up rows in one zeroed buffer, and
 * saves that buffer in one go.
 */
#include "Kits/Graphics/Core/KitInternal.h"
#include "Kits/Graphics/Image/RwImage.h"

#include <cstring>

// Windows bitmaps: uncompressed 1, 4, 8, 16, 24 and 32 bits a pixel, with
// bit-field masks for 16 and 32, rows bottom up or top down.
namespace
{
// 256 MiB; ReadFileBytes gives up on anything larger.
constexpr size_t kFileLimit = 256u << 20;
// The longest side in pixels. At 32 bits a row is then at most 65536 bytes and all rows together 1
// GiB, so the size products below cannot overflow.
constexpr RwInt32 kLargest = 16384;

// Little-endian access to a borrowed buffer. U16 and U32 check nothing themselves, so a successful
// Has must cover the bytes first.
struct Reader
{
    const uint8_t* data;
    size_t size;

    bool Has(size_t offset, size_t bytes) const
    {
        // Subtracting instead of adding avoids wraparound for a huge offset, and the first test
        // keeps the subtraction from going below zero.
        return offset <= size && bytes <= size - offset;
    }
    uint32_t U16(size_t at) const
    {
        return static_cast<uint32_t>(data[at] | data[at + 1] << 8);
    }
    uint32_t U32(size_t at) const
    {
        return static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
               static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
    }
};

// A channel by its mask, scaled to 0..255; all ones without a mask.
struct Channel
{
    uint32_t mask = 0;
    int shift = 0;
    uint32_t top = 0; // the mask's value range, shifted down

    explicit Channel(uint32_t m = 0) : mask(m)
    {
        if (!mask)
            return;
        // Stops at the lowest set bit; the early return for a zero mask is what guarantees that
        // there is one.
        while (!((mask >> shift) & 1))
            ++shift;
        // For the mask 0x03E0 shift ends at 5 and top is 31.
        top = mask >> shift;
    }
    RwUInt8 Of(uint32_t pixel, RwUInt8 missing) const
    {
        if (!mask)
            return missing;
        // The product is taken in 64 bits because a wide mask times 255 would overflow 32. With
        // top 31, a value of 31 gives 255 and 16 gives 131.
        return static_cast<RwUInt8>(static_cast<uint64_t>((pixel & mask) >> shift) * 255u / top);
    }
};

// Writes the low byte first and moves at past what it wrote; out must already be large enough.
void Put(uint8_t* out, size_t& at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at++] = static_cast<uint8_t>(value >> (8 * i));
}
} // namespace

namespace kit
{
// Gives a new image that the caller destroys, or null when the data is damaged or of a kind that
// is not read.
RwImage* BmpDecode(const uint8_t* data, size_t size)
{
    const Reader in{data, size};
    // 18 bytes take in the 14-byte file header and the size field that opens the next header,
    // which covers both reads that follow.
    if (!data || !in.Has(0, 18) || data[0] != 'B' || data[1] != 'M')
        return nullptr;
    const uint32_t pixelOffset = in.U32(10);
    const uint32_t headerSize = in.U32(14);
    // With the whole header known to be present, the fixed offsets below need no checks of their
    // own: the 12-byte form ends at byte 26, the 40-byte form at byte 54.
    if (headerSize < 12 || !in.Has(14, headerSize))
        return nullptr;
    int32_t width, height;
    uint32_t bits, compression = 0, coloursUsed = 0;
    size_t paletteEntry = 4;
    // The oldest header form has 16-bit sizes and palette entries of three bytes without a filler.
    if (headerSize == 12)
    {
        width = static_cast<int32_t>(in.U16(18));
        height = static_cast<int32_t>(in.U16(20));
        bits = in.U16(24);
        paletteEntry = 3;
    }
    else
    {
        if (headerSize < 40)
            return nullptr;
        width = static_cast<int32_t>(in.U32(18));
        height = static_cast<int32_t>(in.U32(22));
        bits = in.U16(28);
        compression = in.U32(30);
        coloursUsed = in.U32(46);
    }
    const bool topDown = height < 0;
    // INT32_MIN has no positive counterpart, so it must be refused before the negation.
    if (height == INT32_MIN)
        return nullptr;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0 || width > kLargest || height > kLargest)
        return nullptr;

    // Masks: in the header from 52 bytes on, else after it.
    uint32_t masks[4] = {0, 0, 0, 0};
    size_t paletteAt = 14 + headerSize;
    if (compression == 3 || compression == 6)
    {
        if (bits != 16 && bits != 32)
            return nullptr;
        // Compression 6 stores a fourth mask, for alpha.
        const size_t count = compression == 6 ? 4 : 3;
        const size_t at = headerSize >= 52 ? 54 : paletteAt;
        if (!in.Has(at, 4 * count))
            return nullptr;
        for (size_t i = 0; i < count; ++i)
            masks[i] = in.U32(at + 4 * i);
        // Byte 66 is the fourth mask field, after three masks from byte 54. A header of 56 bytes
        // or more contains it, so compression 3 can have alpha too.
        if (headerSize >= 56)
            masks[3] = in.U32(66);
        if (headerSize < 52)
            paletteAt += 4 * count;
    }
    else if (compression != 0)
    {
        return nullptr; // run-length and embedded formats are not read
    }
    else if (bits == 16)
    {
        // Without stored masks a 16-bit pixel is five bits each of red, green and blue. The alpha
        // mask stays 0, which makes these pixels opaque.
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return nullptr;

    // Rows are padded to a multiple of four bytes: 3 pixels at 24 bits are 72 bits, and (72 + 31)
    // / 32 * 4 gives 12 bytes.
    const size_t rowBytes = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    // One check covers every row, so the pixel loops index without testing.
    if (!in.Has(pixelOffset, rowBytes * static_cast<size_t>(height)))
        return nullptr;

    const bool palettised = bits <= 8;
    // RwImage has no 1-bit depth, so 1-bit bitmaps become depth 4 and use the first two palette
    // entries.
    RwImage* image = RwImageCreate(width, height, palettised ? (bits == 8 ? 8 : 4) : 32);
    if (!image || !RwImageAllocatePixels(image))
    {
        RwImageDestroy(image);
        return nullptr;
    }
    if (palettised)
    {
        const uint32_t most = 1u << bits;
        // A count of 0 means a full palette, and a count beyond what the depth can index is cut
        // back: at 4 bits, 300 becomes 16.
        const uint32_t colours = coloursUsed == 0 || coloursUsed > most ? most : coloursUsed;
        // The palette must end before the pixels begin. Entries that the file leaves out stay zero
        // from RwImageAllocatePixels.
        if (!in.Has(paletteAt, colours * paletteEntry) || paletteAt + colours * paletteEntry > pixelOffset)
        {
            RwImageDestroy(image);
            return nullptr;
        }
        RwRGBA* palette = RwImageGetPalette(image);
        for (uint32_t i = 0; i < colours; ++i)
        {
            const uint8_t* e = data + paletteAt + i * paletteEntry;
            // Stored as blue, green, red; a fourth byte, where present, is ignored and the colour
            // made opaque.
            palette[i] = RwRGBA{e[2], e[1], e[0], 0xFF};
        }
    }

    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    bool anyAlpha = false;
    RwUInt8* pixels = RwImageGetPixels(image);
    const RwInt32 stride = RwImageGetStride(image);
    for (int32_t y = 0; y < height; ++y)
    {
        // Output starts at the top row, so in a bottom-up bitmap of height 10 the first row read
        // is stored row 9.
        const uint8_t* row = data + pixelOffset + rowBytes * static_cast<size_t>(topDown ? y : height - 1 - y);
        RwUInt8* out = pixels + static_cast<size_t>(y) * stride;
        for (int32_t x = 0; x < width; ++x)
        {
            switch (bits)
            {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted down by 5.
            case 1: out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
            // The left pixel of each pair is the high half of the byte.
            case 4: out[x] = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF; break;
            case 8: out[x] = row[x]; break;
            case 24:
                out[x * 4] = row[x * 3 + 2];
                out[x * 4 + 1] = row[x * 3 + 1];
                out[x * 4 + 2] = row[x * 3];
                out[x * 4 + 3] = 0xFF;
                break;
            default:
            {
                uint32_t p;
                if (bits == 16)
                    p = static_cast<uint32_t>(row[x * 2] | row[x * 2 + 1] << 8);
                else
                {
                    const uint8_t* q = row + x * 4;
                    p = static_cast<uint32_t>(q[0]) | static_cast<uint32_t>(q[1]) << 8 |
                        static_cast<uint32_t>(q[2]) << 16 | static_cast<uint32_t>(q[3]) << 24;
                }
                // This case has no masks, so the channels are taken by fixed position.
                if (bits == 32 && compression == 0)
                {
                    out[x * 4] = static_cast<RwUInt8>(p >> 16);
                    out[x * 4 + 1] = static_cast<RwUInt8>(p >> 8);
                    out[x * 4 + 2] = static_cast<RwUInt8>(p);
                    out[x * 4 + 3] = static_cast<RwUInt8>(p >> 24);
                    // Remembers whether the fourth bytes carry anything, which is only known once
                    // the last row is done.
                    anyAlpha |= (p >> 24) != 0;
                }
                else
                {
                    out[x * 4] = red.Of(p, 0);
                    out[x * 4 + 1] = green.Of(p, 0);
                    out[x * 4 + 2] = blue.Of(p, 0);
                    out[x * 4 + 3] = alpha.Of(p, 0xFF);
                }
            }
            }
        }
    }
    // A plain 32-bit bitmap whose fourth bytes are all 0 is opaque.
    if (bits == 32 && compression == 0 && !anyAlpha)
        for (size_t i = 3; i < static_cast<size_t>(stride) * static_cast<size_t>(height); i += 4)
            pixels[i] = 0xFF;
    return image;
}
} // namespace kit

RwImage* RtBMPImageRead(const RwChar* imageName)
{
    std::vector<uint8_t> bytes;
    if (!kit::ReadFileBytes(imageName, bytes, kFileLimit))
        return nullptr;
    return kit::BmpDecode(bytes.data(), bytes.size());
}

RwImage* RtBMPImageWrite(RwImage* image, const RwChar* imageName)
{
    // The getters give 0 for a null image, so reading the size ahead of the null test is harmless.
    const RwInt32 width = RwImageGetWidth(image);
    const RwInt32 height = RwImageGetHeight(image);
    if (!image || !RwImageGetPixels(image) || !imageName)
        return nullptr;
    // Palettised images stay 8-bit; 32-bit ones keep alpha only when they use it.
    const bool palettised = RwImageGetDepth(image) != 32;
    // Palettised images skip this scan, and it stops at the first pixel that is not opaque.
    bool alpha = false;
    for (RwInt32 y = 0; y < height && !palettised && !alpha; ++y)
        for (RwInt32 x = 0; x < width && !alpha; ++x)
            alpha = RwImageGetPixel(image, x, y).alpha != 0xFF;
    const uint32_t bits = palettised ? 8 : alpha ? 32 : 24;
    const size_t rowBytes = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    const size_t paletteBytes = palettised ? 256 * 4 : 0;
    const size_t offset = 14 + 40 + paletteBytes;
    // The zero fill supplies the row padding, the fourth byte of each palette entry and any
    // palette entries that are not set below.
    std::vector<uint8_t> out(offset + rowBytes * static_cast<size_t>(height), 0);
    size_t at = 0;
    out[at++] = 'B';
    out[at++] = 'M';
    // Put moves at along, so these calls must stay in field order. They fill 14 bytes of file
    // header and 40 of info header, leaving at on the palette at byte 54.
    Put(out.data(), at, static_cast<uint32_t>(out.size()), 4);
    Put(out.data(), at, 0, 4);
    Put(out.data(), at, static_cast<uint32_t>(offset), 4);
    Put(out.data(), at, 40, 4);
    Put(out.data(), at, static_cast<uint32_t>(width), 4);
    // A positive height declares bottom-up rows, which is how the loop below lays them out.
    Put(out.data(), at, static_cast<uint32_t>(height), 4);
    Put(out.data(), at, 1, 2);
    Put(out.data(), at, bits, 2);
    Put(out.data(), at, 0, 4);
    Put(out.data(), at, static_cast<uint32_t>(rowBytes * static_cast<size_t>(height)), 4);
    Put(out.data(), at, 2835, 4);
    Put(out.data(), at, 2835, 4);
    Put(out.data(), at, palettised ? 256 : 0, 4);
    Put(out.data(), at, 0, 4);
    if (palettised)
    {
        const RwRGBA* palette = RwImageGetPalette(image);
        // Depth 4 images already hold one index per byte, so they are written as 8-bit with only
        // the first 16 entries filled.
        const int colours = RwImageGetDepth(image) == 4 ? 16 : 256;
        for (int i = 0; i < colours; ++i)
        {
            out[at + i * 4] = palette[i].blue;
            out[at + i * 4 + 1] = palette[i].green;
            out[at + i * 4 + 2] = palette[i].red;
        }
    }
    const RwUInt8* pixels = RwImageGetPixels(image);
    for (RwInt32 y = 0; y < height; ++y)
    {
        uint8_t* row = out.data() + offset + rowBytes * static_cast<size_t>(height - 1 - y);
        for (RwInt32 x = 0; x < width; ++x)
        {
            if (palettised)
            {
                row[x] = pixels[static_cast<size_t>(y) * RwImageGetStride(image) + static_cast<size_t>(x)];
                continue;
            }
            const RwRGBA c = RwImageGetPixel(image, x, y);
            uint8_t* p = row + static_cast<size_t>(x) * (bits / 8);
            p[0] = c.blue;
            p[1] = c.green;
            p[2] = c.red;
            // At 24 bits p[3] belongs to the next pixel or lies past the row, so it is written
            // only when a pixel is four bytes wide.
            if (alpha)
                p[3] = c.alpha;
        }
    }
    // Success returns the caller's own image, not a copy.
    return kit::WriteFileBytes(imageName, out) ? image : nullptr;
}
