#pragma once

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
    OpenCabinet,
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

// The status menu. The App rebuilds its content before every opening; choosing an item calls
// App::perform with its command. The chart item shows the App's chart. Titles are literal
// text (they hold the user's e-mail and the service's words): a front end whose menus read
// "&" as a mnemonic marker escapes it ("&&"), and one that reads markup escapes that too.
class Menu {
public:
    virtual ~Menu() = default;
    virtual void removeAll() = 0;
    virtual void append(const MenuItem& item) = 0;
    // Pops the menu up with its top-left corner at a point on screen.
    virtual void popUp(Point screenPoint) = 0;
};

}  // namespace glucolamp
