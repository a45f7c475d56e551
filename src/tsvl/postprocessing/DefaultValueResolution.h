#pragma once

#include "tsvl/hlim/Subnet.h"

namespace tsvl::hlim {

/// Bypasses each Node_Default of the subnet, oldest first: to its default value if its signal input depends
/// combinationally on the node itself, and to that signal otherwise.
void defaultValueResolution(Circuit& circuit, Subnet& subnet);

} // namespace tsvl::hlim
