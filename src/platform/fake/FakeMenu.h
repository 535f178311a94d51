/*
 * Keeps the menu's rows and the points it was popped up at for a test to read, and writes delegate
 * and pop-up calls to the shared trace.
 */
#pragma once

#include <vector>

#include "platform/Menu.h"
#include "platform/fake/Trace.h"

namespace glucolamp::fake {

class FakeMenu : public Menu {
public:
    explicit FakeMenu(Trace& trace) : trace_(trace) {}
    void setDelegate() override {
        delegateSet = true;
        trace_.push_back("menu.delegate");
    }
    // Earlier entries in popUps stay, and rebuilding the rows leaves no mark in the trace.
    void removeAll() override { items.clear(); }
    void append(const MenuItem& item) override { items.push_back(item); }
    void popUp(Point screenPoint) override {
        popUps.push_back(screenPoint);
        trace_.push_back("menu.popUp");
    }

    bool delegateSet = false;
    std::vector<MenuItem> items;
    std::vector<Point> popUps;

private:
    Trace& trace_;
};

}  // namespace glucolamp::fake
