#include "badge/Badge.h"

#include <algorithm>
#include <cmath>

#include "settings/Settings.h"

namespace glucolamp {

Badge::Badge(BadgeWindow& window, Settings& settings) : window_(window) {
    window_.create(BadgeWindowStyle{});
    window_.setLabel("…", Color::named(Color::Name::Text));
    window_.setMovable(!settings.badgeLocked());
    if (!window_.savedFrame(kSavedFrameName)) placeFirstTime();
    // Only now, so that the first placement is not mistaken for a frame the user chose.
    window_.saveFrameAs(kSavedFrameName);
}

void Badge::placeFirstTime() {
    const auto screen = window_.workArea();
    if (!screen) return;  // stays at (0, 0)
    Rect f = window_.frame();
    f.x = screen->maxX() - kFirstLeftFromRight;
    f.y = screen->minY() + kFirstTopGap;
    window_.setFrame(f);
}

void Badge::setReading(const std::string& text, const Color& background, const Color& foreground) {
    window_.setLabel(text, foreground);
    window_.setBackground(background);
    const double wanted = std::max(kMinWidth, window_.labelWidth() + kLabelPadding);
    const Rect f = window_.frame();
    // A point or less is left alone, so that rounding does not make the badge twitch.
    if (std::abs(f.width - wanted) <= 1) return;
    window_.setFrame(Rect{f.maxX() - wanted, f.maxY() - kHeight, wanted, kHeight});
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
}

void Badge::mouseUp() {
    // No distance threshold: any move of the badge, however small, is a drag.
    const Rect f = window_.frame();
    if (f.x == downAt_.x && f.y == downAt_.y && onClick) onClick();
}

}  // namespace glucolamp
