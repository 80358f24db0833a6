// IxoHostDialogs: the message boxes, the modeless windows and the window menu of the platform
// application.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The boxes of message and choose are modal: they answer when closed, and the program only shows
// them at start-up, before it ends. The About window and the window menu are modeless: they open
// and return at once, the main loop dispatches their events with pump in every pass, and what the
// player does in them comes back through takeNote.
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

    // One entry of a menu: the command it gives and its label, '&' before the access key and a
    // tab before the key shown at its right ("PlomirVekt &Help\tF1").
    struct MenuEntry {
        int32_t     id;
        std::string label;
    };
    // One menu of the window menu: its label, as above, and its entries.
    struct Menu {
        std::string            label;
        std::vector<MenuEntry> entries;
    };

    // The About window: title, the program's name, the version line and the icon (a BMP file;
    // empty: none).
    struct About {
        std::string          title;
        std::string          name;
        std::string          version;
        std::vector<uint8_t> iconBmp;
    };

    // What the modeless windows tell the main loop.
    struct Note {
        enum Kind : int32_t {
            kMenuClosed,  // the window menu went away, with or without a choice
            kMenuCommand, // an entry was chosen: id is its command
        };
        Kind    kind = kMenuClosed;
        int32_t id   = 0;
    };

    virtual ~IxoHostDialogs() = default;

    // A box with one OK button.
    virtual void message(Icon icon, const char* caption, const std::string& text) = 0;
    // A box with the given buttons (left to right); answers the chosen id, kDismissed or kFailed.
    virtual int32_t choose(const char* caption, const std::string& text,
                           const std::vector<Button>& buttons) = 0;

    // Opens one more About window; only its OK closes it. False when it cannot be shown.
    virtual bool openAbout(const About& about) = 0;
    // Pops the window menu up over the top-left corner of the window with the given native id
    // (0: at the pointer), its first menu selected. False when it cannot be shown.
    virtual bool popUpMenu(const std::vector<Menu>& menus, uint64_t window) = 0;
    // Dispatches the events waiting for the modeless windows and the menu. Before the first of
    // them opened it does nothing at all.
    virtual void pump() = 0;
    // The next note, oldest first; false when there is none.
    virtual bool takeNote(Note* note) = 0;
    // About windows open now.
    virtual int32_t openAboutCount() const = 0;
};
