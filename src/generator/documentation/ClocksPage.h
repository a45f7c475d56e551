#pragma once

#include "tsvl/hlim/Clock.h"
#include "tsvl/reporting/Section.h"

namespace documentation {

/// `minResetCycles` is empty for a clock without reset.
void writeClocksPage(tsvl::reporting::Section& page, const tsvl::hlim::Clock& clock,
                     std::optional<size_t> minResetCycles);

} // namespace documentation
