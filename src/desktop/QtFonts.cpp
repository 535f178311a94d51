/*
 * Turns a platform Font into a QFont of the application's family. When monospaced digits are asked
 * for, the finished font is measured, and if its digits differ in width the system's fixed-pitch
 * font takes its place at the same size and weight.
 */
#include "desktop/QtFonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <cmath>

namespace glucolamp {

namespace {

QFont::Weight qtWeight(Font::Weight weight) {
    switch (weight) {
        case Font::Weight::Regular: return QFont::Normal;
        case Font::Weight::Medium: return QFont::Medium;
        case Font::Weight::Semibold: return QFont::DemiBold;
        case Font::Weight::Bold: return QFont::Bold;
    }
    return QFont::Normal;
}

bool digitsShareOneAdvance(const QFont& font) {
    static QHash<QString, bool> known;  // main thread only
    // The key covers family, size and weight, so each combination is measured once.
    const QString key = font.key();
    if (auto it = known.constFind(key); it != known.constEnd()) return *it;
    const QFontMetricsF metrics(font);
    const double zero = metrics.horizontalAdvance(QLatin1Char('0'));
    bool same = true;
    // Differences under 0.01 px count as equal: 7.000 and 7.004 pass, 7.000 and 7.020 do not.
    for (char d = '1'; d <= '9'; ++d) same = same && std::abs(metrics.horizontalAdvance(QLatin1Char(d)) - zero) < 0.01;
    known.insert(key, same);
    return same;
}

}  // namespace

QFont qtFont(const Font& font) {
    QFont out(QApplication::font().family());
    // Qt needs a pixel size above zero: 12.6 becomes 13, while 0.3 rounds to 0 and is raised to 1.
    out.setPixelSize(std::max(1, static_cast<int>(std::lround(font.size))));
    out.setWeight(qtWeight(font.weight));
    if (font.family == Font::Family::MonospacedDigits && !digitsShareOneAdvance(out)) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPixelSize(out.pixelSize());
        fixed.setWeight(out.weight());
        return fixed;
    }
    return out;
}

}  // namespace glucolamp

#if defined(__SANITIZE_ADDRESS__)
// Libraries under Qt that keep what they allocate until the process ends: fontconfig its
// configuration, libdbus its connection's buffers.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
#endif
