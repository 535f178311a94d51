#pragma once

#include "platform/Desktop.h"

namespace glucolamp {

// The alert sounds as events of the desktop's sound theme.
class ThemeSoundPlayer : public SoundPlayer {
public:
    void play(AlertSound sound) override;
};

}  // namespace glucolamp
