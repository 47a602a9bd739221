/*
 * Hands out the texture records that quads draw with. A load looks for the image name and blend
 * mode in the shared table: a hit yields a copy of the registered record, a miss reads the image
 * and registers the result. Each record holds its own reference to the kit texture, so copies and
 * the registered one can be released in any order.
 */
#include "Scene/Batch/QuadBatch.h"

#include "Engine/Base/Pool.h"
#include "Engine/Data/FileSys.h"
#include "Kits/Graphics/Image/RwImage.h"
#include "Kits/Graphics/Image/RwTexture.h"

#include <string>

namespace
{
constexpr int8_t kCullFront = 3; // matches the mirrored view window of the engine's cameras
} // namespace

BatchTexture* QuadBatch_LoadTexture(const char* image, const char* mask, uint8_t blendMode)
{
    QuadBatch* b = QuadBatch_Get();
    if (!b || !image)
        return nullptr;
    const uint32_t key = blendMode;
    if (BatchTexture* found = static_cast<BatchTexture*>(NameTable_Find(b->textureTable, image, &key)))
    {
        NameTable_Release(b->textureTable, found); // undoes the lookup's reference
        return QuadBatch_CopyTexture(found);
    }
    // Only a record whose raster was obtained reaches the table; on failure the slot goes back to
    // the pool, so a later load tries the files again.
    BatchTexture* t = static_cast<BatchTexture*>(Pool_Alloc(b->texturePool));
    if (!t)
        return nullptr;
    *t = BatchTexture{};
    t->blendMode = blendMode;
    RwImageSetPath("");
    const std::string imagePath = File_ResolvePath(image);
    const std::string maskPath = mask && *mask ? File_ResolvePath(mask) : std::string();
    t->texture = RwTextureRead(imagePath.c_str(), maskPath.empty() ? nullptr : maskPath.c_str());
    t->raster = t->texture ? RwTextureGetRaster(t->texture) : nullptr;
    if (!t->raster)
    {
        if (t->texture)
            RwTextureDestroy(t->texture);
        Pool_Free(b->texturePool, t);
        return nullptr;
    }
    t->width = static_cast<float>(RwRasterGetWidth(t->raster));
    t->height = static_cast<float>(RwRasterGetHeight(t->raster));
    t->cullMode = kCullFront;
    NameTable_Add(b->textureTable, image, t, key);
    return t;
}

BatchTexture* QuadBatch_CopyTexture(const BatchTexture* texture)
{
    QuadBatch* b = QuadBatch_Get();
    if (!b || !texture)
        return nullptr;
    BatchTexture* copy = static_cast<BatchTexture*>(Pool_Alloc(b->texturePool));
    if (!copy)
        return nullptr;
    *copy = *texture;
    // The struct copy duplicates only the pointer; this extra reference balances the
    // RwTextureDestroy in QuadBatch_ReleaseTexture.
    if (copy->texture)
        RwTextureAddRef(copy->texture);
    return copy;
}

void QuadBatch_ReleaseTexture(BatchTexture** texture)
{
    QuadBatch* b = QuadBatch_Get();
    if (!texture || !*texture)
        return;
    BatchTexture* t = *texture;
    *texture = nullptr;
    // Once the batch is gone its shutdown has freed the record, so just the caller's pointer is
    // cleared.
    if (!b)
        return;
    if (t->texture)
        RwTextureDestroy(t->texture);
    NameTable_Release(b->textureTable, t); // only the registered record has an entry
    Pool_Free(b->texturePool, t);
}
