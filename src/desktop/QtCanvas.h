#pragma once

#include <QPainter>
#include <QPalette>

#include "platform/Canvas.h"

namespace glucolamp {

// The canvas over a QPainter, antialiased. Named colours resolve against the given palette
// (see QtColors.h), fonts as QtFonts.h describes. Texts are drawn with their top-left corner
// at the point: the baseline lies one ascent below it. Texts are plain (no markup, no
// mnemonics). Nothing is clipped, as the interface asks.
class QtCanvas : public Canvas {
public:
    QtCanvas(QPainter& painter, QPalette palette);

    void fillRect(const Rect& r, const Color& c) override;
    void fillRoundedRect(const Rect& r, double radiusX, double radiusY, const Color& c) override;
    void fillOval(const Rect& r, const Color& c) override;
    void strokeLine(Point from, Point to, const Color& c, double width, LineCap cap) override;
    void drawText(const std::string& text, Point topLeft, const TextStyle& style) override;
    double textWidth(const std::string& text, const TextStyle& style) override;

private:
    void fillPath(const Color& c);
    QPainter& painter_;
    QPalette palette_;
};

}  // namespace glucolamp
