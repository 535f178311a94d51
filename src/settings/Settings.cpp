#include "settings/Settings.h"

#include <utf8proc.h>

#include <cassert>
#include <mutex>

#include "platform/Defaults.h"
#include "platform/SecretStore.h"

namespace glucolamp::Settings {
namespace {

Defaults* gDefaults = nullptr;
SecretStore* gSecrets = nullptr;

// The token last known to be in the keyring, for a read that gets no answer.
std::mutex gKnownTokenMutex;
std::string gKnownToken;

void knowToken(std::string value) {
    std::lock_guard lock(gKnownTokenMutex);
    gKnownToken = std::move(value);
}

Defaults& defaults() {
    assert(gDefaults && "Settings::install was not called");
    return *gDefaults;
}

SecretStore& secrets() {
    assert(gSecrets && "Settings::install was not called");
    return *gSecrets;
}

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

void install(Defaults* defaultsBackend, SecretStore* secretsBackend) {
    gDefaults = defaultsBackend;
    gSecrets = secretsBackend;
    knowToken({});
}

std::string service() {
    return kService;
}

std::string url() {
    return defaults().string("url").value_or(kDefaultUrl);
}
void setUrl(const std::string& value) {
    defaults().setString("url", value);
}

std::string email() {
    return defaults().string("email").value_or("");
}
void setEmail(const std::string& value) {
    defaults().setString("email", value);
}

bool notify() {
    return defaults().boolean("notify").value_or(true);
}
void setNotify(bool value) {
    defaults().setBoolean("notify", value);
}

bool panel() {
    return defaults().boolean("panel").value_or(true);
}
void setPanel(bool value) {
    defaults().setBoolean("panel", value);
}

bool panelLocked() {
    return defaults().boolean("panelLocked").value_or(false);
}
void setPanelLocked(bool value) {
    defaults().setBoolean("panelLocked", value);
}

std::string token() {
    SecretLookup found = secrets().lookup(kService, kTokenAccount);
    std::lock_guard lock(gKnownTokenMutex);
    if (found.answered) gKnownToken = found.bytes && isValidUtf8(*found.bytes) ? std::move(*found.bytes) : "";
    return gKnownToken;
}

void setToken(const std::string& value) {
    if (value.empty()) {
        // Whether or not the item went, this token is not to be used again.
        knowToken({});
        secrets().remove(kService, kTokenAccount);
        return;
    }
    // Replaced in one step: a failed write keeps the old token instead of losing both.
    if (secrets().store(kService, kTokenAccount, value)) knowToken(value);
}

}  // namespace glucolamp::Settings
