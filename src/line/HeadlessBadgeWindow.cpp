#include "line/HeadlessBadgeWindow.h"

namespace glucolamp {

void HeadlessBadgeWindow::create(const BadgeWindowStyle& style) {
    frame_ = Rect{0, 0, style.initialSize.width, style.initialSize.height};
    fontSize_ = style.labelFont.size;
}

double HeadlessBadgeWindow::labelWidth() const {
    // Code points (not bytes) at about the width of a monospaced digit.
    double characters = 0;
    for (unsigned char c : label_)
        if ((c & 0xC0) != 0x80) ++characters;
    return characters * fontSize_ * 0.6;
}

}  // namespace glucolamp
