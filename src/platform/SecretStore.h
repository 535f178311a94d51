#pragma once

#include <optional>
#include <string>

namespace glucolamp {

// How a read of the keyring ended, in the words a caller needs to decide between "signed in",
// "signed out" and "not known yet".
enum class KeyringAnswer {
    // The keyring said what it holds for the item:
    Found,            // the item and its secret
    NoItem,           // no such item
    LockedOrRefused,  // the item exists but stays locked: the user refused, or cancelled the prompt
    // The keyring said nothing about the item:
    Prompting,  // it is asking the user (unlock or allow); a later read learns the answer
    NoKeyring,  // nothing on the bus answers as a keyring (no Secret Service at all)
    NoAnswer,   // it did not answer in time, or failed
};

// True for the answers that say what the keyring holds for the item.
constexpr bool saysWhatIsStored(KeyringAnswer answer) {
    return answer == KeyringAnswer::Found || answer == KeyringAnswer::NoItem ||
           answer == KeyringAnswer::LockedOrRefused;
}

// What a read learnt: `bytes` only with Found.
struct SecretLookup {
    std::optional<std::string> bytes;
    KeyringAnswer reason = KeyringAnswer::NoAnswer;
};

// One generic password per (service, account), held by the system's keyring.
// - Safe to call from any thread.
// - Every call is bounded in time, so a hung keyring cannot freeze a caller.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual SecretLookup lookup(const std::string& service, const std::string& account) = 0;
    // Removes the item; true when no item remains.
    virtual bool remove(const std::string& service, const std::string& account) = 0;
    // Stores the bytes, replacing any item in one step (a failure keeps the old item).
    virtual bool store(const std::string& service, const std::string& account, const std::string& secret) = 0;
};

}  // namespace glucolamp
