#pragma once

#include <functional>
#include <string>

#include "platform/BadgeWindow.h"
#include "platform/Types.h"

namespace glucolamp {

class Settings;

// The on-screen badge: its placement, width rule, click-versus-drag and lock, over a platform
// window. Main thread only.
class Badge {
public:
    // The name its frame is saved under; users' saved frames already hold it.
    static constexpr const char* kSavedFrameName = "SugarPanel";
    static constexpr double kHeight = 26;
    static constexpr double kMinWidth = 54;
    static constexpr double kLabelPadding = 20;  // 10 points either side of the label
    // A first placement: the right edge 60 points inside the usable area, the top 8 below it.
    static constexpr double kFirstLeftFromRight = 140;
    static constexpr double kFirstTopGap = 8;

    // Makes the window, restores the saved frame (or places it first), then starts saving.
    Badge(BadgeWindow& window, Settings& settings);

    // Called on a click (a press and release that left the badge where it was).
    std::function<void()> onClick;

    // Sets the text and colours and sizes the badge to the text, keeping its right and bottom
    // edges. Works the same whether the badge is on screen or not.
    void setReading(const std::string& text, const Color& background, const Color& foreground);
    void setTooltip(const std::string& text);
    void show();
    void hide();
    void setMovable(bool movable);

    // Mouse events on the badge, in the order the window system delivers them; the window
    // system carries the drag itself between the two.
    void mouseDown();
    void mouseUp();

    BadgeWindow& window() { return window_; }

private:
    void placeFirstTime();

    BadgeWindow& window_;
    Point downAt_{};
};

}  // namespace glucolamp
