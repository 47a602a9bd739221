// Bone-weight files of any bytes, read from the cache into skins of one to five
// bones, claimed by their bones and packed for the kit.
#include "Engine/Data/FileSys.h"
#include "FuzzCache.h"
#include "FuzzSupport.h"
#include "Scene/Mesh/Mesh.h"
#include "Scene/Mesh/Skin.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// Stores the input once as the cached weights of "Rig", then reads it for three bone counts, each
// time into a new mesh and skin.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string path;
    if (path.empty())
    {
        fuzz::EnterWorkingFolder();
        FileSys_Init();
        Cache_Init(6);
        Skin_Init();
        path = fuzz::CacheFile("Rig.lwo", "bwl");
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    }
    fuzz::WriteInput(path.c_str(), data, size);
    for (uint32_t bones : {1u, 2u, 5u})
    {
        Mesh mesh{};
        Skin* skin = Skin_AttachTop(&mesh, bones);
        if (!skin)
            std::abort();
        if (Skin_ReadWeights(skin, "Rig"))
        {
            // An accepted file has exactly 8 bytes plus 4 per vertex and bone: 10 vertices on 2
            // bones need 88. The 64-bit cast keeps the product from wrapping.
            if (skin->vertexCount * uint64_t(bones) * 4 + 8 != size)
                std::abort();
            // Makes one call more than the skin has bones; for these counts the second argument
            // runs from 0 up to bones itself.
            for (uint32_t b = 0; b <= bones; ++b)
                Skin_AddBone(skin, (b * 7) % (bones + 1), nullptr, nullptr, b & 1, b & 2);
            for (uint32_t v = 0; v < skin->vertexCount; ++v)
            {
                float weights[4];
                uint32_t indices;
                Skin_PackVertex(&skin->weights[size_t(v) * bones], bones, weights, &indices);
                // The indices sit one to a byte, lowest byte first, and all four must name a bone
                // of the skin, so with one bone each must be 0.
                for (int i = 0; i < 4; ++i)
                    if (((indices >> (8 * i)) & 0xFF) >= bones)
                        std::abort();
            }
        }
        // Building and destroying also run on a skin whose weights were refused.
        Skin_Build(skin, &mesh);
        Skin_Destroy(&mesh);
    }
    return 0;
}
