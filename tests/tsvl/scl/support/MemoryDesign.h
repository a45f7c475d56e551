#pragma once

#include "tsvl/export/support/GhdlReplay.h"
#include "tsvl/frontend/DesignScope.h"

#include <string>
#include <vector>

namespace tsvl::hlim {
class Node_External;
}

namespace tsvl::test {

struct MemoryShape {
    enum Access {
        ROM,
        /// A read that meets a write gets the old word, the new word, or anything.
        READ_FIRST,
        WRITE_FIRST,
        UNORDERED,
        /// Each write changes the word that was just read, which takes delayed writes and hazard logic.
        READ_MODIFY_WRITE
    };
    enum Content { UNDEFINED, ZEROS, RANDOM };
    enum Registers { PLAIN, WITH_RESET_VALUE, WITH_ENABLE, ON_OTHER_CLOCK };

    size_t words = 16;
    size_t width = 8;
    Access access = READ_FIRST;
    Content content = UNDEFINED;
    /// YAML maps without their braces: the memory's instance settings, and those of its clock.
    std::string settings = {};
    std::string clock = {};
    Registers readRegisters = PLAIN;
    size_t readPorts = 1;
    size_t writePorts = 1;
    /// By default the writes have an enable and the reads have none.
    bool hasWriteEnable = true;
    bool hasReadEnable = false;
};

/// A target that has every memory kind of its vendor.
inline const std::string ALL_INTEL_KINDS =
    "vendor: intel, family: Stratix 10, custom_composition: {MLAB: true, M9K: true, M20K: true, eSRAM: true}";
inline const std::string ALL_XILINX_KINDS = "vendor: xilinx, family: Kintex Ultrascale";

/// `shape` with the setting that asks for that kind.
[[nodiscard]] MemoryShape onKind(const std::string& kind, MemoryShape shape);

/// A design of one memory between pins, post-processed for a target.
///
///     MemoryDesign design("vendor: intel", {.words = 512, .settings = "readLatency: 3"});
///     EXPECT_EQ(design.property("primitive"), "M20K");
class MemoryDesign {
public:
    /// `target` is the YAML map of a target technology, without its braces.
    MemoryDesign(const std::string& target, MemoryShape shape);

    /// Of the group that encloses the memory; empty if there is none.
    [[nodiscard]] std::string property(std::string_view key) const;
    [[nodiscard]] std::vector<const hlim::Node_External*> primitives() const;
    /// Those of the memory's instance settings.
    [[nodiscard]] const std::vector<std::string>& warnings() const { return m_warnings; }

    /// Random traffic on a few words that differ in each single address bit, so that reads find written words, meet
    /// writes, and show a wrong address.
    [[nodiscard]] ReplayOptions traffic(size_t cycles = 400) const;

    [[nodiscard]] hlim::Circuit& getCircuit() { return m_design.getCircuit(); }

private:
    void build();

    MemoryShape m_shape;
    DesignScope m_design;
    hlim::NodeGroup* m_memoryGroup = nullptr;
    std::vector<std::string> m_warnings;
};

} // namespace tsvl::test
