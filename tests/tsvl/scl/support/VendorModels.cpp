/*
 * Lets tests simulate mapped designs on VHDL models of the vendors' primitives. A circuit that is
 * still in memory goes through onVendorModels, which appends the model libraries to the options of
 * a replay. Exported files go through replaysOnVendorModels, which analyses the same libraries
 * next to a copy of them and calls ghdl itself. The remaining functions look at the VHDL as text,
 * to count what was instantiated.
 */
#include "tsvl/scl/support/VendorModels.h"

#include <algorithm>
#include <cctype>

namespace tsvl::test {
namespace {

VhdlLibrary modelLibrary(std::string name, std::initializer_list<const char*> files) {
    VhdlLibrary library{std::move(name), {}};
    for (const char* file : files)
        library.files.push_back(projectFile("tests/tsvl/scl/arch/models") / file);
    return library;
}

std::vector<std::filesystem::path> vhdlFiles(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().extension() == ".vhd")
            files.push_back(entry.path());
    // Directory iteration has no specified order, so sorting keeps the file order, and the text
    // that readVhdl joins, the same on every machine.
    std::ranges::sort(files);
    return files;
}

} // namespace

std::vector<VhdlLibrary> vendorModels() {
    return {modelLibrary("model_support", {"model_common.vhd"}),
            modelLibrary("altera_mf", {"altera_mf_components.vhd", "altsyncram.vhd", "altdpram.vhd"}),
            modelLibrary("altera", {"altera_primitives_components.vhd", "global.vhd"}),
            modelLibrary("unisim", {"vcomponents.vhd", "block_rams.vhd", "lut_rams.vhd", "bufg.vhd"})};
}

ReplayOptions onVendorModels(ReplayOptions options) {
    std::ranges::move(vendorModels(), std::back_inserter(options.libraries));
    return options;
}

testing::AssertionResult replaysOnVendorModels(const std::filesystem::path& directory, const std::string& library) {
    const TempDir copy;
    // ghdl leaves its library files in the working directory, so it works on a copy. Without the
    // recursive option, subdirectories are not copied.
    std::filesystem::copy(directory, copy.path());
    analyseLibraries(vendorModels(), copy.path());
    const auto ghdl = [&](const char* command, const std::vector<std::string>& arguments) {
        std::vector<std::string> line{"ghdl", command, "--std=08", "--work=" + library};
        line.insert(line.end(), arguments.begin(), arguments.end());
        return ranCleanly(runCommand(line, copy.path()));
    };

    std::vector<std::string> files;
    std::vector<std::string> testbenches;
    for (const std::filesystem::path& file : vhdlFiles(copy.path())) {
        files.push_back(file);
        if (file.stem().string().starts_with("TB_"))
            testbenches.push_back(file.stem());
    }
    if (testbenches.empty())
        return testing::AssertionFailure() << "there is no testbench in " << directory;

    // Import merely registers the sources; the later make step finds the order of analysis, so the
    // alphabetical order of the files does no harm.
    testing::AssertionResult result = ghdl("-i", files);
    for (const std::string& testbench : testbenches) {
        // Once a step has failed, the rest are skipped and its message is the one returned.
        if (result)
            result = ghdl("-m", {testbench});
        if (result)
            result = ghdl("-r", {testbench, "--ieee-asserts=disable"});
    }
    return result;
}

std::string readVhdl(const std::filesystem::path& directory) {
    std::string text;
    for (const std::filesystem::path& file : vhdlFiles(directory))
        text += readFile(file);
    return text;
}

size_t countInstances(std::string_view vhdl, std::string_view primitive) {
    // The dot picks names qualified by a package, and the whitespace check below rejects longer
    // names: ".RAMB36E2 " counts, ".RAMB36E2x" does not.
    const std::string selected = '.' + std::string(primitive);
    size_t count = 0;
    for (size_t end = 0; (end = vhdl.find(selected, end)) != std::string_view::npos;) {
        end += selected.size();
        count += end < vhdl.size() && std::isspace(static_cast<unsigned char>(vhdl[end]));
    }
    return count;
}

} // namespace tsvl::test
