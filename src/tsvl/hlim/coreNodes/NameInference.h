#pragma once

#include <string>
#include <string_view>

namespace tsvl::hlim {

class BaseNode;

/// The name of the node that directly drives the input; empty when there is none.
[[nodiscard]] std::string getDriverName(const BaseNode& node, size_t inputPort);

/// The names of the drivers of inputs 0 and 1 around `infix`; empty unless both have one.
[[nodiscard]] std::string joinOperandNames(const BaseNode& node, std::string_view infix);

/// Counts along a chain: with the suffix "_mux", "x" gives "x_mux1" and "x_mux9" gives "x_mux10". The empty name stays
/// empty.
[[nodiscard]] std::string withNextNumberedSuffix(std::string_view name, std::string_view suffix);

} // namespace tsvl::hlim
