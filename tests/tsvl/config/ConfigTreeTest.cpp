/*
 * Checks how YAML settings are read, merged, recorded and complained about, by loading small
 * documents and comparing values, error texts and warning lists exactly. Most tests take the same
 * path: a helper turns text into a tree, look-ups and typed reads mark what was used, and the
 * warnings are then compared with what was left over. Trees act as handles on shared state, so a
 * read through one handle shows in the warnings of another taken from the same root. Later tests
 * cover declared keys, patterns, refused variables, the record of used values and the trace
 * stream. Several tests set process-wide environment variables, so each sets or unsets the ones it
 * relies on.
 */
#include "tsvl/config/ConfigTree.h"

#include "support/Errors.h"
#include "support/Files.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/utils/Exceptions.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace tsvl::utils;
using std::runtime_error;

namespace {

enum class Size { SMALL, MEDIUM, LARGE };

// A struct around an integer rather than an integer itself, so that reading into such a type is
// covered as well.
struct Width {
    uint64_t value;
};

} // namespace

// The specialization has to stand in the namespace of its template, which is why the unnamed
// namespace is closed before it and opened again after it.
template<>
struct tsvl::utils::EnumNames<Size> {
    static constexpr std::string_view typeName = "test::Size";
    // The order must follow the enumerators: Size::MEDIUM has the value 1 and so belongs to
    // names[1]. Error texts list the names in this order too.
    static constexpr std::array names{"SMALL", "MEDIUM", "LARGE"};
};

namespace {

// Layers the documents from oldest to newest. All go through the same path, so addFile must take
// in the text before the next pass overwrites it. The directory is a local, so the returned tree
// has to work without its file.
YamlConfigTree load(std::initializer_list<const char*> documents) {
    const tsvl::test::TempDir dir;
    YamlConfigTree tree;
    for (const char* document : documents) {
        writeFile(dir / "config.yaml", document);
        tree.addFile(dir / "config.yaml");
    }
    return tree;
}

YamlConfigTree setting(const std::string& value) {
    return YamlConfigTree::fromText("core:\n  key: " + value)["core"]["key"];
}

std::string print(const PropertyTree& tree) {
    return (std::ostringstream() << tree).str();
}

// Builds the warning expected for an unused setting. Comparisons are exact, so a change to the
// wording in the reader has to be made here too.
std::string unread(const std::string& path, int line) {
    return "config value '" + path + "' (line " + std::to_string(line) +
           ") is read by nothing: check its spelling and its place";
}

} // namespace

TEST(ConfigTree, NewestValueWinsAndMapsAreMerged) {
    const auto tree = load({"{a: 1, b: 1, c: 1, m: {x: 1, y: 1}}", "{a: 2, c: {x: 2}, m: {y: 2}}"});
    EXPECT_EQ(tree["a"].as<size_t>(), 2u);
    EXPECT_EQ(tree["b"].as<size_t>(), 1u);
    // The newer layer gives c as a map, which has no scalar to offer, so the read goes back to the
    // 1 of the older layer.
    EXPECT_EQ(tree["c"].as<size_t>(), 1u);
    EXPECT_EQ(tree["m"]["x"].as<size_t>(), 1u);
    EXPECT_EQ(tree["m"]["y"].as<size_t>(), 2u);
    // Both layers give m as a map, so no scalar is found and the default is returned. With a
    // single layer, a map read as a number is an error instead, as WrongValuesAreNamedWithTheirKey
    // expects.
    EXPECT_EQ(tree["m"].as<size_t>(7), 7u);
    EXPECT_EQ(tree["m/x"].as<size_t>(7), 7u) << "paths reach only maps";
    // The iterators walk one node, and m stands for two here, one from each layer.
    EXPECT_ERROR(InternalError, "m_nodes.size() == 1 Hint: no impl", tree["m"].mapBegin());
}

TEST(ConfigTree, OnlyTheFirstDocumentNeedNotBeAMap) {
    // An empty file counts as having no settings: even a nested look-up gives an undefined tree
    // instead of throwing.
    EXPECT_FALSE(load({""})["a"]["b"].isDefined());
    // A first document that is a sequence gets past addFile and fails at the first look-up by
    // name, whereas a later one fails while it is being added.
    EXPECT_ERROR(runtime_error, "must be a map, but is a sequence", load({"[1, 2]"})["a"]);
    EXPECT_ERROR(runtime_error, "config.yaml is not a yaml map", load({"a: 1", "[1]"}));
    for (const char* unreadable : {"/no/such/file", "/usr"})
        EXPECT_ERROR(runtime_error, unreadable, YamlConfigTree().addFile(unreadable));
}

TEST(ConfigTree, ReadsAndRecordsValuesAndDefaults) {
    // This has to come before the reads, which replace $(CONFIG_TEST) in the file's text and in
    // the default for sub/log.
    setenv("CONFIG_TEST", "out", 1);
    auto tree = load({"{n: 0x10, w: 18446744073709551615, b: yes, size: Medium, sub: {path: $(CONFIG_TEST)/x}}"});
    // The record can be const because it is a handle: the tree writes the used values into the
    // node behind it.
    const PropertyTree record;
    tree.addUsedValuesNode(record);

    EXPECT_EQ(tree["n"].as<size_t>(1), 16u);
    EXPECT_EQ(setting("010").as<size_t>(), 8u) << "a leading zero means octal, as in YAML 1.1";
    EXPECT_EQ(tree["w"].as<Width>().value, UINT64_MAX);
    EXPECT_TRUE(tree["b"].as(false));
    EXPECT_EQ(tree["size"].as<Size>(), Size::MEDIUM);
    EXPECT_EQ(tree["other"].as(Size::LARGE), Size::LARGE);
    // Asking whether a setting is defined is not a use of its value, so "unread" must be absent
    // from the record below.
    EXPECT_FALSE(tree["unread"].isDefined());
    EXPECT_EQ(tree["sub"]["path"].as("none"), "out/x");
    EXPECT_EQ(tree["sub"]["log"].as("$(CONFIG_TEST).log"), "out.log");
    // The record keeps the order of the reads and holds converted values, not the file's spelling:
    // 0x10 becomes 16, yes becomes true and Medium becomes MEDIUM. Defaults are recorded as well,
    // after substitution.
    EXPECT_EQ(print(record), "n: 16\nw: 18446744073709551615\nb: true\nsize: MEDIUM\nother: LARGE\n"
                             "sub:\n  path: out/x\n  log: out.log");
}

TEST(ConfigTree, WrongValuesAreNamedWithTheirKey) {
    // In turn: below the range, one above the largest 64-bit value, a fraction, an 8 after the
    // zero that means octal, trailing text, and another type. The default of 1 must not hide any
    // of them, since it stands in only for a missing setting.
    for (const std::string text : {"-1", "18446744073709551616", "1.5", "08", "12 bits", "true"})
        EXPECT_ERROR(runtime_error,
                     "'core/key' (line 2) must be a whole number from 0 to 18446744073709551615, but is '" + text + "'",
                     setting(text).as<size_t>(1));
    EXPECT_ERROR(runtime_error, "but is ' -1'", setting("' -1'").as<size_t>(1));
    // The type of the default sets the range: 1u asks for an unsigned int, so the limit is
    // 4294967295 and the next number up is refused.
    EXPECT_ERROR(runtime_error, "to 4294967295, but is '4294967296'", setting("4294967296").as(1u));
    EXPECT_ERROR(runtime_error, "must be true or false, but is '2'", setting("2").as(true));
    EXPECT_ERROR(runtime_error,
                 "config value 'core/key' (line 2): unknown value 'Huge' for enum test::Size. Valid values are SMALL, "
                 "MEDIUM or LARGE\n",
                 setting("Huge").as(Size::SMALL));

    // A key with nothing after it, or with a null, is present but empty. It must be reported and
    // not be treated as absent, or the default would silently take its place.
    for (const auto& [text, found] : {std::pair{"", "empty"}, {"~", "empty"}, {"[1]", "a sequence"}, {"{}", "a map"}}) {
        const std::string complaint = std::string("but is ") + found;
        const YamlConfigTree value = setting(text);
        EXPECT_ERROR(runtime_error, complaint, value.as("text"));
        EXPECT_ERROR(runtime_error, complaint, value.as<size_t>(1));
        EXPECT_ERROR(runtime_error, complaint, value.as(Size::SMALL));
    }
    EXPECT_ERROR(runtime_error, "on a scalar: config value 'core/key' (line 2) must be a map", setting("5")["x"]);
    EXPECT_ERROR(runtime_error, "a key of config value 'core/key'", setting("{[1]: 2}").mapEntries());
    // The path in the message includes the key that was looked up, though the file does not
    // contain it. There is no line to name for it.
    EXPECT_ERROR(runtime_error, "non optional config value not found: core/key/x", setting("{}")["x"].as<bool>());
}

TEST(ConfigTree, SaysWhyAFileCannotBeRead) {
    const tsvl::test::TempDir dir;
    writeFile(dir / "file", "a: 1");
    // The second case needs "file" to exist as a regular file. /proc/self/mem can be opened, but
    // reading from its start fails, so it covers an error that appears only after a successful
    // open.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"/no/such/file", "it does not exist"},
        {dir / "file/x", "a part of its path is not a directory"},
        {dir.path(), "it is a directory"},
        {"/proc/self/mem", "input/output error"},
    };
    // Permissions do not hold back the superuser.
    if (geteuid() != 0) {
        writeFile(dir / "secret", "a: 1");
        chmod((dir / "secret").c_str(), 0);
        cases.emplace_back(dir / "secret", "permission denied");
    }
    for (const auto& [path, reason] : cases)
        EXPECT_ERROR(runtime_error, "cannot read the configuration file '" + path + "': " + reason,
                     YamlConfigTree().addFile(path));

    const std::string pipe = dir / "pipe";
    // The check comes before the thread starts, because leaving the test with a thread not yet
    // joined would end the whole program.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe for writing waits until a reader opens it, so the writer needs its own thread
    // while addFile reads here. The temporary stream closes at the end of its statement, which
    // gives the reader its end of file.
    std::thread writer([&] { std::ofstream(pipe) << "a: 7"; });
    YamlConfigTree tree;
    tree.addFile(pipe);
    writer.join();
    EXPECT_EQ(tree["a"].as<size_t>(), 7u);
}

TEST(ConfigTree, RefusesToIterateAMapGivenTwiceInAFile) {
    // In the second text the pattern 'm*' matches m, so it counts as giving m a first time. Unlike
    // layers from separate files, repeats within one file cannot be iterated, though a look-up by
    // name still merges them.
    for (const char* yaml : {"m: {x: 1}\nn: 2\nm: {y: 1}\n", "'m*': {x: 1}\nn: 2\nm: {y: 1}\n"})
        EXPECT_ERROR(runtime_error, "config value 'm' is given twice, at lines 1 and 3: write it once, as one map",
                     load({yaml})["m"].mapEntries());
    // An empty map counts as a repeat too, and pendingMapEntries refuses in the same way as
    // mapEntries.
    EXPECT_ERROR(runtime_error, "'m' is given 3 times, at lines 1, 2 and 3",
                 load({"m: {x: 1}\nm: {y: 1}\nm: {}\n"})["m"].pendingMapEntries());
}

TEST(ConfigTree, WarnsOfWhatNothingReads) {
    using Read = std::function<void(const YamlConfigTree&)>;
    const struct {
        std::string yaml;
        // What is read decides how deep a warning goes. A section that nobody asks for is named
        // once, as with fuzing_test, but once it has been asked for, if only by isDefined, its
        // unread children are named instead, as with doc/pth and doc/dsable.
        Read read;
        std::vector<std::string> warnings;
    } cases[] = {
        {"vhdl: {path: a, pth: b}\nfuzing_test: {num_batches: 1}\n",
         [](const auto& tree) { (void)tree["vhdl"]["path"].as(""); },
         {unread("vhdl/pth", 1), unread("fuzing_test", 2)}},
        {"doc:\n  pth: x\n  dsable: true\n",
         [](const auto& tree) { (void)tree["doc"].isDefined(); },
         {unread("doc/pth", 2), unread("doc/dsable", 3)}},
        {"'clo*': {a: {x: 1, y: 2}}",
         [](const auto& tree) { (void)tree["clocks"]["a"]["x"].as(0u); },
         {unread("clo*/a/y", 1)}},
        {"clocks: {c1: {perod: 1}, c2: 5}",
         [](const auto& tree) {
             // The entry c2 holds 5 and is skipped after isMap, yet no warning is expected for it.
             // The misspelt perod is named because only period is asked for.
             for (const auto& [name, value] : tree["clocks"].mapEntries())
                 if (value.isMap())
                     (void)value["period"].isDefined();
         },
         {unread("clocks/c1/perod", 1)}},
        {"list: [{a: 1, b: 2}, 3]",
         [](const auto& tree) { (void)tree["list"][0]["a"].as(0u); },
         {unread("list/0/b", 1)}},
        {"base: &b {x: 1, y: 2}\nuse: *b\n",
         [](const auto& tree) { (void)tree["use"]["x"].as(0u); },
         {unread("base/y", 1)}},
        {"loop: &l [*l, {k: 1}]", [](const auto& tree) { (void)tree["loop"].isDefined(); }, {unread("loop/1/k", 1)}},
        {"\"a\\nb\": 1", [](const auto&) {}, {unread("a\\x0ab", 1)}},
        {"d: &d {x: 1}\nm:\n  <<: *d\n  \"<<\": 3\n  x: 2\n",
         [](const auto& tree) { (void)tree["m"]["x"].as(0u); },
         {unread("d", 1),
          "config value 'm/<<' (line 3) is a merge key, which is not expanded: write out the settings it refers to",
          unread("m/<<", 4)}},
        {"a: 1\na: 2\nm: {x: 1}\nm: {x: 2, y: 3}\nn: 1\nn: 2\nn: 3\n",
         [](const auto& tree) {
             (void)tree["a"].as(0u);
             (void)tree["m"]["x"].as(0u);
             (void)tree["m"]["y"].as(0u);
         },
         {"config value 'a' is given twice, at lines 1 and 2: only the one at line 1 is used",
          "config value 'm' is given twice, at lines 3 and 4: both are read, as one map in which the later value "
          "wins: 'm/x' at line 4 is used, not the one at line 3",
          "config value 'n' is given 3 times, at lines 5, 6 and 7: none is read"}},
        {"m: {a: 1, b: {c: 1, d: 2}}\nm: {a: 2, b: {c: 2}}\nm: {a: 3}\n",
         [](const auto& tree) {
             (void)tree["m"]["a"].as(0u);
             (void)tree["m"]["b"]["c"].as(0u);
             (void)tree["m"]["b"]["d"].as(0u);
         },
         {"config value 'm' is given 3 times, at lines 1, 2 and 3: all are read, as one map in which the later value "
          "wins: 'm/a' at line 3 is used, not those at lines 1 and 2; 'm/b/c' at line 2 is used, not the one at "
          "line 1"}},
        {"base: &b {x: 1}\nuse: *b\nmisspelt: *b\n",
         [](const auto& tree) { (void)tree["use"]["x"].as(0u); },
         {unread("misspelt", 3)}},
        {"a: {&k x: 1}\nb: {*k : 2}\n", [](const auto& tree) { (void)tree["b"]["x"].as(0u); }, {unread("a", 1)}},
        {"m:\n  &k a: 1\n  *k : 2\n",
         [](const auto& tree) { (void)tree["m"]["a"].as(0u); },
         {"config value 'm/a' is given twice, at lines 2 and 3: only the one at line 2 is used"}},
        {"c: {k: {p: 1}, k: {p: 2, r: 3}}",
         [](const auto& tree) {
             // Only the second k has an r. That map is passed over as a whole, so the one warning
             // about the repeated key covers it and r gets none of its own.
             for (const auto& [name, value] : tree["c"].mapEntries())
                 (void)value["p"].as(0u), (void)value["r"].as(0u);
         },
         {"config value 'c/k' is given twice, at lines 1 (column 5) and 1 (column 16): only the one at line 1 "
          "(column 5) is used"}},
        {"i: {/: {k: 1}, /a/: {k: 1}, a//b: {k: 1}}\n\"\\ufeffz\\u200b\": 1",
         [](const auto& tree) { (void)tree["i"].isDefined(); },
         {unread("i/\"/\"", 1), unread("i/\"/a/\"", 1), unread("i/\"a//b\"", 1), unread("\\ufeffz\\u200b", 2)}},
        {"attributes:\n  a: x\n  a: y\n",
         [](const auto& tree) {
             // Iterates for the names and then looks each one up again, so the repeated key must
             // lead to the same first value both ways and be reported once.
             for (const auto& [name, value] : tree["attributes"].mapEntries())
                 (void)tree["attributes"][name].as("");
         },
         {"config value 'attributes/a' is given twice, at lines 2 and 3: only the one at line 2 is used"}},
        {"{a: 1, a: 2}",
         [](const auto& tree) { (void)tree["a"].as(0u); },
         {"config value 'a' is given twice, at lines 1 (column 2) and 1 (column 8): only the one at line 1 (column 2) "
          "is used"}},
        {"a: 1\n---\nb: 2\n---\n",
         [](const auto& tree) { (void)tree["a"].as(0u); },
         {"the document at line 2 is ignored: only the first document of a file is read"}},
        {"a: 1\n...\n--- \nb: [\n",
         [](const auto& tree) { (void)tree["a"].as(0u); },
         {"the document at line 3 is ignored: only the first document of a file is read"}},
    };
    for (const auto& [yaml, read, warnings] : cases) {
        const YamlConfigTree tree = load({yaml.c_str()});
        read(tree);
        EXPECT_EQ(tree.warnings(), warnings) << yaml;
    }

    const YamlConfigTree layers = load({"a: 1", "b: 2"});
    (void)layers["a"].as(0u);
    // With more than one file a warning starts with the path of its file. The directory is
    // temporary and its name varies, hence the match on the ending alone.
    EXPECT_THAT(layers.warnings(), testing::ElementsAre(testing::EndsWith("config.yaml: " + unread("b", 1))));
}

TEST(ConfigTree, ReportsEarlyOnlyWhatItsReadersAreDoneWith) {
    const char* yaml = "a: {x: 1, y: 2}\nb: {z: 1}\nc: 1\n";
    const YamlConfigTree tree = load({yaml});
    (void)tree["a"]["x"].as(0u);
    (void)tree["b"].isDefined();
    // Says that the readers of a are finished, so a/y can be reported. b/z and c are unread as
    // well but must wait, since their readers may still come.
    tree["a"].settle();
    EXPECT_EQ(tree.takeWarnings(), std::vector{unread("a/y", 1)});
    // Taking warnings hands each one out once, so a second call with nothing newly settled gives
    // an empty list.
    EXPECT_EQ(tree.takeWarnings(), std::vector<std::string>{});

    const YamlConfigTree keys = load({yaml});
    (void)keys["b"]["z"].as(0u);
    // Settles the names at this level: a and c were not looked up by now, so they are reported as
    // whole sections.
    keys.settleKeys();
    EXPECT_EQ(keys.takeWarnings(), (std::vector{unread("a", 1), unread("c", 3)}));

    const YamlConfigTree all = load({yaml});
    all.settle();
    // warnings() does not use anything up: it still gives all three after they were taken.
    EXPECT_EQ(all.takeWarnings(), all.warnings());
    EXPECT_EQ(all.warnings().size(), 3u);
}

TEST(ConfigTree, ReportsEarlyWhatNoReaderWouldEverRead) {
    ConfigKeys keys;
    // The forms differ in what they say about the level below. A list such as {"x", "y"} is
    // complete, anyName accepts any name and describes what lies under it, an explicit
    // ConfigKeys() leaves the level open, and a name alone says that nothing is read below it.
    keys.with("a", {"x", "y"})
        .with("b", ConfigKeys())
        .with("names", ConfigKeys::anyName({"p"}))
        .with("open", ConfigKeys())
        .with("list", {"q"})
        .with("whole");
    const char* yaml = "a: {x: 1, z: 2}\n"
                       "b: {c: 1}\n"
                       "names: {one: {p: 1, r: 2}, two: 3}\n"
                       "open: {s: 1}\n"
                       "list: [{t: 1}]\n"
                       "'a*': {w: 1}\n"
                       "'c*': 1\n"
                       "[k]: 1\n"
                       "d: {e: 1}\n"
                       "a/z: {v: 1}\n"
                       "whole: {v: 1}\n";
    const std::vector<std::string> early{unread("a/z", 1),
                                         unread("names/one/r", 3),
                                         unread("a*/w", 6),
                                         unread("c*", 7),
                                         "config value '' has a key at line 8 that is not a text, and nothing reads it",
                                         unread("d", 9),
                                         unread("whole/v", 11)};
    // Nothing read yet, or all of what is declared: declared keys that are not read stay unnamed until the end.
    for (const bool readDeclared : {false, true}) {
        YamlConfigTree tree = load({yaml});
        tree.declareKeys(keys);
        if (readDeclared)
            (void)tree["a"]["x"].as(0u), (void)tree["a"]["y"].as(0u), (void)tree["names"]["one"]["p"].as(0u);
        EXPECT_EQ(tree.takeWarnings(), early) << readDeclared;
    }

    // Once the readers are done, the rest is named too, and a map declared below holds there.
    YamlConfigTree tree = load({yaml});
    tree.declareKeys(keys);
    // Declaring keys on a subtree closes the level that the root had left open, so s, which is not
    // u, can now be reported.
    tree["open"].declareKeys({"u"});
    std::vector<std::string> named = early;
    named.insert(named.begin() + 2, unread("open/s", 4));
    EXPECT_EQ(tree.takeWarnings(), named);
}

TEST(ConfigTree, ReportsEarlyWhatNoReaderReadsBelowAPatternOfKeys) {
    // What a pattern holds is read by the reader of every key that it matches; "clocks" has names of the file's own.
    ConfigKeys keys;
    keys.with("vhdl", {"library", "path"})
        .with("tool")
        .with("fuzzing_test", {"num_cycles"})
        .with("clocks", ConfigKeys::anyName({"period"}));
    const struct {
        const char* yaml;
        // A setting under a pattern may be reported early only if none of the matching keys could
        // use it. 'fuzz*' matches fuzzing_test alone, which has no num_cyclez. Under '*' the same
        // name could be that of a clock, so nothing is said.
        std::vector<std::string> early;
    } cases[] = {
        {"'fuzz*': {num_cyclez: 5, num_cycles: 3}", {unread("fuzz*/num_cyclez", 1)}},
        {"'*_test': {num_cyclez: 5}\n'v*': {library: a, librar: b}",
         {unread("*_test/num_cyclez", 1), unread("v*/librar", 2)}},
        {"'zz*': {num_cycles: 5}", {unread("zz*", 1)}},
        // A key under "*" may be the name of a clock, but what lies below it is no clock's setting.
        {"'*': {clk: {period: 1, perod: 2}, path: 1}", {unread("*/clk/perod", 1)}},
        {"'*': {num_cyclez: 5}", {}},
        {"'*/x': {num_cyclez: 5}", {}},
    };
    for (const auto& [yaml, early] : cases) {
        YamlConfigTree tree = load({yaml});
        tree.declareKeys(keys);
        EXPECT_EQ(tree.takeWarnings(), early) << yaml;
    }
}

TEST(ConfigTree, SettlesAPatternOfKeysOnceTheReadersOfAllThatItMatchesAreDone) {
    // "other" may be the name of a clock until the reader of the clocks is done.
    const char* yaml = "'*s': {clk: {period: 1}, path: 2, other: 3}\nvhdl: {path: 4}\n";
    ConfigKeys keys;
    // '*s' matches docs and clocks but not vhdl. Its "path" is used by docs and its "clk" by
    // clocks, which leaves "other" as the one unread setting.
    keys.with("docs", {"path"}).with("clocks", ConfigKeys::anyName({"period"})).with("vhdl", {"path"});
    const std::vector<std::string> none;
    const std::vector<std::string> other{unread("*s/other", 1)};
    const struct {
        std::vector<const char*> settled;
        // The result with the keys declared. The tree then knows that docs and clocks both match
        // '*s', so "other" is reported only after both are settled; settling one of them gives
        // nothing.
        std::vector<std::string> told;
        // The result without declared keys. The tree cannot know of further readers, so settling a
        // single matching section is enough, while vhdl does not match and gives nothing.
        std::vector<std::string> untold;
    } cases[] = {
        {{"docs"}, none, other},
        {{"clocks", "vhdl"}, none, other},
        {{"docs", "vhdl", "clocks"}, other, other},
        {{"vhdl"}, none, none},
    };
    for (const auto& [settled, told, untold] : cases)
        for (const bool tellKeys : {true, false}) {
            YamlConfigTree tree = load({yaml});
            if (tellKeys)
                tree.declareKeys(keys);
            (void)tree["docs"]["path"].as(0u), (void)tree["clocks"]["clk"]["period"].as(0u);
            (void)tree["vhdl"]["path"].as(0u);
            // Settling comes after the reads, because it declares that the section's readers have
            // finished.
            for (const char* section : settled)
                tree[section].settle();
            EXPECT_EQ(tree.takeWarnings(), tellKeys ? told : untold) << settled.front() << tellKeys;
        }
}

TEST(ConfigTree, RefusesALookUpThatItsReaderDoesNotTell) {
    ConfigKeys keys;
    keys.with("a", {"x"}).with("names", ConfigKeys::anyName({"p"})).with("open", ConfigKeys()).with("whole");
    // Whether the file gives it or not: a look-up that is not told is a fault of the reader, in every build.
    for (const char* yaml : {"{}", "{a: {x: 1, y: 2}, names: {n: {p: 1, q: 2}}, whole: {v: 1}, b: 1}"}) {
        YamlConfigTree tree = load({yaml});
        tree.limitLookUpsTo(keys);
        // Allowed look-ups pass whether or not the file has the setting, and a path such as "a/x"
        // is checked like two separate steps. "open" allows anything below it, while "whole" may
        // be looked up itself but not entered.
        EXPECT_NO_THROW({
            (void)tree["a"]["x"].as(0u);
            (void)tree["a/x"].as(0u);
            (void)tree["names"]["n"]["p"].as(0u);
            (void)tree["open"]["anything"]["below"].as(0u);
            (void)tree["whole"];
        }) << yaml;
        // Entries reached by iterating carry the limits with them. For "{}" there are no entries
        // and the body does not run, so this check rests on the second document.
        for (const auto& entry : tree["names"].mapEntries())
            EXPECT_THROW((void)entry.value["q"].as(0u), InternalError) << yaml;
        // The look-ups are wrapped in functions so that each one throws inside EXPECT_THROW and
        // not while the list is built.
        for (const auto& read : std::vector<std::function<void()>>{
                 [&] { (void)tree["b"].as(0u); },
                 [&] { (void)tree["a"]["y"].as(0u); },
                 [&] { (void)tree["a/y"].as(0u); },
                 [&] { (void)tree["names"]["n"]["q"].as(0u); },
                 [&] { (void)tree["whole"]["v"].as(0u); },
             })
            EXPECT_THROW(read(), InternalError) << yaml;
    }
}

TEST(ConfigTree, NamesASettingThatEachReaderPassesOverAsOverridden) {
    const char* yaml = "first: {k: 1}\nlater: {k: 2}\nother: {k: 3}\n";
    const YamlConfigTree tree = load({yaml});
    // As instance settings are, they are taken without being read.
    const auto setting = [&](const char* map) { return tree[map].pendingMapEntries().front().value; };
    setting("first").markRead();
    setting("later").markOverriddenBy(setting("first"));
    setting("other").markOverriddenBy(setting("first"));
    // Being read somewhere outweighs being overridden elsewhere, so other/k gets no warning.
    // later/k is only ever overridden and is the one reported.
    setting("other").markRead();
    tree.settle();
    EXPECT_EQ(tree.warnings(), std::vector<std::string>{"config value 'later/k' (line 2) is overridden: wherever it "
                                                        "applies, the one at line 1, which an earlier pattern sets, is "
                                                        "used instead"});
}

TEST(ConfigTree, IteratesMapsAndSequencesInDocumentOrder) {
    const auto map = setting("{z: [a, b], y: [c]}");
    std::string seen;
    // z stands before y in the text, so "zabyc" also shows that keys are not sorted.
    for (auto entry = map.mapBegin(); entry != map.mapEnd(); ++entry) {
        seen += entry->key;
        for (auto element = entry->value.arrayBegin(); element != entry->value.arrayEnd(); ++element)
            seen += element->as<std::string>();
    }
    EXPECT_EQ(seen, "zabyc");
    // A missing map iterates as an empty one, so callers need no check before the loop.
    EXPECT_TRUE(map["absent"].mapEntries().empty());
    EXPECT_ERROR(runtime_error, "'core/key/z' (line 2) must be a map", map["z"].mapEntries());
    EXPECT_FALSE(map[0].isDefined());
    // Index 2 is past the end of [a, b]. Unlike a missing map key, a missing element is an error
    // even when a default is given.
    EXPECT_ERROR(runtime_error, "'core/key/z/2' must be a text, but is missing", map["z"][2].as("default"));
}

TEST(ConfigTree, AssigningATreeLeavesDocumentAndRecordAlone) {
    auto root = load({"{a: 1, b: 2}"});
    const PropertyTree record;
    root.addUsedValuesNode(record);
    YamlConfigTree place = root["a"];
    // Points the handle at another setting. It must not write the value of b over a in the
    // document, nor carry a into the record.
    place = root["b"];
    EXPECT_EQ(place.as<size_t>(), 2u);
    EXPECT_EQ(print(record), "b: 2");
    // Read last on purpose: this use would add a to the record that was compared just above.
    EXPECT_EQ(root["a"].as<size_t>(), 1u);
}

TEST(ConfigTree, SubstitutesEnvironmentVariablesOnce) {
    setenv("A", "$(B)", 1);
    unsetenv("B");
    // A expands to the text $(B) while B is unset, so a second pass over the result would throw.
    // In "$$(A))" only the inner $(A) is replaced, giving "$", "$(B)" and ")". An unclosed "$(A"
    // stays as it is.
    for (const auto& [text, expected] :
         {std::pair{"x$(A)y$(A)", "x$(B)y$(B)"}, {"$A $", "$A $"}, {"$$(A))", "$$(B))"}, {"$(A)$(A", "$(B)$(A"}})
        EXPECT_EQ(YamlConfigTree::replaceEnvVars(text), expected);
    for (const auto& [text, name] : {std::pair{"$(B)", "B"}, {"$(B", "B"}, {"$()", ""}, {"$(", ""}})
        EXPECT_ERROR(runtime_error, std::string("environment variable '") + name + "' not found.",
                     YamlConfigTree::replaceEnvVars(text));
}

TEST(ConfigTree, RefusesAVariableInTheTextsOfItsRootAlone) {
    setenv("A", "value", 1);
    setenv("B", "other", 1);
    // Runs once with settings and once with an empty tree. The default passed to each read equals
    // the file's text, so the same message is expected whether the variable comes from the file or
    // from the default.
    for (YamlConfigTree root : {YamlConfigTree::fromText("{a: $(A), b: {c: x$(A)}}"), YamlConfigTree()}) {
        // Trees taken before the refusal share it too.
        const YamlConfigTree taken = root["b"];
        root.refuseEnvVar("A", "the reason");
        EXPECT_ERROR(runtime_error, "'$(A)' cannot use $(A): the reason", root["a"].as("$(A)"));
        EXPECT_ERROR(runtime_error, "'x$(A)' cannot use $(A): the reason", taken["c"].as("x$(A)"));
        EXPECT_EQ(root["z"].as("$(B)"), "other");
        EXPECT_ERROR(runtime_error, "cannot use $(A)", root[size_t{0}].as("$(A)"));
    }
    // The refusal belongs to one root: a tree built separately, an empty one and the static
    // function still replace the variable.
    EXPECT_EQ(YamlConfigTree::fromText("a: $(A)")["a"].as<std::string>(), "value");
    EXPECT_EQ(YamlConfigTree()["a"].as("$(A)"), "value");
    EXPECT_EQ(YamlConfigTree::replaceEnvVars("$(A)"), "value");
}

TEST(PropertyTree, HandlesWriteToTheirPlace) {
    const PropertyTree tree;
    // Looking up a name adds nothing by itself, so the tree is still empty until something is
    // assigned through the handle.
    PropertyTree place = tree["a"];
    EXPECT_TRUE(tree.empty());
    place = 5;
    EXPECT_FALSE(tree.empty());
    // empty() speaks of children and not of a value: a node that holds 5 is still empty.
    EXPECT_TRUE(place.empty());
    EXPECT_EQ(print(place), "5");
    EXPECT_EQ(tree["a"].as<uint64_t>(), 5u);
    EXPECT_THROW(place.push_back(tree), runtime_error);

    // Writing below a node that holds a scalar turns it into a map, and the 5 is gone from the
    // final print.
    place["b"] = "text";
    {
        const PropertyTree shared;
        // Stores the node itself and not a copy, so "late", set afterwards, appears in both
        // places. The node also stays alive after the handle "shared" goes out of scope.
        tree["c"] = shared;
        tree["list"].push_back(shared);
        shared["late"] = true;
    }
    EXPECT_EQ(print(tree), "a:\n  b: text\nc:\n  late: true\nlist:\n  - late: true");
    EXPECT_EQ(tree["absent"].as<std::string>("fallback"), "fallback");
    EXPECT_THROW((void)tree["absent"].as<std::string>(), runtime_error);
}

TEST(Trace, WritesLinesOnlyToTheStreamOfTheirRoot) {
    std::ostringstream stream;
    YamlConfigTree root = YamlConfigTree::fromText("{a: {b: 1}}");
    const YamlConfigTree taken = root["a"];
    // Set after "taken" was made, and yet "taken" writes to it, because the stream is kept with
    // the shared root.
    root.setTraceStream(&stream);
    taken.trace() << "clock " << 3;
    (void)root["a"]["b"].trace();
    YamlConfigTree::fromText("{a: {b: 1}}")["a"].trace() << "another reading";
    YamlConfigTree().trace() << "no reading";
    root.setTraceStream(nullptr);
    taken.trace() << "dropped";
    // The second newline comes from the trace() call that nothing was written to: it still gives a
    // line, an empty one.
    EXPECT_EQ(stream.str(), "clock 3\n\n");
}
