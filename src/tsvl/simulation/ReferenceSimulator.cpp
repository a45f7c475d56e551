/*
 * Drives a compiled program through simulated time with a queue of clock toggles, reset releases
 * and process resumptions. To advance, it commits the settled state of the old time, jumps to the
 * next event and runs rounds until nothing more is due at that time. A round applies the due
 * events, evaluates the logic once and then runs the processes. Values that these set on pins mark
 * the logic as stale, and it is settled before the next read or commit. Compilation must come
 * before power-on, and power-on before advancing.
 */
#include "tsvl/simulation/ReferenceSimulator.h"

#include "tsvl/hlim/Circuit.h"
#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/GraphTools.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/simulation/Program.h"
#include "tsvl/simulation/ResetValueCache.h"
#include "tsvl/simulation/RunTimeSimulationContext.h"
#include "tsvl/simulation/StaticEvaluation.h"
#include "tsvl/simulation/WaitClock.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace tsvl::sim {

using namespace hlim;

namespace {

bool assertedLevel(const Clock& clock) {
    return clock.getRegAttribs().resetActive == RegisterAttributes::Active::HIGH;
}

/// A pin's first toggle is an active edge only if all are.
bool startsHigh(const Clock& pinSource) {
    // A clock that triggers on rising edges starts high, so its first toggle falls and is
    // inactive. One that triggers on falling edges starts low and first rises. With both edges
    // active, the first toggle counts.
    return pinSource.getTriggerEvent() == Clock::TriggerEvent::RISING;
}

ClockRational halfPeriodOf(const Clock& clock) {
    return ClockRational(1, 2) / clock.getAbsoluteFrequency();
}

/// When a clock toggles for the `toggles`th time.
ClockRational toggleTime(const ClockRational& halfPeriod, uint64_t toggles) {
    return halfPeriod * toggles;
}

// The longer demand wins: 2 cycles at 100 MHz take 20 ns and outlast a minimum time of 15 ns. The
// result is zero only if neither asks for anything.
ClockRational resetDuration(const ClockRational& minResetTime, uint64_t minResetCycles,
                            const ClockRational& frequency) {
    return std::max(minResetTime, ClockRational(minResetCycles) / frequency);
}

/// For a clock that the program does not use: when its edge would come if it did.
ClockRational nextActiveEdge(const Clock& clock, const ClockRational& now) {
    // Take a rising-edge clock with a half period of 5 ns at 10 ns: two toggles are past, so the
    // next is the third. The clock starts high, so odd toggles fall, and the answer is the fourth
    // toggle at 20 ns. An edge at exactly `now` counts as past.
    const ClockRational halfPeriod = halfPeriodOf(clock);
    const uint64_t nextToggle = utils::wholeSteps(now, halfPeriod) + 1;
    const bool rises = startsHigh(*clock.getClockPinSource()) == (nextToggle % 2 == 0);
    return toggleTime(halfPeriod, clock.isActiveEdge(rises) ? nextToggle : nextToggle + 1);
}

// Turns an overflow of the exact arithmetic into a design error that names the clock and the
// figure. Callers rely on it not returning, as `checkHalfPeriodFits` has no value to give after
// its catch.
[[noreturn]] void refuseTime(const Clock& clock, std::string_view what, const utils::RationalOverflow& overflow,
                             std::string_view advice, std::string_view prefix = {}) {
    utils::throwDesignError(__FILE__, __LINE__, "timesFit",
                            std::string(prefix) + std::string(what) + " of the clock '" + clock.getName() +
                                "' would be " + overflow.figure() +
                                " s, which a simulation cannot count exactly in 64 bits. " + std::string(advice));
}

} // namespace

ClockRational ReferenceSimulator::checkHalfPeriodFits(const Clock& clock, std::string_view prefix) {
    try {
        return halfPeriodOf(clock);
    } catch (const utils::RationalOverflow& overflow) {
        refuseTime(clock, "Half a period", overflow, "Choose a lower frequency.", prefix);
    }
}

// Tries out the computations that a run would make and drops their results, so that an overflow
// shows up beforehand. It has to use the same helpers as the run, or the two could disagree about
// what fits.
void ReferenceSimulator::checkTimesFit(const Clock& clock, const ClockRational& runTime, std::string_view prefix) {
    const ClockRational halfPeriod = checkHalfPeriodFits(clock, prefix);
    try {
        (void)resetDuration(clock.getMinResetTime(), clock.getMinResetCycles(), clock.getAbsoluteFrequency());
        // A run computes the time of every toggle up to the first after its end. The numerator of a toggle's time
        // is at most its count times that of the half period, and exactly that where the count shares no factor with
        // the half period's denominator: so the largest comes at that last toggle or between it and the last such
        // count, a few toggles before.
        uint64_t toggles = utils::wholeSteps(runTime, halfPeriod);
        // Otherwise the increment below would wrap to 0 and the loop would check nothing.
        TSVL_CHECK(toggles < UINT64_MAX);
        // With a half period of 1/6 s and 11 toggles in the run, the count starts at 12, whose
        // time reduces to 2/1. Then 11 gives 11/6, which has the larger numerator, and as 11
        // shares no factor with 6 the search ends there. The time is computed before the test so
        // that this last count is checked too.
        for (++toggles; toggles != 0; --toggles) {
            (void)toggleTime(halfPeriod, toggles);
            if (std::gcd(toggles, halfPeriod.denominator()) == 1)
                break;
        }
    } catch (const utils::RationalOverflow& overflow) {
        refuseTime(clock, "A time of the simulation", overflow, "Choose a shorter clock period or fewer cycles.",
                   prefix);
    }
}

// The end of the run must itself be countable before its toggles can be: 10 cycles at 100 MHz end
// at 100 ns.
void ReferenceSimulator::checkCyclesFit(const Clock& clock, uint64_t cycles, std::string_view prefix) {
    ClockRational runTime;
    try {
        runTime = ClockRational(cycles) / clock.getAbsoluteFrequency();
    } catch (const utils::RationalOverflow& overflow) {
        refuseTime(clock, "The end of the simulation", overflow, "Choose a shorter clock period or fewer cycles.",
                   prefix);
    }
    checkTimesFit(clock, runTime, prefix);
}

ReferenceSimulator::ReferenceSimulator() : ReferenceSimulator(nullptr) {}

ReferenceSimulator::ReferenceSimulator(std::shared_ptr<ResetValueCache> resetValues)
    : m_resetValues(std::move(resetValues)), m_program(std::make_unique<Program>(m_callbackDispatcher)) {}

ReferenceSimulator::~ReferenceSimulator() = default;

// The processes are merely registered here; they start at power-on or when the reset is released.
void ReferenceSimulator::compileProgram(Circuit& circuit, const std::set<NodePort>& outputs,
                                        bool ignoreSimulationProcesses) {
    if (!ignoreSimulationProcesses)
        for (const SimProcessFactory& factory : circuit.getSimulationProcesses())
            addSimulationProcess(factory);
    compile(circuit, Subnet::allForSimulation(circuit, outputs, true));
}

// Compiles just the logic in front of the outputs, back to the registers, and registers no
// processes.
void ReferenceSimulator::compileStaticEvaluation(Circuit& circuit, const std::set<NodePort>& outputs) {
    compile(circuit, coneUpToRegisters(outputs));
}

void ReferenceSimulator::compile(Circuit& circuit, const Subnet& nodes) {
    // A cache given to the constructor can be shared between simulators. Without one it is made
    // here, as it needs the circuit. The program keeps a plain pointer to it, so `m_resetValues`
    // must hold it for as long as the program is used.
    if (!m_resetValues)
        m_resetValues = std::make_shared<ResetValueCache>(circuit);
    m_program->compileProgram(circuit, nodes, *m_resetValues);
    // Both vectors are indexed by the pin numbers of the program's clock pin allocation.
    m_clockState.resize(m_program->getClockPins().clockPins.size());
    m_resetState.resize(m_program->getClockPins().resetPins.size());
}

void ReferenceSimulator::powerOn() {
    // Handles from an earlier run must not be resumed once their processes are gone. So the queue
    // is emptied along with them, and `powerOnClocks` replaces the lists of processes that wait
    // for a clock.
    m_runningSimProcs.clear();
    m_nextEvents = {};
    m_simulationTime = 0;
    m_abortCalled = false;

    // The program comes first because it clears the state, and the resets then write their changes
    // into it.
    m_program->powerOn();
    powerOnClocks();
    const bool releasePending = powerOnResets();
    reevaluate();
    m_callbackDispatcher.onPowerOn();

    const auto& resetPins = m_program->getClockPins().resetPins;
    // A release starts the processes, so two resets that end at different times would start them
    // twice.
    if (resetPins.size() >= 2)
        utils::throwInternalError(__FILE__, __LINE__,
                                  "m_program.m_stateMapping.clockPinAllocation.resetPins.size() < 2",
                                  "For now, only one reset is supported!");
    // With a release pending, `runRound` starts the processes when it comes.
    if (!releasePending)
        startProcesses();
}

void ReferenceSimulator::powerOnClocks() {
    for (size_t pin = 0; pin < m_clockState.size(); ++pin) {
        const Clock& source = *m_program->getClockPins().clockPins[pin].source;
        // Assigning the whole struct also restarts the toggle count and drops the waiting
        // processes.
        m_clockState[pin] = {.high = startsHigh(source), .halfPeriod = halfPeriodOf(source)};
        scheduleNextToggle(pin);
    }
}

// Asserts each reset and queues its release. One with no duration is released at once, but still
// passes through both levels, so nodes and callbacks see the assertion too. Returns whether a
// release is queued.
bool ReferenceSimulator::powerOnResets() {
    bool releasePending = false;
    for (size_t pin = 0; pin < m_resetState.size(); ++pin) {
        const auto& reset = m_program->getClockPins().resetPins[pin];
        setReset(pin, assertedLevel(*reset.source));
        const ClockRational duration =
            resetDuration(reset.minResetTime, reset.minResetCycles, reset.source->getAbsoluteFrequency());
        if (duration.numerator() == 0) {
            setReset(pin, !m_resetState[pin]);
        } else {
            m_nextEvents.push({.kind = Event::Kind::RESET, .time = duration, .index = pin});
            releasePending = true;
        }
    }
    return releasePending;
}

void ReferenceSimulator::scheduleNextToggle(size_t pin) {
    ClockState& clock = m_clockState[pin];
    // The time is computed from the count of toggles since power-on: with a half period of 5 ns,
    // the third comes at 15 ns. A pin has one toggle in the queue at a time, and handling it
    // queues the next.
    m_nextEvents.push(
        {.kind = Event::Kind::CLOCK, .time = toggleTime(clock.halfPeriod, ++clock.toggles), .index = pin});
}

// Runs even if the flag is clear, because clock edges and reset changes alter the state without
// setting it.
void ReferenceSimulator::reevaluate() {
    m_program->evaluate();
    m_stateNeedsReevaluating = false;
}

void ReferenceSimulator::settle() {
    if (m_stateNeedsReevaluating)
        reevaluate();
}

// Settling first lets the taps and callbacks see the effect of pins that the processes set last.
void ReferenceSimulator::commitState() {
    settle();
    m_program->commit();
    m_callbackDispatcher.onCommitState();
}

void ReferenceSimulator::advanceEvent() {
    m_abortCalled = false;
    if (m_nextEvents.empty())
        return;

    // This must precede the change of time, as it closes the old moment.
    commitState();
    m_simulationTime = m_nextEvents.top().time;
    m_callbackDispatcher.onNewTick(m_simulationTime);
    // A process can wait for a duration of zero and so become due again at the same time, which
    // takes a further round.
    do
        runRound();
    while (!m_abortCalled && hasEventNow());
}

// Events exactly at the target still run: 10 ns from power-on with a half period of 5 ns covers
// the toggles at 5 ns and 10 ns. If no event is left before the target, the time simply moves
// there. An abort leaves it at the event where it happened.
void ReferenceSimulator::advance(const ClockRational& seconds) {
    const ClockRational target = m_simulationTime + seconds;
    while (!m_abortCalled && m_simulationTime < target) {
        if (m_nextEvents.empty() || target < m_nextEvents.top().time)
            m_simulationTime = target;
        else
            advanceEvent();
    }
}

bool ReferenceSimulator::hasEventNow() const {
    return !m_nextEvents.empty() && m_nextEvents.top().time == m_simulationTime;
}

// Applies the simultaneous events before it evaluates any logic. Registers on two clock pins that
// toggle together thus both take the inputs latched before the edge. The processes are collected
// meanwhile and run last, when the new values are visible.
void ReferenceSimulator::runRound() {
    m_dueProcesses.clear();
    bool resetReleased = false;
    while (hasEventNow()) {
        // Copied, since the pop destroys the entry and `toggleClock` pushes a new one.
        const Event event = m_nextEvents.top();
        m_nextEvents.pop();
        switch (event.kind) {
        case Event::Kind::CLOCK: toggleClock(event.index); break;
        case Event::Kind::RESET:
            // Power-on queues a reset event for a release only, so inverting the level is enough.
            setReset(event.index, !m_resetState[event.index]);
            resetReleased = true;
            break;
        case Event::Kind::RESUME: m_dueProcesses.push_back({event.process, event.index}); break;
        }
    }
    reevaluate();

    // No process has started, and so none is due, before the one release.
    if (resetReleased)
        startProcesses();
    else
        resumeDueProcesses();
}

void ReferenceSimulator::toggleClock(size_t pin) {
    ClockState& clock = m_clockState[pin];
    clock.high = !clock.high;
    m_program->advance(pin, clock.high);
    // Clocks that share a pin may trigger on different edges, so each suspension is tested against
    // its own clock. On a rising edge, a process that waits for a falling one stays in the list.
    // The predicate also hands the due ones over to the round.
    std::erase_if(clock.waiting, [&](const Suspension& suspension) {
        const bool isDue = suspension.clock->isActiveEdge(clock.high);
        if (isDue)
            m_dueProcesses.push_back(suspension);
        return isDue;
    });
    m_callbackDispatcher.onClock(m_program->getClockPins().clockPins[pin].source, clock.high);
    scheduleNextToggle(pin);
}

void ReferenceSimulator::setReset(size_t pin, bool high) {
    m_resetState[pin] = high;
    m_program->changeReset(pin, high);
    m_callbackDispatcher.onReset(m_program->getClockPins().resetPins[pin].source, high);
}

void ReferenceSimulator::startProcesses() {
    {
        const RunTimeSimulationContext context(this);
        // Each process runs up to its first wait before the next is created. The index remains
        // usable should a process add another, which is then started as well.
        for (size_t index = 0; index < m_simProcs.size(); ++index)
            m_runningSimProcs.emplace_back(m_simProcs[index]()).resume();
    }
    settle();
}

void ReferenceSimulator::resumeDueProcesses() {
    // Timers and clock waits draw their sequence from one counter, so processes resume in the
    // order in which they suspended: number 4 from a clock goes before number 7 from a timer.
    std::ranges::sort(m_dueProcesses, {}, &Suspension::sequence);
    {
        const RunTimeSimulationContext context(this);
        for (const Suspension& due : m_dueProcesses) {
            due.process.resume();
            // Returning without settling is no loss, as the flag stays set and the next read or
            // commit settles.
            if (m_abortCalled)
                return;
        }
    }
    settle();
}

void ReferenceSimulator::addSimulationProcess(SimProcessFactory factory) {
    m_simProcs.push_back(std::move(factory));
}

void ReferenceSimulator::resumeAt(const ClockRational& time, std::coroutine_handle<> handle) {
    // For a resumption, `index` carries the sequence number, where other events carry a pin.
    m_nextEvents.push({.kind = Event::Kind::RESUME, .time = time, .index = m_nextEventSequence++, .process = handle});
}

void ReferenceSimulator::simulationProcessSuspending(std::coroutine_handle<> handle, const WaitFor& wait) {
    TSVL_CHECK(handle);
    resumeAt(m_simulationTime + wait.getDuration(), handle);
}

void ReferenceSimulator::simulationProcessSuspending(std::coroutine_handle<>, const WaitUntil&) {
    TSVL_FAIL("Not implemented yet!");
}

// If the program has a pin for the clock, the process waits in that pin's list and is woken by the
// toggle itself. Otherwise nothing toggles, and the time of the edge is calculated. A process that
// waits again right at an edge gets the following one, because the list was searched before it
// resumed.
void ReferenceSimulator::simulationProcessSuspending(std::coroutine_handle<> handle, const WaitClock& wait) {
    TSVL_CHECK(handle);
    const Clock* clock = wait.getClock();
    TSVL_CHECK(clock != nullptr);
    if (const auto pin = m_program->findClockPin(clock))
        m_clockState[*pin].waiting.push_back({handle, m_nextEventSequence++, clock});
    else
        resumeAt(nextActiveEdge(*clock, m_simulationTime), handle);
}

// Setting several pins in a row costs one evaluation, which is put off until something needs the
// result.
void ReferenceSimulator::simProcSetInputPin(Node_Pin* pin, const BitVectorState& value) {
    m_program->setInputPin(*pin, value);
    m_stateNeedsReevaluating = true;
    m_callbackDispatcher.onSimProcOutputOverridden({pin, 0}, value);
}

void ReferenceSimulator::simProcReadOutput(NodePort output, BitVectorState& value) {
    readOutput(output, value);
    m_callbackDispatcher.onSimProcOutputRead(output, value);
}

// The cache keeps whatever the search returned, so repeated queries for an output do not search
// the graph again.
Node_Pin* ReferenceSimulator::findInputPin(NodePort output) {
    if (const auto known = m_inputPinCache.find(output); known != m_inputPinCache.end())
        return known->second;
    return m_inputPinCache.emplace(output, hlim::findInputPin(output)).first->second;
}

bool ReferenceSimulator::outputOptimizedAway(NodePort output) const {
    return m_program->getStateMapping().find(output.node) == nullptr;
}

BitVectorState ReferenceSimulator::getValueOfInternalState(const BaseNode* node, size_t index) {
    settle();
    return m_program->getInternalState(node, index);
}

BitVectorState ReferenceSimulator::getValueOfOutput(NodePort output) {
    BitVectorState value;
    readOutput(output, value);
    return value;
}

// Copies the view's whole words, so `value` must first be resized to hold as many. An output that
// was not compiled yields a width of 0.
void ReferenceSimulator::readOutput(NodePort output, BitVectorState& value) {
    settle();
    const ValueView view = getViewOfOutput(output);
    value.resize(view.width);
    std::ranges::copy(view.value, value.data(DefaultConfig::VALUE));
    std::ranges::copy(view.defined, value.data(DefaultConfig::DEFINED));
}

// Does not settle, so after a pin was set the view shows the old logic until the next evaluation.
ValueView ReferenceSimulator::getViewOfOutput(NodePort output) const {
    return m_program->viewOutput(output);
}

// A clock without a pin in the program is reported as low and undefined.
LineLevel ReferenceSimulator::getValueOfClock(const Clock* clock) const {
    const auto pin = m_program->findClockPin(clock);
    return {.value = pin && m_clockState[*pin].high, .defined = pin.has_value()};
}

LineLevel ReferenceSimulator::getValueOfReset(const Clock* clock) const {
    const auto pin = m_program->findResetPin(clock);
    return {.value = pin && m_resetState[*pin], .defined = pin.has_value()};
}

} // namespace tsvl::sim
