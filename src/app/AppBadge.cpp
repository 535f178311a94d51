#include "app/App.h"

// The badge: shown or hidden, locked, and the menu it opens.
namespace glucolamp {

void App::popUpMenuUnderBadge() {
    rebuildMenu();
    platform_.menu.popUpBeside(badge_.window().frame());
}

void App::toggleBadge() {
    // Without a tray the badge is the only surface left: the row is disabled then.
    if (!platform_.item.shown()) return;
    settings_.setShowBadge(!settings_.showBadge());
    placeBadge();
}

void App::trayChanged() {
    if (badgeOnScreen_) placeBadge();
}

void App::placeBadge() {
    const bool wanted = settings_.showBadge() || !platform_.item.shown();
    if (badgeOnScreen_ == wanted) return;
    badgeOnScreen_ = wanted;
    if (wanted)
        badge_.show();
    else
        badge_.hide();
}

void App::toggleLock() {
    settings_.setBadgeLocked(!settings_.badgeLocked());
    badge_.setMovable(!settings_.badgeLocked());
}

}  // namespace glucolamp
