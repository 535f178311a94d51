#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace glucolamp {

// Calls back when a top-level window maps, unmaps or goes (a dock coming or going), once per
// burst of such events, on an X connection of its own. Does nothing off X11.
class DockWatcher : public QObject {
public:
    explicit DockWatcher(std::function<void()> changed);
    ~DockWatcher() override;

private:
    void read();

    std::function<void()> changed_;
    void* connection_ = nullptr;  // xcb_connection_t
    QSocketNotifier* notifier_ = nullptr;
    bool pending_ = false;
};

}  // namespace glucolamp
