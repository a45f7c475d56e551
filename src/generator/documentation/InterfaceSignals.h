#pragma once

#include "generator/documentation/Port.h"

#include <map>

namespace documentation {

/// The tables of the documentation, by label.
using TableMap = std::map<std::string, tsvl::reporting::Table*>;

/// Takes each port of the core once, and shows it wherever it belongs: in its table on the overview page, in the
/// example waveforms and in its stream's tooltip in the block diagram. Descriptions are HTML source.
class InterfaceSignals {
public:
    /// Plain text: a head line, then a line for each signal.
    struct Tooltips {
        std::string cmdStream = "Command stream:";
        std::string resultStream = "Result stream:";
        std::string inPacket = "Input packet stream:";
        std::string outPacket = "Output packet stream:";
    };

    /// The tables of the overview page must be in the map by the time a signal is added.
    explicit InterfaceSignals(const TableMap& tables) : m_tables(tables) {}

    void addClockSignal(std::string name, std::string_view description);
    void addCommonSignal(const Port& port, std::string_view description);
    void addCommandSignal(const tsvl::ElementarySignal& signal, std::string_view description);
    void addResultSignal(const tsvl::ElementarySignal& signal, std::string_view description);
    void addInputPacketSignal(const tsvl::ElementarySignal& signal, std::string_view description);
    void addOutputPacketSignal(const tsvl::ElementarySignal& signal, std::string_view description);
    /// For a port with a table of its own, such as those of an external memory.
    void addSignal(tsvl::reporting::Table& table, const Port& port, std::string_view description);

    [[nodiscard]] tsvl::reporting::Table& getTable(const std::string& label) const { return *m_tables.at(label); }
    [[nodiscard]] const Tooltips& getTooltips() const { return m_tooltips; }
    /// The clock, the common signals and the commands.
    [[nodiscard]] const WaveformSignals& getInitWaveSignals() const { return m_initWaveSignals; }
    /// All signals.
    [[nodiscard]] const WaveformSignals& getUpdateWaveSignals() const { return m_updateWaveSignals; }

private:
    void addToStream(const std::string& label, std::string& tooltip, const Port& port, std::string_view description);

    const TableMap& m_tables;
    Tooltips m_tooltips;
    WaveformSignals m_initWaveSignals;
    WaveformSignals m_updateWaveSignals;
};

} // namespace documentation
