// The kit's image readers: a bitmap or a PNG by its first bytes, then every
// pixel read back through the palette.
#include "Kits/Graphics/Core/KitInternal.h"
#include "Kits/Graphics/Image/RwImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    RwImage* image = size >= 2 && bytes[0] == 'B' ? kit::BmpDecode(bytes, size) : kit::PngDecode(bytes, size);
    if (!image)
        return 0;
    uint32_t sum = 0;
    for (RwInt32 y = 0; y < RwImageGetHeight(image); ++y)
        for (RwInt32 x = 0; x < RwImageGetWidth(image); ++x)
            sum += RwImageGetPixel(image, x, y).alpha;
    RwImageDestroy(image);
    return static_cast<int>(sum & 1);
}
