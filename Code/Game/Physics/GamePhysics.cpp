/*
 * Owns the one physics world the game uses and keeps the line-pick solver in step with it: the
 * solver is made after the world and destroyed before it. The pointer is null before creation and
 * after destruction, and Game_RecreatePhysicsWorld then does nothing.
 */
#include "Game/Physics/GamePhysics.h"

#include "Game/Setup/ListSizes.h"
#include "Objects/Physics/Physics.h"

namespace
{
KhWorld* g_world = nullptr;
}

void Game_CreatePhysicsWorld()
{
    KhPhysics_Init();
    g_world = KhWorld_Create(Game_GetPhysicsSizes());
    KhPick_Create();
    KhWorld_SetUserValue(g_world, 1);
}

KhWorld* Game_GetPhysicsWorld()
{
    return g_world;
}

void Game_RecreatePhysicsWorld()
{
    if (!g_world)
        return;
    KhPick_Destroy();
    KhWorld_Destroy(g_world);
    g_world = KhWorld_Create(Game_GetPhysicsSizes());
    KhPick_Create();
}

void Game_DestroyPhysicsWorld()
{
    KhPick_Destroy();
    if (g_world)
        KhWorld_Destroy(g_world);
    g_world = nullptr;
    KhPhysics_Shutdown();
}
