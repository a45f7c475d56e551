#pragma once

#include <filesystem>

namespace tsvl::vhdl {

/// Whether a destination of the export names the one file for all units, rather than a directory: it has an extension.
[[nodiscard]] inline bool isSingleFileDestination(const std::filesystem::path& destination) {
    return destination.has_extension();
}

/// The directory that receives the VHDL and the tool's files: the destination itself, or the one that holds its single
/// file. Empty, the working directory, for a single file named without one.
[[nodiscard]] inline std::filesystem::path destinationFolder(const std::filesystem::path& destination) {
    return isSingleFileDestination(destination) ? destination.parent_path() : destination;
}

} // namespace tsvl::vhdl
