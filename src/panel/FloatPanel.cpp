/*
 * Shows a coloured text badge through a platform window, passing most calls straight on, and tells
 * a click from a drag by where the window stands. Only a reference to the window is kept, so it
 * must outlive the panel.
 */
#include "panel/FloatPanel.h"

#include "settings/Settings.h"

namespace glucolamp {

FloatPanel::FloatPanel(PanelWindow& window) : window_(window) {
    window_.create(PanelWindowStyle{});
    window_.setLabel("…", Color::named(Color::Name::Label));
    window_.setMovable(!Settings::panelLocked());
    window_.setAutosaveName(kAutosaveName);
}

void FloatPanel::show(const std::string& text, const Color& background, const Color& foreground) {
    window_.setLabel(text, foreground);
    window_.setBackground(background);
}

void FloatPanel::setTooltip(const std::string& text) {
    window_.setTooltip(text);
}
void FloatPanel::orderFront() {
    window_.orderFront();
}
void FloatPanel::orderOut() {
    window_.orderOut();
}
void FloatPanel::setMovable(bool movable) {
    window_.setMovable(movable);
}

void FloatPanel::mouseDown() {
    const Rect f = window_.frame();
    downAt_ = {f.x, f.y};
}

// Any change in x or y since mouseDown() counts as a drag; onClick may be left unset.
void FloatPanel::mouseUp() {
    const Rect f = window_.frame();
    if (f.x == downAt_.x && f.y == downAt_.y && onClick) onClick();
}

}  // namespace glucolamp
