// Any bytes as a melee clip's "ProjType" trigger text: one launch, of at
// most a group and an entry, or none.
#include "Game/Vehicle/Vehicle.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ProjTypeRequest request;
    const uint32_t launch = Vehicle_ParseProjType(text.c_str(), &request);
    if (launch > 1 || request.names > 2 || (!launch && request.names != 0))
        std::abort();
    return 0;
}
