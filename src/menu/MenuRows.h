#pragma once

#include <string>
#include <vector>

#include "platform/StatusArea.h"

namespace glucolamp {

// What the status menu shows, read afresh before every opening.
struct MenuState {
    std::string status;  // the status text (the tooltip)
    bool notify = true;
    bool badge = true;
    bool badgeForced = false;  // no tray shows the item: the badge stays whatever the setting
    bool badgeLocked = false;
    bool launchAtLogin = false;
    bool signedIn = false;  // a token is stored
    std::string email;
};

// The thirteen rows of the status menu, top to bottom: the status line, the chart, the three
// display switches, the commands, launch at login, the account item and quit. Titles are
// literal text (an e-mail holding "&" stays as it is).
std::vector<MenuItem> menuRows(const MenuState& state);

}  // namespace glucolamp
