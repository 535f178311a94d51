#pragma once

// The desktop's status area: the item that shows the reading and the menu it opens.

#include <string>

#include "platform/Types.h"

namespace glucolamp {

// What a menu item does when chosen.
enum class Command {
    None,
    ToggleNotify,
    ToggleBadge,
    ToggleLock,
    Refresh,
    OpenAccountPage,
    SignIn,
    SignOut,
    ToggleLaunchAtLogin,
    Quit,
};

struct MenuItem {
    enum class Kind { Action, Separator, Chart };
    Kind kind = Kind::Action;
    std::string title;  // shown literally: no mnemonics, no markup
    Command command = Command::None;
    bool checked = false;
    bool enabled = true;  // final: the front end does not re-validate it
    bool operator==(const MenuItem&) const = default;
};

// Whether a command switches something on and off: its row shows a check, on or off.
inline bool isSwitch(Command command) {
    return command == Command::ToggleNotify || command == Command::ToggleBadge || command == Command::ToggleLock ||
           command == Command::ToggleLaunchAtLogin;
}

// The status menu. The App rebuilds its content before every opening; choosing an item calls
// App::perform with its command. The chart item shows the App's chart. Titles are literal
// text (they hold the user's e-mail and the service's words): a front end whose menus read
// "&" as a mnemonic marker escapes it ("&&"), and one that reads markup escapes that too.
class Menu {
public:
    virtual ~Menu() = default;
    virtual void removeAll() = 0;
    virtual void append(const MenuItem& item) = 0;
    // Pops the menu up beside an area on screen (the badge's frame), as menuPlace places it with
    // kMenuGapFromBadge: off the area, inside the free area of its screen. Asked again while the
    // menu is open, it closes the menu instead.
    virtual void popUpBeside(const Rect& anchor) = 0;
};

// The item in the desktop's status area that shows the reading.
class StatusItem {
public:
    virtual ~StatusItem() = default;
    // From now on a click on the item opens the status menu (rebuilt first).
    virtual void openMenuOnClick() = 0;
    virtual void setTitle(const std::string& text, const TextStyle& style) = 0;
    virtual void setTooltip(const std::string& text) = 0;
    // The title for a host that shows it as bare text without its colour (plainTitle), set
    // before every setTitle; a front end whose titles always carry their colour ignores it.
    virtual void setPlainTitle(const std::string& text) { (void)text; }
    // Whether the desktop has a tray that shows the item; without one the badge must stay.
    virtual bool shown() const { return true; }
    // Opens the status menu as a click on the item does (rebuilt first): beside the item where
    // its place on screen is known, otherwise at the pointer. An item without a menu does
    // nothing.
    virtual void openMenu() {}
};

}  // namespace glucolamp
