/*
 * Holds the kit's single engine record and moves it from off through initialised and opened to
 * started, and back the same way; each step is refused from any other state. Opening lists the
 * window's video modes, starting hands the chosen one to the device, and stopping drops the GL
 * objects before the context goes. The sub-system, video mode and multisampling can be changed
 * only between open and start. Kit memory goes through the function table taken at init.
 */
#include "Kits/Graphics/World/KitWorld.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
const RwMemoryFunctions g_defaultMemory = {std::malloc, std::free, std::realloc, std::calloc};

struct Engine
{
    kit::EngineState state = kit::EngineState::Off;
    RwMemoryFunctions memory = g_defaultMemory;
    bool customMemory = false;
    RwUInt32 arenaSize = 0;
    SDL_Window* window = nullptr;
    // Filled on open and emptied on close; entry 0 is the window as it stands, so an opened engine
    // has at least one mode.
    std::vector<RwVideoMode> modes;
    RwInt32 subSystem = 0;
    RwInt32 videoMode = 0;
    // Stored as exactly TRUE or FALSE. It outlives stop and close, and term sets it back to TRUE.
    RwBool focus = TRUE;
    RwUInt32 multiSampling = 1;
    RwUInt32 maxMultiSampling = 0; // 0: not asked of the device yet
    RwInt32 fontBlockEntries = 0;
    RwInt32 fontBlocksToPreallocate = 0;
};

Engine g_engine;

void ListVideoModes()
{
    g_engine.modes.clear();
    int width = 640, height = 480;
    SDL_GetWindowSize(g_engine.window, &width, &height);
    // No exclusive flag: choosing this mode starts the device without switching the display.
    g_engine.modes.push_back(RwVideoMode{width, height, 32, 0, 0});

    // The offscreen driver has no display to take over.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "offscreen") == 0)
        return;
    // SDL answers a negative index on failure; the first display is used then.
    const int display = SDL_GetWindowDisplayIndex(g_engine.window);
    const int count = SDL_GetNumDisplayModes(display < 0 ? 0 : display);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display < 0 ? 0 : display, i, &mode) != 0)
            continue;
        int depth = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
        // Formats with 24 used bits and with 32 count as the same depth, so they don't appear as
        // two modes.
        depth = depth == 24 ? 32 : depth;
        // One entry per size and depth: the display lists its best refresh rate first.
        bool listed = false;
        // Only exclusive entries are compared, so a display mode of the window's own size is still
        // listed beside entry 0. With 1920 by 1080 at 144 and then 60 Hz, the 144 entry is kept.
        for (const RwVideoMode& m : g_engine.modes)
            listed = listed || ((m.flags & rwVIDEOMODEEXCLUSIVE) && m.width == mode.w && m.height == mode.h &&
                                m.depth == depth);
        if (!listed)
            g_engine.modes.push_back(RwVideoMode{mode.w, mode.h, depth, rwVIDEOMODEEXCLUSIVE, mode.refresh_rate});
    }
}
} // namespace

namespace kit
{
EngineState State()
{
    return g_engine.state;
}

SDL_Window* Window()
{
    return g_engine.window;
}

// Each block keeps the free function of the table it came from, so that it
// can be freed after the table changed.
constexpr size_t kHeader = 16;
typedef void (*FreeFn)(void*);

// The caller's block starts 16 bytes into the real one, which keeps any alignment up to 16 that
// the table's malloc gives. The pointer to the free function lies at the front of that gap.
void* Alloc(size_t bytes)
{
    // Adding the header to a huge size would wrap round and allocate too little.
    if (bytes > SIZE_MAX - kHeader)
        return nullptr;
    uint8_t* raw = static_cast<uint8_t*>(g_engine.memory.rwmalloc(bytes + kHeader));
    if (!raw)
        return nullptr;
    const FreeFn free = g_engine.memory.rwfree;
    std::memcpy(raw, &free, sizeof free);
    return raw + kHeader;
}

// Takes only blocks from Alloc, since it reads the header in front of them; a null block is
// ignored.
void Free(void* block)
{
    if (!block)
        return;
    uint8_t* raw = static_cast<uint8_t*>(block) - kHeader;
    FreeFn free;
    std::memcpy(&free, raw, sizeof free);
    free(raw);
}
} // namespace kit

RwBool RwEngineInit(const RwMemoryFunctions* memoryFunctions, RwUInt32 initFlags, RwUInt32 resourceArenaSize)
{
    if (g_engine.state != kit::EngineState::Off)
        return FALSE;
    if (memoryFunctions)
    {
        // All four functions are needed, and they are checked before anything is stored, so a
        // refused init changes nothing.
        if (!memoryFunctions->rwmalloc || !memoryFunctions->rwfree || !memoryFunctions->rwrealloc ||
            !memoryFunctions->rwcalloc)
            return FALSE;
        g_engine.memory = *memoryFunctions;
    }
    g_engine.arenaSize = resourceArenaSize;
    g_engine.state = kit::EngineState::Initialised;
    return TRUE;
}

RwBool RwEngineOpen(void* display)
{
    if (g_engine.state != kit::EngineState::Initialised || !display)
        return FALSE;
    g_engine.window = static_cast<SDL_Window*>(display);
    // The mode list is about to be rebuilt, so an index chosen for an earlier window can't be
    // kept.
    g_engine.subSystem = 0;
    g_engine.videoMode = 0;
    ListVideoModes();
    g_engine.state = kit::EngineState::Opened;
    return TRUE;
}

RwBool RwEngineStart()
{
    if (g_engine.state != kit::EngineState::Opened)
        return FALSE;
    // The index is in range: opening sets it to 0, and RwEngineSetVideoMode refuses anything
    // outside the list.
    const RwVideoMode& mode = g_engine.modes[static_cast<size_t>(g_engine.videoMode)];
    // A failed start leaves the engine opened, so another mode can be chosen and tried.
    if (!kit::DeviceStart(g_engine.window, (mode.flags & rwVIDEOMODEEXCLUSIVE) != 0, mode))
        return FALSE;
    g_engine.state = kit::EngineState::Started;
    return TRUE;
}

RwBool RwEngineStop()
{
    if (g_engine.state != kit::EngineState::Started)
        return FALSE;
    // GL objects can be deleted only while their context exists, so these calls must come before
    // DeviceStop.
    kit::DrawDropDeviceObjects();
    kit::PipelineDropDeviceObjects();
    kit::GeometryDropDeviceObjects();
    kit::RasterDropDeviceObjects();
    kit::DeviceStop();
    g_engine.state = kit::EngineState::Opened;
    return TRUE;
}

RwBool RwEngineClose()
{
    if (g_engine.state != kit::EngineState::Opened)
        return FALSE;
    // The window belongs to the caller and is only let go.
    g_engine.window = nullptr;
    g_engine.modes.clear();
    g_engine.multiSampling = 1;
    // The limit was asked for this window; the next one must be asked again.
    g_engine.maxMultiSampling = 0;
    g_engine.state = kit::EngineState::Initialised;
    return TRUE;
}

RwBool RwEngineTerm()
{
    if (g_engine.state != kit::EngineState::Initialised)
        return FALSE;
    // Blocks still held by free lists keep the table they were made with.
    g_engine.memory = g_defaultMemory;
    g_engine.arenaSize = 0;
    g_engine.focus = TRUE;
    kit::ImagesReset();
    kit::TexturesReset();
    kit::MaterialsReset();
    g_engine.state = kit::EngineState::Off;
    return TRUE;
}

RwBool RwEngineSetFocus(RwBool focus)
{
    if (g_engine.state == kit::EngineState::Off)
        return FALSE;
    g_engine.focus = focus ? TRUE : FALSE;
    return TRUE;
}

RwBool RwEngineGetFocus()
{
    return g_engine.focus;
}

const RwMemoryFunctions* RwEngineGetMemoryFunctions()
{
    // Points at the live table, whose contents change with a later init or term.
    return &g_engine.memory;
}

RwInt32 RwEngineGetNumSubSystems()
{
    // The states are declared in life-cycle order, so this comparison covers opened and started.
    return g_engine.state >= kit::EngineState::Opened ? 1 : 0;
}

RwSubSystemInfo* RwEngineGetSubSystemInfo(RwSubSystemInfo* info, RwInt32 index)
{
    if (!info || index != 0 || g_engine.state < kit::EngineState::Opened)
        return nullptr;
    const int display = SDL_GetWindowDisplayIndex(g_engine.window);
    const char* name = SDL_GetDisplayName(display < 0 ? 0 : display);
    // Cuts a long display name to fit the field and always ends it with a zero.
    std::snprintf(info->name, sizeof info->name, "%s", name ? name : "OpenGL display");
    return info;
}

RwInt32 RwEngineGetCurrentSubSystem()
{
    return g_engine.subSystem;
}

RwBool RwEngineSetSubSystem(RwInt32 index)
{
    if (g_engine.state != kit::EngineState::Opened || index != 0)
        return FALSE;
    g_engine.subSystem = index;
    return TRUE;
}

RwInt32 RwEngineGetNumVideoModes()
{
    return g_engine.state >= kit::EngineState::Opened ? static_cast<RwInt32>(g_engine.modes.size()) : 0;
}

RwVideoMode* RwEngineGetVideoModeInfo(RwVideoMode* mode, RwInt32 index)
{
    // The mode count is 0 until the engine is opened, so every index fails before then.
    if (!mode || index < 0 || index >= RwEngineGetNumVideoModes())
        return nullptr;
    *mode = g_engine.modes[static_cast<size_t>(index)];
    return mode;
}

RwInt32 RwEngineGetCurrentVideoMode()
{
    return g_engine.videoMode;
}

RwBool RwEngineSetVideoMode(RwInt32 index)
{
    if (g_engine.state != kit::EngineState::Opened || index < 0 || index >= RwEngineGetNumVideoModes())
        return FALSE;
    g_engine.videoMode = index;
    return TRUE;
}

RwUInt32 RwEngineGetMaxMultiSamplingLevels()
{
    if (g_engine.state < kit::EngineState::Opened)
        return 1;
    // Asking may create a context just for the answer, so it is kept. The device answers at least
    // 1, which leaves 0 free to mean not asked.
    if (g_engine.maxMultiSampling == 0)
        g_engine.maxMultiSampling = kit::DeviceMaxSamples(g_engine.window);
    return g_engine.maxMultiSampling;
}

RwBool RwEngineSetMultiSamplingLevels(RwUInt32 levels)
{
    if (g_engine.state != kit::EngineState::Opened || levels < 1)
        return FALSE;
    const RwUInt32 most = RwEngineGetMaxMultiSamplingLevels();
    // Asking for too many isn't an error: with a limit of 8, 16 is stored as 8 and the call
    // succeeds.
    g_engine.multiSampling = levels < most ? levels : most;
    return TRUE;
}

RwUInt32 RwEngineGetMultiSamplingLevels()
{
    return g_engine.multiSampling;
}

RwBool RwResourcesSetArenaSize(RwUInt32 size)
{
    if (g_engine.state == kit::EngineState::Off)
        return FALSE;
    g_engine.arenaSize = size;
    return TRUE;
}

RwUInt32 RwResourcesGetArenaSize()
{
    return g_engine.arenaSize;
}

RwBool RwResourcesEmptyArena()
{
    return g_engine.state != kit::EngineState::Off ? TRUE : FALSE;
}

namespace
{
// Attaching only checks the moment: TRUE between init and open, FALSE at any other time. It
// records nothing, so repeated calls give the same answer.
RwBool Attach()
{
    return g_engine.state == kit::EngineState::Initialised ? TRUE : FALSE;
}
} // namespace

RwBool RpWorldPluginAttach() { return Attach(); }
RwBool RpRandomPluginAttach() { return Attach(); }
RwBool RpMatFXPluginAttach() { return Attach(); }
RwBool RpSkinPluginAttach() { return Attach(); }
RwBool RpHAnimPluginAttach() { return Attach(); }
RwBool RpCollisionPluginAttach() { return Attach(); }
RwBool RpAnisotPluginAttach() { return Attach(); }
RwBool RtAnimInitialize() { return Attach(); }

RwBool Rt2dFontSetFreeListCreateParams(RwInt32 blockEntries, RwInt32 blocksToPreallocate)
{
    // Preallocating no blocks is allowed, but a block must hold at least one entry. A refused call
    // keeps both earlier values.
    if (blockEntries <= 0 || blocksToPreallocate < 0)
        return FALSE;
    g_engine.fontBlockEntries = blockEntries;
    g_engine.fontBlocksToPreallocate = blocksToPreallocate;
    return TRUE;
}
