#pragma once

#include <memory>
#include <string>

#include "platform/SecretStore.h"

namespace glucolamp {

// Secrets in the desktop's keyring over the Secret Service (libsecret): one item per
// (service, account), found by exactly those two string attributes, its secret the raw bytes.
//
// Supports: calls from any thread; every call is bounded (kReadBoundSeconds for a read,
// kWriteBoundSeconds for a store or a removal): the work runs asynchronously on a GLib thread of
// the store's own and is cancelled at the bound, so a hung or absent keyring makes reads find
// nothing and writes fail instead of freezing the caller;
// storing replaces the item in one step (a failed store keeps the old one); reading never asks
// to unlock (a locked keyring reads as nothing, without a prompt); a keyring that restarted is
// found again at the next call. The secret is never logged, written to a file of ours or put on
// a command line.
// The service is the one on the session bus under org.freedesktop.secrets, or under the name in
// SECRET_SERVICE_BUS_NAME (libsecret's own variable, read when the store first connects).
// Does not support: unlocking a locked keyring (a store that needs an unlock prompt fails at
// the bound); a session without a D-Bus session bus.
class SecretServiceStore : public SecretStore {
public:
    // A read comes with every poll and answers in milliseconds. A write comes only when the
    // user signs in or out, and the keyring writes its file to disk first: on a busy disk that
    // has been seen to take over two seconds, and a write given up on costs the user a sign-in.
    static constexpr double kReadBoundSeconds = 2;
    static constexpr double kWriteBoundSeconds = 10;

    SecretServiceStore();
    ~SecretServiceStore() override;
    SecretServiceStore(const SecretServiceStore&) = delete;
    SecretServiceStore& operator=(const SecretServiceStore&) = delete;

    SecretLookup lookup(const std::string& service, const std::string& account) override;
    bool remove(const std::string& service, const std::string& account) override;
    bool store(const std::string& service, const std::string& account, const std::string& secret) override;

private:
    class Loop;
    std::unique_ptr<Loop> loop_;
};

}  // namespace glucolamp
