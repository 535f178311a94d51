/*
 * Turns one MenuState into the list of rows, in display order, reading nothing else.
 */
#include "menu/MenuRows.h"

namespace glucolamp {
namespace {

MenuItem action(std::string title, Command command, bool checked = false, bool enabled = true) {
    return MenuItem{MenuItem::Kind::Action, std::move(title), command, checked, enabled};
}

// Sets the kind alone; the title, command and flags keep MenuItem's own defaults.
MenuItem ofKind(MenuItem::Kind kind) {
    MenuItem item;
    item.kind = kind;
    return item;
}

// signedIn alone picks the row, so an empty e-mail still gives a sign-out row, with empty
// brackets.
MenuItem accountRow(const MenuState& state) {
    if (state.signedIn) return action("Выйти (" + state.email + ")", Command::SignOut);
    return action("Войти…", Command::SignIn);
}

}  // namespace

std::vector<MenuItem> menuRows(const MenuState& state) {
    // badgeForced overrides the badge setting: with badge false and badgeForced true, the badge
    // row is checked but cannot be chosen, and the lock row is enabled.
    return {
        action(state.status, Command::None, false, false),  // information, never chosen
        ofKind(MenuItem::Kind::Chart),
        ofKind(MenuItem::Kind::Separator),
        action("Уведомления на компьютере", Command::ToggleNotify, state.notify),
        action("Плашка на экране", Command::ToggleBadge, state.badge || state.badgeForced, !state.badgeForced),
        // Locking a badge that is not on screen makes no sense from the menu.
        action("Закрепить плашку", Command::ToggleLock, state.badgeLocked, state.badge || state.badgeForced),
        ofKind(MenuItem::Kind::Separator),
        action("Обновить", Command::Refresh),
        action("Открыть личный кабинет", Command::OpenAccountPage),
        action("Запускать при входе", Command::ToggleLaunchAtLogin, state.launchAtLogin),
        accountRow(state),
        ofKind(MenuItem::Kind::Separator),
        action("Выход", Command::Quit),
    };
}

}  // namespace glucolamp
