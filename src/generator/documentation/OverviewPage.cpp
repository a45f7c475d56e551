/*
 * Writes the text of the overview page and sets up its tables, which get their header rows here
 * but no data. Each table is entered in the map under its label, through which the code that
 * documents the ports later finds it and adds the rows. This makes the labels a contract: the same
 * strings appear in the references within the text, in the map and in the lookups. The kind of
 * interface decides whether packet streams and shared signals are covered. The page therefore has
 * to be written before the ports are documented.
 */
#include "generator/documentation/OverviewPage.h"

#include "generator/documentation/Tables.h"

namespace documentation {

using namespace tsvl::reporting;

namespace {

// The map holds only a pointer, so the section has to keep the table in place while further tables
// are added, and the map must not be used after the table is gone. A second table of the same
// label would replace the first in the map.
void enter(TableMap& tables, Table& table) {
    tables[table.getLabel()] = &table;
}

// Only the caption of the diagram is written here. The figure is handed back so that the caller
// can draw it once the signals, and with them the tooltips, are known.
Figure& writeBlockDescription(Section& section, bool hasPackets) {
    section << "<p><<<Figure fig:blockDiagram>>> gives an overview of the configured core, with the signal widths that "
               "were specified or inferred. All important constants and all configured or inferred parameters are "
               "also exposed in a VHDL interface package.</p>\n";
    Figure& diagram = section.addFigure("Block Diagram of IP-Core", "fig:blockDiagram");
    diagram.caption() << "Block diagram of the Davu-Ravira Vevo. Hover over labels for details.";

    section << "<p>The &quot;Packet IF&quot; is a wrapper around the inner, actual Davu-Ravira Vevo.</p>\n"
               "<p>The input stream for commands and the output stream for results are described in detail in "
               "<<<Section sec:stream_io>>>.</p>\n";
    // The packet section exists only for a core with packets, so the reference to it depends on
    // the same condition.
    if (hasPackets)
        section << "<p>The packet based input and output streams are described in <<<Section sec:packet_io>>>.</p>\n";
    section << "<p>The signals of external memories, if there are any, and the clock and reset signals are covered on "
               "pages of their own. For examples of the core in operation, see <<<Page waveforms.html>>>.</p>\n";
    return diagram;
}

// Needed for the packet interface alone, since it is there that a command or result stream shares
// its ready signal with a packet stream.
void writeCommonSignals(Section& section, TableMap& tables) {
    section << "<p>All streams are Avalon streams, with one particularity: both input streams share one ready signal, "
               "and so do both output streams. Results belong to packets, and a shared ready signal means that the "
               "result stream and the packet stream cannot be forced out of step. In turn, the core only ever makes "
               "its command and packet inputs ready together, and so has a single input ready signal. "
               "<<<Table tbl:common_signals>>> lists the signals that are common to all ports.</p>\n";
    enter(tables, addSignalTable(section, {"Common Signals", "tbl:common_signals",
                                           "Signals common to command/result and packet streams."}));
}

// Two tables are entered: one for the signals, and one for the opcodes, which
// documentCommandStream fetches by its label to list the codes.
void writeCommandStream(Section& section, bool hasPackets, TableMap& tables) {
    section << "<p>The core is controlled by issuing commands on the command stream. All commands are processed in "
               "order, and their effects are causal: a command affects the operations and commands that follow it, "
               "never those that precede it.</p>\n";
    // Like the link in the block description, this one has a target only if the core has packet
    // streams.
    if (hasPackets)
        section << "<p>Commands can be issued during a packet frame or outside of one. How they interact with packets "
                   "is described in <<<Section sec:packet_io>>>.</p>\n";
    section << "<br/>The signals of the command interface can be seen in <<<Table tbl:input_cmd_stream>>>.";
    enter(tables, addSignalTable(section, {"Input cmd stream", "tbl:input_cmd_stream",
                                           "Input command stream signals and parameters."}));
    enter(tables, addCodeTable(section, {"Command opcodes", "tbl:cmd_opcodes",
                                         "Opcodes of the input command stream and their meaning. All opcodes can also "
                                         "be found in the vhdl interface package as vhdl constants."}));
}

// Refers back to the opcode table that writeCommandStream adds to the same section. The statement
// about the least significant bit is fixed text, so it has to be kept in line with the literals in
// RESULT_DESCRIPTIONS.
void writeResultStream(Section& section, TableMap& tables) {
    section << "<br><p>A request consists of a code, which gives its type, and of its arguments. The codes and their "
               "bit patterns are listed in <<<Table tbl:cmd_opcodes>>>. Most requests configure the core and get no "
               "response. Only the replay check, OpUpdate, produces a result on the result stream, whose composition "
               "is shown in <<<Table tbl:output_out_stream>>>. The result codes are chosen so that their least "
               "significant bit tells whether the sequence number passed (1) or failed (0) the check.</p>\n";
    enter(tables, addSignalTable(section, {"Output result stream", "tbl:output_out_stream",
                                           "Output result stream signals and parameters."}));
    enter(tables, addCodeTable(section, {"Result opcodes", "tbl:result_opcodes",
                                         "Result codes of the result output stream and their meaning. Note that the "
                                         "binary outcome of the test can be checked from the least significant bit "
                                         "alone. All result codes can also be found in the vhdl interface package as "
                                         "vhdl constants."}));
}

// Both tables are looked up when packet signals are added, so they must be entered whenever the
// core has packet streams.
void writePacketStreams(Section& section, TableMap& tables) {
    section << "<p>The packet input stream (see <<<Table tbl:input_packet_stream>>>) and the packet output stream (see "
               "<<<Table tbl:output_packet_stream>>>) follow the usual semantics of packet based streams. Their "
               "content is forwarded to the output through an internal FIFO and is otherwise largely ignored.</p>\n";
    enter(tables, addSignalTable(section, {"Input packet stream", "tbl:input_packet_stream",
                                           "Input packet stream signals and parameters."}));
    enter(tables, addSignalTable(section, {"Output packet stream", "tbl:output_packet_stream",
                                           "Output packet stream signals and parameters."}));
}

} // namespace

// The subsections appear on the page in the order of these calls. A core without packets leaves
// four tables in the map, namely signals and codes for both commands and results; the packet
// interface adds the common signals and the two packet streams, which makes seven.
Figure& writeOverviewPage(Section& page, InterfaceKind kind, TableMap& tables) {
    const bool hasPackets = kind == InterfaceKind::PACKET_IF;
    Figure& diagram = writeBlockDescription(page.addSubSection("Block Description", "sec:block"), hasPackets);

    Section& common = page.addSubSection("Common Signals", "sec:common_io");
    if (hasPackets)
        writeCommonSignals(common, tables);

    Section& streams = page.addSubSection("Command and Result Streams", "sec:stream_io");
    // Commands come before results because the text on results builds on the opcodes introduced
    // here.
    writeCommandStream(streams, hasPackets, tables);
    writeResultStream(streams, tables);

    if (hasPackets)
        writePacketStreams(page.addSubSection("Packet Streams", "sec:packet_io"), tables);
    return diagram;
}

} // namespace documentation
