// The game's physics world and the line-pick solver, made at the game's
// start with the list sizes' physics capacities, made again by the front end
// and destroyed with every other world at the end.
#pragma once

struct KhWorld;

// The world (user value 1) and the pick solver.
void Game_CreatePhysicsWorld();
KhWorld* Game_GetPhysicsWorld();
// When a world exists: a new one in its place, with a new pick solver; the
// new world keeps the physics layer's own user value.
void Game_RecreatePhysicsWorld();
// The pick solver, the world and every other world of the physics layer.
void Game_DestroyPhysicsWorld();
