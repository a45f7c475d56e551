/*
 * Records each interface signal once for several uses: as a row in a documentation table, as an
 * entry in the waveform signal lists and, for stream signals, as a line in a block diagram
 * tooltip. The public methods choose the table, tooltip and direction, and pass on to the two
 * helpers at the end. Rows, waveform entries and tooltip lines keep the order of the calls.
 */
#include "generator/documentation/InterfaceSignals.h"

#include "generator/documentation/Tables.h"

namespace documentation {

using tsvl::ElementarySignal;

void InterfaceSignals::addClockSignal(std::string name, std::string_view description) {
    addCommonSignal({std::move(name), Port::IN, Port::CLOCK}, description);
}

void InterfaceSignals::addCommonSignal(const Port& port, std::string_view description) {
    addSignal(getTable("tbl:common_signals"), port, description);
    // Copies the entry that addSignal has just appended, so nothing may be added to that list in
    // between.
    m_initWaveSignals.push_back(m_updateWaveSignals.back());
}

void InterfaceSignals::addCommandSignal(const ElementarySignal& signal, std::string_view description) {
    addToStream("tbl:input_cmd_stream", m_tooltips.cmdStream, Port::of(signal, Port::IN), description);
    m_initWaveSignals.push_back(m_updateWaveSignals.back());
}

// Unlike command signals, results go into the update list only.
void InterfaceSignals::addResultSignal(const ElementarySignal& signal, std::string_view description) {
    addToStream("tbl:output_out_stream", m_tooltips.resultStream, Port::of(signal, Port::OUT), description);
}

void InterfaceSignals::addInputPacketSignal(const ElementarySignal& signal, std::string_view description) {
    addToStream("tbl:input_packet_stream", m_tooltips.inPacket, Port::of(signal, Port::IN), description);
}

void InterfaceSignals::addOutputPacketSignal(const ElementarySignal& signal, std::string_view description) {
    addToStream("tbl:output_packet_stream", m_tooltips.outPacket, Port::of(signal, Port::OUT), description);
}

void InterfaceSignals::addSignal(tsvl::reporting::Table& table, const Port& port, std::string_view description) {
    port.addRowTo(table, description);
    m_updateWaveSignals.push_back(port.toWaveformSignal());
}

// The tooltip grows with each call. A signal `data` of width 32 adds the line "data (32)", and the
// leading line break sets it off from the text before it.
void InterfaceSignals::addToStream(const std::string& label, std::string& tooltip, const Port& port,
                                   std::string_view description) {
    addSignal(getTable(label), port, description);
    tooltip += concat("\n    ", port.name, " (", port.width, ')');
}

} // namespace documentation
