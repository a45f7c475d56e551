/*
 * Keeps each thread's contexts as a stack linked through their parents: construction puts a
 * context on top, destruction brings its parent back, and signal handles reach the top one.
 */
#include "tsvl/simulation/SimulationContext.h"

#include "tsvl/utils/Exceptions.h"

#include <utility>

namespace tsvl::sim {

namespace {

thread_local SimulationContext* currentContext = nullptr;

} // namespace

// The parent is null for the outermost context.
SimulationContext::SimulationContext() : m_parentContext(std::exchange(currentContext, this)) {}

SimulationContext::~SimulationContext() {
    currentContext = m_parentContext;
}

SimulationContext* SimulationContext::current() {
    return currentContext;
}

SimulationContext& SimulationContext::require() {
    TSVL_DESIGN_CHECK(currentContext != nullptr, "Signal handles and waits need a running simulation or a design!");
    return *currentContext;
}

} // namespace tsvl::sim
