#include "badge/Badge.h"

#include <algorithm>
#include <cmath>

#include "badge/BadgePlacement.h"
#include "settings/Settings.h"

namespace glucolamp {

BadgeColors badgeColors(DisplayState state) {
    const Color white = Color::named(Color::Name::TextOnPlate);
    switch (state) {
        case DisplayState::Stale: return {Color::srgb(0.22, 0.25, 0.32, 0.92), white};
        case DisplayState::Low: return {Color::srgb(0.73, 0.11, 0.11, 0.95), white};
        case DisplayState::High: return {Color::srgb(0.71, 0.33, 0.04, 0.95), white};
        case DisplayState::Normal: break;
    }
    return {Color::srgb(0.12, 0.16, 0.23, 0.92), Color::srgb(0.29, 0.87, 0.5, 1.0)};
}

Badge::Badge(BadgeWindow& window, Settings& settings) : window_(window) {
    window_.create(BadgeWindowStyle{});
    window_.setLabel("…", Color::named(Color::Name::Text));
    window_.setMovable(!settings.badgeLocked());
    if (const auto saved = window_.savedFrame(kSavedFrameName)) placedByUser_ = saved->placedByUser;
    settle();  // without a screen it stays where it is: (0, 0) on a first run
    window_.setPlacedByUser(placedByUser_);
    // Only now, so that the first placement is not mistaken for a frame the user chose.
    window_.saveFrameAs(kSavedFrameName);
}

void Badge::settle() {
    const Rect f = window_.frame();
    const Rect place = badgePlace(f, placedByUser_, window_.screens());
    if (place != f) window_.setFrame(place);
}

void Badge::workAreaChanged() {
    // Never under the user's hand: a drag in progress decides first.
    if (pressed_) {
        changedWhilePressed_ = true;
        return;
    }
    settle();
}

void Badge::setReading(const std::string& text, DisplayState state) {
    const BadgeColors colors = badgeColors(state);
    window_.setLabel(text, colors.text);
    window_.setBackground(colors.background);
    const Rect f = window_.frame();
    double wanted = std::max(kMinWidth, window_.labelWidth() + kLabelPadding);
    // Never wider than its screen's free area, so that all of it, and its click, stay in reach;
    // the window shortens a label that does not fit.
    if (const auto most = badgeMaxWidth(f, window_.screens())) wanted = std::min(wanted, std::max(kMinWidth, *most));
    // A point or less is left alone, so that rounding does not make the badge twitch.
    if (std::abs(f.width - wanted) <= 1) return;
    const Rect resized{f.maxX() - wanted, f.maxY() - kHeight, wanted, kHeight};
    // Grown to the left, it may reach past the screen's edge: moved back into the free area,
    // unless the user holds it (the drag decides first).
    window_.setFrame(pressed_ ? resized : keptInFreeArea(resized, window_.screens()));
}

void Badge::setTooltip(const std::string& text) {
    window_.setTooltip(text);
}
void Badge::show() {
    window_.show();
}
void Badge::hide() {
    window_.hide();
}
void Badge::setMovable(bool movable) {
    window_.setMovable(movable);
}

void Badge::mouseDown() {
    const Rect f = window_.frame();
    downAt_ = {f.x, f.y};
    pressed_ = true;
}

void Badge::mouseUp() {
    // No distance threshold: any move of the badge, however small, is a drag.
    pressed_ = false;
    const Rect f = window_.frame();
    const bool dragged = f.x != downAt_.x || f.y != downAt_.y;
    if (dragged && !placedByUser_) {
        placedByUser_ = true;
        window_.setPlacedByUser(true);
    }
    if (changedWhilePressed_) {
        changedWhilePressed_ = false;
        settle();
    }
    if (!dragged && onClick) onClick();
}

}  // namespace glucolamp
