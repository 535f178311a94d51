/*
 * Keeps the state that keyring calls share: the connection, the open prompt, the refused items and
 * the list of calls under way. Each request becomes a call object that start() lists, arms and
 * begins, and that reports back through ended(), which removes it. A failure there or in the
 * prompt drops the connection, and the last call to end completes a pending stop().
 */
#include "linux/KeyringSession.h"

#include <utility>
#include <vector>

#include "linux/GlibMainQueue.h"
#include "linux/KeyringPrompt.h"

namespace glucolamp {

KeyringSession::KeyringSession(GlibMainQueue& queue, double readSeconds, double writeSeconds)
    : queue_(queue), readSeconds_(readSeconds), writeSeconds_(writeSeconds) {}

KeyringSession::~KeyringSession() {
    closeConnection();
}

void KeyringSession::read(KeyringItem item, std::function<void(SecretLookup)> answer) {
    start(std::make_shared<KeyringRead>(*this, std::move(item), readSeconds_, std::move(answer)));
}

void KeyringSession::store(KeyringItem item, std::string secret, std::function<void(bool)> answer) {
    start(std::make_shared<KeyringStore>(*this, std::move(item), writeSeconds_, std::move(secret), std::move(answer)));
}

void KeyringSession::remove(KeyringItem item, std::function<void(bool)> answer) {
    start(std::make_shared<KeyringRemove>(*this, std::move(item), writeSeconds_, std::move(answer)));
}

void KeyringSession::start(std::shared_ptr<KeyringCall> call) {
    if (givenUp_) {
        call->fail(KeyringAnswer::NoAnswer);
        return;
    }
    // Listed before it begins, so that a call which ends inside begin() finds its entry to erase;
    // listed afterwards, it would stay and hold up stop().
    calls_[call.get()] = call;
    call->arm();
    call->begin();
}

void KeyringSession::giveUp() {
    givenUp_ = true;
    // Taken out of prompt_ first and closed through dismiss(), which does not report to
    // promptEnded(), so giving up does not mark the item as refused.
    if (const auto prompt = std::exchange(prompt_, {})) {
        for (const auto& waiter : prompt->dismiss()) waiter->promptEnded({PromptEnd::Failed, KeyringAnswer::NoAnswer});
    }
    // A cancelled call may end at once, inside cancel(): the list is taken first.
    std::vector<std::shared_ptr<KeyringCall>> underWay;
    for (const auto& entry : calls_) underWay.push_back(entry.second);
    for (const auto& call : underWay) call->cancel();
}

void KeyringSession::stop(std::function<void()> stopped) {
    // Set before giveUp(), because ended() looks at it. If the last call ends in there,
    // finishStopping() has already run, and the second run below finds stopped_ empty and returns.
    stopped_ = std::move(stopped);
    giveUp();
    if (calls_.empty()) {
        finishStopping();
        return;
    }
    // Cancelled calls end at once; should one not, the session stops at a read's bound all the same.
    queue_.postAfter(readSeconds_, [this] { finishStopping(); });
}

void KeyringSession::finishStopping() {
    if (!stopped_) return;
    closeConnection();
    std::exchange(stopped_, {})();
}

SecretService* KeyringSession::adopt(SecretService* opened) {
    // When two calls open a connection at the same time, the first one adopted is used by both.
    // The session holds its own reference and hands out a borrowed pointer.
    if (!connection_) connection_ = SECRET_SERVICE(g_object_ref(opened));
    return connection_;
}

void KeyringSession::closeConnection() {
    g_clear_object(&connection_);
}

std::shared_ptr<KeyringPrompt> KeyringSession::openPrompt(SecretService* connection, const std::string& path,
                                                          const KeyringItem& item) {
    prompt_ = std::make_shared<KeyringPrompt>(G_DBUS_PROXY(connection), path, item.key(),
                                              [this](const PromptEnd& end) { promptEnded(end); });
    return prompt_;
}

void KeyringSession::promptEnded(const PromptEnd& end) {
    const std::shared_ptr<KeyringPrompt> prompt = std::exchange(prompt_, {});
    if (!prompt) return;
    // Refused or cancelled: not asked again in this run until the item is written or removed.
    if (end.kind == PromptEnd::Dismissed) refused_.insert(prompt->item());
    if (end.kind == PromptEnd::Failed) closeConnection();
}

void KeyringSession::ended(const KeyringCall& call, bool connectionFailed) {
    if (connectionFailed) closeConnection();
    // This may drop the last reference to the call, so it is not touched afterwards.
    calls_.erase(&call);
    if (stopped_ && calls_.empty()) finishStopping();
}

}  // namespace glucolamp
