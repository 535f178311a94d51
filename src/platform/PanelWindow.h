#pragma once

#include <optional>
#include <string>

#include "platform/Types.h"

namespace glucolamp {

// How the badge's window is made.
struct PanelWindowStyle {
    Size initialSize{80, 26};
    bool nonActivating = true;  // a click never activates the application
    int level = 25;             // above normal and floating windows
    bool onAllDesktops = true;  // stationary, on every desktop, skipped by window cycling
    bool opaque = false;        // clear background; the content paints a rounded rectangle
    bool shadow = true;
    bool hidesOnDeactivate = false;
    bool canBecomeKey = false;  // never takes keyboard focus
    double cornerRadius = 7;
    Font labelFont{Font::Family::MonospacedDigits, 13, Font::Weight::Semibold};
};

// A frameless always-on-top window holding one centred label. Frames are in screen
// coordinates (top-left origin, y downwards).
class PanelWindow {
public:
    virtual ~PanelWindow() = default;
    virtual void create(const PanelWindowStyle& style) = 0;
    virtual Rect frame() const = 0;
    virtual void setFrame(const Rect& frame) = 0;
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    // Whether a press on the background drags the window.
    virtual void setMovable(bool movable) = 0;
    virtual void setLabel(const std::string& text, const Color& color) = 0;
    // The width the label needs for its current text.
    virtual double labelWidth() const = 0;
    virtual void setBackground(const Color& color) = 0;
    virtual void setTooltip(const std::string& text) = 0;
    // The frame saved under the name, if any.
    virtual std::optional<Rect> restoreFrame(const std::string& name) = 0;
    // From now on every change of the frame is saved under the name.
    virtual void setAutosaveName(const std::string& name) = 0;
    // The usable area of the main screen, if there is one.
    virtual std::optional<Rect> mainScreenVisibleFrame() const = 0;
};

}  // namespace glucolamp
