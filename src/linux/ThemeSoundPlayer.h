#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/Desktop.h"

typedef struct ca_context ca_context;

namespace glucolamp {

// The alert sounds as events of the freedesktop sound theme, played through libcanberra on the
// session's sound server (PulseAudio, PipeWire's PulseAudio service, or ALSA).
//
// Supports:
// - the ordinary alert as "message-new-instant"; the urgent one as "alarm-clock-elapsed", and
//   as the ordinary sound where the theme has no alarm;
// - the event properties of a notification sound (event id and description, media role "event",
//   the application's name, id and icon), so the sound server applies the user's event-sound
//   volume and mute to it;
// - never blocking the caller: play() only queues; a thread of the player's own, started at the
//   first sound, connects to the sound server and hands the sound over;
// - little cost while no sound plays: nothing is loaded or connected before the first sound;
//   libcanberra's backend (with libpulse, about 4.5 MB resident, mostly pages shared with the
//   session's other sound clients) stays loaded after it, but the connection to the sound server
//   and its thread close again after kCloseAfter without a sound;
// - a session without a sound server, or a theme without the sound, as one line on stderr
//   (once each), not an error; a sound server that comes later is used at the next sound.
//
// Does not support: reading the desktop's choice of sound theme (libcanberra's default theme,
// "freedesktop", and its fallbacks are used); repeating a sound; knowing whether it was heard.
// At most kMaxQueued sounds wait; later ones are dropped.
class ThemeSoundPlayer : public SoundPlayer {
public:
    static constexpr const char* kOrdinaryEvent = "message-new-instant";
    static constexpr const char* kUrgentEvent = "alarm-clock-elapsed";
    static constexpr std::size_t kMaxQueued = 4;
    static constexpr std::chrono::seconds kCloseAfter{30};

    // The sound-theme event of a sound.
    static const char* eventName(AlertSound sound);

    ThemeSoundPlayer() = default;
    ~ThemeSoundPlayer() override;
    ThemeSoundPlayer(const ThemeSoundPlayer&) = delete;
    ThemeSoundPlayer& operator=(const ThemeSoundPlayer&) = delete;

    void play(AlertSound sound) override;

    // Waits until every sound asked for so far has been handed to the sound server (or given
    // up); false when the limit passed first.
    bool waitUntilPlayed(std::chrono::milliseconds limit);

private:
    void run();
    void playNow(AlertSound sound);
    int playEvent(const char* event, const char* description);
    bool open();
    void close();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<AlertSound> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;  // started at the first sound

    // The worker's alone.
    ca_context* context_ = nullptr;
    bool saidNoServer_ = false;
    bool saidNoSound_ = false;
    bool saidFailure_ = false;
};

}  // namespace glucolamp
