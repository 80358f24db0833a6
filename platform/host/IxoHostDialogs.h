// IxoHostDialogs: the modal message boxes of the platform application.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IxoHostDialogs {
public:
    // A button of a choice box: the id the box answers when it is chosen.
    struct Button {
        int32_t     id;
        std::string label;
        bool        isDefault = false; // chosen by Enter
        bool        isCancel  = false; // chosen by Escape
    };

    // Answers of choose besides a button id.
    static constexpr int32_t kDismissed = -1; // Escape or the close box: no button chosen
    static constexpr int32_t kFailed    = -2; // the box could not be shown at all

    enum Icon : int32_t { kStop, kExclamation, kInformation };

    virtual ~IxoHostDialogs() = default;

    // A box with one OK button.
    virtual void message(Icon icon, const char* caption, const std::string& text) = 0;
    // A box with the given buttons (left to right); answers the chosen id, kDismissed or kFailed.
    virtual int32_t choose(const char* caption, const std::string& text,
                           const std::vector<Button>& buttons) = 0;
};
