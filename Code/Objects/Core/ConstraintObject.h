// Constraint objects, made from scene nodes whose parent node carries a
// physics object: a point-to-point object pins the parent's body to the
// world at the node's position; a hinge object hinges it about the node's
// forward axis, with limits, spin, motor, damping and strength from the
// shared values.
#pragma once

struct GameObject;

// Registers the types' callbacks by name.
void Point2Point_Register();
void Hinge_Register();
int Point2Point_IsType(const GameObject* object);
int Hinge_IsType(const GameObject* object);
