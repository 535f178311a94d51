#pragma once

#include <optional>
#include <string>

namespace glucolamp {

// What a read learnt. `answered` is false when the keyring gave no answer in time (absent, hung,
// an error): that says nothing about the item, unlike an answer of no item (or a locked one).
struct SecretLookup {
    bool answered = false;
    std::optional<std::string> bytes;
};

// One generic password per (service, account), held by the system's keyring. Safe to call
// from any thread; every call is bounded in time, so a hung keyring cannot freeze a caller.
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
