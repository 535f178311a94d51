#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "linux/KeyringCalls.h"

namespace glucolamp {

class GlibMainQueue;
class KeyringPrompt;
struct PromptEnd;

// The store's side of the keyring, on the keyring's thread (the thread of `queue`): one
// connection to the Secret Service, the calls under way, at most one open prompt, and the items
// whose prompt the user refused.
// - read(), store(), remove() start a call; its answer comes once, on this thread.
// - Every call is bounded: a read by `readSeconds` before a prompt and again after one, a store
//   or a removal by `writeSeconds`; at its bound the step under way is cancelled and the call
//   ends as one the keyring did not answer.
// - A read of a locked item asks the keyring to unlock it. When the keyring prompts, the read
//   answers Prompting once the prompt is on screen; the prompt stays open, without a bound,
//   until the user answers, the keyring leaves the bus, or the session gives up. One prompt at a
//   time: a read of the same item joins it, a read of another locked item answers Prompting.
// - A refused or cancelled prompt marks its item: reads of it answer LockedOrRefused without
//   asking again, until a store or removal of it succeeds.
// - A failed call closes the connection; the next call opens a new one (the keyring may have
//   restarted).
// - giveUp(): the calls under way end now as unanswered, the prompt is dismissed, and every
//   later call answers so at once.
// - stop(): gives up, and once no call is under way (at a read's bound at the latest) closes
//   the connection and runs `stopped`.
class KeyringSession {
public:
    KeyringSession(GlibMainQueue& queue, double readSeconds, double writeSeconds);
    ~KeyringSession();
    KeyringSession(const KeyringSession&) = delete;
    KeyringSession& operator=(const KeyringSession&) = delete;

    void read(KeyringItem item, std::function<void(SecretLookup)> answer);
    void store(KeyringItem item, std::string secret, std::function<void(bool)> answer);
    void remove(KeyringItem item, std::function<void(bool)> answer);
    void giveUp();
    void stop(std::function<void()> stopped);

    // For the calls.
    GlibMainQueue& queue() { return queue_; }
    // The open connection, or nullptr.
    SecretService* connection() const { return connection_; }
    // Keeps `opened` as the connection, unless another call opened one meanwhile: the one to use.
    SecretService* adopt(SecretService* opened);
    // Whether the user refused the item's prompt; a successful store or removal forgets it.
    bool refused(const KeyringItem& item) const { return refused_.count(item.key()) > 0; }
    void written(const KeyringItem& item) { refused_.erase(item.key()); }
    // The prompt, if one is open; openPrompt() makes the one prompt, for its maker to open.
    std::shared_ptr<KeyringPrompt> prompt() const { return prompt_; }
    std::shared_ptr<KeyringPrompt> openPrompt(SecretService* connection, const std::string& path,
                                              const KeyringItem& item);
    // The call has answered; after a failure the connection is closed.
    void ended(const KeyringCall& call, bool connectionFailed);

private:
    void start(std::shared_ptr<KeyringCall> call);
    void promptEnded(const PromptEnd& end);
    void closeConnection();
    void finishStopping();

    GlibMainQueue& queue_;
    const double readSeconds_;
    const double writeSeconds_;
    SecretService* connection_ = nullptr;
    std::map<const KeyringCall*, std::shared_ptr<KeyringCall>> calls_;  // under way
    std::shared_ptr<KeyringPrompt> prompt_;
    std::set<std::string> refused_;  // item keys
    bool givenUp_ = false;
    std::function<void()> stopped_;  // while stopping
};

}  // namespace glucolamp
