#pragma once

#include <filesystem>
#include <string>

namespace tsvl::utils {
class OutputSet;
}

namespace tsvl::vhdl {

class AST;

/// Writes an entity "example" that shows how to instantiate the top entity from `library` (empty for "work").
void writeInstantiationTemplate(utils::OutputSet& outputs, const AST& ast, const std::string& library,
                                const std::filesystem::path& path);

} // namespace tsvl::vhdl
