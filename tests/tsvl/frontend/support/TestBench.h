#pragma once

#include "tsvl/frontend/Clock.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/frontend/Pin.h"
#include "tsvl/simulation/ReferenceSimulator.h"
#include "tsvl/state/support/StateText.h"

#include <optional>
#include <string>
#include <vector>

namespace tsvl::test {

/// A design on one clock, and a simulation of it that a test steps by hand. Declare it before any signal.
///
///     TestBench bench;
///     const InputPins in(8_b);
///     const OutputPins out(reg(in, 0));
///     bench.design.postprocess(); // optional
///     bench.start();
///     bench.set(in, 5);
///     bench.tick();
///     EXPECT_EQ(bench.get(out), 5);
class TestBench : private sim::SimulatorCallbacks {
public:
    /// A configuration without a frequency runs at 100 MHz.
    explicit TestBench(ClockConfig config = {});

    /// Compiles the circuit as it is now and runs it until the reset is released. Further processes and observers are
    /// added to `simulator()` before. Calling it again starts a new simulator, which has none of them.
    void start();
    /// Runs until the circuit has settled after that many active clock edges.
    void tick(size_t cycles = 1);

    template<class Pin, class Value>
    void set(const PinHandle<Pin>& pin, const Value& value) {
        drive(pin.getNode(), value);
    }

    /// What an output pin shows: as a number, or nothing if a bit is undefined; as '0', '1' and 'X', top bit first.
    template<class Pin>
    [[nodiscard]] std::optional<uint64_t> get(const PinHandle<Pin>& pin) {
        return toNumber(read(pin.getNode()));
    }
    template<class Pin>
    [[nodiscard]] std::string getBits(const PinHandle<Pin>& pin) {
        return stateToText(read(pin.getNode()));
    }

    [[nodiscard]] sim::ReferenceSimulator& simulator() { return *m_simulator; }

    DesignScope design;
    const Clock clock;
    /// The messages of the assertion taps that fired since `start`.
    std::vector<std::string> assertions;

private:
    void onAssert(const hlim::BaseNode* source, std::string message) override;
    SimProcess countCycles();

    void drive(hlim::Node_Pin* pin, uint64_t value);
    void drive(hlim::Node_Pin* pin, const sim::BitVectorState& value);
    [[nodiscard]] sim::BitVectorState read(const hlim::Node_Pin* pin);
    [[nodiscard]] static std::optional<uint64_t> toNumber(const sim::BitVectorState& state);

    ClockScope m_clockScope;
    std::optional<sim::ReferenceSimulator> m_simulator{std::in_place};
    /// Empty until the reset is released.
    std::optional<size_t> m_cycle;
};

} // namespace tsvl::test
