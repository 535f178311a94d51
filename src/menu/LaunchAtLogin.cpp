/*
 * Asks the login items for their status at each call, so a toggle acts on the registration as it
 * stands.
 */
#include "menu/LaunchAtLogin.h"

namespace glucolamp {

bool LaunchAtLogin::enabled() {
    return items_.status() == LoginItemStatus::Enabled;
}

std::optional<std::string> LaunchAtLogin::toggle() {
    const auto error = enabled() ? items_.unregisterApp() : items_.registerApp();
    if (!error) return std::nullopt;
    return "Не удалось изменить автозапуск: " + *error;
}

}  // namespace glucolamp
