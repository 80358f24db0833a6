// IxoLazyDialogs: the desktop's dialogs and menu, loaded from their module when first needed.
#include "platform/host/IxoLazyDialogs.h"

#include <cstdio>

namespace {

using CreateDialogs = IxoHostDialogs* (*)();

} // namespace

IxoLazyDialogs::IxoLazyDialogs(std::string modulePath)
    : mEntry(std::move(modulePath), kModuleName, "ixoCreateGtkDialogs", "dialogs")
{
}

// Members are destroyed in reverse order of declaration, so the dialogs object is deleted before
// mEntry.
IxoLazyDialogs::~IxoLazyDialogs() = default;

IxoHostDialogs* IxoLazyDialogs::load()
{
    if (mTried)
        return mDialogs.get();
    // Set before the attempt, so a failed load is final: later calls get null at once and don't
    // try the module again.
    mTried = true;
    if (const auto create = reinterpret_cast<CreateDialogs>(mEntry.address()))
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
    // Reached only without a dialogs object; a loaded one writes the text itself when GTK cannot
    // start. kFailed (-2) lets the caller tell this from a box closed without a choice (-1).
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
    // Tests mDialogs instead of calling load(), because the main loop pumps in every pass and
    // would otherwise pull the toolkit in at once.
    if (mDialogs != nullptr)
        mDialogs->pump();
}

bool IxoLazyDialogs::takeNote(Note* note)
{
    // Without a dialogs object, *note is left untouched.
    return mDialogs != nullptr && mDialogs->takeNote(note);
}

int32_t IxoLazyDialogs::openAboutCount() const
{
    return mDialogs != nullptr ? mDialogs->openAboutCount() : 0;
}
