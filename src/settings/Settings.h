#pragma once

#include <mutex>
#include <string>

#include "platform/SecretStore.h"

namespace glucolamp {

class SettingsStore;

// What the application remembers between runs, over the settings store and the keyring it is
// given. Every read goes to the store, so a value changed by one part (or from outside) is seen
// by every other at its next read; the one exception is a keyring that gives no answer in time
// (see token()). Safe to call from any thread; the stores must outlive it.
class Settings {
public:
    // The application identifier: the keyring item's service, the autostart entry's name.
    static constexpr const char* kAppId = "org.glucolamp.Glucolamp";
    // The service's web application, used when no "url" is stored.
    static constexpr const char* kDefaultUrl = "https://cabinet.glucolamp.org";
    static constexpr const char* kTokenAccount = "token";

    Settings(SettingsStore& store, SecretStore& secrets) : store_(store), secrets_(secrets) {}
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    std::string url();  // the default only when the key is absent
    void setUrl(const std::string& value);
    std::string email();  // empty when absent
    void setEmail(const std::string& value);
    bool notify();  // true when absent or not a boolean
    void setNotify(bool value);
    // The badge on screen.
    bool showBadge();  // true when absent or not a boolean
    void setShowBadge(bool value);
    // The badge cannot be dragged.
    bool badgeLocked();  // false when absent or not a boolean
    void setBadgeLocked(bool value);

    // How often the urgent low's sound repeats until someone has seen it; 0 turns the repeat off.
    double urgentRepeatMinutes();  // 5 when absent, negative or not a number
    // After how long without a new measurement the no-data alarm comes; 0 turns it off.
    double noDataAlertMinutes();  // 20 when absent, negative or not a number

    // The access token from the keyring; empty when there is none, the keyring is locked or it
    // is not valid UTF-8. When the keyring gives no answer in time (busy, hung, gone), the token
    // last known to be in it: what this object last read or stored there, empty after a removal
    // and before anything is known. A slow keyring does not sign the user out; it never signs
    // one in. Setting the empty string removes it.
    std::string token();
    void setToken(const std::string& value);

    // One read of the token, with what the keyring answered: `token` is what token() gives,
    // `answer` tells a keyring that said there is no token (NoItem, LockedOrRefused, NoKeyring,
    // or Found holding no usable token) from one that said nothing yet (NoAnswer, Prompting).
    struct TokenRead {
        KeyringAnswer answer = KeyringAnswer::NoAnswer;
        std::string token;
    };
    TokenRead readToken();

private:
    void knowToken(std::string value);

    SettingsStore& store_;
    SecretStore& secrets_;
    // The token last known to be in the keyring, for a read that gets no answer.
    std::mutex knownTokenMutex_;
    std::string knownToken_;
};

}  // namespace glucolamp
