#pragma once

#include <string>

#include "platform/Types.h"

namespace glucolamp {

// The item in the desktop's status area that shows the reading.
class StatusItem {
public:
    virtual ~StatusItem() = default;
    // From now on a click on the item opens the status menu (rebuilt first).
    virtual void openMenuOnClick() = 0;
    virtual void setTitle(const std::string& text, const TextStyle& style) = 0;
    virtual void setTooltip(const std::string& text) = 0;
    // Whether the desktop has a tray that shows the item; without one the badge must stay.
    virtual bool shown() const { return true; }
};

}  // namespace glucolamp
