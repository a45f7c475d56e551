/*
 * Checks how the generator guards its output paths and words its errors about them. Most tests
 * write a small configuration into a temporary folder, run the program there, and compare the exit
 * code, the error text and the files left behind; two call the output functions directly with
 * errors they throw themselves. The refusals share one rule: a run that is turned down leaves its
 * configuration and the files of an earlier run as they were. Expected messages often hold a line
 * number, so the way each configuration is put together from strings matters.
 */
#include "generator/OutputChecks.h"
#include "generator/support/GeneratorRun.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/utils/Exceptions.h"

#include <gmock/gmock.h>

#include <map>
#include <unistd.h>

namespace tsvl::test {
namespace {

using namespace testing;

constexpr std::string_view SHORT_RUN = "fuzzing_test: {num_batches: 0}\n";

TEST(Outputs, NeverReplaceTheConfigurationFile) {
    // Each pair holds the settings and the command line, whose first word is the configuration. No
    // folder "missing" is created, so "missing/../config.yaml" must be recognised by resolving the
    // path as text; asking the file system for it would find nothing. The last pair has no setting
    // at all, because there the clash comes from --trace.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"vhdl: {path: config.yaml}", {"config.yaml"}},
        {"vhdl: {path: missing/../config.yaml}", {"config.yaml"}},
        {"vhdl: {path: '$(ConfigPath)/missing/../config.yaml'}", {"config.yaml"}},
        {"vhdl: {instantiation_template_vhdl: ./config.yaml}", {"config.yaml"}},
        {"", {"config.yaml", "--trace", "config.yaml"}},
    };
    for (const auto& [settings, arguments] : cases) {
        const std::string yaml = std::string(SHORT_RUN) + settings;
        const GeneratorRun run(yaml, arguments);
        EXPECT_TRUE(run.failedWith("is the configuration file, which the run must not overwrite")) << settings;
        EXPECT_THAT(run.writtenFiles(), IsEmpty()) << settings;
        // The text is compared as well as the error, since a run could report the clash after it
        // had already truncated the file.
        EXPECT_EQ(run.read("config.yaml"), yaml) << settings;
    }

    // Named through a link, or a file that a writer of a folder would create.
    const TempDir work;
    // With the path ".", the design lands directly in the working folder, so its file
    // DavuRaviraVevo.vhd is the configuration itself. Documentation and waveforms are off, which
    // leaves the VHDL output as the one that can clash.
    const std::string yaml =
        std::string(SHORT_RUN) + "vhdl: {path: .}\ndoc: {disable: true}\nwaveforms: {disable: true}";
    utils::writeFile(work / "DavuRaviraVevo.vhd", yaml);
    create_symlink("DavuRaviraVevo.vhd", work / "link.yaml");
    // Both runs read the configuration as "link.yaml", so comparing names alone would find no
    // clash; the link has to be followed. The first run names the target outright with --trace,
    // the second leaves it to the VHDL writer to arrive at that name.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"link.yaml", "--trace", "DavuRaviraVevo.vhd"}, {"link.yaml"}}) {
        std::vector<std::string> command = arguments;
        command.insert(command.begin(), generatorProgram());
        const CommandResult result = runCommand(command, work.path());
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_THAT(result.err, HasSubstr("is the configuration file"));
        EXPECT_EQ(readFile(work / "DavuRaviraVevo.vhd"), yaml);
    }
}

// One complete run is made first and copied into a new folder for each case, so every refusal
// meets real earlier files. The fingerprint taken before the refused run must equal the one after
// it, which shows that the check came before any file was replaced, added or removed.
TEST(Outputs, RefuseWhatTheConfigurationGivesAwayBeforeAnEarlierRunsFilesAreTouched) {
    // For "c.yaml" the yaml holds just the extra settings and the common ones are put before it;
    // for another name it is the whole configuration. The complaint has to appear somewhere in the
    // error, not make up all of it.
    struct Case {
        const char* configFile;
        std::string yaml;
        std::vector<std::string> arguments;
        const char* complaint;
    };
    const std::string outputs = "fuzzing_test: {num_batches: 1, num_cycles_per_batch: 20}\nsynthesis_tool: ghdl\n";
    // A configuration at a place that the run writes to, with its outputs where they were.
    const std::string nested = outputs + "vhdl: {path: '$(CurrentPath)/vhdl/'}\ndoc: {path: '$(CurrentPath)/doc/'}\n" +
                               "waveforms: {path: '$(CurrentPath)/waveforms/'}\n";
    // Left open on purpose: each case adds a prefix and the two closing braces. A VHDL basic
    // identifier starts with a letter, holds letters, digits and single underscores, and does not
    // end in an underscore, so "abc_", "a b" and "1abc" each break a different part of the rule.
    const std::string memory = "instance: {FirstLookupStage0/scl_memory0: {type: external, readLatency: 1, prefix: ";
    const Case cases[] = {
        {"c.yaml", "vhdl: {path: doc/index.html}", {}, "vhdl/path 'doc/index.html' and doc/path"},
        {"c.yaml", "vhdl: {path: waveforms/PacketIFCoreFuzzing.vcd}", {}, "are the same file"},
        {"c.yaml", "", {"--trace", "vhdl/DavuRaviraVevo.vhd"}, "and --trace 'vhdl/DavuRaviraVevo.vhd' are the same"},
        {"c.yaml", "", {"--trace", "vhdl"}, "--trace 'vhdl' is a folder that vhdl/path 'vhdl/'"},
        {"bogus.yaml",
         "fuzzing_test: {num_batches: 0}\nsynthesis_tool: bogus",
         {},
         "Invalid synthesis tool: bogus: config value 'synthesis_tool' (line 2)"},
        {"bogus.yaml",
         "synthesis_tool: bogus",
         {"--trace", "vhdl/DavuRaviraVevo.vhd"},
         "Invalid synthesis tool: bogus: config value 'synthesis_tool' (line 1)"},
        {"doc/index.html", nested, {}, "doc/path '"},
        {"vhdl/ghdl.sh", nested, {}, "synthesis_tool 'ghdl': its file"},
        {"vhdl/TB_DavuRaviraVevo_fuzzing.testvectors", nested, {}, "vhdl/testbench_path"},
        {"waveforms/PacketIFCoreDemonstration.vcd", nested, {}, "waveforms/path"},
        {"c.yaml", "vhdl: {library: interface_package}", {}, "'interface_package' is taken by a part of the generated"},
        {"c.yaml", "clocks: {TB_DavuRaviraVevo_fuzzing: {period: 10 ns}}", {}, "is the name of a generated testbench"},
        {"c.yaml", "vhdl: {instantiation_template_vhdl: vhdl/}", {}, "vhdl/instantiation_template_vhdl 'vhdl/'"},
        {"c.yaml", "vhdl: {instantiation_template_vhdl: fresh/}", {}, "'fresh/' names a folder"},
        {"c.yaml",
         "vhdl: {instantiation_template_vhdl: waves}\nwaveforms: {path: waves/}",
         {},
         "vhdl/instantiation_template_vhdl 'waves' is a folder that waveforms/path 'waves/'"},
        {"c.yaml", memory + "abc_}}", {}, "prefix' (line 3) must be a VHDL basic identifier"},
        {"c.yaml", memory + "'a b'}}", {}, "prefix' (line 3) must be a VHDL basic identifier"},
        {"c.yaml", memory + "1abc}}", {}, "prefix' (line 3) must be a VHDL basic identifier"},
        {"c.yaml", "instance: {'*': {attributes: {physical_memory: 'on'}}}", {}, "attribute name 'physical_memory'"},
    };

    // Generated once and then copied, because a run with fuzzing costs far more than a copy of its
    // folder.
    const GeneratorRun earlier(outputs);
    ASSERT_TRUE(earlier.succeeded());
    for (const auto& [configFile, yaml, arguments, complaint] : cases) {
        const TempDir work;
        std::filesystem::copy(earlier.path(), work.path(), std::filesystem::copy_options::recursive);
        // Tells the two kinds of case apart by name: "c.yaml" gets the common settings in front,
        // while the others, "nested" included, already hold all they need.
        const bool ownFile = std::string_view(configFile) == "c.yaml";
        utils::writeFile(work / configFile, ownFile ? outputs + yaml : yaml);
        // Taken after the configuration is written, which in the nested cases replaces one of the
        // earlier outputs. The comparison at the end therefore covers the configuration too.
        const auto before = fingerprint(work.path());

        std::vector<std::string> command{generatorProgram(), configFile};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const CommandResult result = runCommand(command, work.path());
        EXPECT_EQ(result.exitCode, 1) << configFile << ": " << yaml;
        EXPECT_THAT(result.err, AllOf(StartsWith("error: "), HasSubstr(complaint))) << yaml;
        EXPECT_EQ(fingerprint(work.path()), before) << configFile << ": " << yaml;
    }
}

// An error about a file gets the responsible setting added to its end, and other errors must pass
// through unchanged. Otherwise a mistake in the design would send the user looking at a folder
// that has nothing to do with it.
TEST(Outputs, BlameTheFolderOnlyForTheErrorsOfFiles) {
    const GeneratorSettings settings;
    utils::OutputSet outputs("vigil-gen");
    outputs.add("doc/index.html", settings.docOutput());
    // Returns the message that writeOutput lets out when the writer it calls fails. If nothing is
    // thrown the result is empty, which none of the expectations below accept, so a swallowed
    // error fails the test.
    const auto messageOf = [&](const std::function<void()>& fail) {
        try {
            writeOutput(settings, outputs, settings.docOutput(), fail);
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    const utils::FileError file("doc/index.html", "cannot open 'doc/index.html' for writing", "Is a directory");
    constexpr std::string_view BLAME = " (in the output of doc/path 'doc/')";

    EXPECT_THAT(messageOf([&] { throw file; }), EndsWith(BLAME));
    // /dev/null is not a folder, so the standard library throws its own filesystem_error here. It
    // must be blamed like the project's FileError, although its path lies outside the
    // documentation folder.
    EXPECT_THAT(messageOf([] { std::filesystem::create_directories("/dev/null/doc"); }), EndsWith(BLAME));
    EXPECT_THAT(messageOf([] { TSVL_DESIGN_FAIL("Error in documentation, can't find label x"); }),
                AllOf(HasSubstr("can't find label x"), Not(HasSubstr("in the output of"))));
    EXPECT_THAT(messageOf([] { throw std::runtime_error("no file"); }), Eq("no file"));
}

// The setting is chosen by the path inside the error, not by the output being written at that
// moment. A journal in "waveforms/" met while the documentation is written is blamed on
// waveforms/path, and a path in a folder that no output uses gets no blame.
TEST(Outputs, BlameWhatStandsInAFolderOnTheSettingThatChoseTheFolderOrOnNone) {
    // Opening the pages of the documentation meets the records of the other folders of the run as well.
    GeneratorSettings settings;
    // Testbenches and template get folders of their own, so that their blame can be told from that
    // of vhdl/path.
    settings.testbenchPath = "tb/";
    settings.instantiationTemplate = "inst/DavuRaviraVevo_inst.vhd";
    utils::OutputSet outputs("vigil-gen");
    outputs.add("doc/index.html", settings.docOutput());
    outputs.add("waveforms/PacketIFCoreDemonstration.vcd", settings.waveformsOutput());
    outputs.add("vhdl/DavuRaviraVevo.vhd", settings.vhdlOutput());
    outputs.add("tb/TB_DavuRaviraVevo_demonstration.vhd", settings.testbenchOutput());
    outputs.add("inst/DavuRaviraVevo_inst.vhd", settings.templateOutput());
    // Paths and the text expected after the error's own message. Some name the folder itself,
    // "doc" and "tb", without the slash that the setting may carry, and these must still match.
    // The empty text in the last pair means that the message stays as it was.
    const std::pair<const char*, const char*> cases[] = {
        {"doc/.vigil-gen.journal", " (in the output of doc/path 'doc/')"},
        {"doc", " (in the output of doc/path 'doc/')"},
        {"waveforms/.vigil-gen.journal", " (in the output of waveforms/path 'waveforms/')"},
        {"vhdl/.vigil-gen.journal", " (in the output of vhdl/path 'vhdl/')"},
        {"tb/.vigil-gen.journal", " (in the output of vhdl/testbench_path 'tb/')"},
        {"tb", " (in the output of vhdl/testbench_path 'tb/')"},
        {"inst/.vigil-gen.journal",
         " (in the output of vhdl/instantiation_template_vhdl 'inst/DavuRaviraVevo_inst.vhd')"},
        {"other/.vigil-gen.journal", ""},
    };
    for (const auto& [path, blame] : cases) {
        const utils::FileError refused(path, "cannot put back the earlier files of '" + std::string(path) + "'",
                                       "it is cut short or damaged, so nothing was changed");
        // Both ways of writing get the same error and must blame the same setting, although one is
        // called for the VHDL and the other for the documentation.
        for (const bool exporting : {false, true}) {
            const auto fail = [&] { throw refused; };
            std::string message;
            try {
                if (exporting)
                    writeVhdlOutput(settings, outputs, fail);
                else
                    writeOutput(settings, outputs, settings.docOutput(), fail);
            } catch (const std::exception& error) {
                message = error.what();
            }
            // Compared as a whole and not by its ending, so blame that is added twice, or added to
            // "other/", fails.
            EXPECT_EQ(message, refused.what() + std::string(blame))
                << path << (exporting ? " in the export" : " in the documentation");
        }
    }
}

TEST(Outputs, TakeAConfigurationThroughAPipeAndWriteIntoOne) {
    // The template goes to /dev/stdout, which makes the program's standard output the place to
    // look for it. This run also leaves the config.yaml that the commands below read again.
    const GeneratorRun files(std::string(SHORT_RUN) + "vhdl: {instantiation_template_vhdl: /dev/stdout}\n" +
                             "doc: {disable: true}\nwaveforms: {disable: true}");
    const std::string program = generatorProgram().string();
    // A redirected file and a process substitution. The second is bash syntax, which is why the
    // commands go through bash and not sh.
    for (const std::string& command : {program + " /dev/stdin < config.yaml", program + " <(cat config.yaml)"}) {
        const CommandResult result = runCommand({"bash", "-c", command}, files.path());
        EXPECT_EQ(result.exitCode, 0) << command << '\n' << result.err;
        EXPECT_THAT(result.out, HasSubstr("example_instance: entity DavuRaviraVevo.DavuRaviraVevo")) << command;
    }

    // A pipe has no folder of its own to put files beside.
    const TempDir work;
    utils::writeFile(work / "piped.yaml", std::string(SHORT_RUN) + "doc: {path: '$(ConfigPath)/mydoc'}");
    // The configuration comes through cat, so /dev/stdin is a real pipe. With "< piped.yaml" it
    // would lead to a regular file on Linux, and the refusal expected here would not be tested.
    const CommandResult result = runCommand({"bash", "-c", "cat piped.yaml | " + program + " /dev/stdin"}, work.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, StartsWith("error: config value 'doc/path' (line 2): '$(ConfigPath)/mydoc' cannot use "
                                       "$(ConfigPath): the configuration '/dev/stdin' is not a regular file"));
    // The one entry is piped.yaml itself, so the refused run left nothing beside it.
    EXPECT_THAT(fingerprint(work.path()), SizeIs(1));
}

// Such a place has to be found at the start, since a simulation can take long and its results
// would be lost when the write fails at the end.
TEST(Outputs, NameTheSettingOfAPlaceThatCannotBeWrittenBeforeTheSimulations) {
    // Each begins with where the configuration gives the setting, on the line after the short run's.
    const std::pair<const char*, const char*> early[] = {
        {"doc: {path: file/doc}", "doc/path 'file/doc' cannot be written: 'file' is not a folder"},
        {"waveforms: {path: file}", "waveforms/path 'file' cannot be written: 'file' is not a folder"},
        {"vhdl: {path: file/vhdl}", "vhdl/path 'file/vhdl' cannot be written: 'file' is not a folder"},
        {"vhdl: {path: file/core.vhd}", "vhdl/path 'file/core.vhd' cannot be written: 'file' is not a folder"},
        {"vhdl: {testbench_path: file/tb}", "vhdl/testbench_path 'file/tb'"},
        {"vhdl: {instantiation_template_vhdl: file/t.vhd}", "vhdl/instantiation_template_vhdl 'file/t.vhd'"},
        {"vhdl: {instantiation_template_vhdl: .}", "vhdl/instantiation_template_vhdl '.' cannot be written: it is"},
    };
    for (const auto& [settings, setting] : early) {
        const std::string_view key = std::string_view(setting).substr(0, std::string_view(setting).find(' '));
        const std::string complaint = "config value '" + std::string(key) + "' (line 2): " + setting;
        const TempDir work;
        // An ordinary empty file. Any path that needs it to be a folder cannot be created,
        // whatever rights the user has, so these cases also hold for root.
        utils::writeFile(work / "file", "");
        utils::writeFile(work / "config.yaml", std::string(SHORT_RUN) + settings);
        const CommandResult result = runCommand({generatorProgram(), "config.yaml"}, work.path());
        EXPECT_EQ(result.exitCode, 1) << settings;
        EXPECT_THAT(result.err, StartsWith("error: " + std::string(complaint))) << settings;
        // The folders of the other outputs would be there if the run had begun to write before it
        // checked every setting.
        EXPECT_FALSE(exists(work / "vhdl") || exists(work / "waveforms")) << settings;
    }

    // Root may write anywhere, so only another user sees this.
    if (geteuid() != 0) {
        const TempDir work;
        create_directory(work / "locked");
        // The folder can be listed and entered but not written, so creating "doc" inside it is
        // what fails.
        permissions(work / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        utils::writeFile(work / "config.yaml", std::string(SHORT_RUN) + "doc: {path: locked/doc}");
        const CommandResult result = runCommand({generatorProgram(), "config.yaml"}, work.path());
        EXPECT_THAT(result.err, StartsWith("error: config value 'doc/path' (line 2): doc/path 'locked/doc' cannot be "
                                           "written: 'locked': Permission"));
        permissions(work / "locked", std::filesystem::perms::owner_all);
    }
}

// Here the folders are fine and a single file in them is not, which comes to light when that file
// is opened. The error must still lead back to the setting that chose its folder.
TEST(Outputs, NameTheSettingOfAFileThatCannotBeWritten) {
    // The error has to start with the complaint, while the setting may stand anywhere in it. Only
    // the testbench case starts with a configuration line, because testbench_path is the one path
    // that the configuration gives; the other folders are defaults.
    struct Case {
        const char* blocked;
        const char* complaint;
        const char* setting;
    };
    const Case cases[] = {
        {"doc/index.html", "error: cannot open 'doc/index.html' for writing: Is a directory",
         "(in the output of doc/path 'doc/')"},
        {"waveforms/PacketIFCoreDemonstration.vcd",
         "error: cannot open 'waveforms/PacketIFCoreDemonstration.vcd' for writing: Is a directory",
         "(in the output of waveforms/path 'waveforms/')"},
        {"vhdl/merge.vhd", "error: cannot open 'vhdl/merge.vhd' for writing: Is a directory",
         "(in the output of vhdl/path 'vhdl/')"},
        {"tb/TB_DavuRaviraVevo_demonstration.vhd",
         "error: config value 'vhdl/testbench_path' (line 2): cannot open 'tb/TB_DavuRaviraVevo_demonstration.vhd' "
         "for writing: Is a directory",
         "(in the output of vhdl/testbench_path 'tb')"},
    };
    for (const auto& [blocked, complaint, setting] : cases) {
        const TempDir work;
        // Puts a folder where the output file belongs, together with the folders above it. Opening
        // a folder for writing fails for every user, root included.
        create_directories(work / blocked);
        utils::writeFile(work / "config.yaml", std::string(SHORT_RUN) + "vhdl: {testbench_path: tb}");
        const CommandResult result = runCommand({generatorProgram(), "config.yaml"}, work.path());
        EXPECT_EQ(result.exitCode, 1) << blocked;
        EXPECT_THAT(result.err, AllOf(StartsWith(complaint), HasSubstr(setting))) << blocked;
    }
}

TEST(Outputs, RefuseATestbenchThatOutrunsTheTimeOfVhdl) {
    // GHDL would stop at 9223 s, before the last checks, and report success. The demonstration ends when its script
    // is done, but the time that it is given must fit.
    const std::string demonstration = "{clocks: {clock: 300 s}, fuzzing_test: {num_batches: 0}, synthesis_tool: ghdl}";
    // At 300 s a cycle, 31 cycles already take 9300 s and pass the limit. The 8 s clock below
    // leaves room for 1152 cycles, and that run must also pass in GHDL.
    const GeneratorRun tooLong(demonstration);
    EXPECT_TRUE(tooLong.failedWith("The testbench 'TB_DavuRaviraVevo_demonstration' would run for "));
    EXPECT_EQ(tooLong.read("config.yaml"), demonstration);
    EXPECT_THAT(tooLong.writtenFiles(), IsEmpty());
    EXPECT_TRUE(
        GeneratorRun("{clocks: {clock: 8 s}, fuzzing_test: {num_batches: 0}, synthesis_tool: ghdl}").passesGhdl());

    // The length of the fuzzing is known before it starts.
    const GeneratorRun fuzzing("{clocks: {clock: 5 s}, fuzzing_test: {num_batches: 1, num_cycles_per_batch: 2000}}");
    // 2000 cycles of 5 s make 10000 s, and the expected 10010 s counts two cycles more. A check
    // that left those out would be wrong close to the limit.
    EXPECT_TRUE(fuzzing.failedWith("The testbench 'TB_DavuRaviraVevo_fuzzing' would run for 10010 s"));
    EXPECT_THAT(fuzzing.writtenFiles(), IsEmpty());
}

// Every refused configuration is run in the folder of one successful run, which must come through
// all of them with the same files and the same contents.
TEST(Outputs, RefuseARunThatCannotBeRecordedBeforeTouchingAnEarlierOne) {
    const GeneratorRun earlier("synthesis_tool: ghdl");
    ASSERT_TRUE(earlier.succeeded());
    std::map<std::string, std::string> files;
    for (const std::string& file : earlier.writtenFiles())
        files[file] = earlier.read(file);

    // In the first pair 1034 periods, two more than the cycles asked for, come to
    // 18446744073709551732 s. That is 116 above 2^64, so 64-bit arithmetic would wrap to 116 s and
    // let the run through. The full number in the message shows that the product was calculated
    // without loss. The third pair, with 1034 periods of its clock, passes 2^64 as well.
    const std::pair<const char*, const char*> refused[] = {
        // Cycles times period is above 2^64 s, and must not wrap to a time that fits.
        {"clocks: {clock: {period: 17840178020995698 s}}\nfuzzing_test: {num_batches: 1, num_cycles_per_batch: 1032}",
         "The testbench 'TB_DavuRaviraVevo_fuzzing' would run for 18446744073709551732 s"},
        {"clocks: {clock: {period: 18446744073709551 s}}",
         "The testbench 'TB_DavuRaviraVevo_fuzzing' would run for 4759259971017064158 s"},
        {"clocks: {clock: {period: 18446744073709551 s}}\nvhdl: {disable: true}",
         "config value 'clocks/clock/period' (line 1): The end of the simulation of the clock 'clock' would be "
         "19073933372215675734/1 s"},
        // What the recorder of test vectors, and the one of the demonstration, cannot record.
        {"clocks: {clock: {period: 5 ps}}", "The period of the clock 'clock' is less than the 8 ps that test vectors"},
        {"clocks: {clock: 7.999 ps}", "The period of the clock 'clock' is less than the 8 ps"},
        {"clocks: {clock: 0.001 ps}", "The period of the clock 'clock' is less than the 8 ps"},
        {"clocks: {clock: 0.001 ps}\nfuzzing_test: {num_batches: 0}",
         "The period of the clock 'clock' is less than the 8 fs that a testbench needs"},
        {"synthesis_tool: ghdl\nclocks:\n  clock:\n    period: 5 ns extra",
         "config value 'clocks/clock/period' (line 4): clock period or frequency '5 ns extra' goes on after its unit"},
    };
    for (const auto& [yaml, complaint] : refused) {
        utils::writeFile(earlier / "refused.yaml", yaml);
        const CommandResult result = runCommand({generatorProgram(), "refused.yaml"}, earlier.path());
        // Removed before the files are counted, so that the configuration of this attempt is not
        // taken for an output.
        remove(earlier / "refused.yaml");
        EXPECT_EQ(result.exitCode, 1) << yaml;
        EXPECT_THAT(result.err, AllOf(StartsWith("error: "), HasSubstr(complaint))) << yaml;
        // The count catches files that were added, and the loop after it catches those removed or
        // changed; neither would be enough alone.
        EXPECT_EQ(earlier.writtenFiles().size(), files.size()) << yaml;
        for (const auto& [file, content] : files)
            EXPECT_TRUE(exists(earlier / file) && earlier.read(file) == content) << yaml << ": " << file;
    }
}

} // namespace
} // namespace tsvl::test
