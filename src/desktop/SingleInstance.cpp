#include "desktop/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QTimer>

namespace glucolamp {

SingleInstance::SingleInstance(QDBusConnection bus) : bus_(bus) {
    new SingleInstanceAdaptor(this);
}

SingleInstance::~SingleInstance() {
    if (owned_) bus_.unregisterService(QString::fromLatin1(kName));
    if (exported_) bus_.unregisterObject(QString::fromLatin1(kPath));
}

SingleInstance::Claim SingleInstance::claim() {
    if (owned_) return Claim::Owned;
    if (!bus_.isConnected() || !bus_.interface()) return Claim::NoBus;
    // The object first: a Show() may come the moment the name is ours.
    if (!exported_) exported_ = bus_.registerObject(QString::fromLatin1(kPath), this, QDBusConnection::ExportAdaptors);
    if (!exported_) return Claim::NoBus;
    if (bus_.registerService(QString::fromLatin1(kName))) {
        owned_ = true;
        return Claim::Owned;
    }
    const QDBusReply<QString> owner = bus_.interface()->serviceOwner(QString::fromLatin1(kName));
    if (owner.isValid() && !owner.value().isEmpty() && owner.value() != bus_.baseService())
        return Claim::RunningElsewhere;
    return Claim::NoBus;  // refused for another reason (a bus policy): run without the guarantee
}

bool SingleInstance::askRunningToShow() {
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kName), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("Show"));
    call.setAutoStartService(false);
    if (!bus_.send(call)) return false;
    // Messages on one connection reach the bus in order: once this answer is here, the bus has
    // routed the Show() to whoever owned the name, and the answer says whether anyone still does.
    const QDBusReply<bool> stillOwned = bus_.interface()->isServiceRegistered(QString::fromLatin1(kName));
    return stillOwned.isValid() && stillOwned.value();
}

void SingleInstance::setShowHandler(std::function<void()> handler) {
    onShow_ = std::move(handler);
    if (showPending_ && onShow_) {
        showPending_ = false;
        onShow_();
    }
}

void SingleInstance::show() {
    // On the next turn of the event loop: what it opens may be a modal dialog with an event loop
    // of its own, which has no place inside the bus's delivery of the call.
    QTimer::singleShot(0, this, [this] {
        if (onShow_)
            onShow_();
        else
            showPending_ = true;
    });
}

}  // namespace glucolamp
