/*
 * Selects the part of a trace that a waveform shows and turns its values into text. The
 * constructor first fixes the time range, then gathers the changes of every signal, and last
 * copies those of the matching signals into rows. A change holds only an offset into the trace's
 * data, so the queries for a value read the trace again, which must therefore outlive this object.
 */
#include "tsvl/reporting/WaveformRows.h"

#include "tsvl/simulation/waveformFormats/MemoryTrace.h"
#include "tsvl/utils/BitManipulation.h"
#include "tsvl/utils/Exceptions.h"

#include <boost/multiprecision/cpp_int.hpp>

#include <algorithm>
#include <regex>

namespace tsvl::reporting {

namespace {

using sim::DefaultConfig;
using sim::MemoryTrace;
using utils::Rational;
using Changes = std::vector<WaveformRows::Change>;

std::pair<Rational, Rational> findTimeRange(const Waveform* waveform) {
    const auto& events = waveform->getTrace()->events;
    const auto& annotation = waveform->getOptions().annotation;
    if (annotation.empty())
        return {events.front().timestamp, events.back().timestamp};

    const auto it = waveform->getTrace()->annotations.find(annotation);
    TSVL_DESIGN_CHECK(it != waveform->getTrace()->annotations.end(),
                      "The given annotation ID for the waveform is not present in the trace");
    const auto& ranges = it->second.ranges;
    // An end of 0 is taken as a range still open, so the last event closes it. Several ranges are
    // shown as one stretch, gaps included.
    const bool hasEnded = ranges.back().end != 0;
    return {ranges.front().start, hasEnded ? ranges.back().end : events.back().timestamp};
}

/// By signal. The range is found by bisection, as it often lies behind a reset of very many ticks.
std::vector<Changes> collectChanges(const MemoryTrace& trace, Rational start, Rational end) {
    const auto first = std::ranges::lower_bound(trace.events, start, {}, &MemoryTrace::Event::timestamp);
    const auto last = std::ranges::upper_bound(first, trace.events.end(), end, {}, &MemoryTrace::Event::timestamp);
    std::vector<Changes> changesOf(trace.signals.size());

    size_t numUnknown = trace.signals.size();
    // Walks back from the range to find the value each signal has on entering it. Changes within
    // an event are read backwards too, so the latest one wins, and the walk ends once no signal is
    // left to find.
    for (auto event = std::reverse_iterator(first); event != trace.events.rend() && numUnknown > 0; ++event) {
        for (auto change = event->changes.rbegin(); change != event->changes.rend(); ++change) {
            if (changesOf[change->sigIdx].empty()) {
                changesOf[change->sigIdx].push_back({event->timestamp, change->dataOffset});
                --numUnknown;
            }
        }
    }

    for (auto event = first; event != last; ++event)
        for (const auto& change : event->changes)
            changesOf[change.sigIdx].push_back({event->timestamp, change.dataOffset});
    return changesOf;
}

// Sets the number bit by bit, so more than 64 bits work too: bits 0 and 2 give 5. Whether the bits
// are defined must be checked before the call.
std::string decimalText(const sim::BitVectorState& data, size_t offset, size_t width) {
    boost::multiprecision::cpp_int number;
    for (size_t bit = 0; bit < width; ++bit)
        if (data.get(DefaultConfig::VALUE, offset + bit))
            bit_set(number, unsigned(bit));
    return number.str();
}

/// `radix` is a power of two.
void writeValueDigits(std::ostream& stream, const sim::BitVectorState& data, int radix, WaveformRows::Value value,
                      size_t width) {
    const size_t bitsPerDigit = utils::Log2C(radix);
    for (size_t digit = utils::divideRoundingUp(width, bitsPerDigit); digit-- > 0;) {
        const size_t low = digit * bitsPerDigit;
        // The top digit may cover fewer bits: a width of 10 in hexadecimal takes three digits, the
        // first made of bits 8 and 9.
        const size_t numBits = std::min(bitsPerDigit, width - low);
        const bool known = value && sim::allDefined(data, *value + low, numBits);
        stream << (known ? "0123456789ABCDEF"[data.extract(DefaultConfig::VALUE, *value + low, numBits)] : 'X');
    }
}

} // namespace

WaveformRows::WaveformRows(const Waveform& waveform) : trace(*waveform.getTrace()) {
    std::tie(start, end) = findTimeRange(&waveform);
    const auto changesOf = collectChanges(trace, start, end);

    for (const auto& [pattern, format] : waveform.getSignals()) {
        const std::regex expression(pattern);
        for (size_t index = 0; index < trace.signals.size(); ++index) {
            const auto& signal = trace.signals[index];
            // The changes are copied, not moved, as a signal that matches two patterns gets two
            // rows.
            if (std::regex_match(signal.name, expression))
                rows.push_back({signal.name, signal.width, format, changesOf[index]});
        }
    }
}

bool WaveformRows::isDefined(const Row& row, Value value) const {
    // `value` is tested first because it is dereferenced last. A signal of width 0 counts as
    // undefined.
    return value && row.width > 0 && sim::allDefined(trace.data, *value, row.width);
}

bool WaveformRows::lowestBit(Value value) const {
    return trace.data.get(DefaultConfig::VALUE, *value);
}

std::string WaveformRows::valueText(const Row& row, Value value) const {
    const int radix = row.format.radix;
    // A decimal digit depends on all bits, so one undefined bit makes the whole text X. In
    // hexadecimal only its own digit is lost, as in 0x3X.
    if (radix == 10)
        return isDefined(row, value) ? decimalText(trace.data, *value, row.width) : "X";
    if (radix != 2 && radix != 16)
        TSVL_FAIL("Not yet implemeted!");

    std::ostringstream text;
    text << (radix == 16 ? "0x" : "0b");
    writeValueDigits(text, trace.data, radix, value, row.width);
    return text.str();
}

} // namespace tsvl::reporting
