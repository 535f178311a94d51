#pragma once

#include <functional>
#include <string>

#include "platform/PanelWindow.h"
#include "platform/Types.h"

namespace glucolamp {

// The on-screen badge: its window settings, placement, width rule, click-versus-drag and lock,
// over a platform window. Main thread only.
class FloatPanel {
public:
    static constexpr const char* kAutosaveName = "SugarPanel";
    static constexpr double kHeight = 26;
    static constexpr double kMinWidth = 54;
    static constexpr double kLabelPadding = 20;  // 10 points either side of the label
    // A first placement: the right edge 60 points inside the usable area, the top 8 below it.
    static constexpr double kFirstLeftFromRight = 140;
    static constexpr double kFirstTopGap = 8;

    // Makes the window, restores the saved frame (or places it first), then starts saving.
    explicit FloatPanel(PanelWindow& window);

    // Called on a click (a press and release that left the panel where it was).
    std::function<void()> onClick;

    // Sets the text and colours and sizes the badge to the text, keeping its right and bottom
    // edges. Works the same whether the badge is on screen or not.
    void show(const std::string& text, const Color& background, const Color& foreground);
    void setTooltip(const std::string& text);
    void orderFront();
    void orderOut();
    void setMovable(bool movable);

    // Mouse events on the badge, in the order the window system delivers them; the window
    // system carries the drag itself between the two.
    void mouseDown();
    void mouseUp();

    PanelWindow& window() { return window_; }

private:
    void placeFirstTime();

    PanelWindow& window_;
    Point downAt_{};
};

}  // namespace glucolamp
