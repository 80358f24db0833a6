// IxoGtkDialogs: the platform application's boxes, About window and window menu on GTK 3.
#pragma once

#include "platform/host/IxoHostDialogs.h"

#include <deque>
#include <vector>

typedef struct _GtkWidget GtkWidget;

// GTK is started by the first box, window or menu, never before, and then runs inside the
// program's own main loop: pump dispatches what is waiting and returns; nothing here waits for
// events except a modal box, which only the start-up failures show. GTK talks to the X server
// (as the game window does), so the menu can be placed over the game window by its X id. When GTK
// cannot start (no display), a box's text goes to standard error and nothing is shown.
//
// This class lives in a module of its own that the program loads when it first needs it, so a
// run that opens none of these keeps GTK out of its memory and its start-up.
class IxoGtkDialogs : public IxoHostDialogs {
public:
    IxoGtkDialogs() = default;
    ~IxoGtkDialogs() override;
    IxoGtkDialogs(const IxoGtkDialogs&)            = delete;
    IxoGtkDialogs& operator=(const IxoGtkDialogs&) = delete;

    void    message(Icon icon, const char* caption, const std::string& text) override;
    int32_t choose(const char* caption, const std::string& text, const std::vector<Button>& buttons) override;
    bool    openAbout(const About& about) override;
    bool    popUpMenu(const std::vector<Menu>& menus, uint64_t window) override;
    void    pump() override;
    bool    takeNote(Note* note) override;
    int32_t openAboutCount() const override { return static_cast<int32_t>(mAbouts.size()); }

    // Signal handlers (C callbacks), public so the callbacks can reach them.
    void onAboutGone(GtkWidget* window);
    void onMenuDeactivated();
    void onMenuEntry(int32_t id);

private:
    bool    start();
    int32_t runModal(GtkWidget* dialog);

    bool                    mTried    = false;
    bool                    mStarted  = false;
    GtkWidget*              mMenu     = nullptr;
    bool                    mMenuOpen = false;
    std::vector<GtkWidget*> mAbouts;
    std::deque<Note>        mNotes;
};

// The module's entry: a new object, which the caller deletes.
extern "C" IxoHostDialogs* ixoCreateGtkDialogs();
