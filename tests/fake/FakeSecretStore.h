#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include "platform/SecretStore.h"

namespace glucolamp::fake {

// Secrets in memory; `refusing` behaves as a locked keyring (reads find nothing, writes fail),
// `silent` as one that does not answer (reads learn nothing, writes fail).
class FakeSecretStore : public SecretStore {
public:
    SecretLookup lookup(const std::string& service, const std::string& account) override {
        std::lock_guard lock(mutex_);
        if (silent) return {};
        auto it = items_.find({service, account});
        if (refusing) return {true, std::nullopt, KeyringAnswer::LockedOrRefused};
        if (it == items_.end()) return {true, std::nullopt, KeyringAnswer::NoItem};
        return {true, it->second, KeyringAnswer::Found};
    }
    bool remove(const std::string& service, const std::string& account) override {
        std::lock_guard lock(mutex_);
        if (refusing || silent) return false;
        items_.erase({service, account});
        return true;
    }
    bool store(const std::string& service, const std::string& account, const std::string& secret) override {
        std::lock_guard lock(mutex_);
        if (refusing || silent) return false;
        items_[{service, account}] = secret;
        return true;
    }
    std::size_t itemCount() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }
    std::atomic<bool> refusing = false;
    std::atomic<bool> silent = false;

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::string> items_;
};

}  // namespace glucolamp::fake
