#pragma once

#include <QString>
#include <string>

namespace glucolamp {

// A plain text as Qt's tooltips show it literally: on one line (each of its lines on one) where
// it fits on the screen, else wrapped.
QString literalToolTip(const std::string& text);

}  // namespace glucolamp
