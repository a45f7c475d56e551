#pragma once

#include "tsvl/hlim/ClockRational.h"

#include <coroutine>
#include <cstdint>
#include <queue>
#include <vector>

namespace tsvl::sim {

struct Event {
    enum class Kind { CLOCK, RESET, RESUME };

    Kind kind;
    hlim::ClockRational time;
    /// The index of the clock or reset pin that toggles; for RESUME, the number of the suspension.
    uint64_t index = 0;
    std::coroutine_handle<> process = nullptr;

    /// Later in time, then in kind, then in index.
    bool operator>(const Event& other) const {
        if (const auto order = time <=> other.time; order != 0)
            return order > 0;
        return kind != other.kind ? kind > other.kind : index > other.index;
    }
};

using EventQueue = std::priority_queue<Event, std::vector<Event>, std::greater<>>;

} // namespace tsvl::sim
