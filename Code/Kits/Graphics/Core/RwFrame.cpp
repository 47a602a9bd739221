/*
 * Keeps frames in a tree, each with its own matrix and a world matrix worked out on request, and
 * keeps the world record that counts its cameras. Children hang from their parent in a singly
 * linked list, and one helper takes a frame out of it before it is moved, removed or destroyed.
 * World matrices are rebuilt from the root down when one is asked for, so moving a frame needs no
 * update pass. Destroying a frame or world has the kit forget it before its memory goes.
 */
#include "Kits/Graphics/World/KitWorld.h"

#include <new>

struct RwFrame
{
    RwMatrix modelling;
    RwMatrix ltm;
    RwFrame* parent;
    RwFrame* child; // first child
    RwFrame* next;  // next sibling
};

namespace
{
template <typename T> T* Make()
{
    void* place = kit::Alloc(sizeof(T));
    return place ? new (place) T{} : nullptr;
}

template <typename T> void Unmake(T* object)
{
    object->~T();
    kit::Free(object);
}

void Unlink(RwFrame* frame)
{
    RwFrame* parent = frame->parent;
    if (!parent)
        return;
    // Walking by the address of each link lets the first child and a later sibling be cut out by
    // the same assignment.
    for (RwFrame** link = &parent->child; *link; link = &(*link)->next)
        if (*link == frame)
        {
            *link = frame->next;
            break;
        }
    frame->parent = nullptr;
    frame->next = nullptr;
}
} // namespace

RwFrame* RwFrameCreate()
{
    RwFrame* frame = Make<RwFrame>();
    if (!frame)
        return nullptr;
    RwMatrixSetIdentity(&frame->modelling);
    RwMatrixSetIdentity(&frame->ltm);
    return frame;
}

RwBool RwFrameDestroy(RwFrame* frame)
{
    if (!frame)
        return FALSE;
    Unlink(frame);
    for (RwFrame* child = frame->child; child;)
    {
        // Read next before clearing it, or the loop would end after the first child.
        RwFrame* next = child->next;
        child->parent = nullptr;
        child->next = nullptr;
        child = next;
    }
    kit::CameraForgetFrame(frame);
    Unmake(frame);
    return TRUE;
}

RwBool RwFrameDestroyHierarchy(RwFrame* frame)
{
    if (!frame)
        return FALSE;
    // Destroying a child unlinks it, which moves frame->child on to the next sibling, so the loop
    // ends when the list is empty.
    while (frame->child)
        RwFrameDestroyHierarchy(frame->child);
    return RwFrameDestroy(frame);
}

RwFrame* RwFrameAddChild(RwFrame* parent, RwFrame* child)
{
    if (!parent || !child || parent == child)
        return nullptr;
    // With A above B, adding A under B climbs from B to A and stops. The check runs before Unlink,
    // so a refused call leaves the tree as it was.
    for (const RwFrame* up = parent; up; up = up->parent)
        if (up == child)
            return nullptr; // would make a loop
    Unlink(child);
    child->parent = parent;
    child->next = parent->child;
    parent->child = child;
    return parent;
}

RwFrame* RwFrameRemoveChild(RwFrame* child)
{
    if (!child)
        return nullptr;
    Unlink(child);
    return child;
}

RwFrame* RwFrameGetParent(const RwFrame* frame)
{
    return frame ? frame->parent : nullptr;
}

RwMatrix* RwFrameGetMatrix(RwFrame* frame)
{
    return frame ? &frame->modelling : nullptr;
}

RwMatrix* RwFrameGetLTM(RwFrame* frame)
{
    if (!frame)
        return nullptr;
    // The recursion rewrites the stored world matrix of every ancestor, so a frame two levels
    // below the root costs two multiplications.
    if (frame->parent)
        RwMatrixMultiply(&frame->ltm, &frame->modelling, RwFrameGetLTM(frame->parent));
    else
        frame->ltm = frame->modelling;
    return &frame->ltm;
}

RwFrame* RwFrameUpdateObjects(RwFrame* frame)
{
    // World matrices are worked out when they are asked for.
    return frame;
}

RpWorld* RpWorldCreate(const RwBBox* boundingBox)
{
    RpWorld* world = Make<RpWorld>();
    if (world && boundingBox)
        world->boundingBox = *boundingBox;
    return world;
}

RwBool RpWorldDestroy(RpWorld* world)
{
    if (!world)
        return FALSE;
    kit::CameraForgetWorld(world);
    kit::WorldForgetMembers(world);
    Unmake(world);
    return TRUE;
}

RpWorld* RpWorldAddCamera(RpWorld* world, RwCamera* camera)
{
    if (!world || !camera)
        return nullptr;
    if (camera->world == world)
        return world;
    if (camera->world)
        RpWorldRemoveCamera(camera->world, camera);
    camera->world = world;
    ++world->cameraCount;
    return world;
}

RpWorld* RpWorldRemoveCamera(RpWorld* world, RwCamera* camera)
{
    // A camera of another world is refused, so cameraCount drops only for a camera that points at
    // this world.
    if (!world || !camera || camera->world != world)
        return nullptr;
    camera->world = nullptr;
    --world->cameraCount;
    return world;
}

RwInt32 RpWorldGetNumCameras(const RpWorld* world)
{
    return world ? world->cameraCount : 0;
}

RpWorld* RwCameraGetWorld(const RwCamera* camera)
{
    return camera ? camera->world : nullptr;
}

RwCamera* RwCameraSetFrame(RwCamera* camera, RwFrame* frame)
{
    if (!camera)
        return nullptr;
    camera->frame = frame;
    return camera;
}

RwFrame* RwCameraGetFrame(const RwCamera* camera)
{
    return camera ? camera->frame : nullptr;
}
