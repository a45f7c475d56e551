/*
 * Checks that a signal led through an area with certain names ends up in the target's global clock
 * buffer. buildBufferedPin() makes the circuit inside the current DesignScope, which therefore has
 * to exist first; after postprocess() the buffers are counted or the design is replayed on the
 * vendor models.
 */
#include "support/Errors.h"
#include "tsvl/frontend/Area.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/frontend/Pin.h"
#include "tsvl/frontend/tech/TargetTechnology.h"
#include "tsvl/scl/arch/FromConfig.h"
#include "tsvl/scl/support/VendorModels.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>

namespace tsvl::test {
namespace {

std::unique_ptr<TargetTechnology> target(const std::string& entries) {
    return scl::arch::technologyFromConfig(utils::YamlConfigTree::fromText('{' + entries + '}'));
}

/// Passes a pin through an area and inverts it behind that.
void buildBufferedPin(const char* areaName, const char* inputName, const char* outputName) {
    Bit signal = InputPin().setName("source");
    {
        const Area area(areaName, true);
        // Two names in a row mark where the signal enters the area and where it leaves it.
        signal.setName(inputName);
        signal.setName(outputName);
    }
    // The area has ended here, so the inverter lies behind the buffer.
    OutputPin(!signal).setName("sink");
}

constexpr const char* AREA = "scl_globalBuffer";
constexpr const char* SIGNAL = "globalBufferPlaceholder";

TEST(ClockBuffer, CarriesTheSignalOfItsArea) {
    for (const auto& [settings, primitive, input] :
         {std::tuple{"vendor: intel", "GLOBAL", "a_in => "},
          std::tuple{"vendor: intel, custom_composition: {GLOBAL: true}", "GLOBAL", "a_in => "},
          std::tuple{"vendor: xilinx", "BUFG", "I => "}}) {
        DesignScope design(target(settings));
        buildBufferedPin(AREA, SIGNAL, SIGNAL);
        design.postprocess();

        const GhdlReplay replay(design.getCircuit(), onVendorModels());
        EXPECT_EQ(countInstances(replay.designText(), primitive), 1) << settings;
        EXPECT_TRUE(replay.passes()) << settings;
        // Inverts the buffer's input in the exported text; the replay notices this if the signal
        // really runs through the buffer.
        replay.tamper(input, input + std::string("not "));
        EXPECT_TRUE(replay.catchesFault()) << settings;
    }
}

TEST(ClockBuffer, NeedsTheFeatureTheAreaAndItsSignals) {
    const auto countBuffers = [](const char* settings, const char* area, const char* input, const char* output) {
        DesignScope design(target(settings));
        buildBufferedPin(area, input, output);
        design.postprocess();
        return std::ranges::count_if(design.getCircuit().getNodes(),
                                     [](const auto& node) { return node->getTypeName() == "GLOBAL"; });
    };
    // No buffer is made without GLOBAL in the composition, with a differently written area name or
    // without the input name. An input without its output, however, is an error.
    EXPECT_EQ(countBuffers("vendor: intel, custom_composition: {M9K: true}", AREA, SIGNAL, SIGNAL), 0);
    EXPECT_EQ(countBuffers("vendor: intel", "scl_globalbuffer", SIGNAL, SIGNAL), 0);
    EXPECT_EQ(countBuffers("vendor: intel", AREA, "other", SIGNAL), 0);
    EXPECT_ERROR(utils::InternalError, "Missing output for global buffer!",
                 countBuffers("vendor: intel", AREA, SIGNAL, "other"));
}

} // namespace
} // namespace tsvl::test
