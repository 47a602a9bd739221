// Movie files of any bytes, decoded without a window.
#include "FuzzSupport.h"
#include "Platform/Media/MediaGraph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Called for every input here, so it has to tolerate repeated calls.
    fuzz::EnterWorkingFolder();
    fuzz::WriteInput("input.mpg", data, size);
    MediaGraph* graph = nullptr;
    if (MediaGraph_Create(nullptr, &graph) != 0)
        return 0;
    if (MediaGraph_RenderFile(graph, "input.mpg") == 0 && MediaGraph_Run(graph) == 0)
    {
        int32_t code = 0;
        // Polling stops when GetEvent returns 0, or after 50 passes, so a movie that reports no
        // event cannot hold up the run.
        for (int pass = 0; pass < 50 && MediaGraph_GetEvent(graph, &code, nullptr, nullptr) != 0; ++pass)
            MediaGraph_Wait(graph, 100);
    }
    MediaGraph_Release(graph);
    return 0;
}
