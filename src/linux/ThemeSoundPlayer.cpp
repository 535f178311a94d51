/*
 * play() has an empty body, so the requested sound is ignored.
 */
#include "linux/ThemeSoundPlayer.h"

namespace glucolamp {

void ThemeSoundPlayer::play(AlertSound) {}

}  // namespace glucolamp
