/*
 * Converts a signal of the design into a port, and a port into a table row or a waveform entry.
 * The name, direction and type are taken from the signal's pin, so the documentation follows the
 * design itself.
 */
#include "generator/documentation/Port.h"

#include "generator/documentation/Tables.h"
#include "tsvl/frontend/GraphTools.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/reporting/Html.h"
#include "tsvl/utils/Exceptions.h"

namespace documentation {

using namespace tsvl;
using Format = reporting::Waveform::Format;

namespace {

/// The regular expression that matches just this text.
std::string escapePattern(std::string_view text) {
    constexpr std::string_view special = R"(^$\.*+?()[]{}|)";
    std::string pattern;
    for (const char c : text) {
        // The name data[0] becomes data\[0\], which keeps the brackets from being read as a
        // character class.
        if (special.find(c) != special.npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// The clock is tested first because it has a direction too and would otherwise be shown as an
// ordinary input.
Format formatOf(const Port& port) {
    if (port.kind == Port::CLOCK)
        return Format::clock;
    if (port.direction == Port::IN)
        return port.kind == Port::BIT ? Format::inputBit : Format::inputVector;
    return port.kind == Port::BIT ? Format::bit : Format::vector;
}

} // namespace

Port Port::of(const ElementarySignal& signal, Direction direction) {
    const hlim::Node_Pin* pin = direction == IN ? getInputPin(signal) : getOutputPin(signal);
    TSVL_CHECK(pin != nullptr);
    const hlim::ConnectionType& type = pin->getConnectionType();
    // The type decides, not the width: a vector of one bit remains a vector.
    const Kind kind = type.interpretation == hlim::ConnectionType::BOOL ? BIT : VECTOR;
    return {pin->getName(), direction, kind, BitWidth(type.width)};
}

void Port::addRowTo(reporting::Table& table, std::string_view description) const {
    // The cells follow the column order of addSignalTable. Only the name is escaped, as the
    // description is HTML already.
    addRow(table, {reporting::escapeHtml(name), concat(width), direction == IN ? "in" : "out", description});
}

WaveformSignal Port::toWaveformSignal() const {
    return {escapePattern(name), formatOf(*this)};
}

} // namespace documentation
