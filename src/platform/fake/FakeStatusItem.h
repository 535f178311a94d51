/*
 * Keeps the latest title, style, tooltip and settings given to the status item and writes each of
 * these calls to the shared trace, so a test can check both the final state and the order of
 * calls.
 */
#pragma once

#include "platform/StatusItem.h"
#include "platform/fake/Trace.h"

namespace glucolamp::fake {

class FakeStatusItem : public StatusItem {
public:
    explicit FakeStatusItem(Trace& trace) : trace_(trace) {}
    void setAutosaveName(const std::string& name) override {
        autosaveName = name;
        trace_.push_back("item.autosave " + name);
    }
    void setBehavior(int b) override {
        behavior = b;
        trace_.push_back("item.behavior " + std::to_string(b));
    }
    void attachMenu() override {
        menuAttached = true;
        trace_.push_back("item.attachMenu");
    }
    void setTitle(const std::string& text, const TextStyle& s) override {
        title = text;
        style = s;
        trace_.push_back("item.title " + text);
    }
    void setTooltip(const std::string& text) override {
        tooltip = text;
        // Only the call is traced, unlike a title, whose text becomes part of the entry.
        trace_.push_back("item.tooltip");
    }
    bool shown() const override { return trayShown; }

    std::string autosaveName;
    // Stays -1 until setBehavior() is called.
    int behavior = -1;
    bool menuAttached = false;
    std::string title;
    TextStyle style;
    std::string tooltip;
    bool trayShown = true;  // false: the desktop has no tray

private:
    Trace& trace_;
};

}  // namespace glucolamp::fake
