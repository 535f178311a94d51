#pragma once

#include <libsecret/secret.h>

#include <functional>
#include <memory>
#include <string>

#include "linux/KeyringPrompt.h"
#include "platform/SecretStore.h"

namespace glucolamp {

class KeyringSession;

// One item of ours in the keyring: found by exactly these two string attributes.
struct KeyringItem {
    std::string service;
    std::string account;
    std::string key() const { return service + '\0' + account; }
};

// One call to the keyring, from its start to its one answer, on the keyring's thread.
// - begin(): runs the call's steps on the session's connection, opening one when there is none.
// - arm(): starts the call's bound (a later arm() replaces it); at the bound the step under way
//   is cancelled, and the call fails as unanswered.
// - cancel(): the step under way ends now, and the call fails with it.
// - fail(): ends the call as one the keyring did not answer (`reason`: NoKeyring or NoAnswer);
//   also for a call that is not to start at all.
// - Each asynchronous step holds the call until the step completes.
class KeyringCall : public std::enable_shared_from_this<KeyringCall> {
public:
    KeyringCall(KeyringSession& session, KeyringItem item, double boundSeconds);
    virtual ~KeyringCall();
    KeyringCall(const KeyringCall&) = delete;
    KeyringCall& operator=(const KeyringCall&) = delete;

    void begin();
    void arm();
    void cancel();
    virtual void fail(KeyringAnswer reason) = 0;

protected:
    // The call's own steps, with the connection open; attributes() is null when the item's
    // names are not UTF-8 (no such item can exist).
    virtual void run() = 0;
    const KeyringItem& item() const { return item_; }
    SecretService* connection() const { return connection_; }
    GHashTable* attributes() const { return attributes_; }
    GCancellable* cancellable() const { return cancellable_; }
    // An asynchronous step's callback and user data: resume<&Kind::onDone> runs onDone on the
    // call that hold() keeps alive until then.
    gpointer hold() { return new std::shared_ptr<KeyringCall>(shared_from_this()); }
    template <auto Step>
    static void resume(GObject* source, GAsyncResult* result, gpointer held);
    // fail() with the reason the error gives; the error is freed.
    void failWith(GError* error);

    KeyringSession& session_;

private:
    void onOpened(GObject* source, GAsyncResult* result);

    const KeyringItem item_;
    const double boundSeconds_;
    GCancellable* const cancellable_;
    GHashTable* const attributes_;
    SecretService* connection_ = nullptr;
    unsigned armings_ = 0;  // the bound that counts is the last one armed
};

// Finds the item and loads its secret; a locked item is unlocked once, through the keyring's
// prompt when it shows one (see KeyringSession).
class KeyringRead : public KeyringCall, public PromptWaiter {
public:
    KeyringRead(KeyringSession& session, KeyringItem item, double boundSeconds,
                std::function<void(SecretLookup)> answer);
    void fail(KeyringAnswer reason) override;

private:
    enum class Unlock { Ask, Not };

    void run() override;
    void search(GAsyncReadyCallback then);
    void onSearched(GObject* source, GAsyncResult* result) { take(source, result, Unlock::Ask); }
    void onSearchedAfterUnlock(GObject* source, GAsyncResult* result) { take(source, result, Unlock::Not); }
    void take(GObject* source, GAsyncResult* result, Unlock unlock);
    void askToUnlock(const std::string& itemPath);
    void onUnlockAnswered(GObject* source, GAsyncResult* result);
    void waitFor(KeyringPrompt& prompt);
    void promptShown() override;
    void promptEnded(const PromptEnd& end) override;
    void finish(SecretLookup lookup, bool connectionFailed = false);

    std::function<void(SecretLookup)> answer_;
};

// A change to the keyring: answers once whether it took, and tells the session of an item
// written.
class KeyringWrite : public KeyringCall {
public:
    void fail(KeyringAnswer reason) override;

protected:
    KeyringWrite(KeyringSession& session, KeyringItem item, double boundSeconds, std::function<void(bool)> answer);
    void finish(bool done, bool connectionFailed);

private:
    std::function<void(bool)> answer_;
};

// Stores the secret with "replace": an item with the same attributes is overwritten in the same
// step, so that there is never a moment without one.
class KeyringStore : public KeyringWrite {
public:
    KeyringStore(KeyringSession& session, KeyringItem item, double boundSeconds, std::string secret,
                 std::function<void(bool)> answer);

private:
    void run() override;
    void onStored(GObject* source, GAsyncResult* result);

    std::string secret_;
};

// Removes the item; succeeds when no item remains, a locked one included.
class KeyringRemove : public KeyringWrite {
public:
    KeyringRemove(KeyringSession& session, KeyringItem item, double boundSeconds, std::function<void(bool)> answer);

private:
    void run() override;
    void onCleared(GObject* source, GAsyncResult* result);
    void onRemainderSearched(GObject* source, GAsyncResult* result);
};

}  // namespace glucolamp
