#pragma once

#include "generator/documentation/InterfaceSignals.h"
#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/reporting/Section.h"

namespace documentation {

/// Describes every memory of the post-processed design that the user has to attach, and adds its pins to `signals`.
void writeMemoryInterfacesPage(tsvl::reporting::Section& page, const tsvl::hlim::NodeGroup& root,
                               InterfaceSignals& signals);

} // namespace documentation
