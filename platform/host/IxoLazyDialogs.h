// IxoLazyDialogs: the desktop's dialogs and menu, loaded from their module when first needed.
#pragma once

#include "platform/host/IxoHostDialogs.h"
#include "platform/host/IxoModuleEntry.h"

#include <memory>
#include <string>

// Stands for the dialogs of a module (a shared library whose ixoCreateGtkDialogs makes them) and
// loads it at the first box, window or menu, so a run that opens none pays neither the loading
// nor the memory of the toolkit behind it. The module stays loaded for the rest of the process:
// the toolkit cannot be unloaded. When it cannot be loaded, a box's text goes to standard error
// and nothing is shown.
class IxoLazyDialogs : public IxoHostDialogs {
public:
    static constexpr const char* kModuleName = "plomirvekt-dialogs.so";

    // The module at the given path; empty: kModuleName beside the running program.
    explicit IxoLazyDialogs(std::string modulePath = {});
    ~IxoLazyDialogs() override;
    IxoLazyDialogs(const IxoLazyDialogs&)            = delete;
    IxoLazyDialogs& operator=(const IxoLazyDialogs&) = delete;

    void    message(Icon icon, const char* caption, const std::string& text) override;
    int32_t choose(const char* caption, const std::string& text, const std::vector<Button>& buttons) override;
    bool    openAbout(const About& about) override;
    bool    popUpMenu(const std::vector<Menu>& menus, uint64_t window) override;
    void    pump() override;
    bool    takeNote(Note* note) override;
    int32_t openAboutCount() const override;

    // Whether the module has been loaded.
    bool loaded() const { return mDialogs != nullptr; }

private:
    IxoHostDialogs* load();

    IxoModuleEntry                  mEntry;
    bool                            mTried = false;
    std::unique_ptr<IxoHostDialogs> mDialogs;
};
