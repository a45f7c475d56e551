#include "generator/OutputChecks.h"

#include "tsvl/utils/OutputFile.h"

#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
using namespace tsvl;

namespace {

constexpr std::string_view VHDL_PATH = "vhdl/path";
constexpr std::string_view TESTBENCH_PATH = "vhdl/testbench_path";
constexpr std::string_view TEMPLATE_PATH = "vhdl/instantiation_template_vhdl";

[[noreturn]] void throwNaming(const std::exception& error, std::string_view setting, const fs::path& path) {
    throw std::runtime_error(std::string(error.what()) + " (in the output of " + std::string(setting) + " '" +
                             path.string() + "')");
}

void checkNamedFile(const fs::path& file, std::string_view setting) {
    utils::checkIsNotProtected(file, setting);
    utils::checkCanWrite(file, setting);
}

/// Where folders are compared, "vhdl" is "vhdl/".
fs::path asFolder(const fs::path& path) {
    return (fs::absolute(path.empty() ? "." : path) / "").lexically_normal();
}

std::string_view settingOfVhdlFolder(const GeneratorSettings& settings, const fs::path& folder) {
    const fs::path& vhdl = settings.vhdlPath;
    const fs::path testbenches = asFolder(settings.testbenchPath);
    const bool isTestbenchFolder = testbenches != asFolder(vhdl.has_extension() ? vhdl.parent_path() : vhdl);
    return isTestbenchFolder && asFolder(folder) == testbenches ? TESTBENCH_PATH : VHDL_PATH;
}

} // namespace

void checkOutputs(const GeneratorSettings& settings) {
    if (settings.vhdlEnabled) {
        if (settings.vhdlPath.has_extension())
            checkNamedFile(settings.vhdlPath, VHDL_PATH);
        else
            utils::checkCanWriteInto(settings.vhdlPath, VHDL_PATH);
        utils::checkCanWriteInto(settings.testbenchPath, TESTBENCH_PATH);
        if (settings.instantiationTemplate)
            checkNamedFile(*settings.instantiationTemplate, TEMPLATE_PATH);
    }
    if (settings.docEnabled)
        utils::checkCanWriteInto(settings.docPath, "doc/path");
    if (settings.waveformsEnabled)
        utils::checkCanWriteInto(settings.waveformsPath, "waveforms/path");
}

void writeOutput(std::string_view setting, const fs::path& path, const std::function<void()>& write) {
    try {
        write();
    } catch (const std::runtime_error& error) {
        throwNaming(error, setting, path);
    }
}

void writeVhdlOutput(const GeneratorSettings& settings, const std::function<void()>& write) {
    try {
        write();
    } catch (const utils::FileError& error) {
        const fs::path& file = error.path();
        if (settings.instantiationTemplate && fs::absolute(file) == fs::absolute(*settings.instantiationTemplate))
            throwNaming(error, TEMPLATE_PATH, file);
        const std::string_view setting = settingOfVhdlFolder(settings, file.parent_path());
        throwNaming(error, setting, setting == VHDL_PATH ? settings.vhdlPath : settings.testbenchPath);
    } catch (const fs::filesystem_error& error) {
        const std::string_view setting = settingOfVhdlFolder(settings, error.path1());
        throwNaming(error, setting, setting == VHDL_PATH ? settings.vhdlPath : settings.testbenchPath);
    }
}
