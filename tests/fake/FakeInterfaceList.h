/*
 * Returns whatever table the test last set, under a mutex so that reading and replacing may happen
 * on different threads.
 */
#pragma once

#include <mutex>

#include "platform/InterfaceList.h"

namespace glucolamp::fake {

class FakeInterfaceList : public InterfaceList {
public:
    std::optional<std::vector<InterfaceAddress>> addresses() override {
        std::lock_guard lock(mutex_);
        return table_;
    }
    void set(std::optional<std::vector<InterfaceAddress>> table) {
        std::lock_guard lock(mutex_);
        table_ = std::move(table);
    }

private:
    std::mutex mutex_;
    // Starts as an empty list, which is distinct from nullopt.
    std::optional<std::vector<InterfaceAddress>> table_ = std::vector<InterfaceAddress>{};
};

}  // namespace glucolamp::fake
