#pragma once

#include "tsvl/frontend/Clock.h"
#include "tsvl/frontend/Pin.h"
#include "tsvl/simulation/SigHandle.h"
#include "tsvl/simulation/WaitClock.h"
#include "tsvl/state/SimulationProcess.h"

#include <string>

/// What simulation processes call: `simu(input) = 3; co_await onClk(clock); check(simu(output));`
namespace tsvl {

/// A handle on the output that drives the signal now, so take it after post-processing, inside the process. It can be
/// assigned to only if the signal comes straight from an input pin.
[[nodiscard]] sim::SigHandle simu(const ElementarySignal& signal);
[[nodiscard]] sim::SigHandle simu(const InputPin& pin);
[[nodiscard]] sim::SigHandle simu(const InputPins& pins);
[[nodiscard]] sim::SigHandle simu(const OutputPin& pin);
[[nodiscard]] sim::SigHandle simu(const OutputPins& pins);
[[nodiscard]] sim::SigHandle simu(hlim::NodePort output);

/// Awaits the clock's next active edge.
[[nodiscard]] sim::WaitClock onClk(const Clock& clock);

/// Mark a named range of time for the simulator's observers; `id` ties an end to its start. Only processes can do so.
void simAnnotationStart(const std::string& id, const std::string& description);
void simAnnotationEnd(const std::string& id);
/// The same, `cycles` periods from now. Going back must end after time 0.
void simAnnotationStartDelayed(const std::string& id, const std::string& description, const Clock& clock, int cycles);
void simAnnotationEndDelayed(const std::string& id, const Clock& clock, int cycles);

} // namespace tsvl
