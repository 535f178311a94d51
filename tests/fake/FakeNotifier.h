#pragma once

#include <vector>

#include "fake/Trace.h"
#include "platform/Desktop.h"

namespace glucolamp::fake {

class FakeNotifier : public Notifier {
public:
    struct Posted {
        std::string title;
        std::string body;
        Urgency urgency = Urgency::Normal;
        bool operator==(const Posted&) const = default;
    };
    explicit FakeNotifier(Trace& trace) : trace_(trace) {}
    void prepare() override {
        ++prepareCalls;
        trace_.push_back("notifier.prepare");
    }
    void post(const std::string& title, const std::string& body, Urgency urgency) override {
        posted.push_back({title, body, urgency});
        trace_.push_back("notifier.post " + title);
    }
    std::vector<Posted> posted;
    int prepareCalls = 0;

private:
    Trace& trace_;
};

}  // namespace glucolamp::fake
