#include "generator/GeneratorMain.h"

#include "tsvl/utils/ConfigTree.h"
#include "tsvl/utils/OutputFile.h"
#include "tsvl/utils/Text.h"
#include "tsvl/utils/Trace.h"

#include <boost/program_options.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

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
    // The folder of a pipe is no place for the user's files.
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        utils::YamlConfigTree::refuseEnvVar(
            "ConfigPath", "the configuration '" + file + "' is not a regular file, and so has no folder of its own");
    setPathVariable("CurrentPath", fs::current_path());

    utils::YamlConfigTree config;
    config.addFile(file);
    if (!config.isMap() && !config.isNull())
        throw std::runtime_error(file + " is not a yaml map");
    return config;
}

/// Installs the trace stream that the command line asks for, for as long as it lives. A trace file is opened only once
/// the run has made sure that it is none of its other outputs, since opening truncates.
class TraceTarget {
public:
    explicit TraceTarget(const po::variable_value& option) {
        if (option.empty())
            return;
        const auto& name = option.as<std::string>();
        if (name == "-") {
            utils::setTraceStream(&std::cerr);
            return;
        }
        utils::checkIsNotProtected(name, "--trace");
        m_file.emplace(
            name, "--trace", [name] { std::cerr << "failed to open trace file " << name << '\n'; },
            [name] {
                std::cerr << "the trace is not written to " << name
                          << ": the run ended before it could make sure that the file is none of its outputs\n";
            });
        utils::setTraceStream(&m_file->stream());
    }

    ~TraceTarget() { utils::setTraceStream(nullptr); }

private:
    std::optional<utils::EarlyOutput> m_file;
};

} // namespace

void printConfigWarnings(const utils::YamlConfigTree& config) {
    for (const std::string& warning : config.takeWarnings())
        std::cout << "Warning: " << warning << '\n';
    std::cout.flush();
}

int generatorMainImpl(int argc, const char* const argv[], const std::function<int(utils::YamlConfigTree&)>& generate) {
    const po::options_description options = describeOptions();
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
        const utils::ProtectedInput protectedConfig(configFile, "the configuration file");
        trace.emplace(values["trace"]);
        return generate(config);
    } catch (const po::error& error) {
        std::cerr << "command line error: " << error.what() << "\n\n" << options << '\n';
    } catch (const std::bad_alloc&) {
        reportError("out of memory: the configured core is too large for this machine");
    } catch (const std::exception& error) {
        reportError(error.what());
    }
    return 1;
}
