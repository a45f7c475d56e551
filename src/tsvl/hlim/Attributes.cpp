/*
 * Collects user-defined synthesis attributes from the configuration and merges attribute sets.
 * loadConfig turns an entry into a type and a value, checks that name, type and value can stand in
 * VHDL text, and stores the result under the name shared by all vendors. The fuse methods let the
 * other set win where both define something, so the order of merging matters.
 */
#include "tsvl/hlim/Attributes.h"

#include "tsvl/config/ConfigTree.h"
#include "tsvl/utils/Exceptions.h"
#include "tsvl/utils/Text.h"

#include <algorithm>

namespace tsvl::hlim {
namespace {

bool isQuoted(std::string_view text) {
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

/// VHDL is read as Latin-1, whose second range of control characters lies within many a UTF-8 sequence.
bool isVhdlText(std::string_view text) {
    // Bytes are compared unsigned, since char may be signed. In UTF-8, é (C3 A9) passes the range
    // test, but À (C3 80) does not.
    return !utils::hasControlCharacter(text) &&
           std::ranges::none_of(text, [](unsigned char byte) { return byte >= 0x80 && byte < 0xA0; });
}

AttributeValue readAttribute(const utils::YamlConfigTree& setting) {
    if (setting.isScalar())
        return {"string", utils::quoteVhdl(setting.as(""))};

    // An entry that gives only the type boolean yields an unquoted true, and one that gives
    // neither key yields a quoted "true".
    AttributeValue attribute{setting["type"].as("string"), setting["value"].as("true")};
    if (utils::equalsIgnoringCase(attribute.type, "string") && !isQuoted(attribute.value))
        attribute.value = utils::quoteVhdl(attribute.value);
    return attribute;
}

} // namespace

void Attributes::loadConfig(const utils::YamlConfigTree& config) {
    for (const auto& entry : config.mapEntries()) {
        const std::string& name = entry.key;
        const std::string origin = entry.value.placePrefix();
        // The texts quote what the configuration gives, which could break or hide a part of the line.
        const std::string quotedName = utils::printable(name);
        TSVL_DESIGN_CHECK(utils::isVhdlBasicIdentifier(name),
                          origin + "The name of attribute '" + quotedName + "' is no VHDL identifier");

        // Unlike the entry's own value, a look-up records what it reads under the attribute's name.
        const AttributeValue attribute = readAttribute(config[name]);
        TSVL_DESIGN_CHECK(utils::isVhdlBasicIdentifier(attribute.type),
                          origin + "The type '" + utils::printable(attribute.type) + "' of attribute '" + quotedName +
                              "' is no VHDL identifier");
        TSVL_DESIGN_CHECK(!attribute.value.empty() && isVhdlText(attribute.value),
                          origin + "The value of attribute '" + quotedName +
                              "' is empty or holds a character that VHDL does not allow");
        userDefinedVendorAttributes[ALL_VENDORS][name] = attribute;
    }
}

utils::ConfigKeys Attributes::configKeys() {
    return utils::ConfigKeys::anyName({"type", "value"});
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
    // The test asks whether a wish is set, not what it says, so an explicit false also replaces a
    // true.
    if (other.clockDomainCrossing)
        clockDomainCrossing = other.clockDomainCrossing;
    if (other.allowMerging)
        allowMerging = other.allowMerging;
}

} // namespace tsvl::hlim
