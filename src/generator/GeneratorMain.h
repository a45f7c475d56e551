#pragma once

#include <functional>

namespace tsvl::utils {
class OutputSet;
class YamlConfigTree;
} // namespace tsvl::utils

/// Parses the command line, loads the configuration and hands it to `generate`, with the set of files that the run
/// writes, whose result is the exit code. Any error is reported on the standard error stream and gives 1. SIGINT,
/// SIGTERM and SIGHUP end the run with its temporaries removed, unless they were ignored when it started.
[[nodiscard]] int
generatorMainImpl(int argc, const char* const argv[],
                  const std::function<int(tsvl::utils::YamlConfigTree&, tsvl::utils::OutputSet&)>& generate);

/// The whole of a generator program's `main`.
template<class GeneratorType>
[[nodiscard]] int generatorMain(int argc, const char* const argv[]) {
    return generatorMainImpl(argc, argv, [](tsvl::utils::YamlConfigTree& config, tsvl::utils::OutputSet& outputs) {
        GeneratorType(config, outputs).run();
        return 0;
    });
}
