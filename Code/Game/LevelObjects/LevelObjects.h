// The race's level-object types together: their registration by name, in
// the order the race registers them at its start, and the reset of every
// level object when a race restarts.
#pragma once

struct Pool;
struct VehicleRaceHooks;

// With the callback registry started: the generic objects, the grounds, the
// hinges and pins, the animation paths, the weapons' fire callbacks and the
// track's objective callback, then the projectiles, in that order.
void LevelObjects_RegisterTypes();

// Each object of the pool put back as its type resets: generic objects to
// where they were made, melee spheres idle; the other types are not touched.
void LevelObjects_ResetToStart(Pool* pool);

// The level's answers to the vehicles' questions put into the race's table:
// which objects are grounds, their kind and drag factor, the hit-mode
// objects' hits, the weapon objects' kinds and damage, and the track's
// respawn points. The other entries are left as they are.
void LevelObjects_FillRaceHooks(VehicleRaceHooks* hooks);
