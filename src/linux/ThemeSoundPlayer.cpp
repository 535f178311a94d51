#include "linux/ThemeSoundPlayer.h"

#include <canberra.h>

#include <cstdio>

#include "settings/Settings.h"

namespace glucolamp {
namespace {

void sayOnce(bool& said, const char* what, int error) {
    if (said) return;
    said = true;
    std::fprintf(stderr, "glucolamp: %s (%s)\n", what, ca_strerror(error));
    std::fflush(stderr);
}

}  // namespace

const char* ThemeSoundPlayer::eventName(AlertSound sound) {
    return sound == AlertSound::Urgent ? kUrgentEvent : kOrdinaryEvent;
}

ThemeSoundPlayer::~ThemeSoundPlayer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        wake_.notify_all();
    }
    if (worker_.joinable()) worker_.join();
}

void ThemeSoundPlayer::play(AlertSound sound) {
    std::lock_guard lock(mutex_);
    if (stopping_ || queue_.size() >= kMaxQueued) return;
    queue_.push_back(sound);
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    wake_.notify_all();
}

bool ThemeSoundPlayer::waitUntilPlayed(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, limit, [this] { return queue_.empty() && !busy_; });
}

void ThemeSoundPlayer::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        busy_ = false;
        idle_.notify_all();
        const auto ready = [this] { return stopping_ || !queue_.empty(); };
        // Sleeps without a timer while nothing is open, so an idle player never wakes.
        if (!context_) {
            wake_.wait(lock, ready);
        } else if (!wake_.wait_for(lock, kCloseAfter, ready)) {
            lock.unlock();
            close();
            lock.lock();
            continue;
        }
        if (stopping_) break;
        const AlertSound sound = queue_.front();
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        playNow(sound);
        lock.lock();
    }
    lock.unlock();
    close();
}

void ThemeSoundPlayer::playNow(AlertSound sound) {
    const char* description = sound == AlertSound::Urgent ? "Срочно: сахар очень низкий" : "Уведомление о сахаре";
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!context_ && !open()) return;
        int result = playEvent(eventName(sound), description);
        if (result == CA_ERROR_NOTFOUND && sound == AlertSound::Urgent) result = playEvent(kOrdinaryEvent, description);
        if (result == CA_SUCCESS) return;
        if (result == CA_ERROR_NOTFOUND) {
            sayOnce(saidNoSound_, "the sound theme has no alert sound \"message-new-instant\"; alerts are silent",
                    result);
            return;
        }
        // The sound server may have gone or restarted since the context was opened: once more
        // on a fresh connection.
        close();
        if (attempt == 1) sayOnce(saidFailure_, "an alert sound could not be played", result);
    }
}

int ThemeSoundPlayer::playEvent(const char* event, const char* description) {
    return ca_context_play(context_, 0, CA_PROP_EVENT_ID, event, CA_PROP_EVENT_DESCRIPTION, description,
                           CA_PROP_MEDIA_ROLE, "event", nullptr);
}

bool ThemeSoundPlayer::open() {
    if (ca_context_create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
        return false;
    }
    ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Glucolamp", CA_PROP_APPLICATION_ID, Settings::kAppId,
                            CA_PROP_APPLICATION_ICON_NAME, Settings::kAppId, nullptr);
    const int result = ca_context_open(context_);
    if (result == CA_SUCCESS) return true;
    sayOnce(saidNoServer_, "no sound server to play alert sounds on; alerts are silent", result);
    close();
    return false;
}

void ThemeSoundPlayer::close() {
    if (context_) ca_context_destroy(context_);
    context_ = nullptr;
}

}  // namespace glucolamp
