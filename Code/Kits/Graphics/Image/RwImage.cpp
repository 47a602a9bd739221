/*
 * Images live here as plain memory and move between files, masks, sizes and rasters. A read walks
 * the search path, picks a registered reader by extension and then by content, and gives a new
 * image that the caller destroys; a write picks its writer by extension alone. Formats therefore
 * have to be registered before a read or write can succeed. Resampling, applying a mask and
 * copying to or from rasters produce 32-bit pixels, with RwImageGetPixel resolving palettes on the
 * way. The format list, search path and texture size limit are shared by all callers until
 * ImagesReset clears them.
 */
#include "Kits/Graphics/Core/KitGL.h"
#include "Kits/Graphics/Core/KitInternal.h"
#include "Kits/Graphics/Core/RwStream.h"
#include "Kits/Graphics/Image/RwImage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// Depths 4 and 8 both keep one index byte per pixel plus a palette. Depth 32 keeps red, green,
// blue and alpha bytes and has no palette.
struct RwImage
{
    RwInt32 width;
    RwInt32 height;
    RwInt32 depth;
    // Bytes from one row to the next, without padding: a width of 10 gives 10 for indexed images
    // and 40 for 32-bit ones.
    RwInt32 stride;
    // Owned by the image, and null until RwImageAllocatePixels succeeds.
    RwUInt8* pixels;
    RwRGBA* palette;
};

namespace
{
// One of the two callbacks may be null, so each is tested before it is called.
struct Format
{
    std::string extension; // lower case, without the dot
    RwImageCallBackRead read;
    RwImageCallBackWrite write;
};
std::vector<Format> g_formats;
// Folders separated by semicolons. Each is put in front of the name as it stands, so it must bring
// its own closing slash.
std::string g_path;
// 0 means that only the device's limit counts.
RwInt32 g_textureSizeLimit = 0;

bool ValidDepth(RwInt32 depth)
{
    return depth == 4 || depth == 8 || depth == 32;
}

std::string Lower(std::string text)
{
    // Only ASCII letters change, so the result does not depend on the locale.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The extension after the last dot of the file part, lower case; empty without one.
std::string ExtensionOf(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of("\\/");
    // A dot before the last slash belongs to a folder: "maps.old/wall" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && slash > dot))
        return std::string();
    return Lower(name.substr(dot + 1));
}

// The result points into g_formats, so it goes stale when the list grows or is cleared.
const Format* FindFormat(const std::string& extension)
{
    for (const Format& f : g_formats)
        if (f.extension == extension)
            return &f;
    return nullptr;
}

bool Exists(const std::string& name)
{
    RwFileFunctions* files = RwOsGetFileInterface();
    // Without an exist entry in the table, a file counts as absent.
    return files->rwfexist && files->rwfexist(name.c_str());
}

// The first bytes of a file, to tell a format by its content.
std::string FormatByContent(const std::string& name)
{
    RwFileFunctions* files = RwOsGetFileInterface();
    void* file = files->rwfopen(name.c_str(), "rb");
    if (!file)
        return std::string();
    unsigned char head[8] = {};
    const size_t got = files->rwfread(head, 1, sizeof head, file);
    files->rwfclose(file);
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // All eight bytes must have been read, so a truncated file cannot match.
    if (got == sizeof head && std::memcmp(head, kPng, sizeof kPng) == 0)
        return "png";
    if (got >= 2 && head[0] == 'B' && head[1] == 'M')
        return "bmp";
    return std::string();
}

// Reads one file by the reader of its extension, else by its content.
RwImage* ReadFile(const std::string& name)
{
    const Format* format = FindFormat(ExtensionOf(name));
    // A reader that fails is not the end: if "wall.bmp" really holds a PNG, the bmp reader gives
    // null and the content check then finds the png one.
    if (format && format->read)
        if (RwImage* image = format->read(name.c_str()))
            return image;
    const Format* byContent = FindFormat(FormatByContent(name));
    // The comparison with format avoids running the reader that has just failed a second time.
    if (byContent && byContent != format && byContent->read)
        return byContent->read(name.c_str());
    return nullptr;
}

// The name in each folder of the path, then as given; without an extension
// each registered one is tried.
RwImage* ReadSearched(const std::string& name)
{
    std::vector<std::string> folders;
    for (size_t start = 0; start < g_path.size();)
    {
        // At the last folder find gives npos, which min turns into the path's length; start then
        // lands past the end and the loop stops. "a/;b/" yields the ranges 0 to 2 and 3 to 5.
        const size_t end = std::min(g_path.find(';', start), g_path.size());
        if (end > start)
            folders.push_back(g_path.substr(start, end - start));
        start = end + 1;
    }
    // The empty folder goes last, so the name as given is tried after the whole path.
    folders.push_back(std::string());
    const bool bare = ExtensionOf(name).empty();
    for (const std::string& folder : folders)
    {
        const std::string full = folder + name;
        if (!bare)
        {
            // The first folder that has the file decides the result, even when reading it fails. A
            // name without an extension instead goes on to the next candidate.
            if (Exists(full))
                return ReadFile(full);
            continue;
        }
        // Formats are tried in the order of their registration within each folder, so an earlier
        // folder wins over an earlier format.
        for (const Format& f : g_formats)
        {
            const std::string withExtension = full + "." + f.extension;
            if (Exists(withExtension))
                if (RwImage* image = ReadFile(withExtension))
                    return image;
        }
    }
    return nullptr;
}

RwUInt8 Grey(const RwRGBA& c)
{
    // The weights add up to 256, so the shift by 8 brings white back to exactly 255.
    return static_cast<RwUInt8>((c.red * 77 + c.green * 150 + c.blue * 29) >> 8);
}

// A 32-bit copy of any image with pixels.
RwImage* To32(const RwImage* source)
{
    RwImage* out = RwImageCreate(source->width, source->height, 32);
    if (!out || !RwImageAllocatePixels(out))
    {
        RwImageDestroy(out);
        return nullptr;
    }
    for (RwInt32 y = 0; y < source->height; ++y)
        for (RwInt32 x = 0; x < source->width; ++x)
        {
            const RwRGBA c = RwImageGetPixel(source, x, y);
            // Copies the colour as four raw bytes, which relies on RwRGBA being laid out as red,
            // green, blue, alpha.
            std::memcpy(out->pixels + static_cast<size_t>(y) * out->stride + static_cast<size_t>(x) * 4, &c, 4);
        }
    return out;
}

// Replaces image's pixels and shape by those of other, which is destroyed.
void TakePixels(RwImage* image, RwImage* other)
{
    // The old buffers must go first, as the assignment overwrites the only pointers to them.
    RwImageFreePixels(image);
    *image = *other;
    // Both images now point at the same buffers; clearing these leaves image as the sole owner
    // before other is destroyed.
    other->pixels = nullptr;
    other->palette = nullptr;
    RwImageDestroy(other);
}
} // namespace

namespace kit
{
void ImagesReset()
{
    g_formats.clear();
    // clear keeps the vector's capacity, so this asks for the memory itself to be given back.
    g_formats.shrink_to_fit();
    g_path.clear();
    g_textureSizeLimit = 0;
}

// Replaces the contents of out. When the file exceeds limit the result is false and out holds only
// the blocks read before that.
bool ReadFileBytes(const char* name, std::vector<uint8_t>& out, size_t limit)
{
    out.clear();
    RwFileFunctions* files = RwOsGetFileInterface();
    void* file = name ? files->rwfopen(name, "rb") : nullptr;
    if (!file)
        return false;
    uint8_t block[65536];
    bool ok = true;
    for (;;)
    {
        const size_t got = files->rwfread(block, 1, sizeof block, file);
        if (got == 0)
            break;
        // Tested before the insert, so out never grows past limit; a file of exactly limit bytes
        // passes.
        if (out.size() + got > limit)
        {
            ok = false;
            break;
        }
        out.insert(out.end(), block, block + got);
    }
    files->rwfclose(file);
    return ok;
}

bool WriteFileBytes(const char* name, const std::vector<uint8_t>& bytes)
{
    RwFileFunctions* files = RwOsGetFileInterface();
    void* file = name ? files->rwfopen(name, "wb") : nullptr;
    if (!file)
        return false;
    const bool ok = bytes.empty() || files->rwfwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close stands first so that it runs even after a failed write. Its result counts too,
    // since buffered bytes may only fail to reach the file at that point.
    return files->rwfclose(file) == 0 && ok;
}

RwInt32 MaxTextureSize()
{
    // Stands in until the device is ready, because OpenGL can only be asked with a current
    // context.
    GLint size = 2048;
    if (DeviceReady())
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    // The set limit can lower the device's size but never raise it.
    return g_textureSizeLimit > 0 && g_textureSizeLimit < size ? g_textureSizeLimit : size;
}
} // namespace kit

// Makes only the image's description; pixels stay null until RwImageAllocatePixels.
RwImage* RwImageCreate(RwInt32 width, RwInt32 height, RwInt32 depth)
{
    if (width <= 0 || height <= 0 || !ValidDepth(depth))
        return nullptr;
    // The memory comes from the kit's allocator, so the image must end in RwImageDestroy and never
    // in delete.
    void* place = kit::Alloc(sizeof(RwImage));
    if (!place)
        return nullptr;
    RwImage* image = new (place) RwImage{};
    image->width = width;
    image->height = height;
    image->depth = depth;
    image->stride = depth == 32 ? width * 4 : width;
    return image;
}

RwBool RwImageDestroy(RwImage* image)
{
    if (!image)
        return FALSE;
    RwImageFreePixels(image);
    kit::Free(image);
    return TRUE;
}

RwImage* RwImageAllocatePixels(RwImage* image)
{
    if (!image)
        return nullptr;
    // Calling this on an image that already has pixels drops them, and pointers got earlier from
    // the getters go stale.
    RwImageFreePixels(image);
    const size_t bytes = static_cast<size_t>(image->stride) * static_cast<size_t>(image->height);
    image->pixels = static_cast<RwUInt8*>(kit::Alloc(bytes));
    if (!image->pixels)
        return nullptr;
    // New pixels start as transparent black or, in indexed images, as index 0.
    std::memset(image->pixels, 0, bytes);
    if (image->depth != 32)
    {
        const size_t colours = image->depth == 4 ? 16 : 256;
        image->palette = static_cast<RwRGBA*>(kit::Alloc(colours * sizeof(RwRGBA)));
        if (!image->palette)
        {
            // Gives back the pixels as well, so a failure leaves the image with neither buffer.
            RwImageFreePixels(image);
            return nullptr;
        }
        std::memset(image->palette, 0, colours * sizeof(RwRGBA));
    }
    return image;
}

RwImage* RwImageFreePixels(RwImage* image)
{
    if (!image)
        return nullptr;
    kit::Free(image->pixels);
    kit::Free(image->palette);
    // Size and depth stay as they were, so the same image can be given pixels again.
    image->pixels = nullptr;
    image->palette = nullptr;
    return image;
}

RwInt32 RwImageGetWidth(const RwImage* image)
{
    // This and the getters below accept null, so callers can fetch values first and test
    // afterwards.
    return image ? image->width : 0;
}

RwInt32 RwImageGetHeight(const RwImage* image)
{
    return image ? image->height : 0;
}

RwInt32 RwImageGetDepth(const RwImage* image)
{
    return image ? image->depth : 0;
}

RwInt32 RwImageGetStride(const RwImage* image)
{
    return image ? image->stride : 0;
}

RwUInt8* RwImageGetPixels(const RwImage* image)
{
    return image ? image->pixels : nullptr;
}

RwRGBA* RwImageGetPalette(const RwImage* image)
{
    return image ? image->palette : nullptr;
}

RwRGBA RwImageGetPixel(const RwImage* image, RwInt32 x, RwInt32 y)
{
    // Coordinates outside the image read as transparent black instead of failing.
    if (!image || !image->pixels || x < 0 || y < 0 || x >= image->width || y >= image->height)
        return RwRGBA{0, 0, 0, 0};
    const RwUInt8* p = image->pixels + static_cast<size_t>(y) * image->stride;
    if (image->depth == 32)
        return RwRGBA{p[x * 4], p[x * 4 + 1], p[x * 4 + 2], p[x * 4 + 3]};
    const RwUInt8 index = p[x];
    const RwUInt32 colours = image->depth == 4 ? 16 : 256;
    // A depth 4 image stores its index in a whole byte but has only 16 palette entries, so an
    // index of 16 or more must not reach the palette.
    return index < colours ? image->palette[index] : RwRGBA{0, 0, 0, 0};
}

// Puts each colour's brightness into its alpha and leaves the colour alone. RwImageApplyMask later
// reads only that alpha.
RwImage* RwImageMakeMask(RwImage* image)
{
    if (!image || !image->pixels)
        return nullptr;
    if (image->depth != 32)
    {
        const RwUInt32 colours = image->depth == 4 ? 16 : 256;
        // Changing the palette changes every pixel that uses it, so the indices stay untouched.
        for (RwUInt32 i = 0; i < colours; ++i)
            image->palette[i].alpha = Grey(image->palette[i]);
        return image;
    }
    for (RwInt32 y = 0; y < image->height; ++y)
    {
        RwUInt8* p = image->pixels + static_cast<size_t>(y) * image->stride;
        for (RwInt32 x = 0; x < image->width; ++x, p += 4)
            p[3] = Grey(RwRGBA{p[0], p[1], p[2], p[3]});
    }
    return image;
}

// Copies the mask's alpha over the image's own. The sizes must match exactly; nothing is scaled.
RwImage* RwImageApplyMask(RwImage* image, const RwImage* mask)
{
    if (!image || !mask || !image->pixels || !mask->pixels || image->width != mask->width ||
        image->height != mask->height)
        return nullptr;
    // Pixels that share a palette index may need different alpha, so an indexed image is widened
    // to 32 bits first.
    if (image->depth != 32)
    {
        RwImage* wide = To32(image);
        if (!wide)
            return nullptr;
        // The RwImage keeps its address, but its depth, stride, pixel pointer and palette change
        // under the caller.
        TakePixels(image, wide);
    }
    for (RwInt32 y = 0; y < image->height; ++y)
        for (RwInt32 x = 0; x < image->width; ++x)
            image->pixels[static_cast<size_t>(y) * image->stride + static_cast<size_t>(x) * 4 + 3] =
                RwImageGetPixel(mask, x, y).alpha;
    return image;
}

// Fills destination at the size it already has, allocating its pixels if needed. It must be
// 32-bit, while the source may have any depth.
RwImage* RwImageResample(RwImage* destination, const RwImage* source)
{
    if (!destination || !source || !source->pixels || destination->depth != 32)
        return nullptr;
    if (!destination->pixels && !RwImageAllocatePixels(destination))
        return nullptr;
    // Each destination pixel is the mean of the source pixels under it
    // (bilinear where the source is smaller).
    const double sx = static_cast<double>(source->width) / destination->width;
    // Source pixels per destination pixel: from 4 rows to 2 this is 2.0, from 2 to 4 it is 0.5.
    const double sy = static_cast<double>(source->height) / destination->height;
    for (RwInt32 y = 0; y < destination->height; ++y)
    {
        const double top = y * sy;
        // The tiny minimum keeps the span from being empty.
        const double bottom = std::max(top + 1e-9, (y + 1) * sy);
        for (RwInt32 x = 0; x < destination->width; ++x)
        {
            const double left = x * sx;
            const double right = std::max(left + 1e-9, (x + 1) * sx);
            double sum[4] = {0, 0, 0, 0};
            double weight = 0.0;
            // Averaging needs both directions to shrink or stay equal; if either one grows, both
            // are interpolated.
            if (sx >= 1.0 && sy >= 1.0)
            {
                // Pixels partly under the span count by their overlap. Going from 3 wide to 2, the
                // first result spans 0 to 1.5 and takes source pixel 0 with weight 1 and pixel 1
                // with weight 0.5.
                for (RwInt32 v = static_cast<RwInt32>(top); v < bottom && v < source->height; ++v)
                {
                    const double wy = std::min<double>(bottom, v + 1) - std::max<double>(top, v);
                    for (RwInt32 u = static_cast<RwInt32>(left); u < right && u < source->width; ++u)
                    {
                        const double w = wy * (std::min<double>(right, u + 1) - std::max<double>(left, u));
                        const RwRGBA c = RwImageGetPixel(source, u, v);
                        sum[0] += c.red * w;
                        sum[1] += c.green * w;
                        sum[2] += c.blue * w;
                        sum[3] += c.alpha * w;
                        weight += w;
                    }
                }
            }
            else
            {
                // Matches pixel centres, then clamps to the source. From 2 wide to 4, x = 1 gives
                // 1.5 * 0.5 - 0.5 = 0.25, a mix of 75% pixel 0 and 25% pixel 1; x = 0 would give
                // -0.25 and is held at 0.
                const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, source->width - 1.0);
                const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, source->height - 1.0);
                const RwInt32 x0 = static_cast<RwInt32>(fx);
                const RwInt32 y0 = static_cast<RwInt32>(fy);
                // At the last column or row the neighbour is the pixel itself, so edges repeat.
                const RwInt32 x1 = std::min(x0 + 1, source->width - 1);
                const RwInt32 y1 = std::min(y0 + 1, source->height - 1);
                const double ax = fx - x0;
                const double ay = fy - y0;
                const RwRGBA corners[4] = {RwImageGetPixel(source, x0, y0), RwImageGetPixel(source, x1, y0),
                                           RwImageGetPixel(source, x0, y1), RwImageGetPixel(source, x1, y1)};
                const double weights[4] = {(1 - ax) * (1 - ay), ax * (1 - ay), (1 - ax) * ay, ax * ay};
                for (int i = 0; i < 4; ++i)
                {
                    sum[0] += corners[i].red * weights[i];
                    sum[1] += corners[i].green * weights[i];
                    sum[2] += corners[i].blue * weights[i];
                    sum[3] += corners[i].alpha * weights[i];
                }
                // The four corner weights already add up to 1.
                weight = 1.0;
            }
            RwUInt8* out = destination->pixels + static_cast<size_t>(y) * destination->stride +
                           static_cast<size_t>(x) * 4;
            // Dividing by the collected weight turns the sum into a mean, and adding 0.5 makes the
            // cast round to the nearest value.
            for (int i = 0; i < 4; ++i)
                out[i] = static_cast<RwUInt8>(std::clamp(sum[i] / std::max(weight, 1e-9) + 0.5, 0.0, 255.0));
        }
    }
    return destination;
}

// The new image belongs to the caller and the source is left unchanged.
RwImage* RwImageCreateResample(const RwImage* source, RwInt32 width, RwInt32 height)
{
    RwImage* image = RwImageCreate(width, height, 32);
    // RwImageResample allocates the pixels itself, so the image can be passed on while still
    // empty.
    if (!image || !RwImageResample(image, source))
    {
        RwImageDestroy(image);
        return nullptr;
    }
    return image;
}

RwBool RwImageRegisterImageFormat(const RwChar* extension, RwImageCallBackRead readFunction,
                                  RwImageCallBackWrite writeFunction)
{
    if (!extension || !*extension || (!readFunction && !writeFunction))
        return FALSE;
    // ".PNG" and "png" both become "png", the form that ExtensionOf produces for lookups.
    const std::string key = Lower(extension[0] == '.' ? extension + 1 : extension);
    for (Format& f : g_formats)
        if (f.extension == key)
        {
            // Registering an extension again replaces both callbacks, so passing null for one of
            // them removes it.
            f.read = readFunction;
            f.write = writeFunction;
            return TRUE;
        }
    g_formats.push_back(Format{key, readFunction, writeFunction});
    return TRUE;
}

const RwChar* RwImageSetPath(const RwChar* path)
{
    // A null path empties the search path. The returned text belongs to g_path and is valid only
    // until the path is next changed.
    g_path = path ? path : "";
    return g_path.c_str();
}

const RwChar* RwImageGetPath()
{
    return g_path.c_str();
}

RwImage* RwImageRead(const RwChar* imageName)
{
    if (!imageName || !*imageName)
        return nullptr;
    return ReadSearched(imageName);
}

RwImage* RwImageReadMaskedImage(const RwChar* imageName, const RwChar* maskName)
{
    RwImage* image = RwImageRead(imageName);
    // No mask name means the plain image is the result, and a failed read passes on its null.
    if (!image || !maskName || !*maskName)
        return image;
    RwImage* mask = RwImageRead(maskName);
    // A mask that cannot be read is no error either; the image comes back without it.
    if (mask)
    {
        // A mask of another size is left off.
        RwImageMakeMask(mask);
        RwImageApplyMask(image, mask);
        RwImageDestroy(mask);
    }
    return image;
}

RwImage* RwImageWrite(RwImage* image, const RwChar* imageName)
{
    if (!image || !image->pixels || !imageName)
        return nullptr;
    const Format* format = FindFormat(ExtensionOf(imageName));
    // Unlike reading, writing has only the extension to go by, so a name without a registered one
    // fails.
    return format && format->write ? format->write(image, imageName) : nullptr;
}

// Suggests a raster shape for the image without changing it. The result is a 32-bit 8888 format
// whatever the image's depth.
RwImage* RwImageFindRasterFormat(RwImage* image, RwInt32 rasterType, RwInt32* width, RwInt32* height,
                                 RwInt32* depth, RwInt32* format)
{
    if (!image || !width || !height || !depth || !format)
        return nullptr;
    RwInt32 w = image->width;
    RwInt32 h = image->height;
    // Only textures are bound by the size limit; other raster types keep the image's size.
    if ((rasterType & rwRASTERTYPEMASK) == rwRASTERTYPETEXTURE)
    {
        const RwInt32 largest = kit::MaxTextureSize();
        // Both sides are halved together to keep the proportions. With a limit of 2048, 5000 by
        // 300 becomes 2500 by 150 and then 1250 by 75; the floor of 1 keeps a thin side from
        // vanishing.
        while (w > largest || h > largest)
        {
            w = std::max(w / 2, 1);
            h = std::max(h / 2, 1);
        }
    }
    *width = w;
    *height = h;
    *depth = 32;
    *format = rwRASTERFORMAT8888;
    return image;
}

RwRaster* RwRasterSetFromImage(RwRaster* raster, RwImage* image)
{
    // Sizes must agree exactly, so an image shrunk to fit the texture limit has to be resampled
    // before it comes here.
    if (!raster || !image || !image->pixels || RwRasterGetWidth(raster) != image->width ||
        RwRasterGetHeight(raster) != image->height)
        return nullptr;
    RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
    if (!pixels)
        return nullptr;
    // The raster's stride may differ from the image's, so rows are copied one at a time.
    const RwInt32 stride = RwRasterGetStride(raster);
    for (RwInt32 y = 0; y < image->height; ++y)
    {
        RwUInt8* row = pixels + static_cast<size_t>(y) * stride;
        if (image->depth == 32)
        {
            std::memcpy(row, image->pixels + static_cast<size_t>(y) * image->stride,
                        static_cast<size_t>(image->width) * 4);
            continue;
        }
        for (RwInt32 x = 0; x < image->width; ++x)
        {
            const RwRGBA c = RwImageGetPixel(image, x, y);
            std::memcpy(row + static_cast<size_t>(x) * 4, &c, 4);
        }
    }
    // Each successful lock needs its unlock, so nothing between the two may return early.
    RwRasterUnlock(raster);
    return raster;
}

RwImage* RwImageSetFromRaster(RwImage* image, RwRaster* raster)
{
    if (!image || !raster || image->depth != 32 || RwRasterGetWidth(raster) != image->width ||
        RwRasterGetHeight(raster) != image->height)
        return nullptr;
    if (!image->pixels && !RwImageAllocatePixels(image))
        return nullptr;
    // Camera rasters are read back through RwRasterReadPixels instead of a lock. The root's type
    // decides, so a sub-raster of a camera goes this way as well.
    if (RwRasterGetType(kit::RasterRoot(raster)) == rwRASTERTYPECAMERATEXTURE ||
        RwRasterGetType(kit::RasterRoot(raster)) == rwRASTERTYPECAMERA)
    {
        // Reading into a separate buffer leaves the image's pixels as they were if the read fails.
        std::vector<RwRGBA> read(static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
        if (!RwRasterReadPixels(raster, 0, 0, image->width, image->height, read.data()))
            return nullptr;
        // A single copy is enough because a 32-bit image's rows are packed at width * 4 bytes.
        std::memcpy(image->pixels, read.data(), read.size() * 4);
        return image;
    }
    // A sub-raster is read by locking its root and starting at its rectangle: an x of 8 begins 32
    // bytes into each row.
    RwRaster* root = kit::RasterRoot(raster);
    RwRect rect;
    RwRasterGetRect(raster, &rect);
    const RwUInt8* pixels = RwRasterLock(root, 0, rwRASTERLOCKREAD);
    if (!pixels)
        return nullptr;
    const RwInt32 stride = RwRasterGetStride(root);
    for (RwInt32 y = 0; y < image->height; ++y)
        std::memcpy(image->pixels + static_cast<size_t>(y) * image->stride,
                    pixels + static_cast<size_t>(rect.y + y) * stride + static_cast<size_t>(rect.x) * 4,
                    static_cast<size_t>(image->width) * 4);
    RwRasterUnlock(root);
    return image;
}

RwInt32 RwEngineGetMaxTextureSize()
{
    return kit::MaxTextureSize();
}

RwBool RwEngineSetMaxTextureSize(RwInt32 size)
{
    // 0 is accepted and lifts the limit; a negative size is refused and leaves the old one in
    // place.
    if (size < 0)
        return FALSE;
    g_textureSizeLimit = size;
    return TRUE;
}
