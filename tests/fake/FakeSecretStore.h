#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "platform/SecretStore.h"

namespace glucolamp::fake {

// Secrets in memory; `refusing` behaves as a locked keyring (reads find nothing, writes fail),
// `silent` as one that does not answer in time (reads learn nothing, writes fail), `absent` as
// no keyring on the bus at all, `prompting` as one showing its prompt. `onCall` runs at every
// lookup, store and removal, on the caller's thread (before the store's lock is taken): for
// tests that check who calls.
class FakeSecretStore : public SecretStore {
public:
    SecretLookup lookup(const std::string& service, const std::string& account) override {
        if (onCall) onCall("lookup");
        std::lock_guard lock(mutex_);
        ++lookups_;
        if (absent) return {std::nullopt, KeyringAnswer::NoKeyring};
        if (silent) return {};
        if (prompting) return {std::nullopt, KeyringAnswer::Prompting};
        auto it = items_.find({service, account});
        if (refusing) return {std::nullopt, KeyringAnswer::LockedOrRefused};
        if (it == items_.end()) return {std::nullopt, KeyringAnswer::NoItem};
        return {it->second, KeyringAnswer::Found};
    }
    bool remove(const std::string& service, const std::string& account) override {
        if (onCall) onCall("remove");
        std::lock_guard lock(mutex_);
        if (refusing || silent || absent) return false;
        items_.erase({service, account});
        return true;
    }
    bool store(const std::string& service, const std::string& account, const std::string& secret) override {
        if (onCall) onCall("store");
        std::lock_guard lock(mutex_);
        if (refusing || silent || absent) return false;
        items_[{service, account}] = secret;
        return true;
    }
    std::size_t itemCount() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }
    std::size_t lookupCount() const {
        std::lock_guard lock(mutex_);
        return lookups_;
    }
    std::atomic<bool> refusing = false;
    std::atomic<bool> silent = false;
    std::atomic<bool> absent = false;
    std::atomic<bool> prompting = false;           // reads answer that the keyring is asking the user
    std::function<void(const char* call)> onCall;  // set before the store is shared between threads

private:
    mutable std::mutex mutex_;
    std::size_t lookups_ = 0;
    std::map<std::pair<std::string, std::string>, std::string> items_;
};

}  // namespace glucolamp::fake
