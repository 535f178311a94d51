#pragma once

#include <memory>
#include <string>

#include "platform/SecretStore.h"

namespace glucolamp {

class GlibLoopThread;
class KeyringSession;

// Secrets in the desktop's keyring over the Secret Service (libsecret): one item per
// (service, account), found by exactly those two string attributes, labelled "<service>
// <account>", its secret the raw bytes ("text/plain"), in the default collection.
//
// - Calls from any thread. The work runs on a GLib thread of the store's own; every call is
//   bounded (kReadBoundSeconds for each step of a read, kWriteBoundSeconds for a store or a
//   removal), so a hung or absent keyring makes reads find nothing and writes fail instead of
//   freezing the caller.
// - store() replaces the item in one step: a failed store keeps the old one.
// - A read of a locked item asks the keyring to unlock it, as desktop applications do, so that
//   the keyring shows its prompt (gnome-keyring's unlock password, KeePassXC's "allow access").
//   The read answers Prompting once the prompt is on screen; the prompt stays open until the
//   user answers it, and a later read sees the answer. One prompt at a time: reads meanwhile
//   answer Prompting without opening another.
// - A refused or cancelled prompt reads as LockedOrRefused, and is not shown again for that item
//   until it is stored or removed through this store (or the process starts again).
// - NoKeyring (no Secret Service on the bus) is told apart from NoAnswer (none in time); a
//   keyring that restarted is found again at the next call.
// - The secret is never logged, written to a file of ours or put on a command line.
// - The service is the one on the session bus under org.freedesktop.secrets, or under the name
//   in SECRET_SERVICE_BUS_NAME (libsecret's own variable, read when the store first connects).
// - The destructor dismisses an open prompt and ends the calls under way.
// Does not support: prompts on store or remove (a store that needs an unlock prompt fails at
// its bound); a window to place the prompt over (the keyring places it); a session without a
// D-Bus session bus.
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
    std::unique_ptr<GlibLoopThread> thread_;
    std::unique_ptr<KeyringSession> session_;  // used on thread_ only
};

}  // namespace glucolamp
