#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "desktop/FrameStore.h"
#include "platform/BadgeWindow.h"

namespace glucolamp {

class BadgeWidget;
class DockWatcher;

// The badge's window over a BadgeWidget.
// Supports:
// - a frameless tool window above ordinary windows, on every desktop, skipped by the taskbar,
//   that never takes focus or activates the application;
// - the style's initial size, corner radius and label font;
// - rounded corners: translucent with a compositor, a shape mask without one (looked at again
//   whenever it is shown or its background set);
// - dragging by a press and move, unless not movable;
// - frames in screen coordinates, rounded to whole pixels edge by edge (a right edge kept by the
//   caller stays put);
// - the frame saved in a FrameStore under its name after every change (setFrame, the end of a
//   drag); a saved frame on no screen any more is not restored;
// - the label's width measured with the label font; the tooltip shown literally;
// - presses and releases of the left button to onMouseDown and onMouseUp, in that order, the drag
//   in between;
// - a utility window (Qt::Tool) of a fixed size (WM_NORMAL_HINTS minimum = maximum), which window
//   managers float above tiled windows; under i3 and sway's XWayland, which float every managed
//   window at 75x50 or more, it bypasses the window manager (override-redirect): its own size
//   and place, no border, on every workspace, above the windows i3 tiles or floats;
// - the screens' free areas from the toolkit, or from the docks' struts where the window manager
//   publishes no work area (i3) (ScreenAreas); onScreensChanged once after each change of them (a
//   panel or dock that comes or goes, a screen added or removed).
// Does not support: other mouse buttons; the shadow (the compositor decides it); a Wayland
// session without XWayland, where no client can place a window or keep it above others: the
// badge is then never shown, and says so once on standard error.
class QtBadgeWindow : public BadgeWindow {
public:
    explicit QtBadgeWindow(std::filesystem::path framesFile = FrameStore::defaultPath());
    ~QtBadgeWindow() override;

    std::function<void()> onMouseDown;
    std::function<void()> onMouseUp;
    std::function<void()> onScreensChanged;

    void create(const BadgeWindowStyle& style) override;
    Rect frame() const override;
    void setFrame(const Rect& frame) override;
    void show() override;
    void hide() override;
    void setMovable(bool movable) override;
    void setLabel(const std::string& text, const Color& color) override;
    double labelWidth() const override;
    void setBackground(const Color& color) override;
    void setTooltip(const std::string& text) override;
    std::optional<SavedFrame> savedFrame(const std::string& name) override;
    void saveFrameAs(const std::string& name) override;
    void setPlacedByUser(bool placedByUser) override;
    std::vector<ScreenArea> screens() const override;

    // The window, once made.
    BadgeWidget* widget() { return widget_.get(); }

private:
    void apply(const Rect& frame);
    void save();
    void watchScreens();
    void screensChanged();

    FrameStore store_;
    std::unique_ptr<BadgeWidget> widget_;
    std::unique_ptr<DockWatcher> docks_;
    std::string savedFrameName_;
    bool movable_ = true;
    bool placedByUser_ = false;
    bool changePending_ = false;
    bool bypassesManager_ = false;
};

}  // namespace glucolamp
