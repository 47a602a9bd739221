// The graphics kit: life cycle, memory, free lists, plugins, sub-systems and
// video modes.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t RwInt32;
typedef uint32_t RwUInt32;
typedef int16_t RwInt16;
typedef uint16_t RwUInt16;
typedef uint8_t RwUInt8;
typedef int32_t RwBool;
typedef float RwReal;
typedef char RwChar;

#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif

// Every allocation of the kit goes through these.
struct RwMemoryFunctions
{
    void* (*rwmalloc)(size_t size);
    void (*rwfree)(void* block);
    void* (*rwrealloc)(void* block, size_t size);
    void* (*rwcalloc)(size_t count, size_t size);
};

// Life cycle: init, open, start; then stop, close, term.
RwBool RwEngineInit(const RwMemoryFunctions* memoryFunctions, RwUInt32 initFlags, RwUInt32 resourceArenaSize);
RwBool RwEngineOpen(void* display);
RwBool RwEngineStart();
RwBool RwEngineStop();
RwBool RwEngineClose();
RwBool RwEngineTerm();
// Whether the kit owns the display (0 while a movie plays over it).
RwBool RwEngineSetFocus(RwBool focus);
RwBool RwEngineGetFocus();
const RwMemoryFunctions* RwEngineGetMemoryFunctions();
// Waits until the device has carried out everything asked of it so far, such
// as the last frame shown; FALSE while no device is started.
RwBool RwEngineFinish();

// Sub-systems (display devices) and their video modes.
struct RwSubSystemInfo
{
    RwChar name[80];
};

enum : RwUInt32
{
    rwVIDEOMODEEXCLUSIVE = 0x1,
};

struct RwVideoMode
{
    RwInt32 width;
    RwInt32 height;
    RwInt32 depth;
    RwUInt32 flags;
    RwInt32 refRate;
};

RwInt32 RwEngineGetNumSubSystems();
RwSubSystemInfo* RwEngineGetSubSystemInfo(RwSubSystemInfo* info, RwInt32 index);
RwInt32 RwEngineGetCurrentSubSystem();
RwBool RwEngineSetSubSystem(RwInt32 index);
RwInt32 RwEngineGetNumVideoModes();
RwVideoMode* RwEngineGetVideoModeInfo(RwVideoMode* mode, RwInt32 index);
RwInt32 RwEngineGetCurrentVideoMode();
RwBool RwEngineSetVideoMode(RwInt32 index);

// Multisampling of camera rasters: set after open and before start; 1 is none.
RwUInt32 RwEngineGetMaxMultiSamplingLevels();
RwBool RwEngineSetMultiSamplingLevels(RwUInt32 levels);
RwUInt32 RwEngineGetMultiSamplingLevels();

// Resource arena.
RwBool RwResourcesSetArenaSize(RwUInt32 size);
RwUInt32 RwResourcesGetArenaSize();
RwBool RwResourcesEmptyArena();

// Free lists: fixed-size entries in blocks, walked in block order.
#include "Kits/Graphics/Core/RwFreeList.h"
// Returns nonzero to stop the walk at this entry; it may free the entry it is given.
typedef RwBool (*RwFreeListCallBack)(void* entry, void* data);

RwFreeList* RwFreeListCreate(RwInt32 entrySize, RwInt32 entriesPerBlock, RwInt32 alignment,
                             RwInt32 blocksToPreallocate);
RwBool RwFreeListDestroy(RwFreeList* freeList);
// The entry at which the callback stopped the walk, or none.
void* RwFreeListForAllUsed(RwFreeList* freeList, RwFreeListCallBack callBack, void* data);
// Adds blocks until the list holds at least that many entries, used or free.
RwBool RwFreeListReserve(RwFreeList* freeList, RwInt32 entries);
RwInt32 RwFreeListGetCapacity(const RwFreeList* freeList);
RwInt32 RwFreeListGetUsedCount(const RwFreeList* freeList);
// Frees the blocks that hold no used entry; returns how many.
RwInt32 RwFreeListPurge(RwFreeList* freeList);
RwInt32 RwFreeListPurgeAllFreeLists();

// Plugins, attached after init and before open.
RwBool RpWorldPluginAttach();
RwBool RpRandomPluginAttach();
RwBool RpMatFXPluginAttach();
RwBool RpSkinPluginAttach();
RwBool RpHAnimPluginAttach();
RwBool RpCollisionPluginAttach();
RwBool RpAnisotPluginAttach();
RwBool RtAnimInitialize();

// 2D toolkit font free lists, set before the kit starts.
RwBool Rt2dFontSetFreeListCreateParams(RwInt32 blockEntries, RwInt32 blocksToPreallocate);
