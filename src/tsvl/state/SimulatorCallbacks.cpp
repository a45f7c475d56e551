/*
 * Gives observers of a simulation run empty default hooks and passes each event on to a list of
 * them. An observer overrides just the hooks it needs. The dispatcher is itself an observer, so
 * whoever raises events needs a single object, and each of its hooks hands the base-class
 * counterpart to one shared loop. Observers run one after another within the call, so an exception
 * from one keeps the later ones from hearing of that event.
 */
#include "tsvl/state/SimulatorCallbacks.h"

namespace tsvl::sim {

void SimulatorCallbacks::onAnnotationStart(const utils::Rational&, const std::string&, const std::string&) {}
void SimulatorCallbacks::onAnnotationEnd(const utils::Rational&, const std::string&) {}
void SimulatorCallbacks::onPowerOn() {}
void SimulatorCallbacks::onCommitState() {}
void SimulatorCallbacks::onNewTick(const utils::Rational&) {}
void SimulatorCallbacks::onClock(const hlim::Clock*, bool) {}
void SimulatorCallbacks::onReset(const hlim::Clock*, bool) {}
void SimulatorCallbacks::onDebugMessage(const hlim::BaseNode*, std::string) {}
void SimulatorCallbacks::onWarning(const hlim::BaseNode*, std::string) {}
void SimulatorCallbacks::onAssert(const hlim::BaseNode*, std::string) {}
void SimulatorCallbacks::onSimProcOutputOverridden(const hlim::NodePort&, const BitVectorState&) {}
void SimulatorCallbacks::onSimProcOutputRead(const hlim::NodePort&, const BitVectorState&) {}

void CallbackDispatcher::onAnnotationStart(const utils::Rational& time, const std::string& id,
                                           const std::string& description) {
    // The pointer names the base-class hook, but calling a virtual member through it still reaches
    // the observer's override. With no observers the loop does nothing.
    dispatch(&SimulatorCallbacks::onAnnotationStart, time, id, description);
}

void CallbackDispatcher::onAnnotationEnd(const utils::Rational& time, const std::string& id) {
    dispatch(&SimulatorCallbacks::onAnnotationEnd, time, id);
}

void CallbackDispatcher::onPowerOn() {
    dispatch(&SimulatorCallbacks::onPowerOn);
}

void CallbackDispatcher::onCommitState() {
    dispatch(&SimulatorCallbacks::onCommitState);
}

void CallbackDispatcher::onNewTick(const utils::Rational& time) {
    dispatch(&SimulatorCallbacks::onNewTick, time);
}

void CallbackDispatcher::onClock(const hlim::Clock* clock, bool level) {
    dispatch(&SimulatorCallbacks::onClock, clock, level);
}

void CallbackDispatcher::onReset(const hlim::Clock* clock, bool level) {
    dispatch(&SimulatorCallbacks::onReset, clock, level);
}

void CallbackDispatcher::onDebugMessage(const hlim::BaseNode* source, std::string message) {
    // dispatch holds the text by const reference and the hook takes it by value, so each observer
    // gets its own copy and may move from it without affecting the next.
    dispatch(&SimulatorCallbacks::onDebugMessage, source, message);
}

void CallbackDispatcher::onWarning(const hlim::BaseNode* source, std::string message) {
    dispatch(&SimulatorCallbacks::onWarning, source, message);
}

void CallbackDispatcher::onAssert(const hlim::BaseNode* source, std::string message) {
    dispatch(&SimulatorCallbacks::onAssert, source, message);
}

void CallbackDispatcher::onSimProcOutputOverridden(const hlim::NodePort& output, const BitVectorState& value) {
    dispatch(&SimulatorCallbacks::onSimProcOutputOverridden, output, value);
}

void CallbackDispatcher::onSimProcOutputRead(const hlim::NodePort& output, const BitVectorState& value) {
    dispatch(&SimulatorCallbacks::onSimProcOutputRead, output, value);
}

} // namespace tsvl::sim
