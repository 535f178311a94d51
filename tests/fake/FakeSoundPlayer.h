#pragma once

#include <vector>

#include "fake/Trace.h"
#include "platform/Desktop.h"

namespace glucolamp::fake {

// Records the sounds played on their own, apart from a notification's.
class FakeSoundPlayer : public SoundPlayer {
public:
    explicit FakeSoundPlayer(Trace& trace) : trace_(trace) {}
    void play(AlertSound sound) override {
        played.push_back(sound);
        trace_.push_back(sound == AlertSound::Urgent ? "sound.urgent" : "sound.ordinary");
    }
    std::vector<AlertSound> played;

private:
    Trace& trace_;
};

}  // namespace glucolamp::fake
