/*
 * Turns the application's colours into Qt's: a colour without a name passes its components on, a
 * named one is looked up against the palette and then faded by its own alpha. Nothing is cached,
 * so a changed palette takes effect at the next call.
 */
#include "desktop/QtColors.h"

namespace glucolamp {

namespace {

QColor faded(QColor c, double alpha) {
    // Multiplies the alpha instead of replacing it, so fades combine: GridLine's 0.18 on opaque
    // text, with a colour alpha of 0.5, ends at 0.09.
    c.setAlphaF(static_cast<float>(c.alphaF() * alpha));
    return c;
}

QColor base(Color::Name name, const QPalette& palette) {
    const bool dark = isDarkPalette(palette);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    switch (name) {
        case Color::Name::None: break;
        case Color::Name::Text: return text;
        case Color::Name::SecondaryText: return faded(text, 0.55);
        case Color::Name::Low: return dark ? QColor(255, 105, 97) : QColor(217, 45, 32);
        case Color::Name::High: return dark ? QColor(255, 169, 77) : QColor(222, 110, 0);
        case Color::Name::GridLine: return faded(text, 0.18);
        case Color::Name::SelectedButton: return palette.color(QPalette::Active, QPalette::Highlight);
        case Color::Name::Button: return faded(text, 0.10);
        case Color::Name::TextOnPlate: return QColor(Qt::white);
    }
    // None ends here, though qtColor handles it before calling.
    return QColor(Qt::black);
}

}  // namespace

bool isDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
}

QColor qtColor(const Color& color, const QPalette& palette) {
    if (color.name == Color::Name::None)
        return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                                static_cast<float>(color.blue), static_cast<float>(color.alpha));
    return faded(base(color.name, palette), color.alpha);
}

}  // namespace glucolamp
