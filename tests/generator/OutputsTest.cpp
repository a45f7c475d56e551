#include "generator/support/GeneratorRun.h"
#include "tsvl/utils/OutputFile.h"

#include <gmock/gmock.h>

#include <map>
#include <unistd.h>

namespace tsvl::test {
namespace {

using namespace testing;

constexpr std::string_view SHORT_RUN = "fuzzing_test: {num_batches: 0}\n";

TEST(Outputs, NeverReplaceTheConfigurationFile) {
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
        EXPECT_EQ(run.read("config.yaml"), yaml) << settings;
    }

    // Named through a link, or a file that a writer of a folder would create.
    const TempDir work;
    const std::string yaml =
        std::string(SHORT_RUN) + "vhdl: {path: .}\ndoc: {disable: true}\nwaveforms: {disable: true}";
    utils::writeFile(work / "DavuRaviraVevo.vhd", yaml);
    create_symlink("DavuRaviraVevo.vhd", work / "link.yaml");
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

TEST(Outputs, TakeAConfigurationThroughAPipeAndWriteIntoOne) {
    const GeneratorRun files(std::string(SHORT_RUN) + "vhdl: {instantiation_template_vhdl: /dev/stdout}\n" +
                             "doc: {disable: true}\nwaveforms: {disable: true}");
    const std::string program = generatorProgram().string();
    for (const std::string& command : {program + " /dev/stdin < config.yaml", program + " <(cat config.yaml)"}) {
        const CommandResult result = runCommand({"bash", "-c", command}, files.path());
        EXPECT_EQ(result.exitCode, 0) << command << '\n' << result.err;
        EXPECT_THAT(result.out, HasSubstr("example_instance: entity DavuRaviraVevo.DavuRaviraVevo")) << command;
    }
}

TEST(Outputs, NameTheSettingOfAPlaceThatCannotBeWrittenBeforeTheSimulations) {
    const std::pair<const char*, const char*> early[] = {
        {"doc: {path: file/doc}", "doc/path 'file/doc' cannot be written: 'file' is not a folder"},
        {"waveforms: {path: file}", "waveforms/path 'file' cannot be written: 'file' is not a folder"},
        {"vhdl: {path: file/vhdl}", "vhdl/path 'file/vhdl' cannot be written: 'file' is not a folder"},
        {"vhdl: {path: file/core.vhd}", "vhdl/path 'file/core.vhd' cannot be written: 'file' is not a folder"},
        {"vhdl: {testbench_path: file/tb}", "vhdl/testbench_path 'file/tb'"},
        {"vhdl: {instantiation_template_vhdl: file/t.vhd}", "vhdl/instantiation_template_vhdl 'file/t.vhd'"},
        {"vhdl: {instantiation_template_vhdl: .}", "vhdl/instantiation_template_vhdl '.' cannot be written: it is"},
    };
    for (const auto& [settings, complaint] : early) {
        const TempDir work;
        utils::writeFile(work / "file", "");
        utils::writeFile(work / "config.yaml", std::string(SHORT_RUN) + settings);
        const CommandResult result = runCommand({generatorProgram(), "config.yaml"}, work.path());
        EXPECT_EQ(result.exitCode, 1) << settings;
        EXPECT_THAT(result.err, StartsWith("error: " + std::string(complaint))) << settings;
        EXPECT_FALSE(exists(work / "vhdl") || exists(work / "waveforms")) << settings;
    }

    // Root may write anywhere, so only another user sees this.
    if (geteuid() != 0) {
        const TempDir work;
        create_directory(work / "locked");
        permissions(work / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        utils::writeFile(work / "config.yaml", std::string(SHORT_RUN) + "doc: {path: locked/doc}");
        const CommandResult result = runCommand({generatorProgram(), "config.yaml"}, work.path());
        EXPECT_THAT(result.err, StartsWith("error: doc/path 'locked/doc' cannot be written: 'locked': Permission"));
        permissions(work / "locked", std::filesystem::perms::owner_all);
    }
}

TEST(Outputs, NameTheSettingOfAFileThatCannotBeWritten) {
    struct Case {
        const char* blocked;
        const char* complaint;
        const char* setting;
    };
    const Case cases[] = {
        {"doc/index.html", "error: Design failed: file Hint: cannot open 'doc/index.html' for writing: Is a directory",
         "(in the output of doc/path 'doc/')"},
        {"waveforms/PacketIFCoreDemonstration.vcd",
         "error: Could not open vcd file for writing!waveforms/PacketIFCoreDemonstration.vcd: Is a directory",
         "(in the output of waveforms/path 'waveforms/')"},
        {"vhdl/merge.vhd", "error: cannot open 'vhdl/merge.vhd' for writing: Is a directory",
         "(in the output of vhdl/path 'vhdl/')"},
        {"tb/TB_DavuRaviraVevo_demonstration.vhd",
         "error: cannot open 'tb/TB_DavuRaviraVevo_demonstration.vhd' for writing: Is a directory",
         "(in the output of vhdl/testbench_path 'tb')"},
    };
    for (const auto& [blocked, complaint, setting] : cases) {
        const TempDir work;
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
    const GeneratorRun tooLong(demonstration);
    EXPECT_TRUE(tooLong.failedWith("The testbench 'TB_DavuRaviraVevo_demonstration' would run for "));
    EXPECT_EQ(tooLong.read("config.yaml"), demonstration);
    EXPECT_THAT(tooLong.writtenFiles(), IsEmpty());
    EXPECT_TRUE(
        GeneratorRun("{clocks: {clock: 8 s}, fuzzing_test: {num_batches: 0}, synthesis_tool: ghdl}").passesGhdl());

    // The length of the fuzzing is known before it starts.
    const GeneratorRun fuzzing("{clocks: {clock: 5 s}, fuzzing_test: {num_batches: 1, num_cycles_per_batch: 2000}}");
    EXPECT_TRUE(fuzzing.failedWith("The testbench 'TB_DavuRaviraVevo_fuzzing' would run for 10010 s"));
    EXPECT_THAT(fuzzing.writtenFiles(), IsEmpty());
}

TEST(Outputs, RefuseARunThatCannotBeRecordedBeforeTouchingAnEarlierOne) {
    const GeneratorRun earlier("synthesis_tool: ghdl");
    ASSERT_TRUE(earlier.succeeded());
    std::map<std::string, std::string> files;
    for (const std::string& file : earlier.writtenFiles())
        files[file] = earlier.read(file);

    const std::pair<const char*, const char*> refused[] = {
        // Cycles times period is above 2^64 s, and must not wrap to a time that fits.
        {"clocks: {clock: {period: 17840178020995698 s}}\nfuzzing_test: {num_batches: 1, num_cycles_per_batch: 1032}",
         "The testbench 'TB_DavuRaviraVevo_fuzzing' would run for 18446744073709551732 s"},
        {"clocks: {clock: {period: 18446744073709551 s}}",
         "The testbench 'TB_DavuRaviraVevo_fuzzing' would run for 4759259971017064158 s"},
        {"clocks: {clock: {period: 18446744073709551 s}}\nvhdl: {disable: true}",
         "1034 cycles of the clock take 19073933372215675734 s"},
        // What the recorder of test vectors, and the one of the demonstration, cannot record.
        {"clocks: {clock: {period: 5 ps}}", "The period of the clock 'clock' is less than the 8 ps that test vectors"},
        {"clocks: {clock: 7.999 ps}", "The period of the clock 'clock' is less than the 8 ps"},
        {"clocks: {clock: 0.001 ps}", "The period of the clock 'clock' is less than the 8 ps"},
        {"clocks: {clock: 0.001 ps}\nfuzzing_test: {num_batches: 0}",
         "Half a period of the clock 'clock' is less than the 1 fs that VHDL can wait for"},
        {"synthesis_tool: ghdl\nclocks:\n  clock:\n    period: 5 ns extra",
         "config value 'clocks/clock/period' (line 4): clock period or frequency '5 ns extra' goes on after its unit"},
    };
    for (const auto& [yaml, complaint] : refused) {
        utils::writeFile(earlier / "refused.yaml", yaml);
        const CommandResult result = runCommand({generatorProgram(), "refused.yaml"}, earlier.path());
        remove(earlier / "refused.yaml");
        EXPECT_EQ(result.exitCode, 1) << yaml;
        EXPECT_THAT(result.err, AllOf(StartsWith("error: "), HasSubstr(complaint))) << yaml;
        EXPECT_EQ(earlier.writtenFiles().size(), files.size()) << yaml;
        for (const auto& [file, content] : files)
            EXPECT_TRUE(exists(earlier / file) && earlier.read(file) == content) << yaml << ": " << file;
    }
}

} // namespace
} // namespace tsvl::test
