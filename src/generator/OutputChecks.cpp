#include "generator/OutputChecks.h"

#include "tsvl/export/vhdl/VHDLExport.h"
#include "tsvl/utils/ConfigTree.h"
#include "tsvl/utils/OutputFile.h"
#include "tsvl/utils/Text.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
using namespace tsvl;

namespace {

constexpr std::string_view VHDL_PATH = "vhdl/path";
constexpr std::string_view TESTBENCH_PATH = "vhdl/testbench_path";
constexpr std::string_view TEMPLATE_PATH = "vhdl/instantiation_template_vhdl";

[[noreturn]] void throwNaming(const std::exception& error, std::string_view setting, const fs::path& path,
                              std::string_view place) {
    throw std::runtime_error(utils::placesPrefix({place}) + error.what() + " (in the output of " +
                             std::string(setting) + " '" + utils::printable(path.string()) + "')");
}

/// The setting as the checks name it: where the configuration gives it first, unless it is a default.
std::string named(std::string_view setting, const std::string& place) {
    return utils::placesPrefix({place}) + std::string(setting);
}

std::string_view settingOfVhdlFolder(const GeneratorSettings& settings, const fs::path& folder) {
    const bool isTestbenchFolder =
        !utils::isSameFile(settings.testbenchPath, vhdl::destinationFolder(settings.vhdlPath));
    return isTestbenchFolder && utils::isSameFile(folder, settings.testbenchPath) ? TESTBENCH_PATH : VHDL_PATH;
}

/// Names the setting, of the design's or of the testbenches', that chose `folder`.
[[noreturn]] void throwNamingFolder(const std::exception& error, const GeneratorSettings& settings,
                                    const fs::path& folder) {
    const std::string_view setting = settingOfVhdlFolder(settings, folder);
    const bool isVhdl = setting == VHDL_PATH;
    throwNaming(error, setting, isVhdl ? settings.vhdlPath : settings.testbenchPath,
                isVhdl ? settings.places.vhdlPath : settings.places.testbenchPath);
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
    const GeneratorSettings::Places& places = settings.places;
    if (settings.vhdlEnabled) {
        if (vhdl::isSingleFileDestination(settings.vhdlPath))
            utils::checkCanWrite(settings.vhdlPath, named(VHDL_PATH, places.vhdlPath));
        else
            utils::checkCanWriteInto(settings.vhdlPath, named(VHDL_PATH, places.vhdlPath));
        utils::checkCanWriteInto(settings.testbenchPath, named(TESTBENCH_PATH, places.testbenchPath));
        if (settings.instantiationTemplate)
            utils::checkCanWrite(*settings.instantiationTemplate, named(TEMPLATE_PATH, places.instantiationTemplate));
    }
    if (settings.docEnabled)
        utils::checkCanWriteInto(settings.docPath, named("doc/path", places.docPath));
    if (settings.waveformsEnabled)
        utils::checkCanWriteInto(settings.waveformsPath, named("waveforms/path", places.waveformsPath));
}

void writeOutput(std::string_view setting, const fs::path& path, std::string_view place,
                 const std::function<void()>& write) {
    try {
        write();
    } catch (const std::exception& error) {
        if (!isFileError(error))
            throw;
        throwNaming(error, setting, path, place);
    }
}

void writeVhdlOutput(const GeneratorSettings& settings, const std::function<void()>& write) {
    try {
        write();
    } catch (const utils::FileError& error) {
        const fs::path& file = error.path();
        if (settings.instantiationTemplate && utils::isSameFile(file, *settings.instantiationTemplate))
            throwNaming(error, TEMPLATE_PATH, file, settings.places.instantiationTemplate);
        throwNamingFolder(error, settings, file.parent_path());
    } catch (const fs::filesystem_error& error) {
        throwNamingFolder(error, settings, error.path1());
    }
}
