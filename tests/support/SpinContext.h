#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

namespace glucolamp::test {

// Runs a GLib main context (the default one unless given) until the condition holds; the limit
// is a bound for a broken case only.
inline bool spinUntil(const std::function<bool()>& done, GMainContext* context = nullptr,
                      std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(context, FALSE);
    return done();
}

}  // namespace glucolamp::test
