// PlomirVekt: program entry.
#include "game/app/ZorIZApp.h"
#include "online/OnlineSettings.h"
#include "platform/IxoWIN32Entry.h"

int main()
{
    return IxoWIN32Main([](const OnlineSettings& settings) {
        ZorIZApp* app = ZorIZApp::create();
        app->setServiceSettings(settings.apiKey, settings.siteRoot);
        return app;
    });
}
