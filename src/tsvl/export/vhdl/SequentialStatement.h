#pragma once

#include "tsvl/export/vhdl/BaseGrouping.h"

namespace tsvl::vhdl {

/// One statement of a combinatory process, as text.
struct SequentialStatement {
    std::vector<hlim::NodePort> inputs; ///< The ports that it reads by name.
    hlim::NodePort output;              ///< Empty if no other statement can read what it writes.
    std::string code;                   ///< Whole, indented lines.
    std::string comment;
    uint64_t sortIdx; ///< The id of its node.
};

/// The statement that computes `port`, a local signal or an output of `process`.
[[nodiscard]] SequentialStatement formatAssignment(const BaseGrouping& process, hlim::NodePort port, int depth);
[[nodiscard]] SequentialStatement formatPinAssignment(const BaseGrouping& process, const hlim::Node_Pin& pin,
                                                      int depth);
[[nodiscard]] SequentialStatement formatAssertion(const BaseGrouping& process, const hlim::Node_SignalTap& tap,
                                                  int depth);

/// Each statement after those whose outputs it reads; among those that may come next, the lowest `sortIdx` first.
[[nodiscard]] std::vector<const SequentialStatement*>
sortByDependency(const std::vector<SequentialStatement>& statements);

} // namespace tsvl::vhdl
