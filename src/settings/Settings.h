#pragma once

#include <string>

namespace glucolamp {
class Defaults;
class SecretStore;
}  // namespace glucolamp

// What the application remembers between runs. Every read goes to the store, so a value changed
// by one part (or from outside) is seen by every other at its next read; the one exception is a
// keyring that gives no answer in time (see token()). Safe to call from any thread once the
// backends are installed.
namespace glucolamp::Settings {

// The application identifier: the keyring item's service, the autostart entry's name.
inline constexpr const char* kService = "org.glucolamp.Glucolamp";
// The service's web application, used when no "url" is stored.
inline constexpr const char* kDefaultUrl = "https://cabinet.glucolamp.org";
inline constexpr const char* kTokenAccount = "token";

// Installed once at start-up (and by each test). The backends must outlive every caller.
void install(Defaults* defaults, SecretStore* secrets);

std::string service();

std::string url();  // the default only when the key is absent
void setUrl(const std::string& value);
std::string email();  // empty when absent
void setEmail(const std::string& value);
bool notify();  // true when absent or not a boolean
void setNotify(bool value);
bool panel();  // true when absent or not a boolean
void setPanel(bool value);
bool panelLocked();  // false when absent or not a boolean
void setPanelLocked(bool value);

// The access token from the keyring; empty when there is none, the keyring is locked or it is
// not valid UTF-8. When the keyring gives no answer in time (busy, hung, gone), the token last
// known to be in it: what this process last read or stored there, empty after a removal and
// before anything is known. A slow keyring does not sign the user out; it never signs one in.
// Setting the empty string removes it.
std::string token();
void setToken(const std::string& value);

}  // namespace glucolamp::Settings
