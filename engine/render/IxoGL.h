// IxoGL: the one way engine code includes OpenGL (GLEW first, so its declarations win).
#pragma once

#include <GL/glew.h>
