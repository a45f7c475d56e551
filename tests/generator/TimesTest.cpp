#include "generator/support/GeneratorRun.h"

#include <boost/multiprecision/cpp_int.hpp>
#include <gmock/gmock.h>

#include <regex>
#include <sstream>

namespace tsvl::test {
namespace {

using boost::multiprecision::cpp_int;
using testing::IsEmpty;

/// Four lines of outputs and fuzzing, so that a clock that follows is at line 5.
std::string head(bool vhdl, bool waveforms, bool doc = false, std::string_view fuzzing = "{num_batches: 0}") {
    std::ostringstream text;
    text << std::boolalpha << "vhdl: {disable: " << !vhdl << "}\ndoc: {disable: " << !doc
         << "}\nwaveforms: {disable: " << !waveforms << "}\nfuzzing_test: " << fuzzing << '\n';
    return text.str();
}

/// Whether every time of the file comes after the one before: a clock that changed twice at one time, or a time
/// that wrapped, would show as one that does not.
testing::AssertionResult timesAdvance(const std::string& vcd) {
    std::istringstream lines(vcd);
    cpp_int last = -1;
    size_t count = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.front() != '#')
            continue;
        const cpp_int time(line.substr(1));
        if (time <= last)
            return testing::AssertionFailure() << "time " << count << ", #" << time << ", follows #" << last;
        last = time;
        ++count;
    }
    if (count < 10)
        return testing::AssertionFailure() << "only " << count << " times";
    return testing::AssertionSuccess();
}

/// The first and last nanosecond of each waveform on the data sheet's page.
std::vector<cpp_int> pageNanoseconds(const GeneratorRun& run) {
    const std::string page = run.read("doc/waveforms.html");
    const std::regex time(R"(var (start|end)Time_ns = (\d+);)");
    std::vector<cpp_int> times;
    for (auto match = std::sregex_iterator(page.begin(), page.end(), time); match != std::sregex_iterator(); ++match)
        times.emplace_back((*match)[2].str());
    return times;
}

TEST(Times, RunsEveryTimeOfWhichFitsAndRefusesTheFirstThatWouldNot) {
    // Half the period is P / 2 s, and with the 2 cycles of the reset, the fuzzing ends at toggle 2 (2 + C) + 1. For
    // C = 1998, 4001 P / 2 s is the last time; C = 1999 ends at 1999 P s, below 2^64 s, but toggle 4003 would wrap.
    const std::string clock = "clocks: {clock: {period: 4610533385081117 s}}\n";
    const auto fuzzing = [](uint64_t cycles) {
        return "{num_batches: 1, num_cycles_per_batch: " + std::to_string(cycles) + '}';
    };
    const std::string wraps = "A time of the simulation of the clock 'clock' would be 18455965140479711351/2 s";
    const std::tuple<bool, bool, uint64_t, std::string> cases[] = {
        {false, false, 1998, ""},
        {false, true, 1998, ""},
        {false, false, 1999, wraps},
        {false, true, 1999, wraps},
        // VHDL's time ends far sooner.
        {true, false, 1998, "The testbench 'TB_DavuRaviraVevo_fuzzing' would run for 9221066770162234000 s"},
    };
    for (const auto& [vhdl, waveforms, cycles, complaint] : cases) {
        const std::string yaml = head(vhdl, waveforms, waveforms, fuzzing(cycles)) + clock;
        const GeneratorRun run(yaml);
        if (!complaint.empty()) {
            EXPECT_TRUE(run.failedWith(complaint)) << yaml;
            EXPECT_THAT(run.writtenFiles(), IsEmpty()) << yaml;
            continue;
        }
        ASSERT_TRUE(run.succeeded()) << yaml;
        if (!waveforms)
            continue;
        EXPECT_TRUE(timesAdvance(run.read("waveforms/PacketIFCoreFuzzing.vcd")));
        EXPECT_TRUE(timesAdvance(run.read("waveforms/PacketIFCoreDemonstration.vcd")));

        // Every time is P times that of a period of 1 s, and so is every nanosecond the page shows, past 2^64 too.
        const GeneratorRun second(head(false, false, true) + "clocks: {clock: 1 s}\n");
        ASSERT_TRUE(second.succeeded());
        std::vector<cpp_int> scaled = pageNanoseconds(second);
        ASSERT_EQ(scaled.size(), 6u);
        for (cpp_int& time : scaled)
            time *= 4'610'533'385'081'117;
        EXPECT_EQ(pageNanoseconds(run), scaled);
        EXPECT_GT(scaled.front(), cpp_int(UINT64_MAX));
    }
}

TEST(Times, RefuseAFrequencyWhoseHalfPeriodWouldWrap) {
    // Half a period of 2^63 - 1 Hz is 1 / (2^64 - 2) s, of 2^63 Hz it is 2^-64 s.
    const std::string below = "clocks: {clock: 9223372036854775.807 KHz}\n";
    const std::string above = "clocks: {clock: 9223372036854775.808 KHz}\n";
    const std::pair<std::string, const char*> cases[] = {
        {head(false, false, true) + below, nullptr},
        {head(false, false, true) + above, "Half a period of the clock 'clock' would be 1/18446744073709551616 s"},
        {head(false, false, true, "{num_batches: 3}") + above, "would be 1/18446744073709551616 s"},
        // What else would record the run refuses first.
        {head(true, false) + below, "The period of the clock 'clock' is less than the 8 fs"},
        {head(false, true) + below, "half a period of the clock 'clock' is less than the 1 ps that waveforms show"},
    };
    for (const auto& [yaml, complaint] : cases) {
        const GeneratorRun run(yaml);
        if (!complaint) {
            EXPECT_TRUE(run.succeeded()) << yaml;
            continue;
        }
        EXPECT_TRUE(run.failedWith(complaint)) << yaml;
        EXPECT_THAT(run.writtenFiles(), IsEmpty()) << yaml;
    }
}

TEST(Times, NameTheClockOfARunTooLongToCountAtEverySizeOfItsPeriod) {
    // The first is refused for the toggles after the end of a run, the others for that end itself.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"9223372036854775 s", "A time of the simulation of the clock 'clk' would be 19083156744252529475/2 s"},
        {"18446744073709551 s", "The end of the simulation of the clock 'clk' would be 19073933372215675734/1 s"},
        {"18446744073709551.615 s",
         "The end of the simulation of the clock 'clk' would be 1907393337221567636991/100 s"},
    };
    for (const std::string_view fuzzing : {"{num_batches: 0}", "{}"})
        for (const auto& [period, complaint] : cases) {
            const std::string yaml = head(false, false, false, fuzzing) + "clocks: {clk: " + std::string(period) + '}';
            const GeneratorRun run(yaml);
            EXPECT_TRUE(run.failedWith("config value 'clocks/clk' (line 5): ")) << yaml;
            if (fuzzing == "{num_batches: 0}") {
                EXPECT_TRUE(run.failedWith(complaint)) << yaml;
            }
        }
}

TEST(Times, DemonstrationPassesGhdlAtItsShortestPeriodAndIsRefusedBelow) {
    // A tick's stimuli come half way to the next tick, its checks at three quarters: so that each is a femtosecond
    // from the edge before and from each other, half a period is 4 fs at least.
    const std::string tooFast = "The period of the clock 'clock' is less than the 8 fs that a testbench needs";
    const std::pair<std::string, std::string> cases[] = {
        {"clocks: {clock: 0.008 ps}", ""},
        {"clocks: {clock: 125 THz}", ""},
        {"clocks: {clock: 0.007 ps}", "config value 'clocks/clock' (line 5): " + tooFast},
        {"clocks:\n  clock:\n    period: 125.001 THz", "config value 'clocks/clock/period' (line 7): " + tooFast},
        {"clocks: {clock: 0.002 ps}", tooFast},
        {"clocks: {clock: 400 THz}", tooFast},
    };
    for (const auto& [clock, complaint] : cases) {
        const GeneratorRun run(head(true, false) + clock + "\nsynthesis_tool: ghdl");
        if (!complaint.empty()) {
            EXPECT_TRUE(run.failedWith(complaint)) << clock;
            EXPECT_THAT(run.writtenFiles(), IsEmpty()) << clock;
            continue;
        }
        ASSERT_TRUE(run.succeeded()) << clock;
        EXPECT_TRUE(run.passesGhdl()) << clock;
    }
}

TEST(Times, WaveformsShowEveryEdgeOrTheRunIsRefused) {
    const std::string tooFast = "half a period of the clock 'clock' is less than the 1 ps that waveforms show";
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {head(true, true), "clocks: {clock: 2 ps}", ""},
        {head(false, true), "clocks: {clock: 3 ps}", ""},
        {head(false, true), "clocks: {clock: {period: 500 GHz}}", ""},
        {head(true, true, true, "{num_batches: 1, num_cycles_per_batch: 64}"), "clocks: {clock: 8 ps}", ""},
        {head(true, true), "clocks: {clock: 1.999 ps}", "config value 'clocks/clock' (line 5): " + tooFast},
        {head(false, true), "clocks: {clock: 1.5 ps}", "config value 'clocks/clock' (line 5): " + tooFast},
        {head(false, true), "clocks:\n  clock:\n    period: 500.001 GHz",
         "config value 'clocks/clock/period' (line 7): " + tooFast},
        {head(false, true, true), "clocks: {clock: 0.002 ps}", tooFast},
        // Without waveforms, nothing needs a picosecond.
        {head(true, false), "clocks: {clock: 1.999 ps}", ""},
        {head(false, false), "clocks: {clock: 0.5 ps}", ""},
        {head(false, false, true), "clocks: {clock: 0.002 ps}", ""},
    };
    for (const auto& [outputs, clock, complaint] : cases) {
        const GeneratorRun run(outputs + clock);
        if (!complaint.empty()) {
            EXPECT_TRUE(run.failedWith(complaint)) << clock;
            EXPECT_THAT(run.writtenFiles(), IsEmpty()) << clock;
            continue;
        }
        ASSERT_TRUE(run.succeeded()) << outputs << clock;
        if (outputs.find("waveforms: {disable: false}") != std::string::npos) {
            EXPECT_TRUE(timesAdvance(run.read("waveforms/PacketIFCoreDemonstration.vcd"))) << clock;
        }
    }
}

} // namespace
} // namespace tsvl::test
