/*
 * Steps a simulated circuit by hand: `start` adds the bench's callbacks and its counting process,
 * then advances events until that process first runs, and `tick` advances events until enough
 * further edges are counted. Both share `m_cycle`, which stays empty until the process has begun.
 */
#include "tsvl/frontend/support/TestBench.h"

#include "tsvl/frontend/Literals.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/simulation/WaitClock.h"

namespace tsvl::test {

namespace {

ClockConfig withFrequency(ClockConfig config) {
    config.m_absoluteFrequency = config.m_absoluteFrequency.value_or(100'000'000);
    return config;
}

} // namespace

TestBench::TestBench(ClockConfig config) : clock(withFrequency(std::move(config))), m_clockScope(clock) {}

void TestBench::start() {
    // A set count tells of an earlier start, so that simulator is replaced. On the first call the
    // one built with the bench stays, with the processes a test has added to it.
    if (m_cycle)
        m_simulator.emplace();
    m_cycle.reset();
    assertions.clear();

    m_simulator->addCallbacks(this);
    m_simulator->addSimulationProcess([this] { return countCycles(); });
    m_simulator->compileProgram(design.getCircuit());
    m_simulator->powerOn();
    while (!m_cycle)
        m_simulator->advanceEvent();
}

void TestBench::tick(size_t cycles) {
    // Before `start` the count is empty and `value()` throws.
    const size_t target = m_cycle.value() + cycles;
    m_simulator->reevaluate();
    while (*m_cycle < target)
        m_simulator->advanceEvent();
}

void TestBench::onAssert(const hlim::BaseNode*, std::string message) {
    assertions.push_back(std::move(message));
}

SimProcess TestBench::countCycles() {
    // Setting the count to 0 ends the loop in `start`; each clock wait that returns adds one.
    for (m_cycle = 0;; ++*m_cycle)
        co_await sim::WaitClock(clock.getClk());
}

void TestBench::drive(hlim::Node_Pin* pin, uint64_t value) {
    drive(pin, parseBVec(value, BitWidth(pin->getConnectionType().width)));
}

void TestBench::drive(hlim::Node_Pin* pin, const sim::BitVectorState& value) {
    m_simulator->simProcSetInputPin(pin, value);
}

sim::BitVectorState TestBench::read(const hlim::Node_Pin* pin) {
    sim::BitVectorState value;
    m_simulator->simProcReadOutput(pin->getDriver(0), value);
    TSVL_CHECK(value.size() == pin->getConnectionType().width, "The simulation does not hold what the pin shows.");
    return value;
}

std::optional<uint64_t> TestBench::toNumber(const sim::BitVectorState& state) {
    if (!sim::allDefined(state))
        return std::nullopt;
    return state.extract(sim::DefaultConfig::VALUE, 0, state.size());
}

} // namespace tsvl::test
