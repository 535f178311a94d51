/*
 * Publishes the application's tray item on D-Bus and keeps hosts up to date with it. announce()
 * publishes the objects and the name once, draws the icon and registers with the watcher; the
 * setters then store new values and emit a signal when what the host sees has changed. The
 * single-shot timer settle_ runs after each registration, and at its end announceAgain() repeats
 * what the host may have missed. The active_ flag gates icon drawing and registering again, while
 * the exported objects outlive a pause(). Calls from hosts arrive through the adaptor at the end.
 */
#include "desktop/StatusNotifierItem.h"

#include <unistd.h>

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QScreen>
#include <QtEndian>
#include <algorithm>
#include <cmath>

#include "desktop/DevicePixels.h"
#include "desktop/QtColors.h"
#include "desktop/QtMenu.h"
#include "desktop/StatusIconImage.h"

namespace glucolamp {

// The order of the fields is the wire format, a structure of two ints and a byte array; the
// reading operator must take them in the same order.
QDBusArgument& operator<<(QDBusArgument& out, const SniPixmap& pixmap) {
    out.beginStructure();
    out << pixmap.width << pixmap.height << pixmap.argb;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, SniPixmap& pixmap) {
    in.beginStructure();
    in >> pixmap.width >> pixmap.height >> pixmap.argb;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const SniToolTip& tip) {
    out.beginStructure();
    out << tip.iconName << tip.pixmaps << tip.title << tip.text;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, SniToolTip& tip) {
    in.beginStructure();
    in >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    in.endStructure();
    return in;
}

namespace {

constexpr int kBaseSizes[] = {16, 22, 32, 48, 64};

// The icon beside a label: the state's colour as a lamp on the tray icon's dark plate.
QImage stateImage(const TextStyle& style, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF plate = QRectF(0, 0, size, size).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(plate, size / 5.0, size / 5.0);
    painter.fillPath(path, QColor(24, 26, 31, 235));
    // At size 16 the plate is 15 wide and the inset 3.52, which leaves a lamp of about 8 pixels
    // across.
    const double inset = size * 0.22;
    painter.setPen(Qt::NoPen);
    painter.setBrush(qtColor(style.color, StatusIconImage::platePalette()));
    painter.drawEllipse(plate.adjusted(inset, inset, -inset, -inset));
    return image;
}

}  // namespace

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, QtMenu& menu) : bus_(std::move(bus)), menu_(menu) {
    // Qt D-Bus can only marshal these types once they are registered, so this comes before any
    // export of the properties that use them.
    qDBusRegisterMetaType<SniPixmap>();
    qDBusRegisterMetaType<SniPixmaps>();
    qDBusRegisterMetaType<SniToolTip>();
    serviceName_ = QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(::getpid());
    new StatusNotifierItemAdaptor(this);  // the item owns it
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &StatusNotifierItem::announceAgain);
    clock_.start();
    bus_.connect(QString::fromLatin1(kWatcher), QString::fromLatin1(kWatcherPath), QString::fromLatin1(kWatcher),
                 QStringLiteral("StatusNotifierItemUnregistered"), this, SLOT(watcherDropped(QString)));
}

StatusNotifierItem::~StatusNotifierItem() {
    // A failed publish() has already taken its exports back, so there is nothing to release here.
    if (!published_) return;
    bus_.unregisterObject(QString::fromLatin1(kPath));
    bus_.unregisterObject(QString::fromLatin1(DBusMenu::kPath));
    bus_.unregisterService(serviceName_);
}

bool StatusNotifierItem::publish() {
    if (published_) return true;
    if (!bus_.isConnected()) return false;
    if (!bus_.registerObject(QString::fromLatin1(kPath), this, QDBusConnection::ExportAdaptors)) return false;
    // Before the name: a host reads the Menu property as soon as the item registers.
    if (!bus_.registerObject(QString::fromLatin1(DBusMenu::kPath), &dbusMenu_, QDBusConnection::ExportAdaptors) ||
        !bus_.registerService(serviceName_)) {
        // All or nothing: a partial export is undone, so that a later publish() can start from the
        // beginning.
        bus_.unregisterObject(QString::fromLatin1(kPath));
        bus_.unregisterObject(QString::fromLatin1(DBusMenu::kPath));
        return false;
    }
    published_ = true;
    return true;
}

void StatusNotifierItem::announce() {
    if (!publish()) return;
    if (!active_) {
        // Set first, because redrawIcon() returns at once while the item is inactive. Titles set
        // during a pause are drawn here.
        active_ = true;
        redrawIcon();
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kWatcher), QString::fromLatin1(kWatcherPath),
                                       QString::fromLatin1(kWatcher), QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    // The call must not make the bus start a watcher; it is meant for one that is already running.
    call.setAutoStartService(false);
    bus_.send(call);
    // A fresh registration opens a fresh settling time: earlier changes no longer count, and the
    // number of layouts read so far becomes the mark announceAgain() compares with.
    changedWhileSettling_ = false;
    layoutsReadAtRegistration_ = dbusMenu_.layoutsRead();
    settle_.start();
}

void StatusNotifierItem::announceAgain() {
    if (!active_) return;
    // An unchanged count means that no layout of the menu was read since the registration.
    if (dbusMenu_.layoutsRead() == layoutsReadAtRegistration_) resendBasics();
    if (!changedWhileSettling_) return;
    changedWhileSettling_ = false;
    emit NewIcon();
    emit NewToolTip();
    emit XAyatanaNewLabel(label_, QString::fromUtf8(kLabelGuide));
}

void StatusNotifierItem::resendBasics() {
    QDBusMessage changed =
        QDBusMessage::createSignal(QString::fromLatin1(kPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    const QVariantMap basics{
        {QStringLiteral("Id"), QString::fromLatin1(kId)},
        {QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(DBusMenu::kPath)))},
    };
    // The arguments of PropertiesChanged are the interface, the changed properties with their
    // values, and the names of invalidated ones, here none.
    changed << QString::fromLatin1(kInterface) << basics << QStringList();
    bus_.send(changed);
}

// Registers again after the watcher dropped this item, within a limit. For a connection :1.5 it
// accepts the service name, ":1.5" and ":1.5/StatusNotifierItem"; the slash in the prefix keeps
// ":1.57/StatusNotifierItem", another client's item, from matching.
void StatusNotifierItem::watcherDropped(const QString& service) {
    // Watchers name an item by the name it registered with, or by its connection and path.
    if (!active_ || (service != serviceName_ && !service.startsWith(bus_.baseService() + QLatin1Char('/')) &&
                     service != bus_.baseService()))
        return;
    const qint64 now = clock_.elapsed();
    // A sliding window, oldest entry first. After drops at 1, 2 and 3 s, one at 10 s is ignored;
    // one at 62 s is answered again, since the first entry is then 61000 ms old and leaves the
    // list.
    while (!reRegistrations_.isEmpty() && now - reRegistrations_.first() > kReRegistrationWindowMs)
        reRegistrations_.removeFirst();
    if (reRegistrations_.size() >= kMostReRegistrations) return;
    reRegistrations_.append(now);
    QTimer::singleShot(kReRegisterDelayMs, this, [this] {
        // Checked again because pause() may have come during the delay.
        if (active_) announce();
    });
}

// Leaves the name and the objects on the bus, so the next announce() only has to register.
// Stopping the timer also drops the pending repeat.
void StatusNotifierItem::pause() {
    active_ = false;
    settle_.stop();
}

void StatusNotifierItem::setPlainTitle(const std::string& text) {
    plainTitle_ = text;
}

void StatusNotifierItem::setTitle(const std::string& text, const TextStyle& style) {
    // Every redraw of the application sets the title; only a change reaches the host. The label
    // is text without colour: it shows the plain title, which says when the reading is old.
    const QString label = QString::fromStdString(plainTitle_ ? *plainTitle_ : text);
    // Label and icon are compared separately, since the plain title can change while the title and
    // its style stay the same.
    if (label != label_) {
        label_ = label;
        // Only changes made while settle_ runs are marked for the repeat at its end.
        changedWhileSettling_ = changedWhileSettling_ || settle_.isActive();
        emit XAyatanaNewLabel(label_, QString::fromUtf8(kLabelGuide));
    }
    if (title_ && title_->first == text && title_->second == style) return;
    title_ = std::make_pair(text, style);
    redrawIcon();
}

void StatusNotifierItem::setTooltip(const std::string& text) {
    // Hosts read the text as markup: escaped, it shows as it is.
    const QString tip = QString::fromStdString(text).toHtmlEscaped();
    if (tip == tooltip_) return;
    tooltip_ = tip;
    changedWhileSettling_ = changedWhileSettling_ || settle_.isActive();
    emit NewToolTip();
    // The status text is also the menu's first row, for hosts that do not ask before opening.
    if (published_) dbusMenu_.refresh();
}

void StatusNotifierItem::setLabelShown(bool shown) {
    if (shown == labelShown_) return;
    labelShown_ = shown;
    redrawIcon();
}

SniToolTip StatusNotifierItem::toolTip() const {
    return SniToolTip{QString(), SniPixmaps(), QStringLiteral("Glucolamp"), tooltip_};
}

QList<int> StatusNotifierItem::iconSizes(double devicePixelRatio) {
    QList<int> sizes(std::begin(kBaseSizes), std::end(kBaseSizes));
    // At a ratio of 2 the doubles 44, 96 and 128 are added, while 32 and 64 are already there,
    // giving 16, 22, 32, 44, 48, 64, 96, 128.
    if (devicePixelRatio >= 1.5)
        for (int size : kBaseSizes)
            if (!sizes.contains(2 * size)) sizes.append(2 * size);
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

SniPixmap StatusNotifierItem::toPixmap(const QImage& image) {
    // Undoes the premultiplied alpha the icons are drawn with, as the protocol carries plain ARGB.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    SniPixmap out{argb.width(), argb.height(), QByteArray()};
    out.argb.resize(static_cast<qsizetype>(argb.width()) * argb.height() * 4);
    auto* to = reinterpret_cast<uchar*>(out.argb.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        // Big-endian on any machine: the pixel 0xFF102030 becomes the bytes FF 10 20 30. A 16 by
        // 16 image takes 1024 bytes.
        for (int x = 0; x < argb.width(); ++x, to += 4) qToBigEndian<quint32>(row[x], to);
    }
    return out;
}

void StatusNotifierItem::redrawIcon() {
    if (!active_ || !title_) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpr = screen ? screen->devicePixelRatio() : 1.0;
    SniPixmaps drawn;
    for (int size : iconSizes(dpr)) {
        // The sizes are already device pixels, hence the ratio 1.0 for render().
        const QImage image = labelShown_
                                 ? stateImage(title_->second, size)
                                 : StatusIconImage::render(title_->first, title_->second, QSize(size, size), 1.0);
        drawn.append(toPixmap(image));
    }
    // Different titles can give the same pixels, for example when only the arrow after the value
    // changes, or only the text while the host shows the label. NewIcon is then spared.
    const bool changed = drawn.size() != pixmaps_.size() ||
                         !std::equal(drawn.begin(), drawn.end(), pixmaps_.begin(), [](const auto& a, const auto& b) {
                             return a.width == b.width && a.height == b.height && a.argb == b.argb;
                         });
    if (!changed) return;
    pixmaps_ = std::move(drawn);
    changedWhileSettling_ = changedWhileSettling_ || settle_.isActive();
    emit NewIcon();
}

QPoint StatusNotifierItem::fromDevicePixels(QPoint point) {
    for (const QScreen* screen : QGuiApplication::screens())
        if (DevicePixels::geometry(*screen).contains(point)) return DevicePixels::toLogical(*screen, point);
    // A point on none of the screens is passed on unchanged.
    return point;
}

void StatusNotifierItem::popMenu(int x, int y) {
    // Hosts that know no place send 0, 0: the pointer is where the user clicked.
    if (x == 0 && y == 0)
        menu_.openBeside(QRect());
    else
        menu_.openBeside(QRect(fromDevicePixels(QPoint(x, y)), QSize(1, 1)));
}

void StatusNotifierItem::activate(int x, int y) {
    // The click that opened the host's menu of the rows a moment ago: a second menu over it
    // would fight the host's for the pointer.
    if (dbusMenu_.openedJustNow()) return;
    popMenu(x, y);
}

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem* item)
    : QDBusAbstractAdaptor(item), item_(item) {
    // Relays the item's signals to the adaptor's signals of the same signature, which is how an
    // emit in the item reaches the bus.
    setAutoRelaySignals(true);
}

void StatusNotifierItemAdaptor::ContextMenu(int x, int y) {
    item_->popMenu(x, y);
}

void StatusNotifierItemAdaptor::Activate(int x, int y) {
    item_->activate(x, y);
}

// This slot and the two below do nothing, but they have to exist: a host calling them gets a
// normal reply instead of an unknown-method error.
void StatusNotifierItemAdaptor::SecondaryActivate(int, int) {}

void StatusNotifierItemAdaptor::Scroll(int, const QString&) {}

void StatusNotifierItemAdaptor::ProvideXdgActivationToken(const QString&) {}

}  // namespace glucolamp
