#pragma once

#include "platform/Desktop.h"

namespace glucolamp {

// Quitting ends Qt's event loop (QApplication::exec returns) once the current event has been
// handled; main then returns.
class QtApplication : public Application {
public:
    void quit() override;
};

}  // namespace glucolamp
