#pragma once

#include <string>

#include "platform/Types.h"

namespace glucolamp {

enum class LineCap { Butt, Round };

// A drawing surface in view coordinates (top-left origin, y downwards). Nothing is clipped.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void fillRect(const Rect& r, const Color& c) = 0;
    virtual void fillRoundedRect(const Rect& r, double radiusX, double radiusY, const Color& c) = 0;
    virtual void fillOval(const Rect& r, const Color& c) = 0;
    virtual void strokeLine(Point from, Point to, const Color& c, double width, LineCap cap) = 0;
    // Draws a text with its top-left corner at the point.
    virtual void drawText(const std::string& text, Point topLeft, const TextStyle& style) = 0;
    virtual double textWidth(const std::string& text, const TextStyle& style) = 0;
};

}  // namespace glucolamp
