#include "desktop/QtApplication.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace glucolamp {

void QtApplication::quit() {
    // Queued so that a quit chosen inside a nested loop (a menu) still ends the outer one.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

}  // namespace glucolamp
