#include "generator/OutputChecks.h"

#include "tsvl/config/ConfigTree.h"
#include "tsvl/export/vhdl/VHDLExport.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/utils/Text.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

/// Whether the testbenches have a folder of their own: where they share the design's, what stands there is the
/// design's.
bool testbenchesApart(const GeneratorSettings& settings) {
    return !utils::isSameFile(settings.testbenchPath, vhdl::destinationFolder(settings.vhdlPath));
}

/// Names the setting, of the design's or of the testbenches', that chose `folder`.
[[noreturn]] void throwNamingFolder(const std::exception& error, const GeneratorSettings& settings,
                                    const fs::path& folder) {
    if (testbenchesApart(settings) && utils::isSameFile(folder, settings.testbenchPath))
        throwNaming(error, settings.testbenchOutput(), settings.testbenchPath);
    throwNaming(error, settings.vhdlOutput(), settings.vhdlPath);
}

/// The setting to name in `error`, and the place to name with it: of the file or the folder at fault, which need not
/// be the one being written. A record that another run left in a folder is that folder's, and one in a folder that no
/// setting chose is no setting's. `preferred`, where it is among those that chose the place.
std::optional<std::pair<utils::OutputSetting, fs::path>> chooserOf(const utils::FileError& error,
                                                                   const GeneratorSettings& settings,
                                                                   utils::OutputSet& outputs,
                                                                   const utils::OutputSetting* preferred) {
    const std::vector<utils::OutputSetting> choosers = outputs.settingsOf(error.path());
    const auto chose = [&](const utils::OutputSetting& setting) {
        return std::ranges::find(choosers, setting) != choosers.end();
    };
    const fs::path& file = error.path();
    if (preferred && chose(*preferred))
        return std::pair(*preferred, fs::path(preferred->value));
    const bool design =
        chose(settings.vhdlOutput()) || chose(settings.testbenchOutput()) || chose(settings.toolOutput());
    if (settings.instantiationTemplate && chose(settings.templateOutput())) {
        if (utils::isSameFile(file, *settings.instantiationTemplate))
            return std::pair(settings.templateOutput(), file);
        if (!design)
            return std::pair(settings.templateOutput(), *settings.instantiationTemplate);
    }
    if (design) {
        if (testbenchesApart(settings) && !chose(settings.vhdlOutput()) &&
            (utils::isSameFile(file, settings.testbenchPath) ||
             utils::isSameFile(file.parent_path(), settings.testbenchPath)))
            return std::pair(settings.testbenchOutput(), settings.testbenchPath);
        return std::pair(settings.vhdlOutput(), settings.vhdlPath);
    }
    for (const utils::OutputSetting& setting : {settings.docOutput(), settings.waveformsOutput()})
        if (chose(setting))
            return std::pair(setting, fs::path(setting.value));
    return std::nullopt;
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

void writeOutput(const GeneratorSettings& settings, utils::OutputSet& outputs, const utils::OutputSetting& setting,
                 const std::function<void()>& write) {
    try {
        write();
    } catch (const utils::FileError& error) {
        if (const auto chooser = chooserOf(error, settings, outputs, &setting))
            throwNaming(error, chooser->first, chooser->second);
        throw;
    } catch (const fs::filesystem_error& error) {
        throwNaming(error, setting, setting.value);
    }
}

void writeVhdlOutput(const GeneratorSettings& settings, utils::OutputSet& outputs, const std::function<void()>& write) {
    try {
        write();
    } catch (const utils::FileError& error) {
        if (const auto chooser = chooserOf(error, settings, outputs, nullptr))
            throwNaming(error, chooser->first, chooser->second);
        throw;
    } catch (const fs::filesystem_error& error) {
        throwNamingFolder(error, settings, error.path1());
    }
}
