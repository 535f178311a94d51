#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QObject>
#include <functional>

namespace glucolamp {

// One glucolamp per session: the first start owns the well-known name org.glucolamp.Glucolamp
// on the session bus and serves Show() on /org/glucolamp/Glucolamp (interface
// org.glucolamp.Glucolamp.Application); a later start finds the name owned, asks the owner to
// show itself and ends.
// Supports:
// - the name taken without queueing and never handed over (the bus releases it when the process
//   ends, even on a crash);
// - Show() from any client of the session bus, answered at once.
// Does not support: a guarantee without a session bus (each start then runs on its own).
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "org.glucolamp.Glucolamp";
    static constexpr const char* kPath = "/org/glucolamp/Glucolamp";
    static constexpr const char* kInterface = "org.glucolamp.Glucolamp.Application";

    enum class Claim {
        Owned,  // this process is the one
        RunningElsewhere,
        NoBus,  // no session bus, or it would not give the name: no guarantee
    };

    explicit SingleInstance(QDBusConnection bus = QDBusConnection::sessionBus());
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Exports the object, then asks for the name.
    Claim claim();
    // Asks the name's owner to show itself, without waiting for it to do so. True when the owner
    // was still there when the request reached the bus; false when it has gone meanwhile (claim
    // again then).
    bool askRunningToShow();

    // What a Show() does here. A Show() that came before the handler was set runs it at once.
    void setShowHandler(std::function<void()> handler);

    // For the adaptor.
    void show();

private:
    QDBusConnection bus_;
    bool exported_ = false;
    bool owned_ = false;
    bool showPending_ = false;
    std::function<void()> onShow_;
};

class SingleInstanceAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.glucolamp.Glucolamp.Application")
public:
    explicit SingleInstanceAdaptor(SingleInstance* instance) : QDBusAbstractAdaptor(instance), instance_(instance) {}

public slots:
    // The user started glucolamp again: the sign-in dialog when signed out, otherwise the menu.
    void Show() { instance_->show(); }

private:
    SingleInstance* instance_;
};

}  // namespace glucolamp
