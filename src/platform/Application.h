#pragma once

namespace glucolamp {

// The process's event loop as the quit command sees it.
class Application {
public:
    virtual ~Application() = default;
    virtual void quit() = 0;
};

}  // namespace glucolamp
