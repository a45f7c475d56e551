#pragma once

#include "tsvl/export/support/GhdlReplay.h"

/// The built-in simulator sees only the generic side of a mapped memory. What a mapping really built shows when its
/// VHDL runs on the models of the primitives in tests/tsvl/scl/arch/models.
namespace tsvl::test {

/// The libraries altera_mf, altera and unisim, behind one with the parts that they share.
[[nodiscard]] std::vector<VhdlLibrary> vendorModels();

/// For a design built in a test:
///
///     GhdlReplay replay(circuit, onVendorModels({.cycles = 500}));
///     EXPECT_EQ(countInstances(replay.designText(), "RAMB36E2"), 2);
///     EXPECT_TRUE(replay.passes());
[[nodiscard]] ReplayOptions onVendorModels(ReplayOptions options = {});

/// For what the generator wrote, with any synthesis tool: `directory` holds the design and at least one "TB_*.vhd",
/// and each of these runs to its end. Nothing is written there.
[[nodiscard]] testing::AssertionResult replaysOnVendorModels(const std::filesystem::path& directory,
                                                             const std::string& library = "DavuRaviraVevo");

/// All VHDL files of the directory, one after the other.
[[nodiscard]] std::string readVhdl(const std::filesystem::path& directory);

/// How often the text instantiates a component of a package, such as "altsyncram".
[[nodiscard]] size_t countInstances(std::string_view vhdl, std::string_view primitive);

} // namespace tsvl::test
