#pragma once

#include <memory>
#include <string>

#include "platform/SecretStore.h"

namespace glucolamp {

// Secrets in the desktop's keyring over the Secret Service (libsecret): one item per
// (service, account), found by exactly those two string attributes, its secret the raw bytes.
//
// Supports: calls from any thread; every call is bounded (kReadBoundSeconds for each step of a
// read, kWriteBoundSeconds for a store or a removal): the work runs asynchronously on a GLib
// thread of the store's own and is cancelled at the bound, so a hung or absent keyring makes
// reads find nothing and writes fail instead of freezing the caller;
// storing replaces the item in one step (a failed store keeps the old one);
// a read of a locked item asks the keyring to unlock it, as desktop applications do, so that
// the keyring shows its prompt (gnome-keyring's unlock password, KeePassXC's "allow access"):
// lookup() returns Prompting once the prompt is on screen, and the prompt stays open until the
// user answers it (or the keyring leaves the bus); at most one prompt is open at a time, and
// reads meanwhile answer Prompting instead of opening another; a refused
// or cancelled prompt reads as LockedOrRefused and is not shown again for that item until it
// is stored or removed through this store (or the process starts again);
// a lookup tells "no Secret Service on the bus" (NoKeyring) from "no answer in time" (NoAnswer);
// a keyring that restarted is found again at the next call. The secret is never logged, written
// to a file of ours or put on a command line.
// The service is the one on the session bus under org.freedesktop.secrets, or under the name in
// SECRET_SERVICE_BUS_NAME (libsecret's own variable, read when the store first connects).
// Does not support: prompts on store or remove (a store that needs an unlock prompt fails at the
// bound); a window to place the prompt over (the keyring places it); a session without a D-Bus
// session bus. The destructor dismisses an open prompt.
class SecretServiceStore : public SecretStore {
public:
    // A read comes with every poll and answers in milliseconds (each of its steps: the search,
    // the unlock request, the loading of the secret). A write comes only when the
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

    // For quitting: every call under way ends now (a read finds no answer, a write fails, an
    // open prompt is dismissed), and every later call answers so at once. Returns at once.
    void giveUp();

private:
    class Loop;
    std::unique_ptr<Loop> loop_;
};

}  // namespace glucolamp
