// IxoAppGlue: the program's body, the frame function and the input bridge.
#include "engine/core/IxoAppGlue.h"

#include "engine/core/IxoApp.h"
#include "engine/core/IxoClock.h"
#include "engine/core/IxoOS.h"
#include "engine/core/IxoRandom.h"
#include "engine/core/IxoTypeId.h"

#include <ctime>

namespace {

// Ties the platform to the single application held in gApp. appMain creates both, starts the
// application and gives control to the platform's main loop; appTick then advances and draws one
// frame per call. The input functions forward events to the application and drop them while gApp
// is null.
IxoApp*       gApp = nullptr;
IxoFrameClock gFrameClock;

} // namespace

int32_t appMain(const IxoAppParts& parts)
{
    IxoOS* platform = parts.createPlatform ? parts.createPlatform() : nullptr;
    if (platform == nullptr)
        return 0;
    platform->ResetState();
    ixoSrand(static_cast<uint32_t>(std::time(nullptr)));
    // The type-id table starts out empty (it is constant-initialised), so there is nothing to
    // clear before the first registration.
    IxoApp* app = parts.createApplication ? parts.createApplication() : nullptr;
    // Without an application the main loop is skipped, but the clean-up below still runs, so the
    // platform is freed either way.
    if (app != nullptr) {
        IxoRef::assign(static_cast<IxoApp*>(app->dropInitialRef()), &gApp);
        gFrameClock.restart();
        app->startInitialize();
        platform->IxoOSApp_run();
    }
    // The application goes before the platform, so its shutdown hook and destructors run while the
    // platform object still exists.
    appShutdown();
    platform->release();
    delete platform;
    return 0;
}

float appTick()
{
    const float dt = gFrameClock.tick();
    if (dt > 0.0f && gApp != nullptr) {
        gApp->update(dt);
        gApp->draw();
    }
    return dt;
}

void appShutdown()
{
    if (gApp != nullptr) {
        // The local copy keeps the pointer for the delete, after gApp has given up its reference.
        IxoApp* app = gApp;
        app->shutdown();
        IxoRef::clear(&gApp);
        delete app;
    }
    releaseTypeIds();
}

IxoApp* appApplication()
{
    return gApp;
}

void appKeyDown(int32_t key)
{
    if (gApp != nullptr)
        gApp->keyDown(key);
}

void appKeyUp(int32_t key)
{
    if (gApp != nullptr)
        gApp->keyUp(key);
}

void appMouseDown(int32_t button, int32_t x, int32_t y)
{
    if (gApp != nullptr)
        gApp->mouseDown(button, x, y);
}

void appMouseUp(int32_t button, int32_t x, int32_t y)
{
    if (gApp != nullptr)
        gApp->mouseUp(button, x, y);
}

void appMouseMove(int32_t x, int32_t y)
{
    if (gApp != nullptr)
        gApp->mouseMove(x, y);
}

void appFocusLost()
{
    if (gApp != nullptr)
        gApp->focusLost();
}
