/*
 * Records the URLs passed to open() and whether quit() was called; no browser starts and the test
 * process keeps running.
 */
#pragma once

#include <vector>

#include "platform/Desktop.h"

namespace glucolamp::fake {

class FakeBrowser : public Browser {
public:
    void open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

class FakeApplication : public Application {
public:
    void quit() override { terminated = true; }
    bool terminated = false;
};

}  // namespace glucolamp::fake
