#pragma once

#include "tsvl/frontend/Signal.h"
#include "tsvl/hlim/coreNodes/Node_Arithmetic.h"
#include "tsvl/hlim/coreNodes/Node_Compare.h"
#include "tsvl/hlim/coreNodes/Node_Logic.h"
#include "tsvl/hlim/coreNodes/Node_Rewire.h"
#include "tsvl/state/BitVectorState.h"

#include <initializer_list>

/// The steps that operators are made of. Each adds one connected node to the current node group.
namespace tsvl {

[[nodiscard]] SignalReadPort makeSignalNode(hlim::NodePort driver);
[[nodiscard]] SignalReadPort makeConstantNode(sim::BitVectorState value,
                                              hlim::ConnectionType::Interpretation interpretation);

[[nodiscard]] SignalReadPort makeLogicNode(hlim::Node_Logic::Op op, hlim::NodePort lhs, hlim::NodePort rhs);
[[nodiscard]] SignalReadPort makeLogicNode(hlim::Node_Logic::Op op, const NormalizedWidthOperands& operands);
/// `op` must be NOT.
[[nodiscard]] SignalReadPort makeLogicNode(hlim::Node_Logic::Op op, hlim::NodePort operand);
[[nodiscard]] SignalReadPort makeLogicNode(hlim::Node_Logic::Op op, const ElementarySignal& operand);

[[nodiscard]] SignalReadPort makeArithmeticNode(hlim::Node_Arithmetic::Op op, const NormalizedWidthOperands& operands);
[[nodiscard]] SignalReadPort makeCompareNode(hlim::Node_Compare::Op op, const NormalizedWidthOperands& operands);

/// The caller still has to give it a recipe.
[[nodiscard]] hlim::Node_Rewire* makeRewireNode(std::initializer_list<hlim::NodePort> inputs);
/// Widens `value` by its policy; without one it passes through.
[[nodiscard]] hlim::Node_Rewire* makeWideningNode(const SignalReadPort& value, size_t width);

} // namespace tsvl
