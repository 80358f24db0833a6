// IxoGLScreen: the OpenGL side of the application glue: error log and the screens' clear.
#pragma once

// Writes every pending OpenGL error as "glError: <text>" to the developer output; the platform
// calls it after making the context. Answers how many errors there were.
int checkGLErrors();

// Clears the colour buffer to (0, 0, 0, 0), nothing else.
void ixoGLClearScreen();

// Hands the clear to the screens (IxoHandler); call once a GL context is current.
void ixoInstallGLScreenClear();
