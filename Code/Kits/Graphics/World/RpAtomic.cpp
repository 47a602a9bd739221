/*
 * Keeps atomics: their creation and destruction, the geometry, frame and flags they are drawn
 * with, and their place in a world's list. An atomic holds a counted reference to its geometry but
 * only points to its frame. Its world pointer, the list links and the world's count change
 * together in RpWorldAddAtomic and RpWorldRemoveAtomic, so an atomic is in one world at most.
 */
#include "Kits/Graphics/World/KitWorld.h"

#include <algorithm>
#include <cmath>
#include <new>

RpAtomic* RpAtomicCreate()
{
    void* place = kit::Alloc(sizeof(RpAtomic));
    if (!place)
        return nullptr;
    RpAtomic* atomic = new (place) RpAtomic{};
    atomic->flags = rpATOMICCOLLISIONTEST | rpATOMICRENDER;
    atomic->render = AtomicDefaultRenderCallBack;
    return atomic;
}

RwBool RpAtomicDestroy(RpAtomic* atomic)
{
    if (!atomic)
        return FALSE;
    // Leaving the world comes before the memory is freed, or the world's list would still point at
    // it.
    if (atomic->world)
        RpWorldRemoveAtomic(atomic->world, atomic);
    RpGeometryDestroy(atomic->geometry);
    atomic->~RpAtomic();
    kit::Free(atomic);
    return TRUE;
}

RpAtomic* RpAtomicSetGeometry(RpAtomic* atomic, RpGeometry* geometry, RwUInt32)
{
    if (!atomic)
        return nullptr;
    if (geometry != atomic->geometry)
    {
        // The new reference is taken before the old one is dropped, so destroying the old geometry
        // cannot take the new one with it. A null geometry just clears the slot.
        RpGeometryAddRef(geometry);
        RpGeometryDestroy(atomic->geometry);
        atomic->geometry = geometry;
    }
    return atomic;
}

RpGeometry* RpAtomicGetGeometry(const RpAtomic* atomic)
{
    return atomic ? atomic->geometry : nullptr;
}

RpAtomic* RpAtomicSetFrame(RpAtomic* atomic, RwFrame* frame)
{
    if (!atomic)
        return nullptr;
    atomic->frame = frame;
    return atomic;
}

RwFrame* RpAtomicGetFrame(const RpAtomic* atomic)
{
    return atomic ? atomic->frame : nullptr;
}

RpAtomic* RpAtomicSetFlags(RpAtomic* atomic, RwUInt32 flags)
{
    if (!atomic)
        return nullptr;
    atomic->flags = flags;
    return atomic;
}

RwUInt32 RpAtomicGetFlags(const RpAtomic* atomic)
{
    return atomic ? atomic->flags : 0;
}

const RwSphere* RpAtomicGetWorldBoundingSphere(RpAtomic* atomic)
{
    if (!atomic)
        return nullptr;
    // Worked out afresh at each call and stored in the atomic, so the next call overwrites what
    // the returned pointer shows. Without a geometry the sphere has radius 0.
    const RwSphere local = atomic->geometry ? atomic->geometry->morph.sphere : RwSphere{};
    if (!atomic->frame)
    {
        atomic->worldSphere = local;
        return &atomic->worldSphere;
    }
    const RwMatrix* ltm = RwFrameGetLTM(atomic->frame);
    RwV3dTransformPoint(&atomic->worldSphere.center, &local.center, ltm);
    // The longest axis keeps the sphere large enough under uneven scaling: axes of length 1, 2 and
    // 3 turn a radius of 2 into 6.
    const RwReal scale = std::max({RwV3dLength(&ltm->right), RwV3dLength(&ltm->up), RwV3dLength(&ltm->at)});
    atomic->worldSphere.radius = local.radius * scale;
    return &atomic->worldSphere;
}

RpAtomic* RpAtomicSetRenderCallBack(RpAtomic* atomic, RpAtomicCallBackRender callBack)
{
    if (!atomic)
        return nullptr;
    // Null restores the default, so RpAtomicRender can call through the pointer without a test.
    atomic->render = callBack ? callBack : AtomicDefaultRenderCallBack;
    return atomic;
}

RpAtomicCallBackRender RpAtomicGetRenderCallBack(const RpAtomic* atomic)
{
    return atomic ? atomic->render : nullptr;
}

RpAtomic* RpAtomicRender(RpAtomic* atomic)
{
    if (!atomic)
        return nullptr;
    if (atomic->flags & rpATOMICRENDER)
        return atomic->render(atomic);
    return atomic;
}

RpWorld* RpAtomicGetWorld(const RpAtomic* atomic)
{
    return atomic ? atomic->world : nullptr;
}

RpAtomic* RpMatFXAtomicEnableEffects(RpAtomic* atomic)
{
    if (atomic)
        atomic->effects = true;
    return atomic;
}

RwBool RpMatFXAtomicQueryEffects(const RpAtomic* atomic)
{
    return atomic && atomic->effects ? TRUE : FALSE;
}

RpWorld* RpWorldAddAtomic(RpWorld* world, RpAtomic* atomic)
{
    if (!world || !atomic)
        return nullptr;
    // Linking the same atomic twice would corrupt the list and the count.
    if (atomic->world == world)
        return world;
    if (atomic->world)
        RpWorldRemoveAtomic(atomic->world, atomic);
    atomic->world = world;
    kit::WorldLink(world->firstAtomic, atomic);
    ++world->atomicCount;
    return world;
}

RpWorld* RpWorldRemoveAtomic(RpWorld* world, RpAtomic* atomic)
{
    if (!world || !atomic || atomic->world != world)
        return nullptr;
    kit::WorldUnlink(world->firstAtomic, atomic);
    atomic->world = nullptr;
    --world->atomicCount;
    return world;
}

RwInt32 RpWorldGetNumAtomics(const RpWorld* world)
{
    return world ? world->atomicCount : 0;
}
