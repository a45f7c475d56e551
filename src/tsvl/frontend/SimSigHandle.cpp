/*
 * Gives simulation processes handles on circuit outputs, waits on clocks, and named time
 * annotations. Signals and output pins resolve to whatever drives them, and a missing driver is a
 * design error; input pins resolve to their own output, where a process can set a value. The
 * annotation functions need a simulator in the current simulation context, and the delayed ones
 * first shift its present time by clock periods.
 */
#include "tsvl/frontend/SimSigHandle.h"

#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/simulation/Simulator.h"
#include "tsvl/utils/Exceptions.h"

#include <cstdlib>

namespace tsvl {

namespace {

sim::SigHandle handleOnDriver(hlim::NodePort driver, std::string_view hintIfNone = {}) {
    TSVL_DESIGN_CHECK(driver.node != nullptr, hintIfNone);
    return sim::SigHandle(driver);
}

sim::SigHandle handleOnOutputPin(const hlim::Node_Pin* pin) {
    return handleOnDriver(pin->getDriver(0), "Can't read unbound output pin!");
}

sim::Simulator* runningSimulator() {
    sim::Simulator* sim = sim::SimulationContext::require().getSimulator();
    // The context may have no simulator to offer, so having a context is not enough.
    TSVL_DESIGN_CHECK(sim, "Can only annotate if running an actual simulation!");
    return sim;
}

hlim::ClockRational timeAfter(const Clock& clock, int cycles, std::string_view hintIfTooEarly) {
    const sim::Simulator* sim = runningSimulator();
    // The magnitude is taken in long long, so even the smallest int has one. At 100 MHz, 3 and -3
    // cycles both give a shift of 30 ns.
    const hlim::ClockRational shift =
        hlim::ClockRational(static_cast<uint64_t>(std::llabs(cycles))) / clock.getClk()->getAbsoluteFrequency();
    if (cycles > 0)
        return sim->getCurrentSimulationTime() + shift;
    // Tested before subtracting, and strictly: going back 30 ns from 30 ns is refused, while from
    // 40 ns it gives 10 ns.
    TSVL_DESIGN_CHECK(sim->getCurrentSimulationTime() > shift, hintIfTooEarly);
    return sim->getCurrentSimulationTime() - shift;
}

} // namespace

sim::SigHandle simu(const ElementarySignal& signal) {
    // An invalid signal becomes an empty port, which the check in handleOnDriver turns into a
    // design error.
    return handleOnDriver(signal.valid() ? signal.readPort() : SignalReadPort());
}

sim::SigHandle simu(const InputPin& pin) {
    return sim::SigHandle({pin.getNode(), 0});
}

sim::SigHandle simu(const InputPins& pins) {
    return sim::SigHandle({pins.getNode(), 0});
}

sim::SigHandle simu(const OutputPin& pin) {
    return handleOnOutputPin(pin.getNode());
}

sim::SigHandle simu(const OutputPins& pins) {
    return handleOnOutputPin(pins.getNode());
}

sim::SigHandle simu(hlim::NodePort output) {
    return sim::SigHandle(output);
}

sim::WaitClock onClk(const Clock& clock) {
    return sim::WaitClock(clock.getClk());
}

void simAnnotationStart(const std::string& id, const std::string& description) {
    sim::Simulator* simulator = runningSimulator();
    simulator->annotationStart(simulator->getCurrentSimulationTime(), id, description);
}

void simAnnotationEnd(const std::string& id) {
    sim::Simulator* simulator = runningSimulator();
    simulator->annotationEnd(simulator->getCurrentSimulationTime(), id);
}

void simAnnotationStartDelayed(const std::string& id, const std::string& description, const Clock& clock, int cycles) {
    runningSimulator()->annotationStart(
        timeAfter(clock, cycles, "Attempting to set annotation start to before simulation start!"), id, description);
}

void simAnnotationEndDelayed(const std::string& id, const Clock& clock, int cycles) {
    runningSimulator()->annotationEnd(
        timeAfter(clock, cycles, "Attempting to set annotation end to before simulation start!"), id);
}

} // namespace tsvl
