#include "desktop/StatusIconImage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <vector>

#include "desktop/QtColors.h"
#include "desktop/QtFonts.h"

namespace glucolamp {

namespace {

bool isValueChar(QChar c) {
    return c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('.') || c == QLatin1Char('-');
}

// The outlines are taken at this pixel size and scaled to the icon's.
constexpr int kOutlineSize = 100;

struct Glyph {
    QPainterPath outline;  // at kOutlineSize, on the baseline
    QRectF ink;            // the outline's bounds; empty for a space
};

// The share of the icon's height the digits take.
constexpr double kDigitShare = 0.66;
// How far glyphs are narrowed before they get smaller: height is what makes a small figure legible.
constexpr double kNarrowest = 0.38;
// How much a narrowed glyph's strokes are widened sideways, in device pixels.
constexpr double kWiden = 0.35;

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
    // Drawn in device pixels, so that the digits' tops and bottoms fall on whole pixels at any ratio.
    const double dpr = std::max(1.0, devicePixelRatio);
    const QSize size = (QSizeF(slot) * dpr).toSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double w = size.width(), h = size.height();

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(0, 0, w, h), std::min(w, h) / 6, std::min(w, h) / 6);
    painter.fillPath(plate, QColor(24, 26, 31, 235));

    // Each glyph is set by its ink, not its advance: a small icon has no room for the side
    // bearings, and the comma needs no more than a pixel on either side.
    const QFont font = qtFont(Font{Font::Family::System, kOutlineSize, Font::Weight::Bold});
    std::vector<Glyph> glyphs;
    double inkWidth = 0, top = 0, bottom = 0;
    for (const QChar c : shownText(title, slot)) {
        Glyph g;
        g.outline.addText(0, 0, font, QString(c));
        g.ink = g.outline.boundingRect();
        if (g.ink.isEmpty()) g.ink = QRectF(0, 0, QFontMetricsF(font).horizontalAdvance(c), 0);
        inkWidth += g.ink.width();
        top = std::min(top, g.ink.top());
        bottom = std::max(bottom, g.ink.bottom());
        glyphs.push_back(std::move(g));
    }
    if (glyphs.empty()) return image;
    QPainterPath zero;
    zero.addText(0, 0, font, QStringLiteral("0"));
    QRectF digit = zero.boundingRect();
    if (digit.height() <= 0) digit = QRectF(0, -QFontMetricsF(font).capHeight(), 1, QFontMetricsF(font).capHeight());

    const double margin = std::max(1.0, std::round(w / 16));
    const double gap = std::max(1.0, std::round(h / 16));
    const double room = w - 2 * margin - gap * double(glyphs.size() - 1);
    double digitHeight = std::round(h * kDigitShare);
    double scale = 1, squeeze = 1, bold = 0;
    for (;; digitHeight -= 1) {
        scale = digitHeight / digit.height();
        const bool fits = (bottom - top) * scale <= h - 2;  // a comma's tail or an arrow's head too
        squeeze = std::min(1.0, room / (inkWidth * scale));
        // Narrowed glyphs get thin stems: widen each stroke sideways a little, which keeps the
        // digits' tops and bottoms where they are (more would fill the counters of an 8).
        bold = squeeze < 0.85 ? kWiden : 0;
        if (bold > 0) squeeze = std::min(1.0, (room - bold * double(glyphs.size())) / (inkWidth * scale));
        if ((fits && squeeze >= kNarrowest) || digitHeight <= 5) break;
    }
    squeeze = std::max(squeeze, 0.1);  // a slot too small for any text still gets no mirrored one

    // The digits centred by their ink on whole pixels, the rest of the line kept inside the plate.
    double digitTop = std::round((h - digitHeight) / 2);
    digitTop = std::min(digitTop, std::floor(h - 1 - (bottom - digit.top()) * scale));
    digitTop = std::max(digitTop, std::ceil(1 + (digit.top() - top) * scale));
    const double baseline = digitTop - digit.top() * scale;
    double used = -gap;
    for (const Glyph& g : glyphs) used += g.ink.width() * scale * squeeze + bold + gap;
    double x = std::round((w - used) / 2);

    painter.setPen(Qt::NoPen);
    painter.setBrush(qtColor(style.color, platePalette()));
    for (const Glyph& g : glyphs) {
        QTransform place;
        place.translate(x - g.ink.left() * scale * squeeze, baseline);
        place.scale(scale * squeeze, scale);
        const QPainterPath shape = place.map(g.outline);
        painter.drawPath(bold > 0 ? shape.united(shape.translated(bold, 0)) : shape);
        x += g.ink.width() * scale * squeeze + bold + gap;
    }
    painter.end();
    image.setDevicePixelRatio(dpr);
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
