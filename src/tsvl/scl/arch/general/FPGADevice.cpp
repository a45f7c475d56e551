/*
 * Configures an FPGA device from a vendor's table of families and features. A custom composition
 * switches features on one by one; a part number is matched against the families and brings the
 * features of the one it fits; a family name stands for its default part. The last two ways meet
 * in `setupDevice`, which makes vendor, family and device agree with the table.
 */
#include "tsvl/scl/arch/general/FPGADevice.h"

#include "tsvl/config/ConfigTree.h"
#include "tsvl/scl/arch/general/EmbeddedMemoryPattern.h"
#include "tsvl/utils/Exceptions.h"
#include "tsvl/utils/Text.h"

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <string_view>

namespace tsvl::scl::arch {

namespace {

/// Far beyond any part number. The matcher recurses once a character, so a huge text would overflow the stack.
constexpr size_t MAX_DEVICE_LENGTH = 256;

/// Each family's pattern is compiled once, on its first use.
const std::regex& compiled(const char* pattern) {
    // The key is the pattern's text, not its address. The references handed out stay valid, as a
    // map does not move its entries when it grows.
    static std::map<std::string, std::regex, std::less<>> patterns;
    auto found = patterns.find(std::string_view(pattern));
    if (found == patterns.end())
        found = patterns.emplace(pattern, std::regex(pattern)).first;
    return found->second;
}

} // namespace

// The whole text must match, and the result is the first character of the first capture group:
// "AB([0-9])" makes '7' of "AB7". A pattern therefore needs such a group, and one that cannot
// match empty.
std::optional<char> matchDeviceString(const std::string& device, const char* pattern) {
    std::smatch match;
    if (device.size() > MAX_DEVICE_LENGTH || !std::regex_match(device, match, compiled(pattern)))
        return std::nullopt;
    return *match[1].first;
}

// The capabilities are registered by address and the pattern refers to the device itself, so a
// device must stay where it was constructed.
FPGADevice::FPGADevice(VendorTable table) : m_table(std::move(table)) {
    m_techCaps.registerCap(MemoryCapabilities::NAME, &m_memoryCapabilities);
    m_techCaps.registerCap(FifoCapabilities::NAME, &m_fifoCapabilities);
    m_techMapping.addPattern(std::make_unique<EmbeddedMemoryPattern>(*this));
}

void FPGADevice::fromConfig(const utils::YamlConfigTree& config) {
    m_vendor = config["vendor"].as("");
    // The configured name is kept apart because `setupDevice` overwrites `m_family`. The
    // comparison at the end needs both to notice a part number from another family, which then
    // replaces the setting.
    const std::string family = config["family"].as("");
    m_family = family;
    m_device = config["device"].as("");

    // The most specific setting wins: a custom composition, then the device, then the family, then
    // the vendor's default. With a composition, the family and device names are stored but not
    // looked up.
    if (const utils::YamlConfigTree customComposition = config["custom_composition"]; customComposition.isDefined())
        setupCustomComposition(customComposition);
    else if (!m_device.empty())
        setupDevice(m_device, config["device"].placePrefix());
    else if (!m_family.empty())
        setupFamily(m_family, config["family"].placePrefix());
    else
        setupFamily(m_table.defaultFamily);

    // A part number tells its family.
    if (!family.empty() && family != m_family)
        config["family"].replaceBy(m_family, "it is the family of the device " + m_device);
}

std::vector<std::string_view> FPGADevice::featureKeys() const {
    std::vector<std::string_view> keys;
    for (const Feature& feature : m_table.features)
        keys.push_back(feature.key);
    return keys;
}

void FPGADevice::setupCustomComposition(const utils::YamlConfigTree& customComposition) {
    // A lone value or a list has no keys to look up, so it is rejected first. Features that a map
    // leaves out count as false.
    if (customComposition.isScalar() || customComposition.isSequence())
        customComposition.reject("a map from features to true or false");
    m_compositionOrigin = customComposition.placePrefix();
    for (const Feature& feature : m_table.features)
        if (customComposition[feature.key].as(false))
            feature.addTo(*this);
}

void FPGADevice::setupDevice(std::string device, std::string_view origin) {
    // Decoding comes first, as it fails for an unknown part before any feature has been added.
    const Family& family = decodeDevice(device, origin);
    m_vendor = m_table.vendor;
    m_family = family.name;
    m_device = std::move(device);

    for (const Feature& feature : m_table.features)
        if (std::ranges::count(family.featureKeys, feature.key) != 0)
            feature.addTo(*this);
}

void FPGADevice::setupFamily(std::string_view familyName, std::string_view origin) {
    const auto family = std::ranges::find(m_table.families, familyName, &Family::name);
    if (family == m_table.families.end())
        TSVL_DESIGN_FAIL(std::string(origin) + "The device family " + utils::printable(familyName) +
                         " is not among the supported device families. Use custom_composition to specify the "
                         "device's hardware features.");
    // The default part is decoded like any other, so it must match its own family's pattern, and
    // none of an earlier family.
    setupDevice(std::string(family->defaultDevice));
}

const FPGADevice::Family& FPGADevice::decodeDevice(const std::string& device, std::string_view origin) const {
    // The first match wins, so a narrow pattern must stand before a broader one that covers the
    // same parts.
    for (const Family& family : m_table.families)
        if (family.hasDevice(device))
            return family;
    TSVL_DESIGN_FAIL(std::string(origin) + "The device string " + utils::printable(device) +
                     " does not match the pattern of any of the known device families. Specify a familiy or use "
                     "custom_composition to specify the device's hardware features.");
}

} // namespace tsvl::scl::arch
