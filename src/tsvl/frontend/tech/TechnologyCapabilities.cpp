/*
 * Answers components' requests for memories and FIFOs with generic choices, and looks up handlers
 * by name. A request reaches a handler's select with the current node group, and the returned
 * choice tells the component what it gets. The innermost TechnologyScope decides which table of
 * handlers is asked.
 */
#include "tsvl/frontend/tech/TechnologyCapabilities.h"

#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/utils/BitManipulation.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <bit>

namespace tsvl {

namespace {

constexpr uint64_t MAX_SMALL_MEMORY_DEPTH = 64;
constexpr uint64_t DEFAULT_FIFO_DEPTH = 32;
constexpr std::array DEFAULT_FIFO_FLAGS{false, true, false, false};

uint64_t selectDepth(const FifoCapabilities::Option<uint64_t>& request) {
    switch (request.choice) {
    case Preference::SPECIFIC_VALUE: return request.value;
    case Preference::MIN_VALUE:
        // The largest power of two in 64 bits is 2^63, and std::bit_ceil is undefined for anything
        // above it.
        TSVL_DESIGN_CHECK(request.value <= std::bit_floor(UINT64_MAX),
                          "No FIFO is " + std::to_string(request.value) + " words deep.");
        // A minimum of 100 gives 128, and 128 stays as it is. Zero is kept, since std::bit_ceil
        // would make it 1.
        return request.value == 0 ? 0 : std::bit_ceil(request.value);
    case Preference::MAX_VALUE: return uint64_t{1} << utils::Log2(request.value);
    default: return DEFAULT_FIFO_DEPTH;
    }
}

bool selectFlag(const FifoCapabilities::Option<bool>& request, bool fallback) {
    TSVL_DESIGN_CHECK(request.choice != Preference::MIN_VALUE && request.choice != Preference::MAX_VALUE);
    return request.choice == Preference::SPECIFIC_VALUE ? request.value : fallback;
}

/// As close to 1 as the request allows.
uint64_t selectCount(const FifoCapabilities::Option<uint64_t>& request) {
    // A minimum of 5 gives 5 and one of 0 gives 1; a maximum of 5 gives 1 and one of 0 gives 0.
    switch (request.choice) {
    case Preference::SPECIFIC_VALUE: return request.value;
    case Preference::MIN_VALUE: return std::max<uint64_t>(request.value, 1);
    case Preference::MAX_VALUE: return std::min<uint64_t>(request.value, 1);
    default: return 1;
    }
}

} // namespace

MemoryCapabilities::Choice MemoryCapabilities::select(hlim::NodeGroup* group, const Request& request) const {
    group->config(hlim::Node_Memory::KIND_SETTING)
        .warnNoEffect("without a target_technology there are no memory blocks to choose from");
    // A request for SMALL alone gets it at any depth. With other categories allowed too, 64 words
    // still give a small memory without latency, while 65 words move on to MEDIUM, if that is
    // allowed.
    const bool onlySmall = request.sizeCategory == maskOf(SizeCategory::SMALL);
    if (onlySmall || (request.allows(SizeCategory::SMALL) && request.maxDepth <= MAX_SMALL_MEMORY_DEPTH))
        return {.inputRegs = false, .totalReadLatency = 0};
    if (request.allows(SizeCategory::MEDIUM))
        return {.inputRegs = true, .totalReadLatency = 1};
    // Reached when MEDIUM is not allowed and SMALL is either not allowed or too shallow for the
    // request.
    TSVL_DESIGN_FAIL(group->config("type").placePrefix() +
                     "No suitable memory configuration could be found. The default technology capabilities are "
                     "limited to SMALL and MEDIUM memories! Check the type of " +
                     group->getInstancePath() + '.');
}

FifoCapabilities::Choice FifoCapabilities::select(hlim::NodeGroup*, const Request& request) const {
    TSVL_CHECK(request.readWidth.choice == Preference::SPECIFIC_VALUE, "Read width must be specifc value!");
    TSVL_CHECK(request.writeWidth.choice == Preference::SPECIFIC_VALUE, "Write width must be specifc value!");

    Choice choice{.readWidth = request.readWidth.value,
                  .readDepth = selectDepth(request.readDepth),
                  .writeWidth = request.writeWidth.value};
    // Flags pair with the defaults by position, so an unset flag becomes true at index 1 and false
    // elsewhere.
    std::ranges::transform(request.flags, DEFAULT_FIFO_FLAGS, choice.flags.begin(), selectFlag);
    std::ranges::transform(request.counts, choice.counts.begin(), selectCount);
    return choice;
}

void TechnologyCapabilities::registerCap(std::string_view name, const Capabilities* handler) {
    // Refusing null here lets find dereference the stored pointer without a test.
    TSVL_CHECK(handler != nullptr);
    m_capabilities[std::string(name)] = handler;
}

const Capabilities& TechnologyCapabilities::find(std::string_view name) const {
    const auto it = m_capabilities.find(name);
    TSVL_DESIGN_CHECK(it != m_capabilities.end(), "Could not find handler for tech capability " + std::string(name));
    return *it->second;
}

const TechnologyCapabilities& TechnologyScope::getCapabilities() {
    TSVL_CHECK(m_currentScope != nullptr, "No technology scope active!");
    return m_currentScope->m_capabilities;
}

} // namespace tsvl
