#pragma once

#include <functional>
#include <string>

#include "platform/BadgeWindow.h"
#include "platform/Types.h"
#include "reading/DisplayState.h"

namespace glucolamp {

class Settings;

// The plate's and the text's colours for each display state.
struct BadgeColors {
    Color background;
    Color text;
    bool operator==(const BadgeColors&) const = default;
};
BadgeColors badgeColors(DisplayState state);

// The on-screen badge: its placement, width rule, click-versus-drag and lock, over a platform
// window. Main thread only.
class Badge {
public:
    // The name its frame is saved under.
    static constexpr const char* kSavedFrameName = "SugarPanel";
    static constexpr double kHeight = 26;
    static constexpr double kMinWidth = 54;
    static constexpr double kLabelPadding = 20;  // 10 points either side of the label

    // Makes the window, restores the saved frame (or places it first: under the top right corner
    // of the main screen's free area, see BadgePlacement.h), then starts saving.
    Badge(BadgeWindow& window, Settings& settings);

    // Called on a click (a press and release that left the badge where it was).
    std::function<void()> onClick;

    // Sets the text and the state's colours and sizes the badge to the text, keeping its right
    // and bottom edges. Works the same whether the badge is on screen or not.
    void setReading(const std::string& text, DisplayState state);
    void setTooltip(const std::string& text);
    void show();
    void hide();
    void setMovable(bool movable);

    // The screens or their free areas changed (a panel came or went, a screen was added or
    // removed): the badge follows its first place until the user moves it, and is kept off
    // panels and on screen after that.
    void workAreaChanged();
    // Whether the user has put the badge where it is, by dragging it (in this run or before).
    bool placedByUser() const { return placedByUser_; }

    // Mouse events on the badge, in the order the window system delivers them; the window
    // system carries the drag itself between the two.
    void mouseDown();
    void mouseUp();

    BadgeWindow& window() { return window_; }

private:
    void settle();

    BadgeWindow& window_;
    Point downAt_{};
    bool placedByUser_ = false;
    bool pressed_ = false;  // between mouseDown and mouseUp: the user may be dragging it
    bool changedWhilePressed_ = false;
};

}  // namespace glucolamp
