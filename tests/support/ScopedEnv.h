#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace glucolamp::test {

// Sets or unsets one environment variable for a scope; its old value (or its absence) comes
// back when the scope ends, whatever the test set in between.
class ScopedEnv {
public:
    // Leaves the variable as it is until set() is called.
    explicit ScopedEnv(const char* name) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
    }
    ScopedEnv(const char* name, const std::optional<std::string>& value) : ScopedEnv(name) { set(value); }
    ~ScopedEnv() { set(saved_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    const std::optional<std::string>& saved() const { return saved_; }

private:
    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace glucolamp::test
