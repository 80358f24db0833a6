// IxoWIN32App: the window, the OpenGL set-up and version check, the About window and the menu.
#include "platform/IxoWIN32App.h"

#include "engine/scene/IxoSoftFrame.h"

#include "engine/core/IxoBoundedFile.h"
#include "engine/core/IxoDebug.h"

#include <cstring>
#include <vector>

namespace {

constexpr const char* kInitErrorCaption = "Init error!";
constexpr const char* kGLErrorCaption   = "ERROR";
constexpr int32_t     kOkButton         = 1;
constexpr int32_t     kLinkButton       = 1007;
constexpr size_t      kVersionCopy      = 64;
constexpr const char* kAboutTitle       = "About PlomirVekt";
// The window's icon at its two sizes, largest first, as the art generator packs them.
constexpr const char* kIconFiles[]   = {"rsrc/GFX/window-icon.gvr", "rsrc/GFX/window-icon-small.gvr"};
constexpr uint64_t    kIconFileLimit = 1 << 20;

// A packed file of the run folder, unpacked; empty when it is missing or too large for an icon.
std::vector<uint8_t> unpackedFile(const char* path)
{
    std::vector<uint8_t> bytes;
    IxoBoundedFile::read(path, kIconFileLimit, bytes);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(~byte);
    return bytes;
}

// The usual decimal conversion: leading blanks, a sign, then digits up to the first other
// character; nothing readable gives 0. Taken as unsigned, as the check compares it.
uint32_t leadingNumber(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + static_cast<uint32_t>(*text - '0');
    return negative ? 0u - value : value;
}

} // namespace

void IxoWIN32App::CentreOnScreen(int32_t sw, int32_t sh, int32_t w, int32_t h, int32_t* left, int32_t* top)
{
    int32_t x = sw / 2 - w / 2;
    int32_t y = sh / 2 - h / 2;
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    // A screen smaller than the window keeps its right and bottom edges in view.
    if (x + w > sw)
        x = sw - w;
    if (y + h > sh)
        y = sh - h;
    *left = x;
    *top  = y;
}

bool IxoWIN32App::ParseVersionTriple(const char* text, uint32_t* major, uint32_t* minor, uint32_t* third)
{
    // A bounded copy: a longer text is cut, never overrun.
    char copy[kVersionCopy] = {};
    if (text != nullptr)
        std::strncpy(copy, text, kVersionCopy - 1);
    uint32_t* parts[3] = {major, minor, third};
    for (uint32_t* part : parts)
        *part = 0;
    int32_t     count = 0;
    const char* start = copy;
    while (count < 3) {
        *parts[count++] = leadingNumber(start);
        const char* dot = std::strchr(start, '.');
        if (dot == nullptr)
            break;
        start = dot + 1;
    }
    return count == 3;
}

bool IxoWIN32App::CheckGLVersion(const char* text)
{
    uint32_t major = 0, minor = 0, third = 0;
    // Fewer than three parts is no refusal: "1.5" and "2.0" are good versions.
    ParseVersionTriple(text, &major, &minor, &third);
    return major != 0 && (major != 1 || minor >= 3);
}

void IxoWIN32App::ShowSetupError(IxoHostDialogs::Icon icon, const char* caption, const char* text)
{
    if (mHost.dialogs != nullptr)
        mHost.dialogs->message(icon, caption, text);
}

void IxoWIN32App::IxoOSApp_reportProblem(const char* text, bool fatal)
{
    if (mHost.dialogs != nullptr)
        mHost.dialogs->message(fatal ? IxoHostDialogs::kStop : IxoHostDialogs::kExclamation, kClassName,
                               text != nullptr ? text : "");
    else
        IxoOS::IxoOSApp_reportProblem(text, fatal);
    if (fatal) {
        if (mConfig.setupFailed != nullptr)
            *mConfig.setupFailed = true;
        mQuit = true;
    }
}

bool IxoWIN32App::CreateAppWindow(int32_t width, int32_t height)
{
    const IxoHostStep step = mHost.window->create(kClassName, width, height);
    if (step == IxoHostStep::kSystem) {
        ShowSetupError(IxoHostDialogs::kStop, kInitErrorCaption, "Unable to register class with O/S!");
        return false;
    }
    if (step != IxoHostStep::kOk) {
        ShowSetupError(IxoHostDialogs::kStop, kInitErrorCaption, "Unable to create window!");
        return false;
    }
    mWindowMade = true;
    std::vector<std::vector<uint8_t>> icons;
    for (const char* path : kIconFiles)
        icons.push_back(unpackedFile(path));
    mHost.window->setIcons(icons);
    int32_t w = 0, h = 0, sw = 0, sh = 0, left = 0, top = 0;
    mHost.window->outerSize(&w, &h);
    mHost.window->screenSize(&sw, &sh);
    CentreOnScreen(sw, sh, w, h, &left, &top);
    mHost.window->moveTo(left, top);
    mHost.window->show();
    return true;
}

bool IxoWIN32App::InitGL()
{
    IxoDebug_print("OpenGL Init\n==========START============");
    const char* failure = nullptr;
    switch (mHost.window->createContext()) {
    case IxoHostStep::kOk:
        break;
    case IxoHostStep::kSystem:
    case IxoHostStep::kWindow:
        failure = "Can't Create A GL Device Context.";
        break;
    case IxoHostStep::kPixelFormat:
        failure = "Can't Find A Suitable PixelFormat.";
        break;
    case IxoHostStep::kContext:
        failure = "Can't Create A GL Rendering Context.";
        break;
    case IxoHostStep::kActivate:
        failure = "Can't Activate The GL Rendering Context.";
        break;
    }
    if (failure != nullptr) {
        ShowSetupError(IxoHostDialogs::kExclamation, kGLErrorCaption, failure);
        return false;
    }
    const std::string version = mHost.window->glText(IxoHostWindow::kVersion);
    if (!CheckGLVersion(version.c_str())) {
        ShowGLVersionNotice();
        return false;
    }
    mHost.window->prepareGL();
    // On a software renderer the processor assembles the frames (no effect elsewhere).
    IxoSoftFrame::install();
    IxoDebug_print("=========== END ===========\n");
    return true;
}

void IxoWIN32App::ShowGLVersionNotice()
{
    const std::string link = mConfig.siteRoot.empty() ? std::string() : mConfig.siteRoot + kOpenGLHelpPath;
    std::string       text = "Plomir Vekt requires OpenGL version 1.3 or greater.\nPlease go to";
    text += link.empty() ? std::string(" the PlomirVekt web site") : "\n" + link;
    text += "\nfor information on downloading OpenGL.";
    std::vector<IxoHostDialogs::Button> buttons;
    if (!link.empty())
        buttons.push_back({kLinkButton, "Open page"});
    buttons.push_back({kOkButton, "OK", true});
    if (mHost.dialogs == nullptr)
        return;
    // Only OK closes the notice; the page opens and the notice comes back.
    for (;;) {
        const int32_t chosen = mHost.dialogs->choose("Attention Needed", text, buttons);
        if (chosen == kLinkButton)
            IxoOSApp_shellOpen(link.c_str());
        else if (chosen != IxoHostDialogs::kDismissed)
            return;
    }
}

const std::vector<IxoHostDialogs::Menu>& IxoWIN32App::WindowMenu()
{
    static const std::vector<IxoHostDialogs::Menu> kMenus = {
        {"&PlomirVekt", {{kCmdAbout, "&About PlomirVekt"}, {kCmdQuit, "&Quit PlomirVekt"}}},
        {"&Help",
         {{kCmdLicense, "&License"},
          {kCmdAcknowledgements, "A&cknowledgements"},
          {kCmdReleaseNotes, "&Release Notes"},
          {kCmdHelp, "PlomirVekt &Help\tF1"}}},
    };
    return kMenus;
}

void IxoWIN32App::ShowAboutDialog()
{
    if (mHost.dialogs == nullptr)
        return;
    IxoHostDialogs::About about;
    about.title   = kAboutTitle;
    about.name    = kClassName;
    about.version = kVersionLine;
    about.iconBmp = unpackedFile(kIconFiles[1]);
    // Each choice opens one more; the main loop keeps them going.
    mHost.dialogs->openAbout(about);
}

void IxoWIN32App::RunMenu()
{
    if (mHost.dialogs == nullptr || mMenuOpen)
        return;
    if (!mHost.dialogs->popUpMenu(WindowMenu(), mHost.window->nativeId()))
        return;
    mMenuOpen = true;
    // The menu loop has begun: the game loses the focus until it ends.
    OnFocusLost();
}

bool IxoWIN32App::PumpDialogs()
{
    if (mHost.dialogs == nullptr)
        return false;
    mHost.dialogs->pump();
    IxoHostDialogs::Note note;
    if (!mHost.dialogs->takeNote(&note))
        return false;
    OnDialogNote(note);
    return true;
}

void IxoWIN32App::OnDialogNote(const IxoHostDialogs::Note& note)
{
    if (note.kind == IxoHostDialogs::Note::kMenuClosed) {
        // The menu loop has ended.
        mMenuOpen = false;
        IxoDebug_print("MESSAGE: Activating Window...");
        mActive = true;
    } else if (note.kind == IxoHostDialogs::Note::kMenuCommand) {
        OnMenuCommand(note.id);
    }
}

void IxoWIN32App::OnMenuCommand(int32_t id)
{
    switch (id) {
    case kCmdAbout:
        ShowAboutDialog();
        break;
    case kCmdQuit:
        mQuit = true;
        break;
    case kCmdLicense:
        IxoOSApp_openDocument("eula.rtf");
        break;
    case kCmdAcknowledgements:
        IxoOSApp_openDocument("credits.rtf");
        break;
    case kCmdReleaseNotes:
        IxoOSApp_openDocument("release-notes.rtf");
        break;
    case kCmdHelp:
        IxoOSApp_openHelp();
        break;
    default:
        break;
    }
}
