#include "generator/OutputChecks.h"

#include "tsvl/export/vhdl/VHDLExport.h"
#include "tsvl/utils/OutputFile.h"

#include <exception>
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
    utils::checkCanWrite(file, setting);
}

std::string_view settingOfVhdlFolder(const GeneratorSettings& settings, const fs::path& folder) {
    const bool isTestbenchFolder =
        !utils::isSameFile(settings.testbenchPath, vhdl::destinationFolder(settings.vhdlPath));
    return isTestbenchFolder && utils::isSameFile(folder, settings.testbenchPath) ? TESTBENCH_PATH : VHDL_PATH;
}

/// A file error, also one that another error was raised for.
bool isFileError(const std::exception& error) {
    if (dynamic_cast<const utils::FileError*>(&error) || dynamic_cast<const fs::filesystem_error*>(&error))
        return true;
    try {
        std::rethrow_if_nested(error);
    } catch (const std::exception& cause) {
        return isFileError(cause);
    } catch (...) {
    }
    return false;
}

} // namespace

void checkOutputs(const GeneratorSettings& settings) {
    if (settings.vhdlEnabled) {
        if (vhdl::isSingleFileDestination(settings.vhdlPath))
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
    } catch (const std::exception& error) {
        if (!isFileError(error))
            throw;
        throwNaming(error, setting, path);
    }
}

void writeVhdlOutput(const GeneratorSettings& settings, const std::function<void()>& write) {
    try {
        write();
    } catch (const utils::FileError& error) {
        const fs::path& file = error.path();
        if (settings.instantiationTemplate && utils::isSameFile(file, *settings.instantiationTemplate))
            throwNaming(error, TEMPLATE_PATH, file);
        const std::string_view setting = settingOfVhdlFolder(settings, file.parent_path());
        throwNaming(error, setting, setting == VHDL_PATH ? settings.vhdlPath : settings.testbenchPath);
    } catch (const fs::filesystem_error& error) {
        const std::string_view setting = settingOfVhdlFolder(settings, error.path1());
        throwNaming(error, setting, setting == VHDL_PATH ? settings.vhdlPath : settings.testbenchPath);
    }
}
