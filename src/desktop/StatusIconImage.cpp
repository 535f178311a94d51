#include "desktop/StatusIconImage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "desktop/QtColors.h"
#include "desktop/QtFonts.h"

namespace glucolamp {

namespace {

bool isValueChar(QChar c) {
    return c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('.') || c == QLatin1Char('-');
}

}  // namespace

QString StatusIconImage::shownText(const std::string& title, QSize slot) {
    const QString whole = QString::fromStdString(title);
    if (slot.width() >= 2 * slot.height()) return whole;
    qsizetype n = 0;
    while (n < whole.size() && isValueChar(whole[n])) ++n;
    const bool hasDigit = std::any_of(whole.begin(), whole.begin() + n, [](QChar c) { return c.isDigit(); });
    return hasDigit ? whole.left(n) : whole;
}

QImage StatusIconImage::render(const std::string& title, const TextStyle& style, QSize slot, double devicePixelRatio) {
    const double dpr = std::max(1.0, devicePixelRatio);
    QImage image(slot * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    const QRectF plate = QRectF(QPointF(0, 0), QSizeF(slot)).adjusted(0.5, 1.5, -0.5, -1.5);
    QPainterPath path;
    path.addRoundedRect(plate, 4, 4);
    painter.fillPath(path, QColor(24, 26, 31, 235));

    const QString text = shownText(title, slot);
    const QRectF room = plate.adjusted(1.5, 0, -1.5, 0);
    Font font = style.font;
    font.weight = Font::Weight::Bold;
    font.size = std::floor(room.height() * 0.8);
    QFont qfont = qtFont(font);
    double squeeze = 1;
    for (;;) {
        const double width = QFontMetricsF(qfont).horizontalAdvance(text);
        squeeze = std::min(1.0, room.width() / std::max(1.0, width));
        if (squeeze >= 0.8 || font.size <= 6) break;
        font.size -= 1;
        qfont = qtFont(font);
    }

    const QFontMetricsF metrics(qfont);
    const double width = metrics.horizontalAdvance(text) * squeeze;
    const double baseline = plate.center().y() + metrics.capHeight() / 2;  // digits centred by their ink
    painter.translate(room.center().x() - width / 2, baseline);
    painter.scale(squeeze, 1);
    painter.setFont(qfont);
    painter.setPen(qtColor(style.color, platePalette()));
    painter.drawText(QPointF(0, 0), text);
    return image;
}

QPalette StatusIconImage::platePalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(32, 34, 40));
    p.setColor(QPalette::WindowText, QColor(240, 240, 240));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    return p;
}

}  // namespace glucolamp
