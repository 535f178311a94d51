/*
 * Turns drawing calls into a list of records in call order, so a test can check what was drawn
 * without looking at pixels. One record type serves every shape, and the fields a shape does not
 * use keep their defaults. Text is measured by a formula, so results do not depend on installed
 * fonts.
 */
#pragma once

#include <vector>

#include "platform/Canvas.h"

namespace glucolamp::fake {

// Records every operation. Text metrics are fixed-width: 0.6 × the font size per code point.
class FakeCanvas : public Canvas {
public:
    struct Op {
        enum class Kind { FillRect, FillRoundedRect, FillOval, StrokeLine, Text };
        Kind kind = Kind::FillRect;
        Rect rect;    // fills
        Point from;   // line start, text position
        Point to;     // line end
        Color color;  // fills and lines
        // The stroke width of a line; the width of a filled shape is in rect.
        double width = 0;
        LineCap cap = LineCap::Butt;
        std::string text;
        TextStyle style;
        // Set for rounded rectangles and left at 0 for the other kinds.
        double radiusX = 0;
        double radiusY = 0;
    };

    void fillRect(const Rect& r, const Color& c) override { ops.push_back(fill(Op::Kind::FillRect, r, c)); }
    void fillRoundedRect(const Rect& r, double rx, double ry, const Color& c) override {
        Op op = fill(Op::Kind::FillRoundedRect, r, c);
        op.radiusX = rx;
        op.radiusY = ry;
        ops.push_back(op);
    }
    void fillOval(const Rect& r, const Color& c) override { ops.push_back(fill(Op::Kind::FillOval, r, c)); }
    void strokeLine(Point from, Point to, const Color& c, double width, LineCap cap) override {
        Op op;
        op.kind = Op::Kind::StrokeLine;
        op.from = from;
        op.to = to;
        op.color = c;
        op.width = width;
        op.cap = cap;
        ops.push_back(op);
    }
    void drawText(const std::string& text, Point topLeft, const TextStyle& style) override {
        Op op;
        op.kind = Op::Kind::Text;
        op.from = topLeft;
        op.text = text;
        op.style = style;
        ops.push_back(op);
    }
    double textWidth(const std::string& text, const TextStyle& style) override {
        return widthOf(text, style.font.size);
    }

    // Static so that FakeBadgeWindow can measure its label without a canvas. UTF-8 continuation
    // bytes (10xxxxxx) are skipped, so a two-byte letter counts once. "5,4" at size 10 is 3 × 0.6
    // × 10 = 18 wide.
    static double widthOf(const std::string& text, double fontSize) {
        double codepoints = 0;
        for (unsigned char c : text)
            if ((c & 0xC0) != 0x80) ++codepoints;
        return codepoints * 0.6 * fontSize;
    }

    // Returns copies in drawing order, which stay valid when more is drawn.
    std::vector<Op> of(Op::Kind kind) const {
        std::vector<Op> out;
        for (const auto& op : ops)
            if (op.kind == kind) out.push_back(op);
        return out;
    }

    std::vector<Op> ops;

private:
    static Op fill(Op::Kind kind, const Rect& r, const Color& c) {
        Op op;
        op.kind = kind;
        op.rect = r;
        op.color = c;
        return op;
    }
};

}  // namespace glucolamp::fake
