#pragma once

#include <string>

namespace glucolamp {

class Browser {
public:
    virtual ~Browser() = default;
    // Opens an address in the user's browser; the outcome is not reported.
    virtual void open(const std::string& url) = 0;
};

}  // namespace glucolamp
