/*
 * Writes the page about the core's clock and reset as HTML, choosing its sentences by whether
 * there is a reset and by the clock's register attributes.
 */
#include "generator/documentation/ClocksPage.h"

namespace documentation {

using namespace tsvl;

void writeClocksPage(reporting::Section& page, const hlim::Clock& clock, std::optional<size_t> minResetCycles) {
    page << "<p>The IP-Core is driven by a single clock and doesn't create any additional clocks internally.</p>\n";
    // The attributes below describe an explicit reset, so without one the page ends here, and the
    // count can be dereferenced afterwards.
    if (!minResetCycles) {
        page << "<p>In the current configuration, the core has no explicit reset. Instead, all registers are "
                "initialized on power-on through default values in VHDL.</p>\n";
        return;
    }

    page << "<p>The core is configured to have an explicit reset. It affects all registers and memories that are "
            "needed to bring the core to its initial state, or to return it there.</p>\n"
         << "The reset needs to be asserted for at least " << *minResetCycles
         << " cycles for the reset to complete but may be asserted longer.";

    const hlim::RegisterAttributes& registers = clock.getRegAttribs();
    // Both flags are needed: if only the registers were initialized, skipping the reset would
    // leave the memories without their initial contents, so the sentence is left out.
    if (registers.initializeRegs && registers.initializeMemory)
        page << "<br/>In addition, all required registers and memories are initialized on power-on through default "
                "values in VHDL so that performing the explicit reset may be skipped after power-on.";
    if (registers.resetActive == hlim::RegisterAttributes::Active::HIGH)
        page << "<br/>The reset is high-active, meaning it is considered asserted when '1'.";
    else
        page << "<br/>The reset is low-active, meaning it is considered asserted when '0'.";
}

} // namespace documentation
