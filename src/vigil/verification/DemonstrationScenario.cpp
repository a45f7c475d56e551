/*
 * Fits the fixed numbers of the demonstration into the pin widths of a core and puts the results
 * into its captions. The constructor masks or limits each number once, and the describe methods
 * fill the format strings from the stored values, so the text names the same numbers that the
 * script sends. A connection index that does not fit also changes the story: the caption then
 * tells of a deactivation, which the script has to send.
 */
#include "vigil/verification/DemonstrationScenario.h"

#include "tsvl/utils/BitManipulation.h"
#include "vigil/PacketIFCore.h"

#include <boost/format.hpp>

namespace vigil {

namespace {

// clang-format off
constexpr const char* INITIALIZATION = "\n"
    "        Shows a sample \"initialization\" (could also happen during normal operation) comprising: \n"
    "            1) %1%;\n"
    "            2) Initializing the sequence number (OpSetSeqNr) of connection 0 to 0; \n"
    "            3) Activating (OpActivate) connection 0;\n"
    "            4) Initializing the sequence number (OpSetSeqNr) of connection %2% to 0; \n"
    "            5) Activating (OpActivate) connection %2%;\n";

// The arguments are the replayed number, the inactive connection, its number, the reason why it is
// inactive, and the text of RESPONSES. The list of three responses has to match the three checks
// that the script sends in this step.
constexpr const char* UPDATE = "\n"
    "        Shows a normal replay check and update operation comprising:\n"
    "            1) Receiving a 3-beat packet on connection 0 with sequence number %1% (a new highest sequence number).\n"
    "            2) Receiving the exact same packet again: same connection index, same sequence number. The payload "
                    "happens to be the same but that is irrelevant for the test.\n"
    "            3) Receiving a single-beat packet on connection %2% with sequence number %3% (%4%).\n"
    "            \n"
    "%5%"
    "            1) A PassAboveWindow for the first packet.\n"
    "            2) A FailReplay for the duplicate of the first packet.\n"
    "            3) A PassCheckDisabled for the last packet on the deactivated connection.\n";

// Here %1% is the connection that is enabled later, %2% the reason why it is inactive at first,
// and %3% the text of RESPONSES.
constexpr const char* CONFIG_CHANGE = "\n"
    "        Shows normal replay check operation where the configuration is changed during operation:\n"
    "            1) Receiving of a single-beat packet on connection %1% with sequence number 1 (%2%).\n"
    "            2) A bubble in the packet stream during which the sequence number of connection %1% is set to 0 "
                    "(OpSetSeqNr).\n"
    "            3) An unrelated single beat packet in the packet stream for which a replay check is not required and "
                    "during which the connection %1% is activated (OpActivate).\n"
    "            3) The exact same packet of 1) is received again.\n"
    "            4) The exact same packet of 1) is received a third time.\n"
    "            \n"
    "%3%"
    "            1) A PassCheckDisabled for the first packet on the deactivated connection.\n"
    "            2) The unrelated packet with no corresponding result, transmitted as soon as possible but without "
                    "breaking order.\n"
    "            3) A bubble corresponding to the bubble on the input stream while the result of the replay check is "
                    "awaited (necessary, because the unrelated packet was transmitted one beat earlier).\n"
    "            4) A PassAboveWindow for the first replay (because the sequence number was set to zero).\n"
    "            5) A FailReplay for the second replay.\n";

// Goes into both captions as a format argument and ends with a colon, because the numbered list of
// expected results follows it directly.
constexpr const char* RESPONSES =
    "        The core delays the first packet because of its internal latency but then responds in the same rate as "
            "the rate with which packets were received.\n"
    "        The responses coincide with the packets on the output stream and comprise:\n";
// clang-format on

constexpr const char* JUST_DEACTIVATED = "an OpDeactivate in the cycle before has deactivated the connection";

// The mask of all ones is both the upper limit of a value and the operand that wraps one to the
// width of the pins.
uint64_t largestValue(const tsvl::BVec& pins) {
    return tsvl::utils::bitMask(pins.size());
}

// Keeps the low bits that the index pins can carry, and remembers whether that changed the number.
// With four index bits, 16 becomes 0 and is marked; with five, 16 stays as it is but 32 becomes 0.
// Connection 0 is one that the initialization activates, so a marked connection must be
// deactivated before its first check.
DemonstrationScenario::Connection fitConnection(uint64_t index, const CmdStage& cmd) {
    const uint64_t wrapped = index & largestValue(cmd.connectionIndex);
    return {wrapped, wrapped != index};
}

} // namespace

// The window size is limited, not wrapped: six bits give 63 instead of 100. The sequence numbers
// wrap: 5 in two bits becomes 1. As 5 is odd, it stays above the starting number 0 at any width of
// at least one bit, so its first check is still a new highest number. The unchecked number may
// wrap to anything, because its connection is inactive. The second connection needs no mark, since
// it gets activated in any case.
DemonstrationScenario::DemonstrationScenario(const PacketIFCore& core)
    : windowSize(std::min<uint64_t>(100, largestValue(core.cmd.windowSize))),
      secondConnection(fitConnection(1, core.cmd).index), replayedNumber(5 & largestValue(core.cmd.sequenceNumber)),
      uncheckedNumber(32 & largestValue(core.cmd.sequenceNumber)), disabled(fitConnection(16, core.cmd)),
      enabledLater(fitConnection(32, core.cmd)) {}

// The number of the second connection fills two list entries, as %2% occurs twice in the format.
std::string DemonstrationScenario::describeInitialization() const {
    const std::string settingTheWindow =
        windowSize == 0 ? "Setting the virtual window size (without effect, as this core has no virtual window)"
                        : "Setting the virtual window size to " + std::to_string(windowSize) +
                              " (it defaults to the physical window size)";
    return (boost::format(INITIALIZATION) % settingTheWindow % secondConnection).str();
}

// Has to agree with the script, which sends the deactivation on the same flag.
std::string DemonstrationScenario::describeUpdate() const {
    const char* state = disabled.needsDeactivation ? JUST_DEACTIVATED : "the connection has not been activated";
    return (boost::format(UPDATE) % replayedNumber % disabled.index % uncheckedNumber % state % RESPONSES).str();
}

std::string DemonstrationScenario::describeConfigChange() const {
    const char* state = enabledLater.needsDeactivation ? JUST_DEACTIVATED : "the connection has not yet been activated";
    return (boost::format(CONFIG_CHANGE) % enabledLater.index % state % RESPONSES).str();
}

} // namespace vigil
