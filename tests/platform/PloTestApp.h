// PloTestApp: a small application for platform tests: one screen that writes down its input.
#pragma once

#include "engine/core/IxoApp.h"
#include "engine/core/IxoFactory.h"
#include "engine/core/IxoHandler.h"
#include "engine/core/IxoOS.h"
#include "engine/core/IxoWidget.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The bottom screen's name, so the start-up sequence puts it on the stack in frame 9; from
// then on it receives the input. Pointer positions are seen through its one widget, which covers
// nothing but notes where it was asked about.
class PloTestApp : public IxoApp {
public:
    static constexpr int32_t kFirstInputFrame = 9;

    // Kept by the test: the application is deleted when the program body ends.
    std::vector<std::string>& journal;
    int32_t                   frames = 0;
    // Runs at the end of every update, with the number of the frame (from 1).
    std::function<void(int32_t frame)> onFrameHook;
    // Runs right after the application has shut the platform down.
    std::function<void()> onShutdownHook;

    explicit PloTestApp(std::vector<std::string>& journalOut)
        : IxoApp("ZorIZBase.lua", 484, 508), journal(journalOut)
    {
    }

    std::unique_ptr<IxoFactory> createFactory(IxoResourceMgr* manager) override
    {
        return std::make_unique<IxoFactory>(manager);
    }
    void registerHandlers() override { registerHandler(std::make_unique<Screen>(*this), kBottomHandlerName); }
    void onFrame(float) override
    {
        ++frames;
        if (onFrameHook)
            onFrameHook(frames);
    }
    // As the game does: the platform is shut down by the application's own shutdown.
    void shutdown() override
    {
        journal.push_back("shutdown");
        if (IxoOS::cInstance != nullptr)
            IxoOS::cInstance->IxoOSApp_shutdown();
        if (onShutdownHook)
            onShutdownHook();
    }

    void note(const std::string& line) { journal.push_back(line); }

    int32_t lastX = 0;
    int32_t lastY = 0;

private:
    // A widget that covers nothing but notes where it was asked about.
    class Probe : public IxoObject, public IxoWidget {
    public:
        explicit Probe(PloTestApp& app) : mApp(app) {}
        bool hitsPoint(float x, float y) override
        {
            mApp.lastX = static_cast<int32_t>(x);
            mApp.lastY = static_cast<int32_t>(y);
            return false;
        }
        void press(float, float) override {}
        void release(float, float) override {}
        void enter(float, float) override {}
        void leave(float, float) override {}
        void reset() override {}
        void routeKeyDown(int32_t) override {}
        void routeKeyUp(int32_t) override {}
        bool isFocusable() const override { return false; }
        void setFocused(bool) override {}

    private:
        PloTestApp& mApp;
    };

    class Screen : public IxoHandler {
    public:
        explicit Screen(PloTestApp& app) : IxoHandler(true, false, 1), mApp(app) {}
        void onAppEvent(int32_t) override {}
        void update(float) override {}
        void buildScene() override { addUIEntity("probe", &mProbe); }
        void hook15() override {}
        void onActivate() override {}
        void onExit() override {}
        void onCovered() override {}
        void onRevealed() override {}
        void onFocusLost() override { mApp.note("focusLost"); }
        void keyDown(int32_t key) override { mApp.note("down " + std::to_string(key)); }
        void keyUp(int32_t key) override { mApp.note("up " + std::to_string(key)); }
        void pointerDown(int32_t button) override { mApp.note("press " + std::to_string(button) + at()); }
        void pointerUp(int32_t button) override { mApp.note("release " + std::to_string(button) + at()); }

    private:
        std::string at() const
        {
            return " at " + std::to_string(mApp.lastX) + "," + std::to_string(mApp.lastY);
        }
        PloTestApp& mApp;
        Probe       mProbe{mApp};
    };
};
