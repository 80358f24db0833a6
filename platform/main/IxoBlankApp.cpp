// IxoBlankApp: the application the program runs until the game's own application exists.
#include "platform/main/IxoBlankApp.h"

#include "engine/core/IxoFactory.h"
#include "engine/core/IxoHandler.h"
#include "engine/core/IxoOS.h"

namespace {

class BlankScreen : public IxoHandler {
public:
    BlankScreen() : IxoHandler(true, false, 1) {}
    void onAppEvent(int32_t) override {}
    void update(float) override {}
    void buildScene() override {}
    void hook15() override {}
    void onActivate() override {}
    void onExit() override {}
    void onCovered() override {}
    void onRevealed() override {}
};

} // namespace

IxoBlankApp::IxoBlankApp() : IxoApp("ZorIZBase.lua", 484, 508) {}

IxoFactory* IxoBlankApp::createFactory(IxoResourceMgr* manager)
{
    return new IxoFactory(manager);
}

void IxoBlankApp::registerHandlers()
{
    registerHandler(new BlankScreen(), kBottomHandlerName);
}

void IxoBlankApp::shutdown()
{
    if (IxoOS::cInstance != nullptr)
        IxoOS::cInstance->IxoOSApp_shutdown();
}
