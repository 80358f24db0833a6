// IxoGLExtensions: the extension loader (GLEW) and which GL context the engine draws into.
#pragma once

// Loads the entry points beyond OpenGL 1.1 (glBlendEquation among them); the platform calls it
// once the context is current. Answers whether the loader could run. An entry point the driver
// lacks stays null, and its callers skip it.
bool ixoInitGLExtensions();

// The platform names the context it made current (any pointer that identifies it), and null
// before it destroys it. GL objects are deleted only in the context that made them, and with no
// context no GL call is made at all.
void  ixoSetCurrentGLContext(void* context);
void* ixoCurrentGLContext();
