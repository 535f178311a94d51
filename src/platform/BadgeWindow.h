#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace glucolamp {

// How the badge's window is made. Every backend's window is frameless, above ordinary
// windows, on every desktop, never focused, with a clear background around a rounded plate.
struct BadgeWindowStyle {
    Size initialSize{80, 26};
    double cornerRadius = 7;
    Font labelFont{Font::Family::MonospacedDigits, 13, Font::Weight::Semibold};
};

// One screen: its whole area and the part of it that panels and docks leave free.
struct ScreenArea {
    Rect geometry;
    Rect available;
    bool operator==(const ScreenArea&) const = default;
};

// A frame saved by an earlier run, and whether the user had put the badge there by dragging it
// (otherwise it stood at its first place).
struct SavedFrame {
    Rect frame;
    bool placedByUser = true;
    bool operator==(const SavedFrame&) const = default;
};

// The badge's window: one centred label on a rounded plate. Frames are in screen coordinates
// (top-left origin, y downwards).
class BadgeWindow {
public:
    virtual ~BadgeWindow() = default;
    virtual void create(const BadgeWindowStyle& style) = 0;
    virtual Rect frame() const = 0;
    virtual void setFrame(const Rect& frame) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Whether a press on the background drags the window.
    virtual void setMovable(bool movable) = 0;
    virtual void setLabel(const std::string& text, const Color& color) = 0;
    // The width the label needs for its current text.
    virtual double labelWidth() const = 0;
    virtual void setBackground(const Color& color) = 0;
    virtual void setTooltip(const std::string& text) = 0;
    // The frame saved under the name, if any; the window then stands there.
    virtual std::optional<SavedFrame> savedFrame(const std::string& name) = 0;
    // From now on every change of the frame is saved under the name.
    virtual void saveFrameAs(const std::string& name) = 0;
    // Saved with the frame from now on (and saved at once when a name is set).
    virtual void setPlacedByUser(bool placedByUser) = 0;
    // The screens, the main one first; none when there is no screen.
    virtual std::vector<ScreenArea> screens() const = 0;
};

}  // namespace glucolamp
