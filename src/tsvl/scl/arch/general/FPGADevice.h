#pragma once

#include "tsvl/frontend/tech/TargetTechnology.h"
#include "tsvl/scl/arch/general/EmbeddedMemoryList.h"
#include "tsvl/scl/arch/general/GenericMemoryCapabilities.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsvl::utils {
class YamlConfigTree;
}

namespace tsvl::scl::arch {

/// If the regular expression matches the whole part number, the first character of its first group.
[[nodiscard]] std::optional<char> matchDeviceString(const std::string& device, const char* pattern);

/// The target technology of one FPGA. A vendor's subclass only supplies the table of its devices. A device is set up
/// once, by one of the set-up functions.
class FPGADevice : public TargetTechnology {
public:
    /// Takes the first that is given of "custom_composition", "device" and "family", or else the default family.
    void fromConfig(const utils::YamlConfigTree& config);
    /// Adds the features whose keys are true. Vendor, family and device stay as they are.
    void setupCustomComposition(const utils::YamlConfigTree& customComposition);
    /// Decodes a part number. `origin` begins its errors, to name the setting that gave it.
    void setupDevice(std::string device, std::string_view origin = {});

    [[nodiscard]] const std::string& getVendor() const { return m_vendor; }
    /// Both may be empty for a custom composition, and are then any text that was configured.
    [[nodiscard]] const std::string& getFamily() const { return m_family; }
    [[nodiscard]] const std::string& getDevice() const { return m_device; }
    /// "config value 'target_technology/custom_composition' (line 3): " for a configured composition, else nothing.
    [[nodiscard]] const std::string& getCompositionOrigin() const { return m_compositionOrigin; }
    [[nodiscard]] const EmbeddedMemoryList& getEmbeddedMemoryList() const { return m_embeddedMemoryList; }
    /// The keys of a custom composition.
    [[nodiscard]] std::vector<std::string_view> featureKeys() const;

protected:
    /// Something that a device may have, under its key in a custom composition.
    struct Feature {
        std::string_view key;
        void (*addTo)(FPGADevice&);
    };

    /// A family whose variants differ has a row for each; the first names its default device.
    struct Family {
        std::string_view name;
        std::string_view defaultDevice;
        bool (*hasDevice)(const std::string& device);
        std::vector<std::string_view> featureKeys;
    };

    struct VendorTable {
        std::string_view vendor;
        std::string_view defaultFamily;
        /// In the order in which a device gets them.
        std::vector<Feature> features;
        std::vector<Family> families;
    };

    explicit FPGADevice(VendorTable table);

    /// Sets up the family's default device.
    void setupFamily(std::string_view familyName, std::string_view origin = {});

    /// The two kinds of `Feature::addTo`.
    template<class Kind>
    static void addMemory(FPGADevice& device) {
        device.m_embeddedMemoryList.add(std::make_unique<Kind>(device));
    }
    template<class Pattern>
    static void addPattern(FPGADevice& device) {
        device.m_techMapping.addPattern(std::make_unique<Pattern>());
    }

private:
    [[nodiscard]] const Family& decodeDevice(const std::string& device, std::string_view origin) const;

    VendorTable m_table;
    std::string m_vendor;
    std::string m_family;
    std::string m_device;
    std::string m_compositionOrigin;
    EmbeddedMemoryList m_embeddedMemoryList;
    GenericMemoryCapabilities m_memoryCapabilities{*this};
    FifoCapabilities m_fifoCapabilities;
};

} // namespace tsvl::scl::arch
