// IxoLazyDialogs: the desktop's dialogs and menu, loaded from their module when first needed.
#include "platform/host/IxoLazyDialogs.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

namespace {

using CreateDialogs = IxoHostDialogs* (*)();

} // namespace

IxoLazyDialogs::IxoLazyDialogs(std::string modulePath) : mPath(std::move(modulePath))
{
    if (mPath.empty())
        mPath = besideProgram();
}

IxoLazyDialogs::~IxoLazyDialogs() = default;

std::string IxoLazyDialogs::besideProgram()
{
    std::error_code             error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return kModuleName;
    return (program.parent_path() / kModuleName).string();
}

IxoHostDialogs* IxoLazyDialogs::load()
{
    if (mTried)
        return mDialogs.get();
    mTried = true;
    // Never closed: the toolkit it brings cannot be unloaded.
    void* module = dlopen(mPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "dialogs: %s\n", dlerror());
        return nullptr;
    }
    const auto create = reinterpret_cast<CreateDialogs>(dlsym(module, "ixoCreateGtkDialogs"));
    if (create == nullptr) {
        std::fprintf(stderr, "dialogs: %s has no ixoCreateGtkDialogs\n", mPath.c_str());
        return nullptr;
    }
    mDialogs.reset(create());
    return mDialogs.get();
}

void IxoLazyDialogs::message(Icon icon, const char* caption, const std::string& text)
{
    if (IxoHostDialogs* dialogs = load())
        dialogs->message(icon, caption, text);
    else
        std::fprintf(stderr, "%s: %s\n", caption, text.c_str());
}

int32_t IxoLazyDialogs::choose(const char* caption, const std::string& text,
                               const std::vector<Button>& buttons)
{
    if (IxoHostDialogs* dialogs = load())
        return dialogs->choose(caption, text, buttons);
    std::fprintf(stderr, "%s: %s\n", caption, text.c_str());
    return kFailed;
}

bool IxoLazyDialogs::openAbout(const About& about)
{
    IxoHostDialogs* dialogs = load();
    return dialogs != nullptr && dialogs->openAbout(about);
}

bool IxoLazyDialogs::popUpMenu(const std::vector<Menu>& menus, uint64_t window)
{
    IxoHostDialogs* dialogs = load();
    return dialogs != nullptr && dialogs->popUpMenu(menus, window);
}

void IxoLazyDialogs::pump()
{
    if (mDialogs != nullptr)
        mDialogs->pump();
}

bool IxoLazyDialogs::takeNote(Note* note)
{
    return mDialogs != nullptr && mDialogs->takeNote(note);
}

int32_t IxoLazyDialogs::openAboutCount() const
{
    return mDialogs != nullptr ? mDialogs->openAboutCount() : 0;
}
