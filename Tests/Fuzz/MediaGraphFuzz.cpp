// Movie files of any content, decoded without a window.
#include "Platform/MediaGraph.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/kiln-fuzz-movie-" + std::to_string(getpid()) + ".mpg";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    MediaGraph* graph = nullptr;
    if (MediaGraph_Create(nullptr, &graph) != 0)
        return 0;
    if (MediaGraph_RenderFile(graph, path.c_str()) == 0 && MediaGraph_Run(graph) == 0)
    {
        int32_t code = 0;
        for (int pass = 0; pass < 50 && MediaGraph_GetEvent(graph, &code, nullptr, nullptr) != 0; ++pass)
            MediaGraph_Wait(graph, 100);
    }
    MediaGraph_Release(graph);
    return 0;
}
