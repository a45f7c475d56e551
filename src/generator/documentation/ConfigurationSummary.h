#pragma once

#include "tsvl/frontend/DesignScope.h"
#include "tsvl/reporting/Section.h"

#include <string_view>

namespace documentation {

/// Fills the main page's section with what holds for any design: its tool, technology, clock and the settings that its
/// instances read. Returns the summary table at the top, which is left empty for the design's key figures.
tsvl::reporting::Table& writeConfigurationSummary(tsvl::reporting::Section& section, std::string_view synthesisTool,
                                                  const tsvl::DesignScope& design);

} // namespace documentation
