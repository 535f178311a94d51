#pragma once

#include "platform/StatusArea.h"

namespace glucolamp {

// The status line has no menu: rebuilds are accepted and forgotten, nothing pops up. Its one
// command, the immediate poll, is reached with SIGUSR1 instead.
class NullMenu : public Menu {
public:
    void removeAll() override {}
    void append(const MenuItem&) override {}
    void popUpBeside(const Rect&) override {}
};

}  // namespace glucolamp
