#pragma once
// The OpenGL 4.5 core entry points, called directly (the driver library exports them).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
