// The race's level-object types together: their registration by name, in
// the order the race registers them at its start, and the reset of every
// level object when a race restarts.
#pragma once

struct Pool;
struct VehicleRaceHooks;

// With the callback registry started, in this order: the generic objects,
// shoot objects, pickups, speed-up pads, grounds, triggers, triggerable
// animations, hinges and pins, debris, the weapons' fire callbacks, the
// animation paths and their pickups, the track's objective callback, then the
// projectiles.
void LevelObjects_RegisterTypes();

// Each object of the pool put back as its type resets: generic objects to
// where they were made, pickups respawned, shoot objects whole again, pads
// disarmed, melee spheres idle; the other types are not touched.
void LevelObjects_ResetToStart(Pool* pool);

// The level's answers to the vehicles' questions put into the race's table:
// which objects are grounds, their kind and drag factor, the hit-mode
// objects' hits, the weapon objects' kinds and damage, the track's respawn
// points and water, and the throw of a debris part. The other entries are left
// as they are.
void LevelObjects_FillRaceHooks(VehicleRaceHooks* hooks);
