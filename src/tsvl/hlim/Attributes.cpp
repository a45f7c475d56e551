#include "tsvl/hlim/Attributes.h"

#include "tsvl/utils/ConfigTree.h"
#include "tsvl/utils/Exceptions.h"
#include "tsvl/utils/Text.h"

namespace tsvl::hlim {
namespace {

bool isQuoted(std::string_view text) {
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

AttributeValue readAttribute(const utils::YamlConfigTree& setting) {
    if (setting.isScalar())
        return {"string", utils::quoteVhdl(setting.as(""))};

    AttributeValue attribute{setting["type"].as("string"), setting["value"].as("true")};
    if (utils::equalsIgnoringCase(attribute.type, "string") && !isQuoted(attribute.value))
        attribute.value = utils::quoteVhdl(attribute.value);
    return attribute;
}

} // namespace

void Attributes::loadConfig(const utils::YamlConfigTree& config) {
    for (const auto& entry : config.mapEntries()) {
        const std::string& name = entry.key;
        TSVL_DESIGN_CHECK(utils::isVhdlBasicIdentifier(name),
                          "The name of attribute '" + name + "' is no VHDL identifier");

        // Unlike the entry's own value, a look-up records what it reads under the attribute's name.
        const AttributeValue attribute = readAttribute(config[name]);
        TSVL_DESIGN_CHECK(utils::isVhdlBasicIdentifier(attribute.type),
                          "The type '" + attribute.type + "' of attribute '" + name + "' is no VHDL identifier");
        TSVL_DESIGN_CHECK(!attribute.value.empty() && !utils::hasControlCharacter(attribute.value),
                          "The value of attribute '" + name + "' is empty or holds a control character");
        userDefinedVendorAttributes[ALL_VENDORS][name] = attribute;
    }
}

void Attributes::fuseWith(const Attributes& other) {
    for (const auto& [vendor, attributes] : other.userDefinedVendorAttributes)
        for (const auto& [name, attribute] : attributes)
            userDefinedVendorAttributes[vendor][name] = attribute;
}

void SignalAttributes::fuseWith(const SignalAttributes& other) {
    Attributes::fuseWith(other);
    if (other.maxFanout)
        maxFanout = other.maxFanout;
    if (other.clockDomainCrossing)
        clockDomainCrossing = other.clockDomainCrossing;
    if (other.allowMerging)
        allowMerging = other.allowMerging;
}

} // namespace tsvl::hlim
