/*
 * Checks how images are decoded, written, masked, resampled and turned into textures, with the
 * engine initialised but never opened. Bitmaps are mostly assembled byte by byte in memory and
 * given straight to the decoder, while PNGs are written to a temporary directory with libpng and
 * read through the registered formats. Results are compared pixel by pixel, as red, green, blue
 * and alpha. The formats must be registered after each initialisation, because terminating the
 * engine forgets them.
 */
#include "Kits/Graphics/Core/KitInternal.h"
#include "Kits/Graphics/Image/RwImage.h"
#include "Kits/Graphics/Image/RwTexture.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The kit initialised (no device) with both formats registered.
class KitImages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
        ASSERT_TRUE(RwImageRegisterImageFormat("bmp", RtBMPImageRead, RtBMPImageWrite));
        ASSERT_TRUE(RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite));
    }
    void TearDown() override
    {
        RwEngineTerm();
    }
    std::string Path(const std::string& name) const
    {
        return dir / name;
    }
    // The framework builds a new fixture for each test, so file names can repeat between tests
    // without clashing.
    test::TempDir dir;
};

// Appends the lowest bytes of the value, least significant first, whatever the host's byte order:
// 0x07E0 in four bytes becomes E0 07 00 00.
void Le(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A bitmap with a 40-byte header; rows as stored (bottom up unless height < 0).
std::string Bitmap(int32_t width, int32_t height, int bits, uint32_t compression, const std::string& extra,
                   const std::string& rows)
{
    std::string out = "BM";
    // The fixed part is a 14-byte file header plus the 40-byte one, 54 in all. The palette or
    // masks follow it, so with an 8-byte palette the pixels start at offset 62.
    Le(out, static_cast<uint32_t>(54 + extra.size() + rows.size()), 4);
    Le(out, 0, 4);
    Le(out, static_cast<uint32_t>(54 + extra.size()), 4);
    Le(out, 40, 4);
    Le(out, static_cast<uint32_t>(width), 4);
    // The cast keeps the bit pattern of a negative height, so -1 is stored as four FF bytes.
    Le(out, static_cast<uint32_t>(height), 4);
    Le(out, 1, 2);
    Le(out, static_cast<uint32_t>(bits), 2);
    Le(out, compression, 4);
    Le(out, static_cast<uint32_t>(rows.size()), 4);
    Le(out, 0, 4);
    Le(out, 0, 4);
    // A palette entry takes four bytes, so 8 bytes mean two colours. At higher depths the extra
    // bytes are masks, not colours, and the count stays zero.
    Le(out, bits <= 8 ? static_cast<uint32_t>(extra.size() / 4) : 0, 4); // colours used
    Le(out, 0, 4);
    return out + extra + rows;
}

// Calls the decoder directly, without a file or a registered format in between.
RwImage* Decode(const std::string& bytes)
{
    return kit::BmpDecode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool Is(const RwRGBA& c, int r, int g, int b, int a)
{
    return c.red == r && c.green == g && c.blue == b && c.alpha == a;
}

TEST_F(KitImages, BitmapsOfEveryDepthRead)
{
    // 24 bits, bottom up: the first stored row is the bottom one.
    std::string rows24;
    // Pixels are stored blue, green, red, so this row is red then green. Its 6 bytes are padded to
    // 8 because rows end on a multiple of four. The explicit length keeps the zero bytes, which
    // would otherwise end the literal.
    rows24 += std::string("\x00\x00\xFF\x00\xFF\x00", 6) + std::string(2, '\0');
    // Blue then white, stored second and therefore the top row.
    rows24 += std::string("\xFF\x00\x00\xFF\xFF\xFF", 6) + std::string(2, '\0');
    RwImage* image = Decode(Bitmap(2, 2, 24, 0, "", rows24));
    ASSERT_NE(image, nullptr);
    // A 24-bit file becomes a 32-bit image, with alpha filled in as 255.
    EXPECT_EQ(RwImageGetDepth(image), 32);
    EXPECT_TRUE(Is(RwImageGetPixel(image, 0, 0), 0, 0, 255, 255));
    EXPECT_TRUE(Is(RwImageGetPixel(image, 1, 0), 255, 255, 255, 255));
    EXPECT_TRUE(Is(RwImageGetPixel(image, 0, 1), 255, 0, 0, 255));
    RwImageDestroy(image);

    // 8 bits with a palette of two, top down.
    const std::string palette("\x00\x00\x00\x00\x10\x20\x30\x00", 8);
    image = Decode(Bitmap(3, -1, 8, 0, palette, std::string("\x01\x00\x01\x00", 4)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(RwImageGetDepth(image), 8);
    // Index 1 selects the bytes 10 20 30, which are blue, green, red. The entry's fourth byte is
    // zero and is not taken as alpha.
    EXPECT_TRUE(Is(RwImageGetPixel(image, 0, 0), 0x30, 0x20, 0x10, 255));
    EXPECT_TRUE(Is(RwImageGetPixel(image, 1, 0), 0, 0, 0, 255));
    RwImageDestroy(image);

    // 1 bit: eight pixels in one byte, high bit first.
    image = Decode(Bitmap(8, 1, 1, 0, palette, std::string("\xA0\x00\x00\x00", 4)));
    ASSERT_NE(image, nullptr);
    // One-bit indices are widened to the 4-bit palettised depth.
    EXPECT_EQ(RwImageGetDepth(image), 4);
    // 0xA0 is 1010 0000 in bits, so pixels 0 and 2 use palette entry 1 and the others entry 0.
    EXPECT_TRUE(Is(RwImageGetPixel(image, 0, 0), 0x30, 0x20, 0x10, 255));
    EXPECT_TRUE(Is(RwImageGetPixel(image, 1, 0), 0, 0, 0, 255));
    EXPECT_TRUE(Is(RwImageGetPixel(image, 2, 0), 0x30, 0x20, 0x10, 255));
    RwImageDestroy(image);

    // 16 bits, 5-5-5: pure red.
    image = Decode(Bitmap(1, 1, 16, 0, "", std::string("\x00\x7C\x00\x00", 4)));
    ASSERT_NE(image, nullptr);
    // The bytes 00 7C form 0x7C00, with all five red bits set. The largest 5-bit value, 31, must
    // scale to 255 and not stop at 248.
    EXPECT_TRUE(Is(RwImageGetPixel(image, 0, 0), 255, 0, 0, 255));
    RwImageDestroy(image);

    // 32 bits: the fourth byte is alpha when any pixel uses it, else ignored.
    image = Decode(Bitmap(2, 1, 32, 0, "", std::string("\x01\x02\x03\x80\x00\x00\x00\x00", 8)));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(Is(RwImageGetPixel(image, 0, 0), 3, 2, 1, 0x80));
    // This pixel keeps its zero alpha because its neighbour has a nonzero one: the choice is made
    // once for the whole image.
    EXPECT_TRUE(Is(RwImageGetPixel(image, 1, 0), 0, 0, 0, 0));
    RwImageDestroy(image);
    image = Decode(Bitmap(1, 1, 32, 0, "", std::string("\x01\x02\x03\x00", 4)));
    ASSERT_NE(image, nullptr);
    // Here no pixel has a nonzero alpha byte, so the image is taken as opaque.
    EXPECT_TRUE(Is(RwImageGetPixel(image, 0, 0), 3, 2, 1, 255));
    RwImageDestroy(image);

    // 16 bits with masks: 5-6-5 green.
    std::string masks;
    // Masks come in the order red, green, blue, and compression 3 announces them. The pixel 0x07E0
    // fills the green mask exactly, so green reads as 255.
    Le(masks, 0xF800, 4);
    Le(masks, 0x07E0, 4);
    Le(masks, 0x001F, 4);
    image = Decode(Bitmap(1, 1, 16, 3, masks, std::string("\xE0\x07\x00\x00", 4)));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(Is(RwImageGetPixel(image, 0, 0), 0, 255, 0, 255));
    RwImageDestroy(image);
}

TEST_F(KitImages, BadBitmapsFailToRead)
{
    const std::string good = Bitmap(2, 2, 24, 0, "", std::string(16, '\x7F'));
    // The uncut bitmap must decode first; otherwise the shortened copies below could fail for some
    // other reason.
    RwImage* image = Decode(good);
    ASSERT_NE(image, nullptr);
    RwImageDestroy(image);
    const std::string palette(8, '\0');
    // Each case spoils one thing. INT32_MIN has no positive counterpart in 32 bits, so its height
    // cannot simply be negated. The last case declares no colours at 8 bits, which by the format
    // means a full 256-entry palette; those 1024 bytes cannot fit before pixels that start at
    // offset 54.
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a bitmap", "PK" + good.substr(2)},
        {"truncated header", good.substr(0, 30)},
        {"truncated pixels", good.substr(0, good.size() - 1)},
        {"zero width", Bitmap(0, 2, 24, 0, "", std::string(16, '\0'))},
        {"oversized", Bitmap(100000, 1, 24, 0, "", std::string(16, '\0'))},
        {"most negative height", Bitmap(1, INT32_MIN, 24, 0, "", std::string(16, '\0'))},
        {"run-length", Bitmap(2, 2, 8, 1, palette, std::string(16, '\0'))},
        {"odd depth", Bitmap(2, 2, 7, 0, "", std::string(16, '\0'))},
        {"masks missing", Bitmap(1, 1, 16, 3, "", "")},
        {"palette past the pixels", Bitmap(1, 1, 8, 0, "", std::string(4, '\0'))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.bytes), nullptr) << c.what;
    // The PNG decoder must turn down data that is a valid bitmap.
    EXPECT_EQ(kit::PngDecode(reinterpret_cast<const uint8_t*>(good.data()), good.size()), nullptr);
}

// Writes a PNG of any colour type with libpng; rows packed as libpng takes them.
void WritePng(const std::string& path, int width, int height, int bits, int type, const std::vector<uint8_t>& rows,
              const std::vector<png_color>& palette = {}, const std::vector<uint8_t>& alphas = {})
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, bits, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette and its transparency belong to the header, so they are set before png_write_info
    // puts it out.
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!alphas.empty())
        png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    png_write_info(png, info);
    // The row length is derived from the data, so the caller must pass exactly height rows of
    // equal, packed length; four 2-bit pixels, for instance, make one byte.
    const size_t rowBytes = rows.size() / static_cast<size_t>(height);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rows.data() + static_cast<size_t>(y) * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

TEST_F(KitImages, PngsTakeTheKitsShapes)
{
    // 16-bit colour without alpha: 8 bits a channel and an opaque filler.
    WritePng(Path("rgb16.png"), 1, 1, 16, PNG_COLOR_TYPE_RGB, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC});
    RwImage* image = RwImageRead(Path("rgb16.png").c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(RwImageGetDepth(image), 32);
    // PNG stores 16-bit samples high byte first, and the high byte is what remains: 0x1234 becomes
    // 0x12.
    EXPECT_TRUE(Is(RwImageGetPixel(image, 0, 0), 0x12, 0x56, 0x9A, 255));
    RwImageDestroy(image);

    // Grey with alpha: 32 bits.
    WritePng(Path("greya.png"), 1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {0x40, 0x80});
    image = RwImageRead(Path("greya.png").c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(RwImageGetDepth(image), 32);
    // The single grey value is repeated in all three colour channels, with its own alpha beside
    // it.
    EXPECT_TRUE(Is(RwImageGetPixel(image, 0, 0), 0x40, 0x40, 0x40, 0x80));
    RwImageDestroy(image);

    // Grey: 8-bit palettised over a grey ramp.
    WritePng(Path("grey.png"), 2, 1, 8, PNG_COLOR_TYPE_GRAY, {0x00, 0xC0});
    image = RwImageRead(Path("grey.png").c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(RwImageGetDepth(image), 8);
    // The stored index is the grey level itself, and the ramp maps it back to that level.
    EXPECT_EQ(RwImageGetPixels(image)[1], 0xC0);
    EXPECT_TRUE(Is(RwImageGetPalette(image)[0xC0], 0xC0, 0xC0, 0xC0, 255));
    RwImageDestroy(image);

    // A 2-bit palette image: 4-bit palettised, alpha from the transparency chunk.
    const std::vector<png_color> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // 0x1B is 00 01 10 11 in bits, so the first three pixels take entries 0, 1 and 2. Only entry 0
    // is given an alpha; entries without one are opaque.
    WritePng(Path("pal2.png"), 4, 1, 2, PNG_COLOR_TYPE_PALETTE, {0x1B}, colours, {0x10});
    image = RwImageRead(Path("pal2.png").c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(RwImageGetDepth(image), 4);
    EXPECT_TRUE(Is(RwImageGetPixel(image, 0, 0), 255, 0, 0, 0x10));
    EXPECT_TRUE(Is(RwImageGetPixel(image, 1, 0), 0, 255, 0, 255));
    EXPECT_TRUE(Is(RwImageGetPixel(image, 2, 0), 0, 0, 255, 255));
    RwImageDestroy(image);

    // Truncated data fails.
    const std::string whole = test::ReadFile(Path("rgb16.png"));
    // The closing chunk takes 12 bytes, so cutting 20 also removes the end of the compressed pixel
    // data.
    test::WriteFile(Path("cut.png"), whole.substr(0, whole.size() - 20));
    EXPECT_EQ(RwImageRead(Path("cut.png").c_str()), nullptr);
}

TEST_F(KitImages, PngsAreBoundedByTheirPixelsAsWellAsTheirSides)
{
    // One-bit pictures of a few kilobytes that decode to a byte a pixel: the
    // long side is allowed, the pixels beyond 4096 by 4096 are not.
    const std::vector<png_color> colours = {{0, 0, 0}, {255, 255, 255}};
    // 16384 by 1024 is 16777216 pixels, exactly 4096 by 4096, and still reads. One more row, or
    // one more column on a 4096 square, goes over.
    const struct
    {
        int width, height;
        bool reads;
    } cases[] = {{16384, 1024, true}, {16384, 1025, false}, {4097, 4096, false}, {16384, 1, true}};
    for (const auto& c : cases)
    {
        // One-bit rows are rounded up to whole bytes: 4097 pixels take 513.
        const std::vector<uint8_t> rows(size_t(c.width + 7) / 8 * size_t(c.height), 0);
        WritePng(Path("wide.png"), c.width, c.height, 1, PNG_COLOR_TYPE_PALETTE, rows, colours);
        // Keeps the files small, so a refusal must come from the pixel count and not from the
        // file's size.
        EXPECT_LT(test::ReadFile(Path("wide.png")).size(), 64u << 10);
        RwImage* image = RwImageRead(Path("wide.png").c_str());
        EXPECT_EQ(image != nullptr, c.reads) << c.width << " by " << c.height;
        if (image)
        {
            EXPECT_EQ(RwImageGetWidth(image), c.width);
            RwImageDestroy(image);
        }
    }
}

TEST_F(KitImages, FormatsGoByExtensionThenByContent)
{
    RwImage* image = RwImageCreate(3, 2, 32);
    ASSERT_NE(RwImageAllocatePixels(image), nullptr);
    RwUInt8* p = RwImageGetPixels(image);
    // Fills the 3 by 2 by 4 = 24 bytes with 0, 10 up to 230. The alpha bytes are nonzero, so the
    // bitmap reader keeps them.
    for (int i = 0; i < 24; ++i)
        p[i] = static_cast<RwUInt8>(i * 10);
    // The upper-case extension must match the format registered in lower case; "tga" below matches
    // none.
    ASSERT_NE(RwImageWrite(image, Path("a.BMP").c_str()), nullptr);
    ASSERT_NE(RwImageWrite(image, Path("a.png").c_str()), nullptr);
    EXPECT_EQ(RwImageWrite(image, Path("a.tga").c_str()), nullptr);

    for (const char* name : {"a.BMP", "a.png"})
    {
        RwImage* back = RwImageRead(Path(name).c_str());
        ASSERT_NE(back, nullptr) << name;
        // Both formats are lossless, so the bytes must return exactly as they were.
        EXPECT_EQ(std::memcmp(RwImageGetPixels(back), p, 24), 0) << name;
        RwImageDestroy(back);
    }
    // A ".psd" name holding bitmap data, and a bitmap named ".png", read by their content.
    test::WriteFile(Path("b.psd"), test::ReadFile(Path("a.BMP")));
    // This extension has a registered reader, but one that cannot read the data, so the content
    // has to decide.
    test::WriteFile(Path("c.png"), test::ReadFile(Path("a.BMP")));
    for (const char* name : {"b.psd", "c.png"})
    {
        RwImage* back = RwImageRead(Path(name).c_str());
        ASSERT_NE(back, nullptr) << name;
        RwImageDestroy(back);
    }
    // The search path is tried first, and a bare name takes each registered extension.
    RwImageSetPath((dir.Path() + "/").c_str());
    RwImage* bare = RwImageRead("a");
    ASSERT_NE(bare, nullptr);
    RwImageDestroy(bare);
    RwImageSetPath("");
    EXPECT_EQ(RwImageRead("a"), nullptr);
    RwImageDestroy(image);
}

TEST_F(KitImages, MasksAndResampling)
{
    RwImage* image = RwImageCreate(2, 1, 8);
    ASSERT_NE(RwImageAllocatePixels(image), nullptr);
    RwImageGetPalette(image)[1] = RwRGBA{10, 20, 30, 255};
    RwImageGetPixels(image)[0] = 1;
    RwImageGetPixels(image)[1] = 1;
    RwImage* mask = RwImageCreate(2, 1, 32);
    ASSERT_NE(RwImageAllocatePixels(mask), nullptr);
    // Sets only the first pixel's four bytes; the second is black because the new pixels start at
    // zero.
    std::memset(RwImageGetPixels(mask), 0xFF, 4); // white, then black
    // Turns brightness into alpha, 255 for the white pixel and 0 for the black one, and so has to
    // come before the mask is applied.
    ASSERT_NE(RwImageMakeMask(mask), nullptr);
    ASSERT_NE(RwImageApplyMask(image, mask), nullptr);
    // Both pixels share palette entry 1 but now need different alphas, which one entry cannot
    // hold, so the image becomes 32-bit.
    EXPECT_EQ(RwImageGetDepth(image), 32);
    EXPECT_TRUE(Is(RwImageGetPixel(image, 0, 0), 10, 20, 30, 255));
    EXPECT_TRUE(Is(RwImageGetPixel(image, 1, 0), 10, 20, 30, 0));
    RwImage* wrongSize = RwImageCreate(3, 1, 32);
    RwImageAllocatePixels(wrongSize);
    // A mask of another size is refused, not stretched.
    EXPECT_EQ(RwImageApplyMask(image, wrongSize), nullptr);

    // Halving averages each 2 by 2 block; doubling keeps the colours at the ends.
    RwImage* big = RwImageCreate(4, 2, 32);
    RwImageAllocatePixels(big);
    // Writes only the red byte, at four bytes a pixel: x 2, y 1 lands at offset 24. The left two
    // columns get 0 and the right two 200.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            RwImageGetPixels(big)[(y * 4 + x) * 4] = x < 2 ? 0 : 200;
    RwImage* half = RwImageCreateResample(big, 2, 1);
    ASSERT_NE(half, nullptr);
    // Each 2 by 2 block holds a single value, so the averages are exactly 0 and 200.
    EXPECT_EQ(RwImageGetPixel(half, 0, 0).red, 0);
    EXPECT_EQ(RwImageGetPixel(half, 1, 0).red, 200);
    RwImage* twice = RwImageCreateResample(half, 4, 2);
    ASSERT_NE(twice, nullptr);
    // Only the outer columns are checked, where enlarging must not blend in the other colour.
    EXPECT_EQ(RwImageGetPixel(twice, 0, 1).red, 0);
    EXPECT_EQ(RwImageGetPixel(twice, 3, 0).red, 200);
    for (RwImage* i : {image, mask, wrongSize, big, half, twice})
        RwImageDestroy(i);
    EXPECT_EQ(RwImageCreate(0, 1, 32), nullptr);
    // 24 is a depth for files only; an image in memory cannot have it.
    EXPECT_EQ(RwImageCreate(1, 1, 24), nullptr);
}

// Wraps the kit's own reader. The callback's signature has no room for it, so a call with a null
// name passes the reader in disguised as the mask, and it is kept in the static. That call has to
// come before any real read. Later calls forward to the reader and rename the texture, which shows
// that the read came through here.
RwTexture* CountingRead(const RwChar* name, const RwChar* mask)
{
    static RwTextureCallBackRead kitRead = nullptr;
    if (!name)
    {
        kitRead = reinterpret_cast<RwTextureCallBackRead>(const_cast<RwChar*>(mask));
        return nullptr;
    }
    RwTexture* texture = kitRead(name, mask);
    RwTextureSetName(texture, "counted");
    return texture;
}

TEST_F(KitImages, TexturesReadThroughTheCallbackAndFitTheLargestSize)
{
    RwImage* image = RwImageCreate(64, 32, 32);
    RwImageAllocatePixels(image);
    std::memset(RwImageGetPixels(image), 0xFF, 64 * 32 * 4);
    // Byte 3 is the alpha of the first pixel.
    RwImageGetPixels(image)[3] = 0; // one transparent pixel
    ASSERT_NE(RwImageWrite(image, Path("t.bmp").c_str()), nullptr);
    RwImageDestroy(image);

    ASSERT_TRUE(RwEngineSetMaxTextureSize(16));
    EXPECT_EQ(RwEngineGetMaxTextureSize(), 16);
    RwTexture* texture = RwTextureRead(Path("t.bmp").c_str(), nullptr);
    ASSERT_NE(texture, nullptr);
    // The longer side shrinks from 64 to 16, a quarter, and the height follows from 32 to 8,
    // keeping the proportions.
    EXPECT_EQ(RwRasterGetWidth(RwTextureGetRaster(texture)), 16);
    EXPECT_EQ(RwRasterGetHeight(RwTextureGetRaster(texture)), 8);
    // The single transparent pixel is merged with its neighbours when shrinking, yet must still
    // mark the raster as having alpha.
    EXPECT_TRUE(RwRasterHasAlpha(RwTextureGetRaster(texture)));
    EXPECT_EQ(RwTextureGetFilterMode(texture), rwFILTERLINEAR);
    EXPECT_EQ(RwTextureGetAddressingU(texture), rwTEXTUREADDRESSWRAP);
    EXPECT_STREQ(RwTextureGetName(texture), Path("t.bmp").c_str());
    EXPECT_EQ(RwTextureAddRef(texture), texture);
    EXPECT_EQ(RwTextureGetRefCount(texture), 2);
    RwTextureDestroy(texture);
    // Destroying drops one reference, so the texture can still be asked here; the next destroy
    // releases it.
    EXPECT_EQ(RwTextureGetRefCount(texture), 1);
    RwTextureDestroy(texture);
    RwEngineSetMaxTextureSize(0);

    // A replaced callback reads every texture; the kit's own stays callable.
    CountingRead(nullptr, reinterpret_cast<const RwChar*>(RwTextureGetReadCallBack()));
    // The kit's reader had to be fetched before this line. Fetched afterwards, it would be
    // CountingRead itself, which would then call itself without end.
    ASSERT_TRUE(RwTextureSetReadCallBack(CountingRead));
    // With both settings on, the next texture read gets a mipmapped raster, and its default filter
    // changes from linear to the mipmapped one.
    RwTextureSetMipmapping(TRUE);
    RwTextureSetAutoMipmapping(TRUE);
    texture = RwTextureRead(Path("t.bmp").c_str(), "");
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(RwTextureGetName(texture), "counted");
    EXPECT_TRUE(RwRasterGetFormat(RwTextureGetRaster(texture)) & rwRASTERFORMATMIPMAP);
    EXPECT_EQ(RwTextureGetFilterMode(texture), rwFILTERLINEARMIPLINEAR);
    EXPECT_EQ(RwTextureSetAddressingV(texture, rwTEXTUREADDRESSCLAMP), texture);
    // The two directions are separate: clamping V leaves U wrapping.
    EXPECT_EQ(RwTextureGetAddressingU(texture), rwTEXTUREADDRESSWRAP);
    EXPECT_EQ(RwTextureGetAddressingV(texture), rwTEXTUREADDRESSCLAMP);
    // 9 is not one of the filter modes, so it is refused with null.
    EXPECT_EQ(RwTextureSetFilterMode(texture, static_cast<RwTextureFilterMode>(9)), nullptr);
    RwTextureDestroy(texture);
    EXPECT_EQ(RwTextureRead(Path("missing.bmp").c_str(), nullptr), nullptr);
    // The kit's end puts the settings back.
    RwEngineTerm();
    // Starts the engine again without repeating SetUp's registrations; TearDown ends this second
    // run.
    ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
    EXPECT_NE(RwTextureGetReadCallBack(), CountingRead);
    EXPECT_FALSE(RwTextureGetMipmapping());
    // The file is still on disk, so the failure comes from the forgotten formats.
    EXPECT_EQ(RwImageRead(Path("t.bmp").c_str()), nullptr); // no formats registered
}
} // namespace
