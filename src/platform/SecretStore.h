#pragma once

#include <optional>
#include <string>

namespace glucolamp {

// One generic password per (service, account), held by the system's keyring. Safe to call
// from any thread; every call is bounded in time, so a hung keyring cannot freeze a caller.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The stored bytes; nothing when there is no item or the keyring refused or failed.
    virtual std::optional<std::string> read(const std::string& service, const std::string& account) = 0;
    // Removes the item; true when no item remains.
    virtual bool remove(const std::string& service, const std::string& account) = 0;
    // Stores the bytes, replacing any item in one step (a failure keeps the old item).
    virtual bool store(const std::string& service, const std::string& account, const std::string& secret) = 0;
};

}  // namespace glucolamp
