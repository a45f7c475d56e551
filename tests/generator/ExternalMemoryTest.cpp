/*
 * Checks external memories by the names of their pins, the text that a run prints and the
 * waveforms that it leaves. The waveform check reads a VCD file in two passes over one stream. The
 * declarations give the pins behind each code and, from their names, the write ports; the value
 * changes are then replayed, and a write to an undefined address is recorded at the end of its
 * moment.
 */
#include "generator/support/GeneratorRun.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

namespace tsvl::test {
namespace {

using namespace testing;

/// Both memories of the window lookup outside the core, the bitmap named `second`.
std::string twoExternalMemories(std::string_view first, std::string_view second) {
    return "vhdl: {disable: true}\ndoc: {disable: true}\nwaveforms: {disable: true}\nfuzzing_test: {num_batches: 0}\n"
           "instance:\n"
           "  FirstLookupStage0/scl_memory0: {type: external, readLatency: 2, prefix: " +
           std::string(first) +
           "}\n"
           "  SecondLookupStage0/scl_memory0: {type: external, readLatency: 3, prefix: " +
           std::string(second) + "}\n";
}

/// The name of a pin as both simulators can write it: GHDL puts it in lower case and adds its range.
std::string pinName(const std::string& name) {
    std::string pin = name.substr(0, name.find('['));
    std::ranges::transform(pin, pin.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return pin;
}

/// Pins of equal names are told apart by a number at their end.
bool isWriteEnable(std::string_view pin) {
    // The last "wr_write" counts, as a prefix may hold the same text. What follows must be
    // nothing, or '_' and digits: "ram_wr_write_2" is a write enable, "ram_wr_write_" and
    // "ram_wr_write2" are not.
    const size_t at = pin.rfind("wr_write");
    if (at == pin.npos)
        return false;
    const std::string_view number = pin.substr(at + std::string_view("wr_write").size());
    return number.empty() || (number.size() > 1 && number[0] == '_' &&
                              std::ranges::all_of(number.substr(1), [](char c) { return std::isdigit(c) != 0; }));
}

/// The write ports of all external memories that a VCD file shows, in every scope that sees them, and each moment
/// at which one may write while its address has a bit that is not 0 or 1.
struct WritesInWaveform {
    size_t numPorts = 0;
    std::vector<std::string> toUndefinedAddresses;
};

WritesInWaveform readWrites(const std::string& vcd) {
    std::istringstream tokens(vcd);
    // A signal seen in more than one scope may share one code among its names, so a code can lead
    // to several pins.
    std::multimap<std::string, std::string> pinsByCode;
    std::string scope;
    for (std::string token, kind, width, code, name; tokens >> token && token != "$enddefinitions";) {
        if (token == "$scope" && tokens >> kind >> name)
            scope += '/' + name;
        else if (token == "$upscope")
            scope.erase(std::min(scope.rfind('/'), scope.size()));
        else if (token == "$var" && tokens >> kind >> width >> code >> name)
            pinsByCode.emplace(code, scope + '/' + pinName(name));
    }

    // Each write enable is paired with the address pin of the same scope that differs from it in
    // this one part: "/top/ram_wr_write_2" goes with "/top/ram_wr_address_2". The number at the
    // end stays, or the ports of two memories would be mixed up.
    std::vector<std::pair<std::string, std::string>> ports;
    for (const auto& [code, pin] : pinsByCode)
        if (const size_t name = pin.rfind('/') + 1; isWriteEnable(std::string_view(pin).substr(name))) {
            std::string address = pin;
            address.replace(address.rfind("wr_write"), std::string_view("wr_write").size(), "wr_address");
            ports.emplace_back(pin, address);
        }

    WritesInWaveform writes{.numPorts = ports.size(), .toUndefinedAddresses = {}};
    std::map<std::string, std::string> values;
    // A pin that has had no value yet, or that the file does not declare, counts as undefined, so
    // that a wrong pairing shows up as a failure instead of passing.
    const auto isDefined = [&](const std::string& pin) {
        const auto value = values.find(pin);
        return value != values.end() && value->second.find_first_not_of("01") == std::string::npos;
    };
    std::string time = "0";
    bool changed = false;
    // The ports are judged once per moment, after its last change, since an enable may rise a line
    // before its address becomes defined in the same moment. An enable of any value but 0 may
    // write, an unknown one too.
    const auto check = [&] {
        for (const auto& [enable, address] : ports)
            if (changed && values[enable] != "0" && !isDefined(address))
                writes.toUndefinedAddresses.push_back(time + ' ' + enable);
        changed = false;
    };
    for (std::string token; tokens >> token;) {
        if (token[0] == '#') {
            check();
            time = token.substr(1);
        } else if (token[0] != '$') {
            // A single bit has its value and its code in one token, as "1!"; a vector has a space
            // between them, as "b0101 !", so that its code is the next token and its value the old
            // one without the 'b'.
            std::string value = token.substr(0, 1), code = token.substr(1);
            if (value == "b" || value == "B")
                tokens >> code, value = token.substr(1);
            std::ranges::transform(value, value.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            for (auto [pin, end] = pinsByCode.equal_range(code); pin != end; ++pin)
                values[pin->second] = value;
            changed = true;
        }
    }
    // The last moment has no time mark behind it that would close it.
    check();
    return writes;
}

// A waveform without a write port fails too, or a change in the names of the pins would let the
// check pass on nothing. At most five of the writes are quoted.
testing::AssertionResult writesOnlyToDefinedAddresses(const std::string& vcd) {
    const WritesInWaveform writes = readWrites(vcd);
    if (writes.numPorts == 0)
        return testing::AssertionFailure() << "shows no write port";
    if (writes.toUndefinedAddresses.empty())
        return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure() << "writes to an undefined address at";
    for (size_t i = 0; i < std::min<size_t>(writes.toUndefinedAddresses.size(), 5); ++i)
        failure << "\n    " << writes.toUndefinedAddresses[i];
    return failure;
}

// The first memory keeps its "RAM" or "ram" and the second has to give way, as VHDL does not tell
// the two apart. With "rom" there is no clash, and the empty text demands that no such warning is
// printed.
TEST(ExternalMemory, WarnsOnceWhenItsPinsCannotHaveTheNamesItsPrefixAsksFor) {
    const std::string renamed =
        "Warning: The external memory \"ram\" in /FrameAdapter0/AntiReplay0/SecondLookupStage0/scl_memory0 does not "
        "get the pin names that its prefix \"ram\" (config value 'instance/SecondLookupStage0/scl_memory0/prefix' "
        "(line 7)) asks for, as other pins have them or differ from them only in case. Its pins are ram_rd_address_2 "
        "to ram_wr_write_2.\n";
    const std::pair<const char*, std::string> cases[] = {{"RAM", renamed}, {"ram", renamed}, {"rom", ""}};
    for (const auto& [first, warning] : cases) {
        const GeneratorRun run(twoExternalMemories(first, "ram"));
        ASSERT_TRUE(run.succeeded()) << first;
        // Collecting the warnings into one text makes a second one fail the comparison as much as
        // a missing one.
        std::istringstream out(run.result().out);
        std::string pinWarnings;
        for (std::string line; std::getline(out, line);)
            if (line.starts_with("Warning: ") && line.find("pin names") != std::string::npos)
                pinWarnings += line + '\n';
        EXPECT_EQ(pinWarnings, warning) << first;
    }
}

TEST(ExternalMemory, NeedsAReadLatency) {
    // The error names the setting that gives the 0, or that makes the memory external without a latency.
    for (const auto& [latency, setting] : {std::pair{", readLatency: 0", "readLatency"}, {"", "type"}})
        EXPECT_TRUE(GeneratorRun("instance: {SecondLookupStage0/scl_memory0: {type: external, prefix: bitmap" +
                                 std::string(latency) + "}}")
                        .failedWith("Hint: config value 'instance/SecondLookupStage0/scl_memory0/" +
                                    std::string(setting) +
                                    "' (line 1): An EXTERNAL memory needs a \"readLatency\" of 1 or more, and the "
                                    "memory \"bitmap\" in /FrameAdapter0/AntiReplay0/SecondLookupStage0/scl_memory0 "
                                    "has 0"))
            << latency;
}

// A command that names no connection leaves its index undefined, and a memory written there would lose every word.
TEST(ExternalMemory, IsNeverWrittenAtAnUndefinedAddress) {
    const std::pair<const char*, std::string> cases[] = {
        {"first stage", "  FirstLookupStage0/scl_memory0: {type: external, readLatency: 1, prefix: Q}\n"},
        {"all at 1", "  \"lastSequenceNumber0/*/scl_memory0\": {type: external, readLatency: 1, prefix: compare}\n"
                     "  FirstLookupStage0/scl_memory0: {type: external, readLatency: 1, prefix: first}\n"
                     "  SecondLookupStage0/scl_memory0: {type: external, readLatency: 1, prefix: second}\n"},
        {"all longer", "  /: {connection_addr_width: 3}\n"
                       "  AntiReplay0: {pipelining: aggressive}\n"
                       "  \"lastSequenceNumber0/*/scl_memory0\": {type: external, readLatency: 2, prefix: compare}\n"
                       "  FirstLookupStage0/scl_memory0: {type: external, readLatency: 3, prefix: first}\n"
                       "  SecondLookupStage0/scl_memory0: {type: external, readLatency: 4, prefix: second}\n"},
    };
    for (const auto& [name, memories] : cases) {
        const GeneratorRun run("synthesis_tool: ghdl\ninstance:\n" + memories);
        ASSERT_TRUE(run.succeeded()) << name;
        for (const char* message : {"Nuking", "Writing undefined data", "Two write ports"})
            EXPECT_THAT(run.result().out, Not(HasSubstr(message))) << name;
        // The waveforms of this program, and those in which GHDL plays the testbenches.
        ASSERT_TRUE(run.passesGhdl()) << name;
        // The last two files come from GHDL, so they can be read after passesGhdl and not before.
        for (const char* waveform :
             {"waveforms/PacketIFCoreDemonstration.vcd", "waveforms/PacketIFCoreFuzzing.vcd",
              "vhdl/TB_DavuRaviraVevo_demonstration_signals.vcd", "vhdl/TB_DavuRaviraVevo_fuzzing_signals.vcd"})
            EXPECT_TRUE(writesOnlyToDefinedAddresses(run.read(waveform))) << name << ": " << waveform;
    }
}

} // namespace
} // namespace tsvl::test
