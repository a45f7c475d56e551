#pragma once

#include "tsvl/hlim/NodePort.h"

#include <string_view>

namespace tsvl::hlim {

/// Connects an input whose value the node passes on unchanged. Output 0 takes the driver's type, which must not
/// change it once there are consumers.
void connectPassedOnInput(BaseNode& node, size_t inputPort, NodePort driver);

/// The same for a node that passes on either input 0 or input 1, which must be of one type.
void connectAlternativeInput(BaseNode& node, size_t inputPort, NodePort driver, std::string_view mismatchHint);

} // namespace tsvl::hlim
