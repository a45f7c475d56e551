/*
 * Reads clock settings from the configuration and prints them. Loading fills only the fields whose
 * keys are defined, so an empty optional keeps meaning "not given" for the code that later applies
 * the settings. Frequencies go through parseClockFrequency, and their place in the configuration
 * is kept for later errors. The list in configKeys has to match what loadConfig looks up.
 */
#include "tsvl/frontend/ClockConfig.h"

#include "tsvl/config/ConfigTree.h"

#include <cmath>
#include <ostream>
#include <stdexcept>

namespace tsvl {

namespace {

template<class T>
void readIfGiven(const utils::YamlConfigTree& setting, std::optional<T>& field) {
    // An undefined key leaves the field alone, so a value set before loading survives.
    if (setting.isDefined())
        field = setting.as<T>();
}

template<class T>
void printIfGiven(std::ostream& stream, std::string_view label, const std::optional<T>& field) {
    if (!field)
        return;
    // The separator comes first, so a setting that is not given leaves no stray comma.
    stream << ", " << label << ": ";
    // Named enums print by name; other types use their own stream operator.
    if constexpr (utils::NamedEnum<T>)
        stream << utils::enumName(*field);
    else
        stream << *field;
}

hlim::ClockRational readFrequency(const utils::YamlConfigTree& setting) {
    const std::string text = setting.as<std::string>();
    try {
        return parseClockFrequency(text);
    } catch (const std::runtime_error& error) {
        // The parser knows only the text, so the place in the configuration is added here.
        throw std::runtime_error(setting.where() + ": " + error.what());
    }
}

} // namespace

void ClockConfig::loadConfig(const utils::YamlConfigTree& config) {
    // A plain value such as "10 ns" is the whole entry. Returning here keeps the key lookups below
    // for maps.
    if (config.isScalar()) {
        m_absoluteFrequency = readFrequency(config);
        m_absoluteFrequencyPlace = config.whereGiven();
        return;
    }
    if (const utils::YamlConfigTree period = config["period"]; period.isDefined()) {
        m_absoluteFrequency = readFrequency(period);
        m_absoluteFrequencyPlace = period.whereGiven();
    }
    const utils::YamlConfigTree clockEdge = config["clock_edge"];
    readIfGiven(clockEdge, m_triggerEvent);
    // Stored even without a clock_edge; Clock::applyConfig uses it only if m_triggerEvent is set.
    m_triggerEventPlace = clockEdge.whereGiven();
    readIfGiven(config["reset_name"], m_resetName);
    readIfGiven(config["reset_type"], m_resetType);
    readIfGiven(config["memory_reset_type"], m_memoryResetType);
    readIfGiven(config["reset_active"], m_resetActive);
    readIfGiven(config["initialize_registers"], m_initializeRegs);
    readIfGiven(config["initialize_memories"], m_initializeMemory);
    m_attributes.loadConfig(config["attributes"]);
}

// A key that loadConfig starts to read must be added here too. The keys below "attributes" come
// from hlim::Attributes, which also loads them.
utils::ConfigKeys ClockConfig::configKeys() {
    utils::ConfigKeys keys{
        "period",       "clock_edge",           "reset_name",         "reset_type", "memory_reset_type",
        "reset_active", "initialize_registers", "initialize_memories"};
    return keys.with("attributes", hlim::Attributes::configKeys());
}

std::ostream& operator<<(std::ostream& stream, const ClockConfig& config) {
    stream << config.m_name.value_or("");
    // Rounded to whole MHz: 156.25 MHz prints as 156 MHz, and 400 kHz as 0 MHz.
    if (config.m_absoluteFrequency)
        stream << ", period: " << std::llround(utils::rational_cast<double>(*config.m_absoluteFrequency) / 1e6)
               << " MHz";
    printIfGiven(stream, "clock edge", config.m_triggerEvent);
    printIfGiven(stream, "reset name", config.m_resetName);
    printIfGiven(stream, "reset type", config.m_resetType);
    printIfGiven(stream, "memory reset type", config.m_memoryResetType);
    printIfGiven(stream, "reset active", config.m_resetActive);
    printIfGiven(stream, "initialize registers", config.m_initializeRegs);
    printIfGiven(stream, "initialize memory", config.m_initializeMemory);

    // Only the attributes stored under ALL_VENDORS are printed. The lookup uses find because the
    // map is const and may have no such entry.
    const auto& byVendor = config.m_attributes.userDefinedVendorAttributes;
    if (const auto common = byVendor.find(hlim::Attributes::ALL_VENDORS); common != byVendor.end())
        for (const auto& [name, attribute] : common->second)
            stream << ", " << name << ": " << attribute.value;
    return stream;
}

} // namespace tsvl
