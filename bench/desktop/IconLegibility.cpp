// How legible the status item's icon is at the sizes hosts draw it: the height in pixels of the
// first digit's ink, and the width of the whole value's ink, in the image drawn for each size
// (what the StatusNotifierItem sends for 16, 22 and 32 px, and what the XEmbed tray icon shows
// in a 17 px i3bar slot), beside the one 22 px image scaled by the host (what Qt's tray icon
// gave every StatusNotifierItem host). Reports; asserts nothing. Runs offscreen with DejaVu Sans,
// as the desktop tests do:
//   build/release/bench/desktop/glucolamp-icon-legibility [strip.png]
// With a file name, also saves the drawn icons side by side, enlarged four times.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <string>

#include "desktop/StatusIconImage.h"
#include "reading/DisplayState.h"

namespace {

constexpr int kSizes[] = {16, 17, 22, 32};

bool ink(const QImage& image, int x, int y) {
    const QColor c = QColor::fromRgba(image.pixel(x, y));
    return c.alpha() > 100 && c.lightnessF() > 0.45;
}

bool columnHasInk(const QImage& image, int x) {
    for (int y = 0; y < image.height(); ++y)
        if (ink(image, x, y)) return true;
    return false;
}

// The ink of the first glyph: rows holding a pixel lighter than the plate, within the first
// glyph's columns (from the ink's left edge to the first empty column).
int firstGlyphHeight(const QImage& image) {
    int left = 0;
    while (left < image.width() && !columnHasInk(image, left)) ++left;
    if (left == image.width()) return 0;
    int right = left;
    while (right + 1 < image.width() && columnHasInk(image, right + 1)) ++right;
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = left; x <= right; ++x)
            if (ink(image, x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom >= top ? bottom - top + 1 : 0;
}

// From the leftmost to the rightmost column holding ink.
int inkWidth(const QImage& image) {
    int left = 0, right = image.width() - 1;
    while (left < image.width() && !columnHasInk(image, left)) ++left;
    while (right > left && !columnHasInk(image, right)) --right;
    return left < image.width() ? right - left + 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    using namespace glucolamp;
    const TextStyle style = titleStyle(DisplayState::Normal);
    const char* const titles[] = {"6,4→", "11,5↗", "18,8↑"};
    std::printf("first digit's ink height in px: drawn for the size / the 22 px image scaled by the host\n");
    std::printf("  %-8s", "title");
    for (int size : kSizes) std::printf(" %9d px", size);
    std::printf("\n");
    for (const char* title : titles) {
        std::printf("  %-8s", title);
        const QImage at22 = StatusIconImage::render(title, style, QSize(22, 22), 1.0);
        for (int size : kSizes) {
            const QImage drawn = StatusIconImage::render(title, style, QSize(size, size), 1.0);
            const QImage scaled = at22.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            std::printf(" %7d / %2d", firstGlyphHeight(drawn), firstGlyphHeight(scaled));
        }
        std::printf("\n");
    }
    std::printf("the value's ink width in px, drawn for the size\n");
    for (const char* title : titles) {
        std::printf("  %-8s", title);
        for (int size : kSizes)
            std::printf(" %12d", inkWidth(StatusIconImage::render(title, style, QSize(size, size), 1.0)));
        std::printf("\n");
    }
    if (argc > 1) {
        int width = 2;
        for (int size : kSizes) width += size + 8;
        QImage strip(4 * width, 4 * 3 * 36, QImage::Format_ARGB32_Premultiplied);
        strip.fill(QColor(60, 60, 60));
        QPainter painter(&strip);
        painter.scale(4, 4);
        int y = 2;
        for (const char* title : titles) {
            int x = 2;
            for (int size : kSizes) {
                painter.drawImage(QPoint(x, y), StatusIconImage::render(title, style, QSize(size, size), 1.0));
                x += size + 8;
            }
            y += 36;
        }
        painter.end();
        strip.save(QString::fromLocal8Bit(argv[1]));
    }
    return 0;
}
