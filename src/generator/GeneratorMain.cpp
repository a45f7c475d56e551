#include "generator/GeneratorMain.h"

#include "generator/ConfigWarnings.h"
#include "tsvl/config/ConfigTree.h"
#include "tsvl/files/HeldStreams.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/files/OutputSet.h"
#include "tsvl/files/SignalCleanup.h"
#include "tsvl/utils/Text.h"

#include <boost/program_options.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
namespace po = boost::program_options;
using namespace tsvl;

namespace {

po::options_description describeOptions() {
    po::options_description options("Davu-Ravira Vevo generator");
    options.add_options()("help", "help text");
    options.add_options()("config", po::value<std::string>()->required(), "Read configuration from file.");
    options.add_options()("trace", po::value<std::string>(), "Report to file. Use - for stderr.");
    return options;
}

po::variables_map parseCommandLine(int argc, const char* const argv[], const po::options_description& options) {
    po::positional_options_description positional;
    positional.add("config", 1);

    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    po::variables_map values;
    po::store(po::command_line_parser(arguments).options(options).positional(positional).run(), values);
    return values;
}

void setPathVariable(const char* name, const fs::path& value) {
    if (setenv(name, value.c_str(), /*replace=*/1) != 0)
        throw std::runtime_error("setenv failed");
}

fs::path directoryOf(const fs::path& file) {
    return utils::weaklyCanonicalOrAbsolute(fs::current_path() / file).parent_path();
}

/// A program that was started by its bare name lies somewhere on the search path, not in the working directory.
fs::path findProgram(const fs::path& startedAs) {
    return startedAs.has_parent_path() ? startedAs : "/proc/self/exe";
}

utils::YamlConfigTree loadConfig(const std::string& file, const char* program) {
    if (program)
        setPathVariable("BinaryPath", directoryOf(findProgram(program)));
    setPathVariable("ConfigPath", directoryOf(file));
    utils::YamlConfigTree config;
    // The folder of a pipe is no place for the user's files.
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        config.refuseEnvVar("ConfigPath", "the configuration '" + utils::printable(file) +
                                              "' is not a regular file, and so has no folder of its own");
    setPathVariable("CurrentPath", fs::current_path());

    config.addFile(file);
    if (!config.isMap() && !config.isNull())
        throw std::runtime_error(utils::printable(file) + " is not a yaml map");
    return config;
}

/// Installs the trace stream that the command line asks for, for as long as it lives. A trace file is an output of
/// the run that is also written when the run fails, once the run has made sure that it is none of its other outputs.
class TraceTarget {
public:
    TraceTarget(const po::variable_value& option, utils::YamlConfigTree& config, utils::OutputSet& outputs)
        : m_config(config), m_outputs(outputs) {
        if (option.empty())
            return;
        const auto& name = option.as<std::string>();
        if (name == "-") {
            m_config.setTraceStream(&std::cerr);
            return;
        }
        m_config.setTraceStream(&outputs.addEarly(name, "--trace"));
    }

    ~TraceTarget() {
        m_config.setTraceStream(nullptr);
        m_outputs.finishEarly(
            [](const fs::path& file) {
                std::cerr << "the trace is not written to " << utils::printable(file.string())
                          << ": the run ended before it could make sure that the file is none of its outputs\n";
            },
            [](const fs::path& file, const std::string& reason) {
                std::cerr << "failed to open trace file " << utils::printable(file.string())
                          << (reason.empty() ? "" : ": ") << utils::printable(reason) << '\n';
            });
    }
    TraceTarget(const TraceTarget&) = delete;
    TraceTarget& operator=(const TraceTarget&) = delete;

private:
    utils::YamlConfigTree& m_config;
    utils::OutputSet& m_outputs;
};

/// The folders, quoted, in a sentence: "'a', 'b' and 'c'".
std::string listOf(const std::vector<fs::path>& folders) {
    return utils::listOf(folders, [](const fs::path& folder) { return "'" + utils::printable(folder.string()) + "'"; });
}

/// The line of a recovery: `done` ("kept the files of") `folders`, which an interrupted run `had` ("put in place in
/// full"), and `after` that; and that the files of `gone` were gone.
std::string recoveryLine(std::string_view done, const std::vector<fs::path>& folders, std::string_view had,
                         std::string_view after, const std::vector<fs::path>& gone) {
    const std::string which = ", which an interrupted run had " + std::string(had);
    if (folders.empty())
        return "the files of " + listOf(gone) + which + ", were gone";
    return std::string(done) + " " + listOf(folders) + which + std::string(after) +
           (gone.empty() ? "" : "; those of " + listOf(gone) + " were gone");
}

/// While it lives, a file grown beyond the limit of its size fails to be written, rather than ending the program.
class FileSizeLimitFails {
public:
    FileSizeLimitFails() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &m_previous);
    }
    ~FileSizeLimitFails() { sigaction(SIGXFSZ, &m_previous, nullptr); }
    FileSizeLimitFails(const FileSizeLimitFails&) = delete;
    FileSizeLimitFails& operator=(const FileSizeLimitFails&) = delete;

private:
    struct sigaction m_previous {};
};

} // namespace

int generatorMainImpl(int argc, const char* const argv[],
                      const std::function<int(utils::YamlConfigTree&, utils::OutputSet&)>& generate) {
    // Before anything is opened, which would otherwise take the number of a closed standard stream.
    try {
        utils::openStandardStreams();
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << '\n';
        return 1;
    }
    const po::options_description options = describeOptions();
    // It outlives the trace, which it puts in place after the error is told.
    utils::OutputSet outputs("vigil-gen");
    outputs.setEvents({
        .onWait =
            [](const fs::path& folder) {
                std::cerr << "waiting for another run that writes into '" << utils::printable(folder.string()) << "'\n";
            },
        .onNoLocks =
            [](const fs::path& folder) {
                std::cerr << "warning: the file system of '" << utils::printable(folder.string())
                          << "' keeps no locks: a run that writes into the same folders at the same time could mix "
                             "its files with these\n";
            },
        .onRestored =
            [](const std::vector<fs::path>& folders, const std::vector<fs::path>& gone) {
                std::cerr << recoveryLine("restored the earlier files of", folders, "begun to replace", "", gone)
                          << '\n';
            },
        .onCompleted =
            [](const std::vector<fs::path>& folders, const std::vector<fs::path>& gone) {
                std::cerr << recoveryLine("kept the files of", folders, "put in place in full",
                                          ", and removed their earlier ones", gone)
                          << '\n';
            },
        .onLeftOver =
            [](const std::string& what) {
                std::cerr << "warning: " << utils::printable(what) << "; the next run into the folder removes it\n";
            },
        .onKept =
            [](const std::string& what) {
                std::cerr << "warning: " << utils::printable(what) << "; where it does, move it there by hand\n";
            },
        .onKeptOther =
            [](const std::string& what) {
                std::cerr << "warning: " << utils::printable(what)
                          << "; where it is yours, move it where you want it\n";
            },
        .onNotKept =
            [](const std::string& lost) {
                std::cerr << "warning: the files put in place could not keep " << lost << '\n';
            },
    });
    // A signal that ends the run removes its temporaries first.
    const utils::CleanupOnSignals signals(outputs.removals());
    const FileSizeLimitFails fileSizeLimit;
    // A misspelt setting is often what makes a run fail, so what is known of them is printed before the error.
    utils::YamlConfigTree config;
    const auto reportError = [&](const std::string& message) {
        // The error is what matters most, and must not be lost to a failure of the warnings.
        try {
            printConfigWarnings(config);
        } catch (const std::exception&) {
        }
        // It may quote the file, whose text could break or reorder the line, or hide a part of it.
        std::cerr << "error: " << utils::printable(message, /*keepLineBreaks=*/true) << '\n';
    };
    // It ends after the error is told, so that what it says of its file comes after the reason.
    std::optional<TraceTarget> trace;
    try {
        po::variables_map values = parseCommandLine(argc, argv, options);
        if (values.contains("help")) {
            std::cout << options << '\n';
            return 0;
        }
        po::notify(values);

        const std::string& configFile = values["config"].as<std::string>();
        config = loadConfig(configFile, argc > 0 ? argv[0] : nullptr);
        outputs.protect(configFile, "the configuration file");
        trace.emplace(values["trace"], config, outputs);
        return generate(config, outputs);
    } catch (const po::error& error) {
        // It quotes the argument at fault, which may hold anything.
        std::cerr << "command line error: " << utils::printable(error.what()) << "\n\n" << options << '\n';
    } catch (const std::bad_alloc&) {
        reportError("out of memory: the configured core is too large for this machine");
    } catch (const std::exception& error) {
        reportError(error.what());
    }
    return 1;
}
