#pragma once

#include <functional>
#include <optional>
#include <string>

namespace glucolamp {

// What the keyring said about an item, in the words a caller needs to decide between "signed
// in", "signed out" and "not known yet".
enum class KeyringAnswer {
    Found,            // the item and its secret
    NoItem,           // the keyring answered that no such item exists
    LockedOrRefused,  // the item exists but stays locked: the user refused, or cancelled the prompt
    Prompting,        // the keyring is asking the user (unlock or allow); the answer comes later
    NoKeyring,        // nothing on the bus answers as a keyring (no Secret Service at all)
    NoAnswer,         // the keyring did not answer in time, or failed: nothing is known
};

// What a read learnt. `answered` is false when the keyring gave no answer about the item
// (absent, hung, an error, a prompt still open): that says nothing about the item, unlike an
// answer of no item (or a locked one). `reason` tells these cases apart.
struct SecretLookup {
    bool answered = false;
    std::optional<std::string> bytes;
    KeyringAnswer reason = KeyringAnswer::NoAnswer;
};

// One generic password per (service, account), held by the system's keyring. Safe to call
// from any thread; every call is bounded in time, so a hung keyring cannot freeze a caller.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual SecretLookup lookup(const std::string& service, const std::string& account) = 0;
    // The same lookup, answered through `done` once it is over; it may ask the user to unlock
    // or to allow access, and then waits for the user's answer. `done` runs exactly once, on a
    // thread of the store's choosing (the caller's own for a store that answers at once): hand
    // the result to your own thread from there. The default answers at once with lookup().
    virtual void lookupAsync(const std::string& service, const std::string& account,
                             std::function<void(SecretLookup)> done) {
        done(lookup(service, account));
    }
    // Removes the item; true when no item remains.
    virtual bool remove(const std::string& service, const std::string& account) = 0;
    // Stores the bytes, replacing any item in one step (a failure keeps the old item).
    virtual bool store(const std::string& service, const std::string& account, const std::string& secret) = 0;
};

}  // namespace glucolamp
