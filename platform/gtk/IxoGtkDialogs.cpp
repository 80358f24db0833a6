// IxoGtkDialogs: the platform application's boxes, About window and window menu on GTK 3.
#include "platform/gtk/IxoGtkDialogs.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>

namespace {

// Events dispatched in one pump at most, so that a flood of them cannot hold the game's loop.
constexpr int kPumpLimit = 200;
// The About window's icon, in pixels.
constexpr int kAboutIconSize = 32;
// Space around and between the About window's parts, in pixels.
constexpr int kAboutBorder  = 14;
constexpr int kAboutSpacing = 6;

// "&Help" as GTK writes a mnemonic ("_Help"), and the key shown at the right after a tab.
std::string mnemonicLabel(const std::string& label, std::string* shortcut)
{
    const size_t tab = label.find('\t');
    if (shortcut != nullptr)
        *shortcut = tab == std::string::npos ? std::string() : label.substr(tab + 1);
    std::string out;
    for (char c : label.substr(0, tab)) {
        if (c == '&')
            out += '_';
        else if (c == '_')
            out += "__";
        else
            out += c;
    }
    return out;
}

GtkMessageType messageType(IxoHostDialogs::Icon icon)
{
    switch (icon) {
    case IxoHostDialogs::kStop:
        return GTK_MESSAGE_ERROR;
    case IxoHostDialogs::kExclamation:
        return GTK_MESSAGE_WARNING;
    default:
        return GTK_MESSAGE_INFO;
    }
}

// The icon drawn from a BMP file, at the About window's size; null when GTK cannot read it.
GtkWidget* iconImage(const std::vector<uint8_t>& bmp)
{
    if (bmp.empty())
        return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("bmp", nullptr);
    if (loader == nullptr)
        return nullptr;
    GdkPixbuf* pixbuf = nullptr;
    if (gdk_pixbuf_loader_write(loader, bmp.data(), bmp.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
        GdkPixbuf* loaded = gdk_pixbuf_loader_get_pixbuf(loader);
        if (loaded != nullptr)
            pixbuf = gdk_pixbuf_scale_simple(loaded, kAboutIconSize, kAboutIconSize, GDK_INTERP_BILINEAR);
    } else {
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
    if (pixbuf == nullptr)
        return nullptr;
    GtkWidget* image = gtk_image_new_from_pixbuf(pixbuf);
    g_object_unref(pixbuf);
    return image;
}

// Where a modal box's answer lands.
struct ModalAnswer {
    bool answered = false;
    int  response = GTK_RESPONSE_NONE;
};

void onModalResponse(GtkDialog*, gint response, gpointer data)
{
    auto* answer     = static_cast<ModalAnswer*>(data);
    answer->answered = true;
    answer->response = response;
}

void onAboutOk(GtkButton*, gpointer window)
{
    gtk_widget_destroy(GTK_WIDGET(window));
}

void onAboutDestroyed(GtkWidget* window, gpointer self)
{
    static_cast<IxoGtkDialogs*>(self)->onAboutGone(window);
}

// Only OK closes the About window: the close box and the window manager's close do nothing.
gboolean onAboutDelete(GtkWidget*, GdkEvent*, gpointer)
{
    return TRUE;
}

void onMenuDeactivate(GtkMenuShell*, gpointer self)
{
    static_cast<IxoGtkDialogs*>(self)->onMenuDeactivated();
}

void onMenuItemActivate(GtkMenuItem* item, gpointer self)
{
    const int32_t id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "ixo-command"));
    static_cast<IxoGtkDialogs*>(self)->onMenuEntry(id);
}

} // namespace

IxoHostDialogs* ixoCreateGtkDialogs()
{
    return new IxoGtkDialogs();
}

IxoGtkDialogs::~IxoGtkDialogs()
{
    if (!mStarted)
        return;
    // Each destroy reaches onAboutGone, which takes the window off the list.
    while (!mAbouts.empty())
        gtk_widget_destroy(mAbouts.back());
    if (mMenu != nullptr)
        gtk_widget_destroy(mMenu);
    mMenu = nullptr;
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

bool IxoGtkDialogs::start()
{
    if (!mTried) {
        mTried = true;
        // The game window is an X window; the menu is placed over it by its X id.
        gdk_set_allowed_backends("x11");
        mStarted = gtk_init_check(nullptr, nullptr) != FALSE;
        if (!mStarted)
            std::fprintf(stderr, "GTK could not be started: no dialogs or menu\n");
    }
    return mStarted;
}

void IxoGtkDialogs::pump()
{
    if (!mStarted)
        return;
    for (int i = 0; i < kPumpLimit && gtk_events_pending(); ++i)
        gtk_main_iteration_do(FALSE);
}

bool IxoGtkDialogs::takeNote(Note* note)
{
    if (mNotes.empty())
        return false;
    *note = mNotes.front();
    mNotes.pop_front();
    return true;
}

int32_t IxoGtkDialogs::runModal(GtkWidget* dialog)
{
    ModalAnswer answer;
    g_signal_connect(dialog, "response", G_CALLBACK(onModalResponse), &answer);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_widget_show_all(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
    // Modal: only the start-up failures show these, and the program ends after them.
    while (!answer.answered)
        gtk_main_iteration_do(TRUE);
    gtk_widget_destroy(dialog);
    pump();
    return answer.response;
}

void IxoGtkDialogs::message(Icon icon, const char* caption, const std::string& text)
{
    if (icon != kInformation)
        std::fprintf(stderr, "%s: %s\n", caption, text.c_str());
    if (!start())
        return;
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), messageType(icon),
                                               GTK_BUTTONS_NONE, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), caption);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", 0);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
    runModal(dialog);
}

int32_t IxoGtkDialogs::choose(const char* caption, const std::string& text,
                              const std::vector<Button>& buttons)
{
    if (!start()) {
        std::fprintf(stderr, "%s: %s\n", caption, text.c_str());
        return kFailed;
    }
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), GTK_MESSAGE_WARNING,
                                               GTK_BUTTONS_NONE, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), caption);
    // A button's answer is its place in the row, so any id can be given.
    for (size_t i = 0; i < buttons.size(); ++i) {
        const std::string label = mnemonicLabel(buttons[i].label, nullptr);
        gtk_dialog_add_button(GTK_DIALOG(dialog), label.c_str(), static_cast<gint>(i));
        if (buttons[i].isDefault)
            gtk_dialog_set_default_response(GTK_DIALOG(dialog), static_cast<gint>(i));
    }
    const int32_t response = runModal(dialog);
    if (response >= 0 && static_cast<size_t>(response) < buttons.size())
        return buttons[static_cast<size_t>(response)].id;
    // Escape or the close box.
    for (const Button& button : buttons)
        if (button.isCancel)
            return button.id;
    return kDismissed;
}

bool IxoGtkDialogs::openAbout(const About& about)
{
    if (!start())
        return false;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), about.title.c_str());
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_deletable(GTK_WINDOW(window), FALSE);
    // No owner: centred on the screen.
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_container_set_border_width(GTK_CONTAINER(window), kAboutBorder);

    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), kAboutSpacing);
    gtk_grid_set_column_spacing(GTK_GRID(grid), kAboutBorder);
    if (GtkWidget* icon = iconImage(about.iconBmp)) {
        gtk_widget_set_valign(icon, GTK_ALIGN_START);
        gtk_grid_attach(GTK_GRID(grid), icon, 0, 0, 1, 2);
    }
    GtkWidget* name    = gtk_label_new(about.name.c_str());
    GtkWidget* version = gtk_label_new(about.version.c_str());
    for (GtkWidget* label : {name, version}) {
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        gtk_label_set_selectable(GTK_LABEL(label), FALSE);
    }
    gtk_grid_attach(GTK_GRID(grid), name, 1, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), version, 1, 1, 1, 1);

    GtkWidget* ok = gtk_button_new_with_mnemonic("_OK");
    gtk_widget_set_halign(ok, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_top(ok, kAboutSpacing);
    gtk_widget_set_size_request(ok, 80, -1);
    gtk_widget_set_can_default(ok, TRUE);
    gtk_grid_attach(GTK_GRID(grid), ok, 0, 2, 2, 1);
    gtk_container_add(GTK_CONTAINER(window), grid);

    g_signal_connect(ok, "clicked", G_CALLBACK(onAboutOk), window);
    g_signal_connect(window, "delete-event", G_CALLBACK(onAboutDelete), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(onAboutDestroyed), this);
    // OK is the default button (Enter), but no control holds the keyboard focus at first.
    gtk_window_set_default(GTK_WINDOW(window), ok);
    gtk_widget_show_all(window);
    gtk_window_set_focus(GTK_WINDOW(window), nullptr);
    mAbouts.push_back(window);
    return true;
}

void IxoGtkDialogs::onAboutGone(GtkWidget* window)
{
    mAbouts.erase(std::remove(mAbouts.begin(), mAbouts.end(), window), mAbouts.end());
}

bool IxoGtkDialogs::popUpMenu(const std::vector<Menu>& menus, uint64_t window)
{
    if (!start() || mMenuOpen)
        return false;
    // The menu of the last time is only let go now: its entry's command may have come after it
    // was taken down.
    if (mMenu != nullptr)
        gtk_widget_destroy(mMenu);
    mMenu = gtk_menu_new();
    for (const Menu& menu : menus) {
        GtkWidget* item = gtk_menu_item_new_with_mnemonic(mnemonicLabel(menu.label, nullptr).c_str());
        GtkWidget* sub  = gtk_menu_new();
        for (const MenuEntry& entry : menu.entries) {
            std::string shortcut;
            GtkWidget*  entryItem =
                gtk_menu_item_new_with_mnemonic(mnemonicLabel(entry.label, &shortcut).c_str());
            guint           key       = 0;
            GdkModifierType modifiers = GdkModifierType(0);
            if (!shortcut.empty())
                gtk_accelerator_parse(shortcut.c_str(), &key, &modifiers);
            // Shown only: the game itself answers the key.
            if (key != 0)
                gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(entryItem))), key,
                                          modifiers);
            g_object_set_data(G_OBJECT(entryItem), "ixo-command", GINT_TO_POINTER(entry.id));
            g_signal_connect(entryItem, "activate", G_CALLBACK(onMenuItemActivate), this);
            gtk_menu_shell_append(GTK_MENU_SHELL(sub), entryItem);
        }
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), sub);
        gtk_menu_shell_append(GTK_MENU_SHELL(mMenu), item);
    }
    g_signal_connect(mMenu, "deactivate", G_CALLBACK(onMenuDeactivate), this);
    gtk_widget_show_all(mMenu);

    GdkDisplay* display = gdk_display_get_default();
    GdkWindow*  parent  = nullptr;
    if (window != 0 && GDK_IS_X11_DISPLAY(display))
        parent = gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(window));
    // The key press that opened it (it came to the game window, not to GTK), so the menu takes
    // the keyboard and pointer of the desktop's seat.
    GdkEvent* trigger = gdk_event_new(GDK_KEY_PRESS);
    trigger->key.time = GDK_CURRENT_TIME;
    if (parent != nullptr)
        trigger->key.window = GDK_WINDOW(g_object_ref(parent));
    if (GdkSeat* seat = gdk_display_get_default_seat(display))
        gdk_event_set_device(trigger, gdk_seat_get_keyboard(seat));
    if (parent != nullptr) {
        const GdkRectangle corner{0, 0, 1, 1};
        gtk_menu_popup_at_rect(GTK_MENU(mMenu), parent, &corner, GDK_GRAVITY_NORTH_WEST,
                               GDK_GRAVITY_NORTH_WEST, trigger);
        g_object_unref(parent);
    } else {
        gtk_menu_popup_at_pointer(GTK_MENU(mMenu), trigger);
    }
    gdk_event_free(trigger);
    // A menu that could not take the keyboard and pointer is not shown.
    if (!gtk_widget_get_visible(mMenu))
        return false;
    mMenuOpen = true;
    // As a menu bar opened from the keyboard: the first menu is selected.
    gtk_menu_shell_select_first(GTK_MENU_SHELL(mMenu), TRUE);
    return true;
}

void IxoGtkDialogs::onMenuDeactivated()
{
    if (!mMenuOpen)
        return;
    mMenuOpen = false;
    mNotes.push_back({Note::kMenuClosed, 0});
}

void IxoGtkDialogs::onMenuEntry(int32_t id)
{
    mNotes.push_back({Note::kMenuCommand, id});
}
