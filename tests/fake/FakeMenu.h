/*
 * Mirrors the menu's current contents: append() adds to the list and removeAll() empties it.
 * Openings are recorded separately and traced, so they survive a rebuild of the items.
 */
#pragma once

#include <vector>

#include "fake/Trace.h"
#include "platform/StatusArea.h"

namespace glucolamp::fake {

class FakeMenu : public Menu {
public:
    explicit FakeMenu(Trace& trace) : trace_(trace) {}
    void removeAll() override { items.clear(); }
    void append(const MenuItem& item) override { items.push_back(item); }
    void popUpBeside(const Rect& anchor) override {
        popUps.push_back(anchor);
        trace_.push_back("menu.popUp");
    }

    std::vector<MenuItem> items;
    std::vector<Rect> popUps;  // the areas it was opened beside

private:
    Trace& trace_;
};

}  // namespace glucolamp::fake
