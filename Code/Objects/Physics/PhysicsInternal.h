// What the wrapper's source files share.
#pragma once

#include "Objects/Physics/Physics.h"

#include "Kits/Physics/Havok.h"

inline Havok::Vector ToKit(const Vector3d& v)
{
    return {v.x, v.y, v.z};
}

inline Vector3d FromKit(const Havok::Vector& v)
{
    return {v.x, v.y, v.z};
}

// A record from the world's body pool around a kit body.
KhRigidBody* KhRigidBody_Wrap(KhWorld* world, Havok::RigidBody* kitBody, Havok::Geometry* kitGeometry);
// Hull of four-float points with the wrapper's hull parameters; none without volume.
Havok::Geometry* KhGeometry_BuildHull(const float* points, uint32_t count);
// Removes and destroys every constraint that names the body.
void KhConstraint_DestroyAllOf(KhWorld* world, KhRigidBody* body);
// Built from the model (no cache read first); the cache is written when a body results.
KhRigidBody* KhRigidBody_BuildFromModel(const char* name, const KhModel* model, KhWorld* world, float mass,
                                        int32_t mode, float sx, float sy, float sz);
