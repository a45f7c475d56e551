/*
 * Takes the pending warnings out of the configuration, prints them and flushes standard output.
 */
#include "generator/ConfigWarnings.h"

#include "tsvl/config/ConfigTree.h"

#include <iostream>

void printConfigWarnings(const tsvl::utils::YamlConfigTree& config) {
    for (const std::string& warning : config.takeWarnings())
        std::cout << "Warning: " << warning << '\n';
    std::cout.flush();
}
