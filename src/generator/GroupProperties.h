#pragma once

#include "tsvl/hlim/NodeGroup.h"

#include <cstdint>
#include <string>
#include <string_view>

/// What the export and the documentation read from the node groups of the finished design.

/// The group at a path of instance names below `parent`, such as "active0/scl_memory0". It must exist.
[[nodiscard]] const tsvl::hlim::NodeGroup& groupAt(const tsvl::hlim::NodeGroup& parent, std::string_view path);

/// A property that the group must have.
[[nodiscard]] uint64_t numberOf(const tsvl::hlim::NodeGroup& group, std::string_view property);
[[nodiscard]] std::string textOf(const tsvl::hlim::NodeGroup& group, std::string_view property);
