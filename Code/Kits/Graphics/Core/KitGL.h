// OpenGL for the graphics kit's sources only.
#pragma once

#include <epoxy/gl.h>
