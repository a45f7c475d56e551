/*
 * Adds the core's parameters and its operation and result codes to a VHDL package, each with a
 * comment for the user. The numbers come from `core`, where a value that the configuration lacks
 * is left out; the codes come from the two tables of descriptions, one constant for each entry.
 */
#include "generator/InterfaceConstants.h"

#include "generator/CodeDescriptions.h"
#include "tsvl/frontend/Literals.h"
#include "tsvl/utils/Text.h"

#include <span>
#include <sstream>

using namespace tsvl;

namespace {

// Numbers that are known for every core convert to a filled optional, so one helper serves these
// and the ones that may be absent.
void addNumbers(vhdl::InterfacePackageContent& package, const CoreParameters& core) {
    const auto add = [&](const char* name, std::optional<uint64_t> value, const char* comment) {
        // This tests whether there is a value, not whether it is zero: a width of 0 still becomes
        // a constant, while an absent one adds nothing.
        if (value)
            package.addNaturalConstant(name, *value, comment);
    };
    const vigil::Settings& settings = core.settings;

    add("MINIMUM_LATENCY", core.minimumLatency,
        "The number of pipeline stages of the anti replay core, which is also the minimum latency (can be more "
        "depending on external memory type)");
    add("MINIMUM_RESET_CYCLES", core.minResetCycles,
        "The minimum number of cycles that the reset needs to be asserted for the reset to complete.");
    add("SECOND_WORD_WIDTH", settings.memory_word_width.bits(),
        "Width (number of bits) of the data bus to the \"main storage\"");
    add("CONNECTION_ADDR_WIDTH", settings.connection_addr_width.bits(),
        "Number of bits of the connection indices (the maximal number of connections is a power of 2)");
    add("VIRTUAL_WINDOW_WIDTH", settings.virtual_window_width.bits(),
        "Number of bits for representing the virtual window size");
    add("SEQUENCE_NUMBER_WIDTH", settings.sequence_number_width.bits(), "Number of bits of the sequence numbers");
    add("PHYSICAL_WINDOW_SIZE", settings.windowSize(), "The total physical window size");
    add("PACKET_DATA_WIDTH", core.packetDataWidth, "Number of data bits of the packet stream");
    add("PACKET_EMPTY_WIDTH", core.packetEmptyWidth, "Number of bits in the 'empty' signal of the packet stream");
    add("OPCODE_WIDTH", vigil::OPCODE_WIDTH.bits(), "Number of bits of the opcode field");
    add("RESULT_WIDTH", vigil::RESULT_WIDTH.bits(), "Number of bits of the result field");
}

void addCodes(vhdl::InterfacePackageContent& package, std::span<const CodeDescription> codes) {
    for (const auto& [code, meaning] : codes) {
        // The constant's width is the size of the parsed literal, not OPCODE_WIDTH or
        // RESULT_WIDTH, so each literal has to spell out the full width of its field.
        const sim::BitVectorState value = parseBVec(code.literal);
        std::ostringstream digits;
        digits << value;
        package.addBVecConstant(std::string(code.name), utils::quoteVhdl(digits.view()), value.size(),
                                std::string(meaning));
    }
}

} // namespace

void addInterfaceConstants(vhdl::InterfacePackageContent& package, const CoreParameters& core) {
    addNumbers(package, core);
    addCodes(package, OPCODE_DESCRIPTIONS);
    addCodes(package, RESULT_DESCRIPTIONS);
}
