#pragma once

#include <functional>

namespace tsvl::utils {
class YamlConfigTree;
}

/// Parses the command line, loads the configuration and hands it to `generate`, whose result is the exit code. Any
/// error is reported on the standard error stream and gives 1.
[[nodiscard]] int generatorMainImpl(int argc, const char* const argv[],
                                    const std::function<int(tsvl::utils::YamlConfigTree&)>& generate);

/// The whole of a generator program's `main`.
template<class GeneratorType>
[[nodiscard]] int generatorMain(int argc, const char* const argv[]) {
    return generatorMainImpl(argc, argv, [](tsvl::utils::YamlConfigTree& config) {
        GeneratorType(config).run();
        return 0;
    });
}
