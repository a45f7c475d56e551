/*
 * Turns the core's settings, latency and reset length into text and appends them to the summary
 * table, one row per figure.
 */
#include "generator/documentation/KeyFigures.h"

#include "generator/documentation/Tables.h"
#include "tsvl/utils/BitManipulation.h"

namespace documentation {

namespace {

// A width of zero bits leaves nothing to vary, so a sentence takes the place of the range.
// Otherwise the upper end is the largest number the bits can hold: 4 bits give "1 - 15
// (inclusive)".
std::string virtualWindowRange(tsvl::BitWidth width) {
    if (width.bits() == 0)
        return "Always equal to the physical window size";
    return concat("1 - ", tsvl::utils::bitMask(width.bits()), " (inclusive)");
}

} // namespace

void addKeyFigures(tsvl::reporting::Table& summary, const CoreParameters& core) {
    const vigil::Settings& settings = core.settings;
    addConfigRow(summary, "Maximum number of connections", concat(settings.connection_addr_width.count()));
    addConfigRow(summary, "Number of bits in sequence number", concat(settings.sequence_number_width.bits()));
    addConfigRow(summary, "Virtual window size range", virtualWindowRange(settings.virtual_window_width));
    addConfigRow(summary, "Physical window size",
                 concat(settings.windowSize(), " (highest seen sequence number is part of window)"));
    addConfigRow(summary, "Pipelining amount (core latency)", concat(core.minimumLatency, " cycles"));
    // The count is dereferenced only if there is one; without it the row says that explicit reset
    // is disabled.
    addConfigRow(summary, "Minimum reset cycles",
                 core.minResetCycles ? concat(*core.minResetCycles, " cycles") : "Explicit reset disabled");
}

} // namespace documentation
