#include "settings/Settings.h"

#include <utf8proc.h>

#include <cmath>
#include <mutex>

#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"

namespace glucolamp {
namespace {

// The badge's switches in the settings file, under the file's own names.
constexpr const char* kShowBadgeKey = "panel";
constexpr const char* kBadgeLockedKey = "panelLocked";

bool isValidUtf8(const std::string& bytes) {
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(bytes.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(bytes.size());
    while (left > 0) {
        utf8proc_int32_t codepoint = 0;
        const utf8proc_ssize_t n = utf8proc_iterate(p, left, &codepoint);
        if (n <= 0 || codepoint < 0) return false;
        p += n;
        left -= n;
    }
    return true;
}

}  // namespace

std::string Settings::url() {
    return store_.string("url").value_or(kDefaultUrl);
}
void Settings::setUrl(const std::string& value) {
    store_.setString("url", value);
}

std::string Settings::email() {
    return store_.string("email").value_or("");
}
void Settings::setEmail(const std::string& value) {
    store_.setString("email", value);
}

namespace {

// A stored count of minutes: the default unless it is a finite number of at least 0.
double minutesOr(std::optional<double> stored, double fallback) {
    return stored && std::isfinite(*stored) && *stored >= 0 ? *stored : fallback;
}

}  // namespace

double Settings::urgentRepeatMinutes() {
    return minutesOr(store_.number("urgentRepeatMinutes"), 5);
}

double Settings::noDataAlertMinutes() {
    return minutesOr(store_.number("noDataAlertMinutes"), 20);
}

bool Settings::notify() {
    return store_.boolean("notify").value_or(true);
}
void Settings::setNotify(bool value) {
    store_.setBoolean("notify", value);
}

bool Settings::showBadge() {
    return store_.boolean(kShowBadgeKey).value_or(true);
}
void Settings::setShowBadge(bool value) {
    store_.setBoolean(kShowBadgeKey, value);
}

bool Settings::badgeLocked() {
    return store_.boolean(kBadgeLockedKey).value_or(false);
}
void Settings::setBadgeLocked(bool value) {
    store_.setBoolean(kBadgeLockedKey, value);
}

void Settings::knowToken(std::string value) {
    std::lock_guard lock(knownTokenMutex_);
    knownToken_ = std::move(value);
}

std::string Settings::token() {
    return readToken().token;
}

Settings::TokenRead Settings::readToken() {
    SecretLookup found = secrets_.lookup(kAppId, kTokenAccount);
    std::lock_guard lock(knownTokenMutex_);
    if (saysWhatIsStored(found.reason))
        knownToken_ = found.bytes && isValidUtf8(*found.bytes) ? std::move(*found.bytes) : "";
    return {found.reason, knownToken_};
}

void Settings::setToken(const std::string& value) {
    if (value.empty()) {
        // Whether or not the item went, this token is not to be used again.
        knowToken({});
        secrets_.remove(kAppId, kTokenAccount);
        return;
    }
    // Replaced in one step: a failed write keeps the old token instead of losing both.
    if (secrets_.store(kAppId, kTokenAccount, value)) knowToken(value);
}

}  // namespace glucolamp
