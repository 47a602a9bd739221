// LightWave object files of any bytes, loaded whole and by layer, with every
// accessor walked over what was read.
#include "Engine/Data/FileSys.h"
#include "FuzzSupport.h"
#include "Scene/Lwo/Lwo.h"

#include <cstdlib>

namespace
{
// Expects a loaded object, never null. Failed position or normal lookups abort, while the results
// of the colour, UV and name lookups are not checked.
void Walk(LwoObject* object)
{
    // Normals are computed before the loop below asks for them corner by corner.
    Lwo_ComputeNormals(object);
    for (uint32_t p = 0; p < object->polygonCount; ++p)
    {
        const LwoPolygon& polygon = object->polygons[p];
        // The index must be valid because it selects the entry of surfaces used for the planar
        // projection below.
        if (polygon.surface >= object->surfaceCount)
            std::abort();
        for (uint32_t k = 0; k < polygon.cornerCount; ++k)
        {
            Vector3d v;
            Colour colour;
            float u, w;
            if (!Lwo_GetCornerPosition(object, p, k, &v) || !Lwo_GetCornerNormal(object, p, k, &v))
                std::abort();
            Lwo_GetCornerColour(object, p, k, &colour);
            Lwo_GetCornerUv(object, p, k, &u, &w);
            Lwo_ProjectPlanarUv(&object->surfaces[polygon.surface], "COLR", &v, &u, &w);
        }
    }
    for (uint32_t s = 0; s < object->surfaceCount; ++s)
    {
        const char* name;
        Lwo_GetReflectionImage(object, s, &name, nullptr);
        // The bound is inclusive, so a surface with 2 blocks is asked for 0, 1 and 2, and the last
        // lookup is one past the end.
        for (uint32_t b = 0; b <= object->surfaces[s].blockCount; ++b)
        {
            uint32_t count = 0;
            // Asks for the last image, so a count of 3 gives index 2.
            if (Lwo_GetImageCount(object, s, b, &count))
                Lwo_GetImageName(object, s, b, count - 1, &name);
        }
    }
    for (uint32_t m = 0; m < Lwo_GetMorphCount(object); ++m)
    {
        Vector3d v;
        Lwo_GetMorphOffset(object, m, 0, &v);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        fuzz::EnterWorkingFolder();
        FileSys_Init();
        Lwo_Init();
        ready = true;
    }
    fuzz::WriteInput("DATA/input.lwo", data, size);
    for (int32_t layer : {-1, 0, 1})
    {
        LwoObject* object = Lwo_Load("input", layer);
        // A file that is refused yields null and skips the walk, and the remaining layers are
        // still tried.
        if (object)
            Walk(object);
        Lwo_Destroy(&object);
    }
    // This lookup takes the file's name rather than a loaded object, so it runs even when every
    // load above failed.
    int32_t ordinal = 0;
    Lwo_FindLayerByNumber("input", 1, &ordinal);
    return 0;
}
