/*
 * Decodes PNG bytes into an image and encodes an image back into PNG bytes, both wholly in memory,
 * with file access only at the outer ends. libpng pulls its input through ReadBytes and pushes its
 * output through WriteBytes. When it meets an error, Fail jumps back to the setjmp in Run or
 * RunWrite, which then return false. Because such a jump skips destructors, whatever must be freed
 * lives in the caller's frame, in Decode, Encode or vectors passed by reference.
 */
#include "Kits/Graphics/Core/KitInternal.h"
#include "Kits/Graphics/Image/RwImage.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

// PNG through libpng: 16-bit channels become 8; colour images and grey ones
// with alpha become 32-bit images (opaque where alpha is missing); grey
// images become 8-bit palettised ones over a grey ramp; palette images stay
// palettised (4 bits below 8), with alpha from the transparency chunk.
namespace
{
constexpr size_t kFileLimit = 256u << 20;
// A side this long passes only if the other is short: 16384 by 1024 is exactly 16,777,216 pixels
// and meets the area limit in Run, while 16384 by 1025 is refused.
constexpr png_uint_32 kLargest = 16384;
// A few bytes of compressed data can claim any size: the pixels are bounded as
// well as each side (64 MiB of 32-bit pixels).
constexpr uint64_t kLargestArea = 4096u * 4096u;

struct Source
{
    const uint8_t* data;
    size_t size;
    size_t at;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t length)
{
    Source* source = static_cast<Source*>(png_get_io_ptr(png));
    // The position never passes the size, so the subtraction cannot wrap. With 100 bytes and 90
    // already read, a request for 16 exceeds the 10 left, and png_error leaves before anything is
    // copied.
    if (length > source->size - source->at)
        png_error(png, "truncated");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

void WriteBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Given no flush function, libpng would use its own, which takes the io pointer for a FILE; here
// that pointer is a vector.
void Flush(png_structp)
{
}

void Quiet(png_structp, png_const_charp)
{
}

// libpng requires that its error function does not return, so this must jump and cannot simply
// report.
[[noreturn]] void Fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Everything set up before the jump point, so that a failure frees it.
struct Decode
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    RwImage* image = nullptr;
    std::vector<png_bytep> rows;

    ~Decode()
    {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        RwImageDestroy(image);
    }
};

// On false, d may hold a partly filled image; the destructor of the caller's Decode frees it.
bool Run(Decode& d, Source& source)
{
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_set_read_fn(d.png, &source, ReadBytes);
    png_set_user_limits(d.png, kLargest, kLargest);
    png_set_chunk_malloc_max(d.png, 64u << 20);
    png_read_info(d.png, d.info);
    const png_uint_32 width = png_get_image_width(d.png, d.info);
    const png_uint_32 height = png_get_image_height(d.png, d.info);
    if (uint64_t(width) * height > kLargestArea)
        return false;
    const int type = png_get_color_type(d.png, d.info);
    const int bits = png_get_bit_depth(d.png, d.info);
    const bool transparency = png_get_valid(d.png, d.info, PNG_INFO_tRNS) != 0;
    png_set_strip_16(d.png);
    png_set_interlace_handling(d.png);

    RwInt32 depth = 32;
    if (type == PNG_COLOR_TYPE_PALETTE)
    {
        depth = bits < 8 ? 4 : 8;
        // Spreads packed indices to one a byte, the layout palettised images use.
        png_set_packing(d.png);
    }
    else if (type == PNG_COLOR_TYPE_GRAY && !transparency)
    {
        depth = 8;
        png_set_expand_gray_1_2_4_to_8(d.png);
    }
    else
    {
        // Grey becomes colour, and a missing alpha an opaque filler.
        png_set_expand(d.png);
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(d.png);
        // With a transparency chunk, png_set_expand already adds the alpha channel, so a filler is
        // only for images with neither.
        if (!(type & PNG_COLOR_MASK_ALPHA) && !transparency)
            png_set_filler(d.png, 0xFF, PNG_FILLER_AFTER);
    }
    // Puts the conversions requested above into effect; only after this does png_get_rowbytes
    // describe the converted rows.
    png_read_update_info(d.png, d.info);
    const size_t rowBytes = png_get_rowbytes(d.png, d.info);
    d.image = RwImageCreate(static_cast<RwInt32>(width), static_cast<RwInt32>(height), depth);
    // libpng writes rowBytes into each row, so a stride that differs would put pixels in the wrong
    // place or past the end.
    if (!d.image || !RwImageAllocatePixels(d.image) ||
        rowBytes != static_cast<size_t>(RwImageGetStride(d.image)))
        return false;
    RwRGBA* palette = RwImageGetPalette(d.image);
    if (type == PNG_COLOR_TYPE_PALETTE)
    {
        png_colorp colours = nullptr;
        int count = 0;
        if (!png_get_PLTE(d.png, d.info, &colours, &count))
            return false;
        const int room = depth == 4 ? 16 : 256;
        // A palette shorter than the room leaves the remaining entries zero, as they were
        // allocated.
        for (int i = 0; i < count && i < room; ++i)
            palette[i] = RwRGBA{colours[i].red, colours[i].green, colours[i].blue, 0xFF};
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        // The chunk may cover only the first entries; later ones keep the 0xFF set above.
        if (transparency && png_get_tRNS(d.png, d.info, &alphas, &alphaCount, nullptr))
            for (int i = 0; i < alphaCount && i < room; ++i)
                palette[i].alpha = alphas[i];
    }
    else if (depth == 8)
    {
        // Entry i is grey level i, so the grey bytes libpng delivers serve directly as indices.
        for (int i = 0; i < 256; ++i)
            palette[i] = RwRGBA{static_cast<RwUInt8>(i), static_cast<RwUInt8>(i), static_cast<RwUInt8>(i), 0xFF};
    }
    d.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        d.rows[y] = RwImageGetPixels(d.image) + static_cast<size_t>(y) * rowBytes;
    png_read_image(d.png, d.rows.data());
    png_read_end(d.png, nullptr);
    return true;
}

// Everything the writer sets up before its jump point.
struct Encode
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Encode()
    {
        png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

// The output and row vectors belong to the caller, so a jump out of libpng cannot leak them.
bool RunWrite(Encode& e, RwImage* image, std::vector<uint8_t>& out, std::vector<png_bytep>& rows)
{
    if (setjmp(png_jmpbuf(e.png)))
        return false;
    png_set_write_fn(e.png, &out, WriteBytes, Flush);
    const RwInt32 depth = RwImageGetDepth(image);
    const png_uint_32 width = static_cast<png_uint_32>(RwImageGetWidth(image));
    const png_uint_32 height = static_cast<png_uint_32>(RwImageGetHeight(image));
    const bool palettised = depth != 32;
    // Indices are written 8 bits wide even for a depth of 4, since the image already stores one a
    // byte.
    png_set_IHDR(e.png, e.info, width, height, 8, palettised ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    png_byte alphas[256];
    if (palettised)
    {
        const int count = depth == 4 ? 16 : 256;
        const RwRGBA* palette = RwImageGetPalette(image);
        for (int i = 0; i < count; ++i)
        {
            colours[i] = png_color{palette[i].red, palette[i].green, palette[i].blue};
            alphas[i] = palette[i].alpha;
        }
        png_set_PLTE(e.png, e.info, colours, count);
        png_set_tRNS(e.png, e.info, alphas, count, nullptr);
    }
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = RwImageGetPixels(image) + static_cast<size_t>(y) * static_cast<size_t>(RwImageGetStride(image));
    // libpng keeps this pointer without copying the rows, so the vector must stay unchanged until
    // png_write_png returns.
    png_set_rows(e.png, e.info, rows.data());
    png_write_png(e.png, e.info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}
} // namespace

namespace kit
{
RwImage* PngDecode(const uint8_t* data, size_t size)
{
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return nullptr;
    Decode d;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
    if (!d.png)
        return nullptr;
    d.info = png_create_info_struct(d.png);
    if (!d.info)
        return nullptr;
    // Starts at 0, so libpng reads the signature again itself.
    Source source{data, size, 0};
    if (!Run(d, source))
        return nullptr;
    RwImage* image = d.image;
    // Ownership passes to the caller; without this the destructor would destroy the returned
    // image.
    d.image = nullptr;
    return image;
}
} // namespace kit

RwImage* RtPNGImageRead(const RwChar* imageName)
{
    std::vector<uint8_t> bytes;
    if (!kit::ReadFileBytes(imageName, bytes, kFileLimit))
        return nullptr;
    return kit::PngDecode(bytes.data(), bytes.size());
}

RwImage* RtPNGImageWrite(RwImage* image, const RwChar* imageName)
{
    if (!image || !RwImageGetPixels(image) || !imageName)
        return nullptr;
    Encode e;
    e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
    if (!e.png)
        return nullptr;
    e.info = png_create_info_struct(e.png);
    std::vector<uint8_t> out;
    std::vector<png_bytep> rows;
    if (!e.info || !RunWrite(e, image, out, rows))
        return nullptr;
    // The file is written only once encoding has fully succeeded, so a failed encode never touches
    // it.
    return kit::WriteFileBytes(imageName, out) ? image : nullptr;
}
