#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "platform/ChildProcess.h"

namespace glucolamp::fake {

// Answers each run with a script; records what was asked. Without a script, or cancelled
// before it starts, nothing starts.
class FakeChildProcess : public ChildProcess {
public:
    using Script = std::function<std::optional<std::string>(const ChildRun&)>;

    std::optional<std::string> run(const ChildRun& run) override {
        Script script;
        {
            std::lock_guard lock(mutex_);
            runs_.push_back(run);
            script = script_;
        }
        if (!script || (run.cancel && run.cancel->cancelled())) return std::nullopt;
        return script(run);
    }
    void setScript(Script script) {
        std::lock_guard lock(mutex_);
        script_ = std::move(script);
    }
    std::vector<ChildRun> runs() const {
        std::lock_guard lock(mutex_);
        return runs_;
    }

private:
    mutable std::mutex mutex_;
    Script script_;
    std::vector<ChildRun> runs_;
};

}  // namespace glucolamp::fake
