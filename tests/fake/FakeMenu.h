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
    void popUp(Point screenPoint) override {
        popUps.push_back(screenPoint);
        trace_.push_back("menu.popUp");
    }

    std::vector<MenuItem> items;
    std::vector<Point> popUps;

private:
    Trace& trace_;
};

}  // namespace glucolamp::fake
