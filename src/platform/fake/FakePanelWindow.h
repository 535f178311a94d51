/*
 * Imitates the badge's window in memory, so a test can read back its frame, texts, colours and
 * visibility. Moves by the application and by drag() both pass through setFrame(), which files the
 * frame under the autosave name; restoreFrame() takes it from there. Creating, showing and hiding
 * go to the shared trace.
 */
#pragma once

#include <map>

#include "platform/PanelWindow.h"
#include "platform/fake/FakeCanvas.h"
#include "platform/fake/Trace.h"

namespace glucolamp::fake {

// A window that records; label widths follow the fake canvas's fixed-width metrics unless a
// test sets one. Frame changes are saved under the autosave name, as a window system would.
class FakePanelWindow : public PanelWindow {
public:
    explicit FakePanelWindow(Trace& trace) : trace_(trace) {}

    void create(const PanelWindowStyle& s) override {
        style = s;
        // Assigned directly and not through setFrame(), so creation neither counts as a frame
        // change nor overwrites a saved frame.
        frame_ = Rect{0, 0, s.initialSize.width, s.initialSize.height};
        trace_.push_back("panel.create");
    }
    Rect frame() const override { return frame_; }
    void setFrame(const Rect& f) override {
        frame_ = f;
        ++frameChanges;
        if (!autosaveName.empty()) saved[autosaveName] = f;
    }
    void orderFront() override {
        visible = true;
        trace_.push_back("panel.orderFront");
    }
    void orderOut() override {
        visible = false;
        trace_.push_back("panel.orderOut");
    }
    void setMovable(bool m) override { movable = m; }
    void setLabel(const std::string& text, const Color& color) override {
        label = text;
        labelColor = color;
    }
    double labelWidth() const override {
        // Zero is a width a test may set, so only a negative fixedLabelWidth falls back to the
        // canvas metrics.
        return fixedLabelWidth >= 0 ? fixedLabelWidth : FakeCanvas::widthOf(label, style.labelFont.size);
    }
    void setBackground(const Color& c) override { background = c; }
    void setTooltip(const std::string& t) override { tooltip = t; }
    std::optional<Rect> restoreFrame(const std::string& name) override {
        // An unknown name leaves the frame as it was; a restored frame is not counted in
        // frameChanges.
        auto it = saved.find(name);
        if (it == saved.end()) return std::nullopt;
        frame_ = it->second;
        return frame_;
    }
    void setAutosaveName(const std::string& name) override { autosaveName = name; }
    std::optional<Rect> mainScreenVisibleFrame() const override { return screen; }

    // The user drags the badge by (dx, dy): it moves only when movable.
    void drag(double dx, double dy) {
        // Through setFrame(), so a drag is counted and saved like any other move.
        if (movable) setFrame(Rect{frame_.x + dx, frame_.y + dy, frame_.width, frame_.height});
    }

    PanelWindowStyle style;
    bool visible = false;
    bool movable = false;
    std::string label;
    Color labelColor;
    Color background;
    std::string tooltip;
    std::string autosaveName;
    std::map<std::string, Rect> saved;
    // A test empties it to imitate a desktop without a main screen.
    std::optional<Rect> screen = Rect{0, 0, 1440, 900};
    double fixedLabelWidth = -1;
    int frameChanges = 0;

private:
    Trace& trace_;
    Rect frame_;
};

}  // namespace glucolamp::fake
