#pragma once

#include <string>

#include "platform/Types.h"

namespace glucolamp {

// The item in the desktop's status area that shows the reading.
class StatusItem {
public:
    virtual ~StatusItem() = default;
    // The name under which the desktop may remember the item's place.
    virtual void setAutosaveName(const std::string& name) = 0;
    // 0: the user cannot remove the item.
    virtual void setBehavior(int behavior) = 0;
    // From now on a click on the item opens the status menu (rebuilt first).
    virtual void attachMenu() = 0;
    virtual void setTitle(const std::string& text, const TextStyle& style) = 0;
    virtual void setTooltip(const std::string& text) = 0;
    // Whether the desktop has a tray that shows the item; without one the badge must stay.
    virtual bool shown() const { return true; }
};

}  // namespace glucolamp
