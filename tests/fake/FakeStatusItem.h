/*
 * Holds the last title, style and tooltip it was given for tests to read, and logs calls to a
 * Trace it does not own, which must outlive it.
 */
#pragma once

#include "fake/Trace.h"
#include "platform/StatusArea.h"

namespace glucolamp::fake {

class FakeStatusItem : public StatusItem {
public:
    explicit FakeStatusItem(Trace& trace) : trace_(trace) {}
    void openMenuOnClick() override {
        menuAttached = true;
        trace_.push_back("item.openMenuOnClick");
    }
    void setTitle(const std::string& text, const TextStyle& s) override {
        title = text;
        style = s;
        // The text goes into the entry, as in "item.title 5,4→"; the style does not.
        trace_.push_back("item.title " + text);
    }
    void setTooltip(const std::string& text) override {
        tooltip = text;
        trace_.push_back("item.tooltip");
    }
    // Adds no trace entry, unlike the other setters: the change shows in plainTitle alone.
    void setPlainTitle(const std::string& text) override { plainTitle = text; }
    bool shown() const override { return trayShown; }
    void openMenu() override {
        ++menuOpenings;
        trace_.push_back("item.openMenu");
    }

    bool menuAttached = false;
    int menuOpenings = 0;
    std::string title;
    std::string plainTitle;
    TextStyle style;
    std::string tooltip;
    bool trayShown = true;  // false: the desktop has no tray

private:
    Trace& trace_;
};

}  // namespace glucolamp::fake
