#pragma once

#include "tsvl/hlim/ClockRational.h"
#include "tsvl/simulation/SimulationContext.h"

#include <coroutine>
#include <functional>
#include <utility>

namespace tsvl::hlim {
class Clock;
}

namespace tsvl::sim {

/// Awaiting a `Wait` always suspends the process and leaves it to the current context to resume it.
template<class Wait>
class Awaitable {
public:
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const {
        SimulationContext::require().simulationProcessSuspending(handle, static_cast<const Wait&>(*this));
    }
    void await_resume() const noexcept {}
};

/// Ends at the clock's next active edge, once the circuit has settled after it.
class WaitClock : public Awaitable<WaitClock> {
public:
    explicit WaitClock(const hlim::Clock* clock) : m_clock(clock) {}

    [[nodiscard]] const hlim::Clock* getClock() const { return m_clock; }

private:
    const hlim::Clock* m_clock;
};

/// Ends after a number of seconds.
class WaitFor : public Awaitable<WaitFor> {
public:
    explicit WaitFor(const hlim::ClockRational& seconds) : m_duration(seconds) {}

    [[nodiscard]] const hlim::ClockRational& getDuration() const { return m_duration; }

private:
    hlim::ClockRational m_duration;
};

/// A wait for a condition. The reference simulator rejects it.
class WaitUntil : public Awaitable<WaitUntil> {
public:
    explicit WaitUntil(std::function<bool()> condition) : m_condition(std::move(condition)) {}

    [[nodiscard]] const std::function<bool()>& getCondition() const { return m_condition; }

private:
    std::function<bool()> m_condition;
};

} // namespace tsvl::sim
