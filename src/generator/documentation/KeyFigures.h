#pragma once

#include "generator/CoreParameters.h"
#include "tsvl/reporting/Table.h"

namespace documentation {

/// The rows of the summary at the top of the configuration options.
void addKeyFigures(tsvl::reporting::Table& summary, const CoreParameters& core);

} // namespace documentation
