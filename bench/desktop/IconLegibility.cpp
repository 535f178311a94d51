// How legible the status item's icon is at the sizes hosts draw it: the height in pixels of the
// first digit's ink, for the images drawn for each size (what the StatusNotifierItem sends) and
// for the one 22 px image scaled by the host (what Qt's tray icon gave every host). Reports;
// asserts nothing. Runs offscreen with DejaVu Sans, as the desktop tests do:
//   build/release/bench/desktop/glucolamp-icon-legibility [strip.png]
// With a file name, also saves the drawn icons side by side, enlarged four times.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <string>

#include "desktop/StatusIconImage.h"
#include "desktop/StatusNotifierItem.h"
#include "reading/DisplayState.h"

namespace {

// The ink of the first glyph: rows holding a pixel lighter than the plate, within the first
// glyph's columns (from the ink's left edge to the first empty column).
int firstGlyphHeight(const QImage& image) {
    auto ink = [&](int x, int y) {
        const QColor c = QColor::fromRgba(image.pixel(x, y));
        return c.alpha() > 100 && c.lightnessF() > 0.45;
    };
    int left = -1;
    for (int x = 0; x < image.width() && left < 0; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (ink(x, y)) left = x;
    if (left < 0) return 0;
    int right = left;
    for (int x = left; x < image.width(); ++x) {
        bool any = false;
        for (int y = 0; y < image.height(); ++y) any = any || ink(x, y);
        if (!any) break;
        right = x;
    }
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = left; x <= right; ++x)
            if (ink(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom >= top ? bottom - top + 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    using namespace glucolamp;
    const TextStyle style = titleStyle(DisplayState::Normal);
    std::printf("first digit's ink height in px (drawn for the size / the 22 px image scaled by the host)\n");
    std::printf("  %-10s %12s %12s %12s\n", "title", "16 px", "22 px", "32 px");
    for (const char* title : {"6,4→", "11,5↗", "—"}) {
        std::printf("  %-10s", title);
        const QImage at22 = StatusIconImage::render(title, style, QSize(22, 22), 1.0);
        for (int size : {16, 22, 32}) {
            const int drawn = firstGlyphHeight(StatusNotifierItem::valueImage(title, style, size));
            const int scaled =
                firstGlyphHeight(at22.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            std::printf(" %7d / %2d", drawn, scaled);
        }
        std::printf("\n");
    }
    if (argc > 1) {
        QImage strip(4 * (16 + 22 + 32 + 30), 4 * 2 * 36, QImage::Format_ARGB32_Premultiplied);
        strip.fill(QColor(60, 60, 60));
        QPainter painter(&strip);
        painter.scale(4, 4);
        int y = 2;
        for (const char* title : {"6,4→", "11,5↗"}) {
            int x = 2;
            for (int size : {16, 22, 32}) {
                painter.drawImage(QPoint(x, y), StatusNotifierItem::valueImage(title, style, size));
                x += size + 8;
            }
            y += 36;
        }
        painter.end();
        strip.save(QString::fromLocal8Bit(argv[1]));
    }
    return 0;
}
