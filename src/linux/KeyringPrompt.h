#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/SecretStore.h"

namespace glucolamp {

// How a prompt ended: the keyring's Completed signal, dismissed or not, or no answer at all.
struct PromptEnd {
    enum Kind {
        Completed,  // the user answered and the keyring did what was asked
        Dismissed,  // the user refused or cancelled
        Failed,     // no answer will come: the Prompt call failed, or the keyring left the bus
    } kind;
    KeyringAnswer failure = KeyringAnswer::NoAnswer;  // for Failed: NoKeyring or NoAnswer
};

// What waits for a prompt. Both run on the keyring's thread.
class PromptWaiter {
public:
    virtual ~PromptWaiter() = default;
    virtual void promptShown() = 0;  // the keyring is asking the user now
    virtual void promptEnded(const PromptEnd& end) = 0;
};

// One org.freedesktop.Secret.Prompt of the keyring, for one item, used on one thread (whose
// default main context is the one the bus's callbacks come on).
// - open(): listens for Completed and for the keyring leaving the bus, then calls Prompt with an
//   empty window id (the keyring places its window); `cancellable` gives the Prompt call up.
// - A waiter is told once the keyring has the prompt on screen (at once if it has already), and
//   let go; if the prompt ends before that, it is told of the end instead. attach() only
//   before the end.
// - The end comes once: to `ended`, then to the waiters still attached. A failed Prompt call
//   also asks the keyring to dismiss the prompt, in case it shows it late.
// - dismiss() asks the keyring to close the prompt and stops listening: no end is told; the
//   waiters still attached are handed back.
// - Owned through a shared_ptr; the bus's callbacks hold it only while they run.
class KeyringPrompt : public std::enable_shared_from_this<KeyringPrompt> {
public:
    using WaiterPtr = std::shared_ptr<PromptWaiter>;

    // `keyring`: the keyring's service object, which gave `path`, the prompt's object path;
    // `item`: what it unlocks, for the owner's bookkeeping.
    KeyringPrompt(GDBusProxy* keyring, std::string path, std::string item, std::function<void(const PromptEnd&)> ended);
    ~KeyringPrompt();
    KeyringPrompt(const KeyringPrompt&) = delete;
    KeyringPrompt& operator=(const KeyringPrompt&) = delete;

    const std::string& item() const { return item_; }
    void open(GCancellable* cancellable);
    void attach(WaiterPtr waiter);
    std::vector<WaiterPtr> dismiss();

private:
    enum class State { Closed, Opening, Shown, Ended };
    using Weak = std::weak_ptr<KeyringPrompt>;

    static void onPromptCalled(GObject* source, GAsyncResult* result, gpointer weak);
    static void onCompleted(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                            GVariant* parameters, gpointer weak);
    static void onKeyringLeft(GDBusConnection*, const gchar*, gpointer weak);
    void shown();
    void end(const PromptEnd& end);
    void stopListening();
    void sendDismiss();

    GDBusConnection* const connection_;
    const std::string keyringName_;   // its bus name, for calls and the watch
    const std::string keyringOwner_;  // its unique name, the sender of its signals
    const std::string path_;
    const std::string item_;
    std::function<void(const PromptEnd&)> ended_;
    State state_ = State::Closed;
    guint completedSubscription_ = 0;
    guint keyringWatch_ = 0;
    std::vector<WaiterPtr> waiting_;
};

}  // namespace glucolamp
