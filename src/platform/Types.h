#pragma once

#include <cstdint>
#include <string>

namespace glucolamp {

// A point in time: seconds since 1970-01-01 00:00 UTC, fractions allowed.
using Time = double;

// Lies far more than 180 s before any real time: "never", as in no good answer yet.
inline constexpr Time kNever = -62135596800.0;

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

// Screen and view coordinates grow rightwards and downwards (top-left origin).
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    // The minimum edges are inside, the maximum edges outside.
    bool contains(Point p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }
    bool operator==(const Rect&) const = default;
};

// A colour is a role (the front end maps it onto its palette, light or dark) or sRGB with alpha.
struct Color {
    enum class Name {
        None,            // plain sRGB
        Text,            // a normal reading's title, the chart's text
        SecondaryText,   // a stale title, the chart's labels and messages
        Low,             // a low reading's title
        High,            // a high reading's title
        GridLine,        // the chart's value grid
        SelectedButton,  // the chart's chosen range button
        Button,          // the chart's other range buttons
        TextOnPlate,     // the badge's text on a coloured plate
    };
    Name name = Name::None;
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static Color named(Name n, double alpha = 1) { return Color{n, 0, 0, 0, alpha}; }
    static Color srgb(double r, double g, double b, double a = 1) { return Color{Name::None, r, g, b, a}; }
    Color withAlpha(double a) const {
        Color c = *this;
        c.alpha = a;
        return c;
    }
    bool operator==(const Color&) const = default;
};

struct Font {
    enum class Family { System, MonospacedDigits };
    enum class Weight { Regular, Medium, Semibold, Bold };
    Family family = Family::System;
    double size = 13;
    Weight weight = Weight::Regular;
    bool operator==(const Font&) const = default;
};

struct TextStyle {
    Font font;
    Color color;
    bool operator==(const TextStyle&) const = default;
};

}  // namespace glucolamp
