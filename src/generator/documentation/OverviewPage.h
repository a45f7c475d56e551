#pragma once

#include "generator/InterfaceKind.h"
#include "generator/documentation/InterfaceSignals.h"
#include "tsvl/reporting/Section.h"

namespace documentation {

/// Writes the texts of the interface description, and enters its tables, still without rows, in `tables`. Returns the
/// empty figure for the block diagram.
tsvl::reporting::Figure& writeOverviewPage(tsvl::reporting::Section& page, InterfaceKind kind, TableMap& tables);

} // namespace documentation
