#pragma once

namespace glucolamp {

// Whether the desktop application has a display to draw on, asked before Qt starts: Qt ends the
// process with an abort and a page of plugin names when its platform cannot connect. Follows
// the platform Qt will use: the ones named in QT_QPA_PLATFORM ("xcb", "wayland", a list such as
// "wayland;xcb"), where a platform other than those two ("offscreen", "vnc", …) counts as
// reachable; otherwise the X display in $DISPLAY or the Wayland socket in $WAYLAND_DISPLAY.
// Connects to the X server (and disconnects), or to the Wayland socket and closes it.
bool displayReachable();

// While it lives, a fatal message from Qt (its platform plugin failed to start after all) ends
// the process with status 1 and `line` on standard error, not with an abort; Qt's other messages
// are held back and printed when started() says Qt came up. For the span of QApplication's
// constructor only.
class PlatformStartGuard {
public:
    explicit PlatformStartGuard(const char* line);
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

    void started();
};

}  // namespace glucolamp
