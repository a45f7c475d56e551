/*
 * Checks the answers of the default capabilities at the edges of their ranges, and the way a
 * technology is attached to a design. The first two tests ask the memory and FIFO handlers for
 * choices and compare the result or the error. The last installs a technology whose one pattern
 * only writes down what it is offered, so that the order of the groups can be compared after
 * postprocessing.
 */
#include "support/Errors.h"
#include "tsvl/frontend/Area.h"
#include "tsvl/frontend/Bit.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/frontend/tech/TargetTechnology.h"
#include "tsvl/frontend/tech/TechnologyMappingPattern.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl::test {
namespace {

using enum Preference;
using utils::DesignError;
using utils::InternalError;

TEST(DefaultTechnology, GivesOnlyShallowMemoriesNoReadLatency) {
    const DesignScope design;
    const auto latencyOf = [](uint64_t depth, uint64_t categories) {
        const auto& handler = TechnologyScope::getCapabilities().getCap<MemoryCapabilities>();
        return Capabilities::selectForCurrentGroup(handler, {depth * 128, depth, categories}).totalReadLatency;
    };
    EXPECT_EQ(latencyOf(64, MemoryCapabilities::ANY_SIZE_CATEGORY), 0);
    EXPECT_EQ(latencyOf(65, MemoryCapabilities::ANY_SIZE_CATEGORY), 1);
    // The categories decide as well as the depth: 0b001 alone gives latency 0 even at 4096, and
    // 0b010 gives 1 even at depth 1.
    EXPECT_EQ(latencyOf(4096, 0b001), 0);
    EXPECT_EQ(latencyOf(1, 0b010), 1);
    EXPECT_ERROR(DesignError, "limited to SMALL and MEDIUM", latencyOf(65, 0b101));
}

TEST(DefaultTechnology, SettlesFifoPreferences) {
    const auto select = [](Preference preference, uint64_t value) {
        FifoCapabilities::Request request{{SPECIFIC_VALUE, 8}, {preference, value}, {SPECIFIC_VALUE, 8}};
        request.counts[7] = {preference, value};
        return FifoCapabilities().select(nullptr, request);
    };
    // Each row holds preference, value, expected depth and expected count. Depths go to a power of
    // two in the direction of the preference: at least 5 gives 8, at most 5 gives 4. The count
    // keeps a minimum of 5 as it is, but is never below 1.
    const std::tuple<Preference, uint64_t, uint64_t, uint64_t> cases[] = {
        {MIN_VALUE, 5, 8, 5}, {MIN_VALUE, 8, 8, 8},      {MIN_VALUE, 0, 0, 1},
        {MAX_VALUE, 5, 4, 1}, {SPECIFIC_VALUE, 5, 5, 5}, {NONE, 5, 32, 1}};
    for (const auto& [preference, value, depth, count] : cases) {
        const FifoCapabilities::Choice choice = select(preference, value);
        EXPECT_EQ(choice.readDepth, depth);
        EXPECT_EQ(choice.counts[7], count);
        EXPECT_EQ(choice.flags, (std::array{false, true, false, false}));
    }
    EXPECT_ERROR(InternalError, "v > 0", select(MAX_VALUE, 0));
    // The next power of two above this value does not fit into 64 bits, so the request has to
    // fail.
    EXPECT_ERROR(DesignError, "words deep", select(MIN_VALUE, UINT64_MAX));
    EXPECT_ERROR(InternalError, "Read width must be", FifoCapabilities().select(nullptr, {}));
}

/// Notes each group it is offered, and the group in which it would build.
struct RecordingPattern : TechnologyMappingPattern {
    explicit RecordingPattern(std::vector<std::string>& offers) : offers(offers) {}

    bool scopedAttemptApply(hlim::NodeGroup* nodeGroup) const override {
        offers.push_back(nodeGroup->getName() + " in " + GroupScope::getCurrentNodeGroup()->getName());
        // Refusing leaves the group unmapped.
        return false;
    }

    std::vector<std::string>& offers;
};

struct RecordingTechnology : TargetTechnology {
    explicit RecordingTechnology(std::vector<std::string>& offers) {
        m_techMapping.addPattern(std::make_unique<RecordingPattern>(offers));
    }
};

TEST(TargetTechnology, AnswersAndMapsOnceItIsSetOnAnEmptyDesign) {
    EXPECT_ERROR(InternalError, "No technology scope active!", TechnologyScope::getCapabilities());
    // Declared before the design, so that it outlives the pattern that refers to it.
    std::vector<std::string> offers;
    DesignScope design;
    design.setTargetTechnology(std::make_unique<RecordingTechnology>(offers));

    const auto scopes = Area("outer").enter("inner");
    const Bit bit = '1';
    EXPECT_ERROR(DesignError, "must be set before",
                 design.setTargetTechnology(std::make_unique<DefaultTargetTechnology>()));
    // The recording technology adds a pattern but no capabilities, so the lookup throws.
    EXPECT_ERROR(DesignError, "handler for tech capability fifo",
                 TechnologyScope::getCapabilities().getCap<FifoCapabilities>());

    design.postprocess();
    // Each group is offered with its parent as the current scope, although `scopes` is still open
    // on the inner one.
    EXPECT_EQ(offers, (std::vector<std::string>{"outer in top", "inner in outer"}));
}

} // namespace
} // namespace tsvl::test
