#include "generator/OutputChecks.h"

#include "tsvl/config/ConfigTree.h"
#include "tsvl/export/vhdl/VHDLExport.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/utils/Text.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
using namespace tsvl;

namespace {

/// Names the setting in the error, and `path`, the place that it chose.
[[noreturn]] void throwNaming(const std::exception& error, const utils::OutputSetting& setting, const fs::path& path) {
    throw std::runtime_error(utils::placesPrefix({setting.where}) + error.what() + " (in the output of " + setting.key +
                             " '" + utils::printable(path.string()) + "')");
}

/// The setting as the checks name it: where the configuration gives it first, unless it is a default.
std::string named(const utils::OutputSetting& setting) {
    return utils::placesPrefix({setting.where}) + setting.key;
}

/// Names the setting, of the design's or of the testbenches', that chose `folder`.
[[noreturn]] void throwNamingFolder(const std::exception& error, const GeneratorSettings& settings,
                                    const fs::path& folder) {
    const bool isTestbenchFolder =
        !utils::isSameFile(settings.testbenchPath, vhdl::destinationFolder(settings.vhdlPath));
    if (isTestbenchFolder && utils::isSameFile(folder, settings.testbenchPath))
        throwNaming(error, settings.testbenchOutput(), settings.testbenchPath);
    throwNaming(error, settings.vhdlOutput(), settings.vhdlPath);
}

/// An error of a file or of a folder, whose place a setting chose.
bool isFileError(const std::exception& error) {
    return dynamic_cast<const utils::FileError*>(&error) || dynamic_cast<const fs::filesystem_error*>(&error);
}

} // namespace

void checkOutputs(const GeneratorSettings& settings) {
    if (settings.vhdlEnabled) {
        if (vhdl::isSingleFileDestination(settings.vhdlPath))
            utils::checkCanWrite(settings.vhdlPath, named(settings.vhdlOutput()));
        else
            utils::checkCanWriteInto(settings.vhdlPath, named(settings.vhdlOutput()));
        utils::checkCanWriteInto(settings.testbenchPath, named(settings.testbenchOutput()));
        if (settings.instantiationTemplate)
            utils::checkCanWrite(*settings.instantiationTemplate, named(settings.templateOutput()));
    }
    if (settings.docEnabled)
        utils::checkCanWriteInto(settings.docPath, named(settings.docOutput()));
    if (settings.waveformsEnabled)
        utils::checkCanWriteInto(settings.waveformsPath, named(settings.waveformsOutput()));
}

void writeOutput(const utils::OutputSetting& setting, const std::function<void()>& write) {
    try {
        write();
    } catch (const std::exception& error) {
        if (!isFileError(error))
            throw;
        throwNaming(error, setting, setting.value);
    }
}

void writeVhdlOutput(const GeneratorSettings& settings, const std::function<void()>& write) {
    try {
        write();
    } catch (const utils::FileError& error) {
        const fs::path& file = error.path();
        if (settings.instantiationTemplate && utils::isSameFile(file, *settings.instantiationTemplate))
            throwNaming(error, settings.templateOutput(), file);
        throwNamingFolder(error, settings, file.parent_path());
    } catch (const fs::filesystem_error& error) {
        throwNamingFolder(error, settings, error.path1());
    }
}
