// IxoSDLDialogs: the platform application's message boxes as SDL message boxes.
#pragma once

#include "platform/host/IxoHostDialogs.h"

struct SDL_Window;

// Every box is modal. Its text also goes to standard error, so that a failure is seen even when
// no display is there to show the box.
class IxoSDLDialogs : public IxoHostDialogs {
public:
    void    message(Icon icon, const char* caption, const std::string& text) override;
    int32_t choose(const char* caption, const std::string& text, const std::vector<Button>& buttons) override;
};
