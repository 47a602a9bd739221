// The vehicle list "Configs\Vehicles.cfg": a section "Class1", "Class2", ...
// per engine class, each naming vehicle configurations "Vehicle0",
// "Vehicle1", ... up to the first missing one. Class 1 sets the vehicle count;
// no later class names more vehicles than that.
#pragma once

// Into the shared front-end record's vehicle names, for each engine class of
// the game data; a missing file leaves no vehicles.
void GameData_LoadVehicleList();
