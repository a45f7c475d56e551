/*
 * Pairs every signal of a core with its description and passes it to InterfaceSignals, which
 * distributes it. The two overloads of documentPorts share the helpers for commands and results,
 * and the packet interface adds the clock, the ready signals and two packet streams. The tables of
 * codes are filled here directly, after a lookup by label. Both the signal tables and the code
 * tables must therefore be in the map beforehand, as writeOverviewPage leaves them.
 */
#include "generator/documentation/PortDescriptions.h"

#include "generator/CodeDescriptions.h"
#include "generator/documentation/Tables.h"
#include "vigil/CommandOnlyCore.h"
#include "vigil/PacketIFCore.h"

#include <functional>
#include <span>

namespace documentation {

using namespace tsvl;

namespace {

/// The two packet streams differ only in these.
struct PacketStreamSide {
    // A pointer to the member function that takes the stream's signals, which lets one function
    // document both directions.
    void (InterfaceSignals::*addSignal)(const ElementarySignal&, std::string_view);
    std::string_view startOfPacket;
    std::string_view empty;
};

constexpr PacketStreamSide INPUT_SIDE{
    &InterfaceSignals::addInputPacketSignal,
    "Indicates the start of a packet. Requests issued on the same beat or any following beat until (and including) EOP "
    "are considered to happen during the packet.",
    "Can be used to indicate how many words of the payload contain valid data. This is useful for packets whose total "
    "size is not a full multiple of the packet stream payload size. The signal is only forwarded but otherwise ignored "
    "by the core."};

constexpr PacketStreamSide OUTPUT_SIDE{
    &InterfaceSignals::addOutputPacketSignal,
    "Indicates the start of a packet. Requests issued while receiving a packet will yield a result at the earliest on "
    "the corresponding beat of the outgoing packet.",
    "Can be used to indicate how many words of the payload contain valid data. Simply forwarded from the input packet "
    "stream."};

// The cells match the columns of addCodeTable: name, bit pattern and meaning. The meaning goes in
// as HTML source.
void documentCodes(reporting::Table& table, std::span<const CodeDescription> codes) {
    for (const auto& [code, meaning] : codes)
        addRow(table, {code.name, code.literal, meaning});
}

void documentCommandStream(InterfaceSignals& signals, const vigil::CmdStage& cmd) {
    signals.addCommandSignal(cmd.valid, "Whether the lookup request is valid.");
    signals.addCommandSignal(cmd.opcode, "Indicates the operation to be performed. See <<<Table tbl:cmd_opcodes>>>");
    signals.addCommandSignal(cmd.connectionIndex, "For commands referring to a specific connection (OpUpdate, "
                                                  "OpActivate, OpDeactivate, OpSetSeqNr), the connection index..");
    signals.addCommandSignal(cmd.sequenceNumber, "In case of OpSetSeqNr the sequence number to set, in case of "
                                                 "OpUpdate the new sequence number, otherwise unused.");
    signals.addCommandSignal(cmd.windowSize,
                             "In case of OpSetWindowSize the new virtual window size to use for all connections.");
    // The lookup throws if the table of opcodes hasn't been entered in the map.
    documentCodes(signals.getTable("tbl:cmd_opcodes"), OPCODE_DESCRIPTIONS);
}

void documentResultStream(InterfaceSignals& signals, const Bit& valid, const BVec& code) {
    signals.addResultSignal(valid, "Whether the output is valid.");
    signals.addResultSignal(code, "Result code of the operation. See <<<Table tbl:result_opcodes>>>.");
    documentCodes(signals.getTable("tbl:result_opcodes"), RESULT_DESCRIPTIONS);
}

void documentPacketStream(InterfaceSignals& signals, const vigil::FrameStream& stream, const PacketStreamSide& side) {
    // Binds the member function to the signals object, so that add(signal, text) calls the input
    // or the output variant according to the side.
    const auto add = std::bind_front(side.addSignal, &signals);
    add(stream.valid, "Indicates that the current beat is a valid one.");
    // The channel, error and user data are optional. An absent one must be skipped, since looking
    // up a port requires the signal to have a pin.
    if (stream.has_channel)
        add(stream.channel, "Identifies the channel to which the beat belongs.");
    add(stream.startofpacket, side.startOfPacket);
    add(stream.endofpacket, "Indicates the last beat of a packet.");
    add(stream.empty, side.empty);
    if (stream.has_error)
        add(stream.error, "Indicates errors.");
    add(stream.data, "Packet payload");
    if (stream.has_userdata)
        add(stream.userdata, "User defined data that is passed through.");
}

} // namespace

// The signals are added in the order clock, input side, output side, with the shared ready signal
// ahead of the streams it belongs to.
void documentPorts(InterfaceSignals& signals, const vigil::PacketIFCore& core) {
    signals.addClockSignal(core.clock.getClk()->getName(), "Clock of the IP-Core");

    // Directions are those of the core: it drives the ready signal of its inputs, and receives the
    // one for its outputs.
    signals.addCommonSignal(Port::of(core.inReady, Port::OUT),
                            "Shared ready signal for command and input packet streams");
    documentCommandStream(signals, core.cmd);
    documentPacketStream(signals, core.inFrame, INPUT_SIDE);

    signals.addCommonSignal(Port::of(core.outReady, Port::IN),
                            "Shared ready signal for result and output packet streams");
    documentResultStream(signals, core.result.valid, core.result.data);
    documentPacketStream(signals, core.outFrame, OUTPUT_SIDE);
}

// Adds no common signals, in keeping with the overview page, which enters no table for them in the
// absence of packets.
void documentPorts(InterfaceSignals& signals, const vigil::CommandOnlyCore& core) {
    documentCommandStream(signals, core.cmd);
    documentResultStream(signals, core.result.valid, core.result.code);
}

} // namespace documentation
