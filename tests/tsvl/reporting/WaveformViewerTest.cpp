/*
 * Builds one small trace by hand, draws its signals as SVG and compares coordinates and texts in
 * the markup with values worked out from the tick grid. The constructor fills the trace, draw()
 * turns a signal pattern and a format into SVG text, and findAll() cuts the wanted attributes out
 * of it. The last test writes a whole documentation page and moves the mouse over it in a browser.
 * Tests may change the trace freely, since GoogleTest builds a fresh fixture for each of them.
 */
#include "tsvl/reporting/WaveformViewer.h"

#include "support/Errors.h"
#include "support/Files.h"
#include "tsvl/reporting/InterfaceDocumentation.h"
#include "tsvl/reporting/support/Browser.h"
#include "tsvl/simulation/waveformFormats/MemoryTrace.h"

#include <gmock/gmock.h>

#include <regex>

namespace tsvl::reporting {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Format = Waveform::Format;

/// Ticks every 10 ns from 0 to 100 ns, so that the whole trace has a tick every 82.5 units.
class WaveformViewerTest : public testing::Test {
protected:
    WaveformViewerTest() {
        // The events must exist before addSignal() runs, because it looks them up by tick and
        // creates none.
        for (size_t tick = 0; tick <= 10; ++tick)
            m_trace.events.push_back({timeOf(tick), {}});
        addSignal("clk", 1, {{0, "1"}, {1, "0"}, {2, "1"}, {3, "0"}, {4, "1"}, {5, "0"}, {6, "1"}});
        addSignal("data", 10, {{1, "1000111111"}, {2, "0000001100"}, {6, "11000X1010"}});
        addSignal("a<b", 0, {{0, ""}});
        addSignal("wide", 65, {{0, "1" + std::string(64, '0')}});
        // Two ranges with a gap between them: the picture covers ticks 4 to 8, so a tick is then
        // 206.25 units wide and tick 6 lies at 175 + 2 * 206.25 = 587.5.
        m_trace.annotations["middle"].ranges = {{"", timeOf(4), timeOf(5)}, {"", timeOf(7), timeOf(8)}};
        // Without an end the picture runs to the last event, so tick 6 lies at 175 + 825 / 5 =
        // 340.
        m_trace.annotations["open"].ranges = {{"", timeOf(5), {}}};
    }

    static utils::Rational timeOf(size_t tick) { return {tick, 100'000'000}; }

    // Bits are written most significant first, but stored from the least significant one upwards.
    // An X clears both planes. Ticks must not exceed 10.
    void addSignal(std::string name, size_t width, const std::map<size_t, std::string>& bitsAtTick) {
        for (const auto& [tick, bits] : bitsAtTick) {
            const size_t offset = m_trace.data.size();
            m_trace.data.resize(offset + width);
            for (size_t bit = 0; bit < width; ++bit) {
                m_trace.data.set(sim::DefaultConfig::VALUE, offset + bit, bits[width - 1 - bit] == '1');
                m_trace.data.set(sim::DefaultConfig::DEFINED, offset + bit, bits[width - 1 - bit] != 'X');
            }
            // The signal is appended after this loop, so the present size is the index it will
            // get.
            m_trace.events[tick].changes.push_back({m_trace.signals.size(), offset});
        }
        auto& signal = m_trace.signals.emplace_back();
        signal.name = std::move(name);
        signal.width = width;
    }

    std::string draw(const std::string& pattern, Format format, const Waveform::Options& options = {}) const {
        Waveform waveform(nullptr, "", "wf");
        waveform.setContent(m_trace, {{pattern, format}}, options);
        std::ostringstream svg;
        drawWaveform(svg, waveform);
        return svg.str();
    }

    /// The groups of every match, joined by blanks.
    static std::vector<std::string> findAll(const std::string& text, const std::string& pattern) {
        const std::regex expression(pattern);
        std::vector<std::string> found;
        for (std::sregex_iterator match(text.begin(), text.end(), expression), end; match != end; ++match) {
            auto& groups = found.emplace_back(match->str(1));
            for (size_t group = 2; group < match->size(); ++group)
                groups += ' ' + match->str(group);
        }
        return found;
    }

    sim::MemoryTrace m_trace;
};

// A value is listed where it changes, or at the left edge (175) if it was set earlier. 1000111111
// is 0x23F or 575 and starts at tick 1, 175 + 82.5 = 257.5; before that data is undefined. One X
// spoils its hex digit, but the whole decimal number. The pattern dat finds nothing, as it covers
// just a part of the name.
TEST_F(WaveformViewerTest, ShowsTheValuesOfTheTrace) {
    Format decimal = Format::vector;
    decimal.radix = 10;
    const struct {
        std::string signal;
        Format format;
        std::string annotation;
        std::vector<std::string> table;
    } cases[] = {
        {"data", Format::vector, "", {"175 0xXXX", "257.5 0x23F", "340 0x00C", "670 0x3XA"}},
        {"data", Format::vector, "middle", {"175 0x00C", "587.5 0x3XA"}},
        {"data", Format::bit, "open", {"175 0b0000001100", "340 0b11000X1010"}},
        {"data", decimal, "", {"175 X", "257.5 575", "340 12", "670 X"}},
        {"wide", decimal, "", {"175 18446744073709551616"}},
        {"dat", Format::vector, "", {}},
    };
    for (const auto& [signal, format, annotation, table] : cases)
        EXPECT_EQ(findAll(draw(signal, format, {annotation}), R"re(x: (\S+),\s+v: "(\w*)")re"), table) << annotation;

    // Labels sit in the middle of their boxes: (175 + 587.5) / 2 = 381.25.
    EXPECT_THAT(findAll(draw("data", Format::vector, {"middle"}), R"re(x="(\S+)" y="57.5"\s[^>]*>(\w+)<)re"),
                ElementsAre("381.25 0x00C", "793.75 0x3XA"));

    // The first three boxes are 82.5 units wide and get no text for their 18 characters; the last
    // spans seven ticks, 577.5 units, and does.
    addSignal("brief", 64,
              {{0, std::string(64, '0')},
               {1, std::string(58, '0') + "100000"},
               {2, std::string(64, '1')},
               {3, std::string(64, '0')}});
    EXPECT_THAT(findAll(draw("brief", Format::vector), R"re(y="57.5"\s[^>]*>(\w+)<)re"),
                ElementsAre("0x0000000000000000"));
}

TEST_F(WaveformViewerTest, DrawsLevelsRulersAndBoxes) {
    const auto clock = draw("clk", Format::clock, {"middle"});
    EXPECT_THAT(findAll(clock, R"re(x1="(\S+)"[^>]*wf_verticalRuler)re"), ElementsAre("587.5"));
    // The back reference selects horizontal lines: 45.6 is the high level, 69.4 the low one. The
    // first has no length, as the low phase before tick 4 ends at the left edge.
    EXPECT_THAT(findAll(clock, R"re(x1="(\S+)" y1="(\S+)" x2="(\S+)" y2="\2" class="wf_clock_line")re"),
                ElementsAre("175 69.4 175", "175 45.6 381.25", "381.25 69.4 587.5", "587.5 45.6 1000"));

    const auto data = std::regex_replace(draw("data", Format::inputVector, {"middle"}), std::regex(R"(\s+)"), " ");
    EXPECT_THAT(
        data,
        HasSubstr(R"("175,57.5 177.5,45.6 585,45.6 587.5,57.5 585,69.4 177.5,69.4" class="wf_defined_input_area")"));
    EXPECT_THAT(data, HasSubstr(R"("587.5,57.5 590,45.6 1000,45.6 1000,69.4 590,69.4" class="wf_undefined_area")"));

    const auto empty = draw("a<b", Format::bit);
    EXPECT_THAT(empty, HasSubstr(">a&lt;b:<"));
    EXPECT_THAT(empty, testing::Not(HasSubstr("wf_defined")));
}

TEST_F(WaveformViewerTest, RefusesWhatItCannotDraw) {
    EXPECT_ERROR(utils::DesignError, "The given annotation ID for the waveform is not present",
                 draw("clk", Format::bit, {"none"}));
    EXPECT_ERROR(utils::InternalError, "Not implemented yet!", draw("clk", Format::bit, {"", true}));
    EXPECT_ERROR(utils::InternalError, "Not yet implemeted!", draw("clk", {.classPrefix = "", .radix = 8}));
    m_trace.events.clear();
    EXPECT_EQ(draw("clk", Format::bit), "");
}

TEST_F(WaveformViewerTest, FollowsTheMouseInChromiumWithinItsOwnPicture) {
    const test::TempDir dir;
    InterfaceDocumentation doc(dir.path());
    doc.addMainPage("Core");
    auto& page = doc.addPage("Waves", "waves.html");
    for (const char* label : {"wf:first", "wf:second"})
        page.addWaveform("Wave", label).setContent(m_trace, {{"clk", Format::clock}, {"data", Format::vector}}, {});
    doc.writeOutput();

    // Cuts off the last digit before the point and the fraction, so 34.3ns would read 3_ns and the
    // check does not depend on the exact pixel.
    const std::string labels = "eval=[...document.querySelectorAll('#time_label, text[id^=signal_label]')]"
                               ".map((label) => label.textContent.replace(/.\\.\\d+ns/, '_ns'))";
    const auto visit =
        test::browse(dir.path(), {"open=index.html", "open=waves.html",
                                  "mouse=var box = document.getElementById('wf:second_svg').getBoundingClientRect();"
                                  "[box.left + box.width * 0.4581, box.top + box.height / 2]",
                                  labels, "width=400", "eval=document.documentElement.scrollWidth"});
    EXPECT_EQ(visit.exitCode, 0) << visit.err;
    // Three labels for each picture: the first stays at N/A, the second shows a time in the
    // thirties, clk low since tick 3 and data as set at tick 2. The 400 says that the page does
    // not grow wider than the window.
    EXPECT_EQ(visit.out, "N/A,N/A,N/A,3_ns,0b0,0x00C\n400\n");

    // A page without this script must fail, or the exit code 0 above would prove little.
    remove(dir / "extern/assets/js/util.js");
    EXPECT_EQ(test::browse(dir.path(), {"open=waves.html"}).exitCode, 1);
}

} // namespace
} // namespace tsvl::reporting
