/*
 * Keeps autostart as a flag in memory and counts the attempts to change it. A scripted error is
 * returned before the flag is touched, so a failed attempt is counted but leaves enabled() as it
 * was.
 */
#pragma once

#include "platform/Desktop.h"

namespace glucolamp::fake {

// Enabling enables, disabling disables, unless an error is scripted.
class FakeAutostart : public Autostart {
public:
    bool enabled() override { return on; }
    std::optional<std::string> enable() override {
        ++enables;
        if (error) return error;
        on = true;
        return std::nullopt;
    }
    std::optional<std::string> disable() override {
        ++disables;
        if (error) return error;
        on = false;
        return std::nullopt;
    }
    bool on = false;
    std::optional<std::string> error;
    int enables = 0;
    int disables = 0;
};

}  // namespace glucolamp::fake
