#pragma once

#include <map>
#include <vector>

#include "fake/FakeCanvas.h"
#include "fake/Trace.h"
#include "platform/BadgeWindow.h"

namespace glucolamp::fake {

// A window that records; label widths follow the fake canvas's fixed-width metrics unless a
// test sets one. Frame changes are saved under the name it is saved as, as a window system would.
class FakeBadgeWindow : public BadgeWindow {
public:
    explicit FakeBadgeWindow(Trace& trace) : trace_(trace) {}

    void create(const BadgeWindowStyle& s) override {
        style = s;
        frame_ = Rect{0, 0, s.initialSize.width, s.initialSize.height};
        trace_.push_back("badge.create");
    }
    Rect frame() const override { return frame_; }
    void setFrame(const Rect& f) override {
        frame_ = f;
        ++frameChanges;
        if (!savedAs.empty()) saved[savedAs] = f;
        if (!savedAs.empty()) savedByUser[savedAs] = placedByUser;
    }
    void show() override {
        visible = true;
        trace_.push_back("badge.show");
    }
    void hide() override {
        visible = false;
        trace_.push_back("badge.hide");
    }
    void setMovable(bool m) override { movable = m; }
    void setLabel(const std::string& text, const Color& color) override {
        label = text;
        labelColor = color;
    }
    double labelWidth() const override {
        return fixedLabelWidth >= 0 ? fixedLabelWidth : FakeCanvas::widthOf(label, style.labelFont.size);
    }
    void setBackground(const Color& c) override { background = c; }
    void setTooltip(const std::string& t) override { tooltip = t; }
    std::optional<SavedFrame> savedFrame(const std::string& name) override {
        auto it = saved.find(name);
        if (it == saved.end()) return std::nullopt;
        frame_ = it->second;
        auto by = savedByUser.find(name);
        return SavedFrame{frame_, by == savedByUser.end() || by->second};
    }
    void saveFrameAs(const std::string& name) override { savedAs = name; }
    void setPlacedByUser(bool p) override {
        placedByUser = p;
        if (!savedAs.empty()) savedByUser[savedAs] = p;
    }
    std::vector<ScreenArea> screens() const override { return screenList; }

    // One screen whose free area is the whole of it, or none.
    void setScreen(const std::optional<Rect>& screen) {
        screenList.clear();
        if (screen) screenList.push_back(ScreenArea{*screen, *screen});
    }

    // The user drags the badge by (dx, dy): it moves only when movable.
    void drag(double dx, double dy) {
        if (movable) setFrame(Rect{frame_.x + dx, frame_.y + dy, frame_.width, frame_.height});
    }

    BadgeWindowStyle style;
    bool visible = false;
    bool movable = false;
    std::string label;
    Color labelColor;
    Color background;
    std::string tooltip;
    std::string savedAs;
    std::map<std::string, Rect> saved;
    // Whether the frame saved under a name was placed by the user; a name without an entry was.
    std::map<std::string, bool> savedByUser;
    bool placedByUser = false;
    std::vector<ScreenArea> screenList{ScreenArea{Rect{0, 0, 1440, 900}, Rect{0, 0, 1440, 900}}};
    double fixedLabelWidth = -1;
    int frameChanges = 0;

private:
    Trace& trace_;
    Rect frame_;
};

}  // namespace glucolamp::fake
