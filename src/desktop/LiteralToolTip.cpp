#include "desktop/LiteralToolTip.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>
#include <limits>

namespace glucolamp {
namespace {

// A tooltip's margins and border, on both sides together, with room to spare.
constexpr int kToolTipFrame = 24;

}  // namespace

QString literalToolTip(const std::string& text) {
    const QString plain = QString::fromStdString(text);
    // Qt wraps a rich-text tooltip (the only kind that shows "<b>" literally) into a block about
    // 40 characters wide; where every line fits on the narrowest screen it stays one line.
    int room = std::numeric_limits<int>::max();
    for (const QScreen* screen : QGuiApplication::screens())
        room = std::min(room, screen->availableGeometry().width() - kToolTipFrame);
    const QFontMetrics metrics(QToolTip::font());
    const QStringList lines = plain.split(QLatin1Char('\n'));
    const bool fits = std::all_of(lines.begin(), lines.end(),
                                  [&](const QString& line) { return metrics.horizontalAdvance(line) <= room; });
    if (!fits) return Qt::convertFromPlainText(plain, Qt::WhiteSpaceNormal);
    QStringList escaped;
    for (const QString& line : lines) escaped.append(line.toHtmlEscaped());
    return QStringLiteral("<p style=\"white-space:pre\">") + escaped.join(QStringLiteral("<br>")) +
           QStringLiteral("</p>");
}

}  // namespace glucolamp
