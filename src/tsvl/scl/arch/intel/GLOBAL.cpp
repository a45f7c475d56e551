/*
 * Describes the GLOBAL primitive, with one input and one output, and lets its pattern create the
 * node that the shared clock buffer code works with.
 */
#include "tsvl/scl/arch/intel/GLOBAL.h"

#include "tsvl/frontend/DesignScope.h"

namespace tsvl::scl::arch::intel {

namespace {

constexpr PrimitivePort INPUTS[] = {{"a_in"}};
constexpr PrimitivePort OUTPUTS[] = {{"a_out"}};
constexpr PrimitiveDesc DESC{"GLOBAL", "GLOBAL", "altera", "altera_primitives_components", INPUTS, OUTPUTS};

} // namespace

GLOBAL::GLOBAL() : ClockBuffer(DESC) {}

// The node is created in the current design scope; the pattern only hands out the pointer.
ClockBuffer* GLOBALPattern::createBuffer() const {
    return DesignScope::createNode<GLOBAL>();
}

} // namespace tsvl::scl::arch::intel
