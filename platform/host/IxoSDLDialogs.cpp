// IxoSDLDialogs: the platform application's message boxes as SDL message boxes.
#include "platform/host/IxoSDLDialogs.h"

#include <SDL2/SDL.h>

#include <cstdio>

namespace {

// Shows notices and questions through SDL's blocking message boxes and maps between the host's
// terms and SDL's: icons and button roles become flags, and SDL's result becomes a button id,
// kDismissed or kFailed. Both kinds of box are made without a parent window, so they need nothing
// from the game's window.
uint32_t iconFlag(IxoHostDialogs::Icon icon)
{
    switch (icon) {
    case IxoHostDialogs::kStop:
        return SDL_MESSAGEBOX_ERROR;
    case IxoHostDialogs::kExclamation:
        return SDL_MESSAGEBOX_WARNING;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

} // namespace

void IxoSDLDialogs::message(Icon icon, const char* caption, const std::string& text)
{
    // Information texts go to the box alone; the other icons also leave a line on standard error.
    if (icon != kInformation)
        std::fprintf(stderr, "%s: %s\n", caption, text.c_str());
    SDL_ShowSimpleMessageBox(iconFlag(icon), caption, text.c_str(), nullptr);
}

int32_t IxoSDLDialogs::choose(const char* caption, const std::string& text,
                              const std::vector<Button>& buttons)
{
    std::vector<SDL_MessageBoxButtonData> data;
    for (const Button& button : buttons) {
        uint32_t flags = 0;
        if (button.isDefault)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (button.isCancel)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        // SDL gets a pointer into the caller's label, so buttons must outlive the box.
        data.push_back({flags, button.id, button.label.c_str()});
    }
    // SDL lays the buttons out right to left on X11 unless told otherwise.
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                 nullptr,
                                 caption,
                                 text.c_str(),
                                 static_cast<int>(data.size()),
                                 data.data(),
                                 nullptr};
    int                      chosen = kDismissed;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        std::fprintf(stderr, "%s: %s (%s)\n", caption, text.c_str(), SDL_GetError());
        return kFailed;
    }
    // SDL reports -1 when no button was chosen. Every negative result becomes kDismissed, so
    // button ids must be 0 or higher: a button with id -2 would answer -1.
    return chosen < 0 ? kDismissed : chosen;
}
