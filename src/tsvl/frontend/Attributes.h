#pragma once

#include "tsvl/frontend/BVec.h"
#include "tsvl/frontend/Bit.h"
#include "tsvl/hlim/Attributes.h"

/// Hints for the synthesis tool. They stay with the values that the signals have at the call.
namespace tsvl {

void attribute(ElementarySignal& signal, hlim::SignalAttributes attributes);

/// Constrains the timing paths from `start` to `end`.
void pathAttribute(const ElementarySignal& start, const ElementarySignal& end, hlim::PathAttributes attributes);

} // namespace tsvl
