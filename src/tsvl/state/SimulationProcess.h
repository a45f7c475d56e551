#pragma once

#include <coroutine>
#include <functional>
#include <utility>

namespace tsvl {

/// The return type of a coroutine that runs inside the simulator, and the owner of its frame. Nothing of the body
/// runs before the first `resume`. An exception ends the process and reaches whoever resumed it.
class SimProcess {
public:
    struct promise_type {
        SimProcess get_return_object() { return SimProcess(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { throw; }
    };

    explicit SimProcess(std::coroutine_handle<> handle) : m_handle(handle) {}
    SimProcess(SimProcess&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}

    ~SimProcess() {
        if (m_handle)
            m_handle.destroy();
    }

    [[nodiscard]] bool done() const { return !m_handle || m_handle.done(); }

    /// Runs the process up to its next wait, unless it has finished.
    void resume() {
        if (!done())
            m_handle.resume();
    }

private:
    std::coroutine_handle<> m_handle;
};

/// Makes a fresh coroutine for each start of the simulation. The captures of a lambda live in the factory, not in the
/// frame, so a factory must neither move nor end while its process runs.
using SimProcessFactory = std::function<SimProcess()>;

} // namespace tsvl
