/*
 * Draws a waveform as an SVG picture with a script that shows the values at the mouse.
 * `drawWaveform` builds a WaveformViewer, whose WaveformRows picks the range and the rows; `write`
 * then fills the frame template and runs over the rows four times, for backgrounds, rulers,
 * segments and lookup tables. Each row is cut at its changes into segments, which a SegmentPen
 * draws as lines or boxes. `timeToX` places both drawing and table entries, so the mouse finds the
 * value it points at.
 */
#include "tsvl/reporting/WaveformViewer.h"

#include "tsvl/reporting/Html.h"
#include "tsvl/reporting/WaveformRows.h"
#include "tsvl/reporting/WaveformTemplates.h"
#include "tsvl/reporting/diagram/Point.h"
#include "tsvl/simulation/waveformFormats/MemoryTrace.h"
#include "tsvl/utils/Exceptions.h"

#include <boost/multiprecision/cpp_int.hpp>

namespace tsvl::reporting {

namespace {

using utils::Rational;
using Row = WaveformRows::Row;
using Value = WaveformRows::Value;

// In SVG user units. The fixed text in WaveformTemplates.h relies on the first four.
constexpr float PICTURE_WIDTH = 1000;
constexpr float NAME_WIDTH = 175;
constexpr size_t HEAD_HEIGHT = 40;
constexpr size_t ROW_HEIGHT = 35;
constexpr size_t BOTTOM_MARGIN = 5;
// A box is 23.8 high, which leaves 5.6 above and below it in a row of 35.
constexpr float HALF_BOX_HEIGHT = 17 * 0.7f;
constexpr float SLANT = 2.5f;
constexpr float CHARACTER_WIDTH = 7;

size_t rowTop(size_t index) {
    // Called with the number of rows, this gives the end of the last one: 2 rows end at 110, for a
    // picture height of 115.
    return HEAD_HEIGHT + ROW_HEIGHT * index;
}

/// Rounded down, in as many digits as it takes: 2^64 s are more nanoseconds than 64 bits count.
std::string toNanoseconds(Rational time) {
    // Multiplies in 128 bits before dividing, so fractions survive: 1/3 s gives 333333333.
    return boost::multiprecision::cpp_int(__uint128_t(time.numerator()) * 1'000'000'000 / time.denominator()).str();
}

/// The stretch of a row between two changes.
struct Segment {
    Value value;
    // An edge is a change of the signal. Where a row merely begins or ends with the picture there
    // is none, and the shape is cut off straight.
    bool hasLeftEdge;
    bool hasRightEdge;
    float y; ///< The row's centre line.
    float x0;
    float x1;

    [[nodiscard]] float top() const { return y - HALF_BOX_HEIGHT; }
    [[nodiscard]] float bottom() const { return y + HALF_BOX_HEIGHT; }
    /// Where the slanted edges end.
    [[nodiscard]] float innerX0() const { return hasLeftEdge ? x0 + SLANT : x0; }
    [[nodiscard]] float innerX1() const { return hasRightEdge ? x1 - SLANT : x1; }
};

/// Draws segments in the CSS classes of one prefix. `depth` is an element's indentation in the page's source.
class SegmentPen {
public:
    SegmentPen(std::ostream& stream, std::string_view classPrefix) : m_stream(stream), m_classPrefix(classPrefix) {}

    // With both edges the outline is a hexagon with its tips on the centre line: for x from 200 to
    // 300 the corners lie at 202.5 and 297.5. A missing edge drops its tip and leaves a vertical
    // end.
    void slantedBox(const Segment& s) {
        std::vector<Point> outline;
        if (s.hasLeftEdge)
            outline.push_back({s.x0, s.y});
        outline.insert(outline.end(), {{s.innerX0(), s.top()}, {s.innerX1(), s.top()}});
        if (s.hasRightEdge)
            outline.push_back({s.x1, s.y});
        outline.insert(outline.end(), {{s.innerX1(), s.bottom()}, {s.innerX0(), s.bottom()}});
        area(6, outline);
        slantedLines(s, {s.top(), s.bottom()});
        newLine(6);
    }

    void slantedBit(const Segment& s, float level) {
        slantedLines(s, {level});
        newLine(5);
    }

    void squareBox(const Segment& s) {
        area(5, {{s.x0, s.top()}, {s.x1, s.top()}, {s.x1, s.bottom()}, {s.x0, s.bottom()}});
        line(5, {s.x0, s.top()}, {s.x1, s.top()});
        line(5, {s.x0, s.bottom()}, {s.x1, s.bottom()});
        newLine(5);
        verticalEdges(s, s.bottom(), s.top());
    }

    // The vertical edges run only from the centre line to the level. The neighbouring segment
    // draws its own half, so between square segments a change from 0 to 1 becomes one full stroke.
    void squareBit(const Segment& s, float level) {
        line(5, {s.x0, level}, {s.x1, level});
        newLine(4);
        verticalEdges(s, s.y, level);
    }

private:
    // Takes two levels for a box and one for a bit. Every slant starts on the centre line, where
    // the slants of a neighbouring segment meet it.
    void slantedLines(const Segment& s, std::initializer_list<float> levels) {
        if (s.hasLeftEdge)
            for (const float level : levels)
                line(6, {s.x0, s.y}, {s.innerX0(), level});
        if (s.hasRightEdge)
            for (const float level : levels)
                line(6, {s.x1, s.y}, {s.innerX1(), level});
        for (const float level : levels)
            line(6, {s.innerX0(), level}, {s.innerX1(), level});
    }

    void verticalEdges(const Segment& s, float fromY, float toY) {
        for (const auto& [hasEdge, x] : {std::pair{s.hasLeftEdge, s.x0}, std::pair{s.hasRightEdge, s.x1}}) {
            if (hasEdge) {
                line(6, {x, fromY}, {x, toY});
                newLine(5);
            }
        }
    }

    void line(size_t depth, Point from, Point to) {
        newLine(depth);
        writeTemplate(m_stream, R"(<line x1="${x1}" y1="${y1}" x2="${x2}" y2="${y2}" class="${prefix}_line" />)",
                      {{"x1", from.x}, {"y1", from.y}, {"x2", to.x}, {"y2", to.y}, {"prefix", m_classPrefix}});
    }

    void area(size_t depth, const std::vector<Point>& outline) {
        newLine(depth);
        m_stream << "<polygon points=\"";
        for (const Point& point : outline) {
            // Compares addresses to find the last point, whose text closes the attribute's quote;
            // the outline must therefore not be empty.
            writeTemplate(m_stream, &point == &outline.back() ? "${x},${y}\"" : "${x},${y}",
                          {{"x", point.x}, {"y", point.y}});
            newLine(depth + 4);
        }
        m_stream << "class=\"" << m_classPrefix << "_area\" />";
    }

    void newLine(size_t depth) { m_stream << '\n' << std::string(depth, '\t'); }

    std::ostream& m_stream;
    std::string_view m_classPrefix;
};

class WaveformViewer {
public:
    WaveformViewer(std::ostream& stream, const Waveform* waveform)
        : m_stream(stream), m_label(waveform->getLabel()), m_shown(*waveform) {
        TSVL_CHECK(!waveform->getOptions().collapse, "Not implemented yet!");
    }

    void write() {
        // The lambdas write to `m_stream` themselves, so each has to run just when the template
        // reaches its placeholder.
        writeTemplate(m_stream, templates::WAVEFORM,
                      {{"label", m_label},
                       {"height", rowTop(m_shown.rows.size()) + BOTTOM_MARGIN},
                       {"numRows", m_shown.rows.size()},
                       {"startNs", toNanoseconds(m_shown.start)},
                       {"endNs", toNanoseconds(m_shown.end)},
                       {"backgrounds", [&] { forEachRow(&WaveformViewer::writeBackground); }},
                       {"rulers", [&] { forEachRow(&WaveformViewer::writeRulers); }},
                       {"rows", [&] { forEachRow(&WaveformViewer::writeRow); }},
                       {"tables", [&] { forEachRow(&WaveformViewer::writeValueTable); }}});
    }

private:
    // Every pass counts the rows alike, which keeps ids, lookup tables and the script's loops in
    // step.
    void forEachRow(void (WaveformViewer::*writer)(const Row&, size_t)) {
        for (size_t index = 0; index < m_shown.rows.size(); ++index)
            (this->*writer)(m_shown.rows[index], index);
    }

    // Clamps to the picture, which puts a change before the range on its left border. In a range
    // from 10 to 20, time 15 gives 0.5 * 825 + 175 = 587.5.
    [[nodiscard]] float timeToX(Rational time) const {
        if (time < m_shown.start)
            return NAME_WIDTH;
        if (time > m_shown.end)
            return PICTURE_WIDTH;
        return utils::ratioAsFloat(time - m_shown.start, m_shown.end - m_shown.start) * (PICTURE_WIDTH - NAME_WIDTH) +
               NAME_WIDTH;
    }

    void writeBackground(const Row&, size_t index) {
        writeTemplate(m_stream, templates::ROW_BACKGROUND,
                      {{"label", m_label}, {"index", index}, {"y", rowTop(index)}});
    }

    void writeRulers(const Row& row, size_t) {
        for (const auto& [time, value] : row.changes)
            if (time > m_shown.start && isMarked(row, value))
                writeTemplate(m_stream, templates::RULER, {{"x", timeToX(time)}});
    }

    // Looks only at the new value. One that is undefined or not one bit wide is marked if either
    // flag is set: the clock format gets rulers at 1 and at undefined, not at 0.
    [[nodiscard]] bool isMarked(const Row& row, Value value) const {
        if (row.width != 1 || !m_shown.isDefined(row, value))
            return row.format.markRising || row.format.markFalling;
        return m_shown.lowestBit(value) ? row.format.markRising : row.format.markFalling;
    }

    void writeRow(const Row& row, size_t index) {
        const size_t top = rowTop(index);
        writeTemplate(m_stream, templates::ROW_NAME,
                      {{"label", m_label},
                       {"index", index},
                       {"name", escapeHtml(row.name)},
                       {"nameY", top + 17},
                       {"valueY", top + 32}});

        const float y = float(top) + ROW_HEIGHT / 2.0f;
        // With n changes there are n + 1 segments. The first has no value, and no length either if
        // the first change lies at or before the start of the range; the last runs to the right
        // border.
        Value previous;
        float x0 = NAME_WIDTH;
        for (const auto& [time, value] : row.changes) {
            const float x1 = timeToX(time);
            writeWaveformSegment(row, {previous, previous.has_value(), true, y, x0, x1});
            previous = value;
            x0 = x1;
        }
        writeWaveformSegment(row, {previous, previous.has_value(), false, y, x0, PICTURE_WIDTH});
    }

    void writeWaveformSegment(const Row& row, const Segment& segment) {
        const bool defined = m_shown.isDefined(row, segment.value);
        const float length = segment.x1 - segment.x0;
        // Two slants need 5 units; in a shorter segment the inner corners would cross, so it is
        // drawn square.
        const bool slanted =
            row.format.transitions && (segment.hasLeftEdge || segment.hasRightEdge) && length >= 2 * SLANT;

        SegmentPen pen(m_stream, defined ? row.format.classPrefix : "wf_undefined");
        // An undefined bit has no level and is drawn as a box, like a wider value.
        if (defined && row.width == 1) {
            const float level = m_shown.lowestBit(segment.value) ? segment.top() : segment.bottom();
            slanted ? pen.slantedBit(segment, level) : pen.squareBit(segment, level);
        } else {
            slanted ? pen.slantedBox(segment) : pen.squareBox(segment);
        }

        if (row.format.showValues)
            writeWaveformValue(row, segment);
    }

    /// A value that is too long for its segment is left to the mouse to show.
    void writeWaveformValue(const Row& row, const Segment& segment) {
        const std::string text = m_shown.valueText(row, segment.value);
        // At 7 units per character, 0x1F needs a segment of 28.
        if (float(text.size()) * CHARACTER_WIDTH > segment.x1 - segment.x0)
            return;

        writeTemplate(m_stream, templates::SEGMENT_VALUE,
                      {{"label", m_label},
                       {"index", ++m_numClipBoxes},
                       {"left", segment.x0},
                       {"top", segment.top()},
                       {"width", segment.x1 - segment.x0},
                       {"height", segment.bottom() - segment.top()},
                       {"x", (segment.x0 + segment.x1) * 0.5f},
                       {"y", segment.y},
                       {"value", text}});
    }

    void writeValueTable(const Row& row, size_t index) {
        const auto writeEntry = [&](std::string_view entry, Rational time, Value value) {
            writeTemplate(m_stream, entry, {{"x", timeToX(time)}, {"value", m_shown.valueText(row, value)}});
        };

        m_stream << (index > 0 ? ", \n" : "") << "\n\t\t\t[\n\t\t";
        // If the first change comes after the start, an entry without a value goes before it;
        // otherwise the lookup would show the first value too early. A row without changes leaves
        // an empty table, for which the script shows an empty text.
        for (const auto& change : row.changes) {
            if (&change != &row.changes.front())
                m_stream << ", \n";
            else if (m_shown.start < change.time)
                writeEntry(templates::TABLE_START_ENTRY, m_shown.start, std::nullopt);
            writeEntry(templates::TABLE_ENTRY, change.time, change.value);
        }
        m_stream << "\n\t\t\t]\n\t\t";
    }

    std::ostream& m_stream;
    // Refers to the waveform's own label, so the waveform must outlive the viewer.
    const std::string& m_label;
    WaveformRows m_shown;
    // One counter for all rows keeps the clip box ids distinct within the picture.
    size_t m_numClipBoxes = 0;
};

} // namespace

void drawWaveform(std::ostream& stream, const Waveform& waveform) {
    // Nothing is written without a trace or events, as the time range is taken from the first and
    // last event.
    if (waveform.getTrace() && !waveform.getTrace()->events.empty())
        WaveformViewer(stream, &waveform).write();
}

} // namespace tsvl::reporting
