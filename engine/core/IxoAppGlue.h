// IxoAppGlue: the program's body, the frame function and the input bridge.
#pragma once

#include <cstdint>
#include <functional>

class IxoApp;
class IxoOS;

// What the program's entry supplies: its platform application (which makes itself the IxoOS
// singleton) and the game's application. appMain owns both and deletes them at its end.
struct IxoAppParts {
    std::function<IxoOS*()>  createPlatform;
    std::function<IxoApp*()> createApplication;
};

// Creates the platform and the application, initialises the application, runs the platform's
// main loop and shuts down; answers 0.
int32_t appMain(const IxoAppParts& parts);

// One frame: dt from the millisecond clock; update and draw only when dt is positive.
float appTick();

// The application's shutdown hook, then the application is deleted and the type names freed.
void appShutdown();

// The application appMain made, or null.
IxoApp* appApplication();

// The input bridge: whole-number coordinates of the game area.
void appKeyDown(int32_t key);
void appKeyUp(int32_t key);
void appMouseDown(int32_t button, int32_t x, int32_t y);
void appMouseUp(int32_t button, int32_t x, int32_t y);
void appMouseMove(int32_t x, int32_t y);
void appFocusLost();
