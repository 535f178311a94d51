#pragma once

#include <functional>
#include <vector>

namespace glucolamp {

// SIGTERM (a session logging out), SIGINT and SIGHUP, heard on GLib's default main context (which
// Qt's event loop runs, its nested loops too, and glucolamp-line's loop): onSignal runs there, on
// the main thread, once per signal. While this lives the three no longer end the process by their
// default action; once it is gone they do again.
class QuitSignals {
public:
    explicit QuitSignals(std::function<void()> onSignal);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    std::function<void()> onSignal_;
    std::vector<unsigned> sources_;
};

}  // namespace glucolamp
