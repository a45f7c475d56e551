/*
 * Writes the part of the main page that shows the configuration behind a generated core. An empty
 * summary table is added first and handed back to the caller at the end; between the two come the
 * tables for the tool, the target technology and the clock, and then the settings as YAML. The
 * values are read from the design scope, except for the synthesis tool's name, which the caller
 * passes in.
 */
#include "generator/documentation/ConfigurationSummary.h"

#include "generator/documentation/Tables.h"
#include "tsvl/hlim/Clock.h"
#include "tsvl/reporting/Html.h"
#include "tsvl/scl/arch/general/FPGADevice.h"
#include "tsvl/utils/Exceptions.h"

namespace documentation {

using namespace tsvl;
using namespace tsvl::reporting;

namespace {

/// To the whole hertz, without trailing zeros.
std::string inMegahertz(hlim::ClockRational frequency) {
    constexpr uint64_t MEGA = 1'000'000;
    // Integer division drops what is below one hertz: 100000000/3 becomes 33333333.
    const uint64_t hertz = frequency.numerator() / frequency.denominator();
    // Adding MEGA puts a 1 before the six decimals, and substr cuts it off again, which keeps
    // leading zeros. For 100050000 Hz the remainder 50000 gives "1050000" and then "050000".
    std::string decimals = std::to_string(MEGA + hertz % MEGA).substr(1);
    // "250000" becomes "25", so 156250000 Hz reads "156.25 MHz". If all six digits are zeros,
    // find_last_not_of returns npos, adding 1 wraps it to 0, and the whole string is erased;
    // 125000000 Hz then reads "125 MHz", without a point.
    decimals.erase(decimals.find_last_not_of('0') + 1);
    return concat(hertz / MEGA, decimals.empty() ? "" : ".", decimals, " MHz");
}

void addSynthesisToolTable(Section& section, std::string_view synthesisTool) {
    Table& table = addParameterTable(
        section, {"Synthesis Tool Parameters", "tbl:params_synthTool", "Chosen synthesis tool configuration"});
    addConfigRow(table, "Synthesis tool", synthesisTool);
}

void addTargetTechnologyTable(Section& section, const scl::arch::FPGADevice& device) {
    Table& table = addParameterTable(
        section, {"Target Technology Parameters", "tbl:params_target_tech", "Chosen target technology configuration"});
    addConfigRow(table, "Vendor", device.getVendor());
    addConfigRow(table, "Family", device.getFamily());
    addConfigRow(table, "Device", device.getDevice());
    // One row for each kind of embedded memory that the device lists; an empty list adds none.
    for (const auto& memory : device.getEmbeddedMemoryList().getMemories())
        addConfigRow(table, "Has " + memory->getDesc().memoryName, "yes");
}

void addClockTable(Section& section, const hlim::Clock& clock) {
    const hlim::RegisterAttributes& registers = clock.getRegAttribs();
    Table& table = addParameterTable(section, {"Clock parameters", "tbl:params_clk", "Chosen clock configuration"});
    addConfigRow(table, "clock name", clock.getName());
    addConfigRow(table, "clock reset", clock.getResetName());
    addConfigRow(table, "frequency", inMegahertz(clock.getAbsoluteFrequency()));
    addConfigRow(table, "trigger event", utils::enumName(clock.getTriggerEvent()));
    addConfigRow(table, "reset type", utils::enumName(registers.resetType));
    addConfigRow(table, "memory reset type", utils::enumName(registers.memoryResetType));
    addConfigRow(table, "reset active", utils::enumName(registers.resetActive));
    addConfigRow(table, "initialize registers", registers.initializeRegs ? "yes" : "no");
    addConfigRow(table, "initialize memory", registers.initializeMemory ? "yes" : "no");
}

// The YAML is escaped because it may contain characters that HTML would take for markup, and
// stands in a pre element to keep the line breaks and indentation that give it its meaning.
void addInstanceSettings(Section& section, const DesignScope& design) {
    section << "<p>The following lists the configuration options of the core itself in yaml form. Missing values are "
               "filled in with the used defaults.</p>"
            << R"(<div style="overflow:auto;border:1px solid gray;background: rgb(240, 240, 240);margin:10px;)"
            << R"(padding:10px;max-height: 250px;"><pre><code class="yaml">)"
            << escapeHtml(concat(design.instanceProperties(/*settingsOnly=*/true))) << "</code></pre></div>";
}

} // namespace

Table& writeConfigurationSummary(Section& section, std::string_view synthesisTool, const DesignScope& design) {
    const auto& clocks = design.getCircuit().getClocks();
    // Guards the call of front() below.
    TSVL_CHECK(!clocks.empty());

    section << "<p>This section lists all configuration options that may have an influence on the generated core.</p>";
    // Created first so that it stands at the top. The reference is returned only after more tables
    // were added to the same section, so it relies on the section keeping its tables in place.
    Table& summary = addParameterTable(
        section, {"Configuration Options Summary", "tbl:configOpts",
                  "Selection of the most important configuration options and inferred parameters at a glance."});
    addSynthesisToolTable(section, synthesisTool);
    // The cast gives null for a technology that is not an FPGA device, and the table is then left
    // out.
    if (const auto* device = dynamic_cast<const scl::arch::FPGADevice*>(&design.getTargetTechnology()))
        addTargetTechnologyTable(section, *device);
    // Only the first clock is shown, even if the circuit has more.
    addClockTable(section, *clocks.front());
    addInstanceSettings(section, design);
    return summary;
}

} // namespace documentation
