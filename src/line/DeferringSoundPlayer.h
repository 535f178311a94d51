#pragma once

#include "platform/Desktop.h"

namespace glucolamp {

// The sound player of glucolamp-line beside the desktop application: plays through the real
// one unless the desktop application runs in the session, which sounds the same alarms itself
// (the urgent low's repeats among them). Until told otherwise it plays: a sound twice is better
// than none. Main thread only.
class DeferringSoundPlayer : public SoundPlayer {
public:
    explicit DeferringSoundPlayer(SoundPlayer& player) : player_(player) {}

    void setDesktopAppRunning(bool running) { desktopAppRunning_ = running; }

    void play(AlertSound sound) override {
        if (!desktopAppRunning_) player_.play(sound);
    }

private:
    SoundPlayer& player_;
    bool desktopAppRunning_ = false;
};

}  // namespace glucolamp
