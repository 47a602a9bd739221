// Convex hulls of point sets through Qhull's reentrant library.
#include "Kits/Physics/KitInternal.h"

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Havok
{
// Copies the points into Qhull's own coordinates, builds their hull in three dimensions and
// returns its vertices as four floats each, the fourth zero. Fewer than four points, a coordinate
// that is not finite or a failed build gives false and an empty hull.
bool BuildHull(const float* points, uint32_t count, btAlignedObjectArray<float>* hull)
{
    hull->clear();
    if (count < 4)
        return false;
    std::vector<coordT> coords(size_t(count) * 3);
    for (uint32_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
        {
            float c = points[i * 4 + k];
            if (!std::isfinite(c))
                return false;
            coords[i * 3 + k] = c;
        }

    // Qhull reports flat or repeated input on its error file: keep it out of
    // the program's output.
    char* messages = nullptr;
    size_t messagesSize = 0;
    FILE* errors = open_memstream(&messages, &messagesSize);
    if (!errors)
        return false;

    qhT context;
    qhT* qh = &context;
    qh_zero(qh, errors);
    char options[] = "qhull Qt Pp";
    int failed = qh_new_qhull(qh, 3, int(count), coords.data(), False, options, nullptr, errors);
    if (!failed)
    {
        vertexT* vertex;
        FORALLvertices
        {
            for (int k = 0; k < 3; ++k)
                hull->push_back(float(vertex->point[k]));
            hull->push_back(0.0f);
        }
    }
    // Reached after failure as well as success, since Qhull holds memory either way. The stream
    // closes before its buffer is freed, because it writes to that buffer until then.
    qh_freeqhull(qh, !qh_ALL);
    int curlong, totlong;
    qh_memfreeshort(qh, &curlong, &totlong);
    std::fclose(errors);
    std::free(messages);
    // Sixteen floats are four vertices, the fewest that can enclose a volume.
    if (failed || hull->size() < 16)
    {
        hull->clear();
        return false;
    }
    return true;
}
} // namespace Havok
