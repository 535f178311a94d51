/*
 * Gives blocking lookups and writes on top of a keyring session that runs on a thread of its own.
 * Each public call posts its work to that thread through ask() and sleeps on a Reply until the
 * answer or the time limit comes. The session is touched only by posted work until the destructor
 * has joined the thread.
 */
#include "linux/SecretServiceStore.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

#include "linux/GlibLoopThread.h"
#include "linux/KeyringSession.h"

namespace glucolamp {
namespace {

// The answer of a call on the keyring's thread, for a caller waiting on its own.
template <class Answer>
class Reply {
public:
    void give(Answer answer) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
        ready_.notify_all();
    }
    std::optional<Answer> wait(double seconds) {
        std::unique_lock lock(mutex_);
        // The predicate covers an answer given before the wait began as well as spurious wake-ups;
        // on a timeout the optional comes back empty.
        ready_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return answer_.has_value(); });
        return std::move(answer_);
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::optional<Answer> answer_;
};

// Starts a call on the keyring's thread and waits for its answer a second longer than its
// bound: `late` if it has not come by then.
template <class Answer, class Start>
Answer ask(GlibLoopThread& thread, KeyringSession& session, double boundSeconds, Answer late, Start start) {
    // Shared with the posted work, so an answer that comes after the caller has left still has a
    // place to go. With a bound of 2 seconds the caller waits up to 3, with 10 up to 11.
    auto reply = std::make_shared<Reply<Answer>>();
    thread.queue().post([&session, reply, start = std::move(start)]() mutable {
        std::move(start)(session, [reply](Answer answer) { reply->give(std::move(answer)); });
    });
    return reply->wait(boundSeconds + 1).value_or(std::move(late));
}

}  // namespace

SecretServiceStore::SecretServiceStore()
    : thread_(std::make_unique<GlibLoopThread>()),
      session_(std::make_unique<KeyringSession>(thread_->queue(), kReadBoundSeconds, kWriteBoundSeconds)) {}

SecretServiceStore::~SecretServiceStore() {
    // The loop quits only from the stopped callback, once the session has closed its connection.
    // After the join nothing else uses the session, so it can be destroyed on this thread.
    thread_->queue().post([this] { session_->stop([this] { thread_->quit(); }); });
    thread_->join();
}

SecretLookup SecretServiceStore::lookup(const std::string& service, const std::string& account) {
    return ask(*thread_, *session_, kReadBoundSeconds, SecretLookup{std::nullopt, KeyringAnswer::NoAnswer},
               [item = KeyringItem{service, account}](KeyringSession& session, auto answer) mutable {
                   session.read(std::move(item), std::move(answer));
               });
}

bool SecretServiceStore::remove(const std::string& service, const std::string& account) {
    return ask(*thread_, *session_, kWriteBoundSeconds, false,
               [item = KeyringItem{service, account}](KeyringSession& session, auto answer) mutable {
                   session.remove(std::move(item), std::move(answer));
               });
}

bool SecretServiceStore::store(const std::string& service, const std::string& account, const std::string& secret) {
    return ask(*thread_, *session_, kWriteBoundSeconds, false,
               [item = KeyringItem{service, account}, secret](KeyringSession& session, auto answer) mutable {
                   session.store(std::move(item), std::move(secret), std::move(answer));
               });
}

void SecretServiceStore::giveUp() {
    thread_->queue().post([this] { session_->giveUp(); });
}

}  // namespace glucolamp
