#pragma once

#include "tsvl/hlim/ConnectionType.h"
#include "tsvl/hlim/NodeKind.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

/// What the drawings of DotExport have in common.
namespace tsvl::hlim::dot {

inline constexpr std::string_view REGISTER_COLOUR = "#a0a0ff";

/// Writes a file of one directed graph, whose statements come from `writeBody`.
void writeGraph(const std::filesystem::path& path, const std::function<void(std::ostream&)>& writeBody);

/// A node statement. Without a colour the shape is not filled.
void writeNode(std::ostream& out, size_t number, std::string_view label, std::string_view shape,
               std::string_view fillColour = {});

/// `text` as a DOT string that is drawn as it stands, line breaks included. Very long lines are wrapped.
[[nodiscard]] std::string quote(std::string_view text);

[[nodiscard]] std::string describe(const ConnectionType& type);

/// "F" and "B" for the directions in which the register may be retimed.
[[nodiscard]] std::string retimingLetters(const Node_Register& reg);

} // namespace tsvl::hlim::dot
