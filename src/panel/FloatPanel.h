#pragma once

#include <functional>
#include <string>

#include "platform/PanelWindow.h"
#include "platform/Types.h"

namespace glucolamp {

// The on-screen badge: its window settings, placement, width rule, click-versus-drag and lock,
// over a platform window.
class FloatPanel {
public:
    static constexpr const char* kAutosaveName = "SugarPanel";

    explicit FloatPanel(PanelWindow& window);

    // Called on a click (a press and release that left the panel where it was).
    std::function<void()> onClick;

    void show(const std::string& text, const Color& background, const Color& foreground);
    void setTooltip(const std::string& text);
    void orderFront();
    void orderOut();
    void setMovable(bool movable);

    // Mouse events on the badge, in the order the window system delivers them.
    void mouseDown();
    void mouseUp();

    PanelWindow& window() { return window_; }

private:
    PanelWindow& window_;
    Point downAt_{};
};

}  // namespace glucolamp
