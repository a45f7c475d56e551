/*
 * Opens the generated HTML pages in a browser and compares what a reader sees with the VHDL, the
 * configuration and the waveforms. A test lists pages and script expressions as visits; ask()
 * turns them into steps for one browser session and returns one line per expression. The functions
 * of reader.js bring tables and pictures into a compact text form, and portsOfTopEntity() writes
 * the VHDL's ports in that same form so that the two can be compared.
 */
#include "generator/support/GeneratorRun.h"
#include "tsvl/reporting/support/Browser.h"
#include "tsvl/utils/Text.h"

#include <gmock/gmock.h>

#include <regex>

namespace tsvl::test {
namespace {

using namespace testing;
using Texts = std::vector<std::string>;

// Each page has to link to all of these, itself included, so a page added here must also be in the
// navigation of the others.
const Texts PAGES{"index.html", "overview.html", "memory_interfaces.html", "clks.html", "waveforms.html"};

// Puts markup into a path, a family name and an error descriptor, to show that they are displayed
// and not interpreted. Three external memories give the top entity memory ports, one of them with
// a prefix of its own.
constexpr std::string_view UNUSUAL_CORE = R"(
waveforms: {path: "<img src=x>&amp;"}
fuzzing_test: {num_batches: 0}
clocks: {core_clk: {period: 156.25 MHz, reset_name: rst_n, reset_active: low}}
target_technology: {vendor: intel, family: "<img src=y><<<Table z>>>", custom_composition: {M20K: true}}
instance:
  /:
    connection_addr_width: 6
    virtual_window_width: 64
    frame_stream: {data_width: 32, maxChannel: 4, errorDescriptor: ["</pre><img src=z>"], userdata_width: 5}
  SecondLookupStage0/scl_memory0: {type: external, readLatency: 2}
  FirstLookupStage0/scl_memory0: {type: external, readLatency: 1}
  stage0/scl_memory0: {type: external, readLatency: 1, prefix: highest}
)";

/// Each match, put into `format`.
Texts findAll(const std::string& text, const char* pattern, const char* format = "$&") {
    // The iterators below refer to this object and to the text, so both must outlive the loop. In
    // the format "$&" stands for the whole match and "$1" for the first group.
    const std::regex expression(pattern);
    Texts found;
    for (std::sregex_iterator match(text.begin(), text.end(), expression), end; match != end; ++match)
        found.push_back(match->format(format));
    return found;
}

struct Visit {
    std::string page;
    Texts questions; ///< Scripts that may call the functions of reader.js.
};

/// The answers to all questions, in order. Any error in the browser's console fails the test.
Texts ask(const GeneratorRun& run, const std::vector<Visit>& visits, size_t windowWidth = 1280) {
    // The script is put before every question, so that no question depends on what an earlier one
    // left in the page.
    const std::string reader = readFile(projectFile("tests/generator/documentation/reader.js"));
    Texts steps{"width=" + std::to_string(windowWidth)};
    for (const auto& [page, questions] : visits) {
        // Questions are evaluated on the page opened last, so this step has to precede those of
        // its visit.
        steps.push_back("open=doc/" + page);
        for (const std::string& question : questions)
            steps.push_back("eval=" + reader + question);
    }
    const CommandResult result = browse(run.path(), steps);
    // Not an ASSERT, which needs a function returning void. After a failure there may be fewer
    // answers than questions, so callers check the number or use at().
    EXPECT_EQ(result.exitCode, 0) << result.err;

    Texts answers;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
        answers.push_back(line);
    return answers;
}

/// In the form of reader.js.
Texts portsOfTopEntity(const GeneratorRun& run) {
    // The file has the name of the default library, so this works for configurations that set
    // neither a path nor a library.
    const std::string vhdl = run.read("vhdl/DavuRaviraVevo.vhd");
    // Cuts the text before the architecture, whose own declarations are not ports.
    const std::string entity = vhdl.substr(0, vhdl.find("ARCHITECTURE"));
    // The upper bound may be negative, because a field without bits is declared as "-1 downto 0".
    const std::regex port(R"((\w+) : (IN|OUT) STD_LOGIC(_VECTOR\((-?\d+) downto 0\))?)");
    Texts ports;
    for (std::sregex_iterator match(entity.begin(), entity.end(), port), end; match != end; ++match) {
        // "7 downto 0" gives 8 and "-1 downto 0" gives 0. Without the third group the port is a
        // plain STD_LOGIC of one bit.
        const int width = (*match)[3].matched ? std::stoi(match->str(4)) + 1 : 1;
        ports.push_back('[' + match->str(1) + ' ' + std::to_string(width) + "b " + utils::toLower(match->str(2)) + ']');
    }
    return ports;
}

TEST(Documentation, ListsEveryPortOfTheTopEntityButTheReset) {
    // The configuration, and the reset port that the tables leave out.
    const std::pair<std::string_view, std::string> cases[] = {
        {"instance: {/: {virtual_window_width: 0, frame_stream: {data_width: 8}}}", "[reset 1b in]"},
        {UNUSUAL_CORE, "[rst_n 1b in]"},
    };
    for (const auto& [yaml, reset] : cases) {
        const GeneratorRun run(yaml);
        ASSERT_TRUE(run.succeeded());
        const Texts tables = ask(run, {{"overview.html", {"ports()"}}, {"memory_interfaces.html", {"ports()"}}});
        // The reset is added to what the tables list, after which both sides must hold the same
        // ports equally often. A missing, an invented and a doubly listed port all fail.
        EXPECT_THAT(findAll(tables.at(0) + tables.at(1) + reset, R"(\[.*?\])"),
                    UnorderedElementsAreArray(portsOfTopEntity(run)));
    }
}

TEST(Documentation, HasNoDeadLinkAndFitsAPhone) {
    const GeneratorRun run(UNUSUAL_CORE);
    ASSERT_TRUE(run.succeeded());
    std::vector<Visit> visits;
    for (const std::string& page : PAGES) {
        // Skips just the links whose target is a bare "#". Links such as "#name" are kept and
        // checked like the others.
        const Texts links = findAll(run.read("doc/" + page), R"re(<a [^>]*href="(?!#")([^"]*)")re", "$1");
        EXPECT_THAT(links, IsSupersetOf(PAGES));
        for (const std::string& link : links) {
            const size_t hash = link.find('#');
            // "clks.html#x" reads clks.html, "#x" reads the current page, and a link without "#"
            // is taken whole. Each link is thus looked up as a file below doc.
            const std::string target = run.read("doc/" + (hash == 0 ? page : link.substr(0, hash)));
            // A link without "#" names no place within the page, so there is no id to look for.
            EXPECT_TRUE(hash == link.npos || target.find(" id=\"" + link.substr(hash + 1) + '"') != target.npos)
                << link << " on " << page;
        }
        visits.push_back({page, {"isWiderThanTheWindow()"}});
    }
    // One session visits all pages in a window 400 pixels wide. The size is checked too, since
    // Each would also hold for an empty list.
    EXPECT_THAT(ask(run, visits, 400), AllOf(SizeIs(PAGES.size()), Each("false")));
}

TEST(Documentation, ShowsTheConfigurationAsPlainText) {
    const GeneratorRun run(UNUSUAL_CORE);
    ASSERT_TRUE(run.succeeded());
    // The text content leaves tags out, so a setting like "<img src=x>" is found in it only if the
    // page escaped it.
    const std::string text = "document.body.textContent";
    const Texts answers = ask(run, {{"index.html", {"parameters()", text}},
                                    {"memory_interfaces.html", {"parameters()"}},
                                    {"overview.html", {text}},
                                    {"clks.html", {text}},
                                    {"waveforms.html", {text}}});
    // One list of parts per answer, in the order of the questions; index.html has two. The numbers
    // follow from the settings: 6 address bits give 64 connections, a 64-bit sequence number
    // allows windows up to 2^64 - 1, and 2048 words of 128 bits are 256 Kib.
    const std::vector<Texts> expected{
        {"[Maximum number of connections: 64]", "range: 1 - 18446744073709551615 (inclusive)]",
         "[Physical window size: 3968 (", "[Family: <img src=y><<<Table z>>>]", "[Has M20K: yes]",
         "[clock name: core_clk]", "[frequency: 156.25 MHz]", "[reset active: LOW]"},
        {"prefix: highest", "sequence_number_width: 64"},
        {"[Total size: 256Kib][Width (size of a word): 128][Depth (number of words): 2048][Read latency (in cycles): "
         "2]",
         "[Total size: 2Kib]"},
        {"External Memory", "Geometry: 2048x128 (256Kib)", "Command stream:     in_cmd_valid (1b)"},
        {"low-active", "at least 6"},
        {"(<img src=x>&amp;/PacketIFCoreDemonstration.vcd)", "highest_rd_readdata:", "rd_read_2:"},
    };
    // Guards the indexing of the expected lists in the loop.
    ASSERT_EQ(answers.size(), expected.size());
    for (size_t i = 0; i < answers.size(); ++i)
        for (const std::string& part : expected[i])
            EXPECT_THAT(answers[i], HasSubstr(part));
    EXPECT_THAT(findAll(answers.back(), "core_clk:"), SizeIs(3)) << "one row in each waveform";
}

// A configuration with the commands expected in two of its pictures, spelled as commands() of
// reader.js returns them.
struct Demonstration {
    const char* yaml;
    const char* updateCommands;
    const char* configChangeCommands;
};

class WaveformCaptions : public TestWithParam<Demonstration> {};

// Checks a caption against its picture, so that the prose cannot name a connection, command or
// result that the waveform does not show.
void expectCaptionAgrees(const std::string& caption, const std::string& commands, const std::string& responses) {
    // Connections and commands are compared as sets, since a caption may mention one more or less
    // often than the picture shows it.
    const auto asSet = [](const Texts& texts) { return std::set(texts.begin(), texts.end()); };
    // "ctivate" covers both OpActivate and OpDeactivate. OpSetWindowSize is not matched, so its
    // argument is not mistaken for a connection.
    EXPECT_EQ(asSet(findAll(caption, R"(connection (\d+))", "$1")),
              asSet(findAll(commands, R"((?:Update|ctivate|SeqNr)\((\d+))", "$1")));
    EXPECT_EQ(asSet(findAll(caption, "Op(Activate|Deactivate|SetSeqNr)")),
              asSet(findAll(commands, "Op(Activate|Deactivate|SetSeqNr)")));
    // "connection 0 with sequence number 5" in a caption demands "OpUpdate(0,5)+" among the
    // commands.
    for (const std::string& check :
         findAll(caption, R"(connection (\d+) with sequence number (\d+))", "OpUpdate($1,$2)+"))
        EXPECT_THAT(commands, HasSubstr(check));
    // Results are compared as lists, so their order and number have to agree as well.
    EXPECT_EQ(findAll(caption, R"((Pass|Fail)\w+)"), findAll(responses, R"((Pass|Fail)\w+)"));
}

TEST_P(WaveformCaptions, AgreeWithThePictures) {
    const GeneratorRun run(std::string("fuzzing_test: {num_batches: 0}\n") + GetParam().yaml);
    ASSERT_TRUE(run.succeeded());
    Texts questions;
    // Three questions for each of three pictures give nine answers, in the order caption,
    // commands, responses.
    for (const std::string label : {"'wf:init'", "'wf:update'", "'wf:update_width_config_change'"})
        questions.insert(questions.end(),
                         {"caption(" + label + ")", "commands(" + label + ")", "responses(" + label + ")"});
    const Texts answers = ask(run, {{"waveforms.html", questions}});

    // Pins the answers that are known in advance; the placeholders stand for those that are
    // checked just for agreement below. As an ASSERT it also makes sure that all nine exist before
    // the loop takes them in threes.
    ASSERT_THAT(answers, ElementsAre(HasSubstr("window size to 100"),
                                     "OpSetWindowSize(100) OpSetSeqNr(0,0) OpActivate(0) OpSetSeqNr(1,0) OpActivate(1)",
                                     _, _, GetParam().updateCommands, _, _, GetParam().configChangeCommands,
                                     "PassCheckDisabled beat bubble PassAboveWindow FailReplay"));
    for (size_t i = 0; i < answers.size(); i += 3)
        expectCaptionAgrees(answers[i], answers[i + 1], answers[i + 2]);
}

// The second row has 6 address bits, so connections 16 and 32 exist and are used where the first
// row deactivates connection 0.
constexpr Demonstration DEMONSTRATIONS[] = {
    {"", "OpUpdate(0,5)+ OpUpdate(0,5)+ OpDeactivate(0) OpUpdate(0,32)+",
     "OpDeactivate(0) OpUpdate(0,1)+ OpSetSeqNr(0,0) OpActivate(0)+ OpUpdate(0,1)+ OpUpdate(0,1)+"},
    {"instance: {/: {connection_addr_width: 6}, AntiReplay0: {pipelining: minimum}}",
     "OpUpdate(0,5)+ OpUpdate(0,5)+ OpUpdate(16,32)+",
     "OpUpdate(32,1)+ OpSetSeqNr(32,0) OpActivate(32)+ OpUpdate(32,1)+ OpUpdate(32,1)+"},
};

INSTANTIATE_TEST_SUITE_P(, WaveformCaptions, ValuesIn(DEMONSTRATIONS));

} // namespace
} // namespace tsvl::test
