#pragma once

// The OpenGL and GLU declarations of the render half. The viewers run a 2.1 compatibility
// context; the buffer-object and multitexture entry points are called directly, as the
// system's GL library exports them.

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
