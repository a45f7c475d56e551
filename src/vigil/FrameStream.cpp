/*
 * Turns the settings of an Avalon packet stream into field widths and parameters, creates the pins
 * of such a stream and derives whether a packet is under way. One of the two setup functions has
 * to run before the pin functions, which take the widths and the has_ flags as they find them. The
 * configuration path reads the parameters first, because the channel, error and empty widths are
 * worked out from them, and then checks that a beat holds a whole number of symbols. One visitor
 * fixes the choice and order of pins for both directions, so inputs and outputs cannot drift
 * apart.
 */
#include "vigil/FrameStream.h"

#include "tsvl/config/ConfigTree.h"
#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/frontend/Pin.h"
#include "tsvl/frontend/Register.h"
#include "tsvl/utils/BitManipulation.h"

namespace vigil {

using namespace tsvl;

namespace {

/// Far beyond any real bus. The widths of all fields add up to that of the packet FIFO, which must not overflow.
constexpr BitWidth MAX_FIELD_WIDTH{65536};

BitWidth readWidth(const utils::YamlConfigTree& setting, BitWidth fallback) {
    const BitWidth width = setting.as(fallback);
    if (width > MAX_FIELD_WIDTH)
        setting.reject("at most " + std::to_string(MAX_FIELD_WIDTH.bits()));
    return width;
}

// Keeps an absent setting apart from a width of 0: the first gives none, the second a field that
// counts as present although it has no bits. The fallback of 0 is never used, as the setting is
// known to be defined when it is read.
std::optional<BitWidth> readOptionalWidth(const utils::YamlConfigTree& setting) {
    return setting.isDefined() ? std::optional(readWidth(setting, 0_b)) : std::nullopt;
}

void readParameters(FrameStream& stream, const utils::YamlConfigTree& config) {
    const utils::YamlConfigTree symbolWidth = config["dataBitsPerSymbol"];
    stream.symbolWidth = symbolWidth.as(stream.symbolWidth);
    // setupFromConfig divides by this width, so 0 has to be caught before it gets there.
    if (stream.symbolWidth == 0_b)
        symbolWidth.reject("at least 1");
    // Kept in the stream because the check of data_width against the symbol width comes later, in
    // setupFromConfig, where this setting is no longer at hand.
    stream.symbolWidthPlace = symbolWidth.whereGiven();
    stream.emptyWithinPacket = config["emptyWithinPacket"].as(stream.emptyWithinPacket);
    if (const utils::YamlConfigTree names = config["errorDescriptor"]; names.isDefined()) {
        if (!names.isSequence())
            names.reject("a list of names");
        stream.errorDescriptor = names.asList<std::string>();
    }
    stream.firstSymbolInHighOrderBits = config["firstSymbolInHighOrderBits"].as(stream.firstSymbolInHighOrderBits);
    stream.maxChannel = config["maxChannel"].as(stream.maxChannel);
    stream.readyLatency = config["readyLatency"].as(stream.readyLatency);
    // Falls back to the latency read one line earlier, so the order of these two lines matters: a
    // readyLatency of 2 alone gives an allowance of 2 as well.
    stream.readyAllowance = config["readyAllowance"].as(stream.readyLatency);

    // Too small an allowance is raised instead of rejected: latency 3 with allowance 1 goes on as
    // 3, and the setting is told of the replacement.
    if (stream.readyAllowance < stream.readyLatency) {
        config.trace() << "FrameStream readyAllowance must be at least readyLatency.";
        stream.readyAllowance = stream.readyLatency;
        config["readyAllowance"].replaceBy(stream.readyAllowance, "it must be at least the readyLatency");
    }
}

/// None for a stream without channels.
std::optional<BitWidth> resolveChannelWidth(std::optional<BitWidth> channel_width, uint64_t maxChannel,
                                            const utils::YamlConfigTree& config) {
    if (maxChannel == 0)
        return channel_width;

    const BitWidth needed(utils::Log2C(maxChannel));
    if (channel_width && *channel_width < needed)
        utils::throwInternalError(
            __FILE__, __LINE__, "*channel_width >= BitWidth::count(maxChannel)",
            utils::placesPrefix({config["channel_width"].whereGiven(), config["maxChannel"].whereGiven()}) +
                "channel_width " + std::to_string(channel_width->bits()) + " is too narrow for maxChannel " +
                std::to_string(maxChannel) + '.');
    // A width given by the user wins even if it is wider than needed; the derived one only fills
    // the gap.
    return channel_width.value_or(needed);
}

// Without a width the field becomes 0 bits wide. The flag is only ever raised here, so one that
// was already set before the call stays set.
void setupOptionalField(BVec& field, bool& isPresent, std::optional<BitWidth> width) {
    field = width.value_or(0_b);
    isPresent |= width.has_value();
}

/// Calls `visit(field, name)` for the fields that get a pin, in the order of their pins.
template<class Stream, class Visitor>
void forEachPinnedField(Stream& stream, Visitor visit) {
    visit(stream.valid, "valid");
    visit(stream.data, "data");
    visit(stream.startofpacket, "startofpacket");
    visit(stream.endofpacket, "endofpacket");
    visit(stream.empty, "empty");
    // The flags decide about the optional pins, not the widths. The five fields above are visited
    // in any case, even `empty` when a beat holds a single symbol and it has no bits.
    if (stream.has_error)
        visit(stream.error, "error");
    if (stream.has_channel)
        visit(stream.channel, "channel");
    if (stream.has_userdata)
        visit(stream.userdata, "userdata");
}

} // namespace

void FrameStream::setupFromConfig(const utils::YamlConfigTree& config) {
    readParameters(*this, config);
    const std::optional<BitWidth> channel_width = readOptionalWidth(config["channel_width"]);
    const BitWidth data_width = readWidth(config["data_width"], 16_b);
    std::optional<BitWidth> error_width = readOptionalWidth(config["error_width"]);
    const std::optional<BitWidth> userdata_width = readOptionalWidth(config["userdata_width"]);

    setupOptionalField(channel, has_channel, resolveChannelWidth(channel_width, maxChannel, config));
    data = data_width;
    // Without error_width, each name stands for one bit, so three names give a 3 bit field. If
    // both are given and disagree, error_width wins and the names only cause a warning.
    if (!error_width && !errorDescriptor.empty())
        error_width = BitWidth(errorDescriptor.size());
    else if (error_width && !errorDescriptor.empty() && error_width->bits() != errorDescriptor.size())
        config["errorDescriptor"].warnNoEffect("the error field is error_width " + std::to_string(error_width->bits()) +
                                               " bits wide, not one bit a name");
    setupOptionalField(error, has_error, error_width);

    const std::string hint = utils::placesPrefix({config["data_width"].whereGiven(), symbolWidthPlace}) +
                             "data_width " + std::to_string(data_width.bits()) +
                             " must be one or more symbols of dataBitsPerSymbol " + std::to_string(symbolWidth.bits()) +
                             '.';
    TSVL_DESIGN_CHECK(data_width.bits() % symbolWidth.bits() == 0, hint);
    // Needed beside the remainder check, which a data_width of 0 passes because 0 % 8 is 0.
    TSVL_DESIGN_CHECK(data_width.bits() >= symbolWidth.bits(), hint);
    // The count of unused symbols stays below the number of symbols in a beat: 64 bits of data
    // with 8 bit symbols make 8 symbols, and 3 bits hold 0 to 7.
    empty = BitWidth(utils::Log2C(data_width / symbolWidth));
    setupOptionalField(userdata, has_userdata, userdata_width);
}

// Has to list every key that readParameters and setupFromConfig look up; a key added there belongs
// here too.
utils::ConfigKeys FrameStream::configKeys() {
    return {"dataBitsPerSymbol", "emptyWithinPacket", "errorDescriptor", "firstSymbolInHighOrderBits",
            "maxChannel",        "readyLatency",      "readyAllowance",  "channel_width",
            "data_width",        "error_width",       "userdata_width"};
}

void FrameStream::setup(BitWidth dataWidth) {
    channel = 0_b;
    data = dataWidth;
    error = 0_b;
    // Counts bytes whatever `symbolWidth` holds: 64 bits of data give 3 bits, and anything below
    // two bytes gives none.
    empty = BitWidth(dataWidth < 16_b ? 0 : utils::Log2C(dataWidth.bits() / 8));
    userdata = 0_b;
}

void FrameStream::pinInputs(const std::string& prefix) {
    forEachPinnedField(*this, [&]<class Field>(Field& field, const char* name) {
        // A Bit takes a single pin, while a vector takes as many as its width, which setup must
        // have fixed by now.
        if constexpr (std::same_as<Field, Bit>)
            field = InputPin().setName(prefix + name);
        else
            field = InputPins(field.getWidth()).setName(prefix + name);
    });
}

void FrameStream::pinOutputs(const std::string& prefix) const {
    forEachPinnedField(*this, [&]<class Field>(const Field& field, const char* name) {
        std::conditional_t<std::same_as<Field, Bit>, OutputPin, OutputPins>(field).setName(prefix + name);
    });
}

Bit FrameStream::inPacket() const {
    Register<Bit> state;
    state.setReset('0');

    IF (valid & startofpacket)
        state = '1';
    // The place of this copy matters: it comes after the start has set the state and before the
    // end clears it. The last beat therefore still counts as inside, and a packet of one beat
    // gives 1 in that beat while the register stays 0 for the next.
    Bit inside = state;
    IF (valid & endofpacket)
        state = '0';
    return inside;
}

} // namespace vigil
