/*
 * Reads the window geometry and pipelining level, checks that all widths fit together, and derives
 * the sizes and address widths of the bitmap storage. The derived values divide by the word width
 * and subtract it from the window, so they hold only for settings that have passed the check. The
 * places noted while reading serve the error messages, which name the settings at fault.
 */
#include "vigil/Settings.h"

#include "tsvl/config/ConfigTree.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/frontend/GroupScope.h"
#include "tsvl/hlim/NodeGroup.h"
#include "tsvl/utils/BitManipulation.h"

namespace vigil {

using namespace tsvl;

namespace {

/// The settings read here, so that a run that stops early does not take them for misspelt ones.
const hlim::NodeGroup::SettingNames SETTINGS{"window_addr_width", "memory_word_width", "pipelining"};

/// Every word of a window and every bit of a word has logic of its own, and this many words take a minute to build.
/// Without a limit, a mistyped setting would keep the core building until the memory runs out.
constexpr uint64_t MAX_LOOKUP_WIDTH = 16384;

/// The windows of all connections take 2 GiB then, and four times that in the two simulations.
constexpr BitWidth MAX_STORAGE_ADDR_WIDTH{34};

std::string describe(const char* key, BitWidth width) {
    // The parentheses make a string first; adding the character directly to `key` would move the
    // pointer instead.
    return key + (' ' + std::to_string(width.bits()));
}

// Counts of 0 and 1 need no address bits and are kept away from the logarithm; 128 gives 7.
BitWidth bitsToAddress(uint64_t count) {
    return BitWidth(count < 2 ? 0 : utils::Log2C(count));
}

// Checks the window by itself, each step relying on the ones before. The defaults pass: 12 address
// bits give 4096 window bits, which are 32 words of 128.
void checkWindowGeometry(const Settings& settings) {
    const Settings::Places& places = settings.places;
    const std::string origin = utils::placesPrefix({places.window_addr_width, places.memory_word_width});
    const std::string geometry = " The settings are " + describe("window_addr_width", settings.window_addr_width) +
                                 " and " + describe("memory_word_width", settings.memory_word_width) + '.';
    const uint64_t windowStorageWordWidth = settings.memory_word_width.bits();
    TSVL_CHECK(
        windowStorageWordWidth > 1,
        utils::placesPrefix({places.memory_word_width}) +
            "Second stage memory must have at least two bits. Please contact us for single stage lookup support." +
            geometry);

    // The size of the window has to fit into a VHDL natural.
    TSVL_DESIGN_CHECK(settings.window_addr_width < 32_b, utils::placesPrefix({places.window_addr_width}) +
                                                             describe("window_addr_width", settings.window_addr_width) +
                                                             " must be less than 32.");
    const uint64_t windowStorageBits = settings.window_addr_width.count();
    TSVL_CHECK(windowStorageBits > 1,
               utils::placesPrefix({places.window_addr_width}) +
                   "Window size must hold at least two items. Please contact us for single item lookup support." +
                   geometry);
    // Equality fails too. Together with the multiple demanded below, this leaves at least two
    // words.
    TSVL_CHECK(
        windowStorageBits > windowStorageWordWidth,
        origin +
            "Window storage must be at least two second stage memory words in size. Increase window_addr_width or "
            "reduce memory_word_width." +
            geometry);
    // The window is a power of two in size, so only word widths that are powers of two pass: with
    // 4096 bits, a width of 96 leaves a remainder of 64.
    TSVL_CHECK(windowStorageBits % windowStorageWordWidth == 0,
               origin +
                   "Window storage must be a mutltiple of second stage memory word width. Change window_addr_width or "
                   "memory_word_width to meet this requirement." +
                   geometry);
}

} // namespace

// Each setting falls back to the member's present value, so whatever the caller put there serves
// as the default. For the three widths of the command only the places are noted; their values are
// not read here.
void Settings::readConfig() {
    hlim::NodeGroup* group = GroupScope::getCurrentNodeGroup();
    const utils::YamlConfigTree windowWidth = group->config("window_addr_width");
    const utils::YamlConfigTree wordWidth = group->config("memory_word_width");
    window_addr_width = windowWidth.as(window_addr_width);
    memory_word_width = wordWidth.as(memory_word_width);
    pipelining = group->config("pipelining").as(pipelining);
    places.window_addr_width = windowWidth.whereGiven();
    places.memory_word_width = wordWidth.whereGiven();

    // The widths of the command are settings of the top entity.
    hlim::NodeGroup* top = DesignScope::requireCircuit().getRootNodeGroup();
    places.connection_addr_width = top->config("connection_addr_width").whereGiven();
    places.virtual_window_width = top->config("virtual_window_width").whereGiven();
    places.sequence_number_width = top->config("sequence_number_width").whereGiven();
}

void Settings::check() const {
    // Has to come first: it rules out a word width of 0, by which windowStorageWords() would
    // divide below.
    checkWindowGeometry(*this);

    const std::string window = describe("window_addr_width", window_addr_width);
    const std::string word = describe("memory_word_width", memory_word_width);
    const std::string limit = std::to_string(MAX_LOOKUP_WIDTH);
    TSVL_DESIGN_CHECK(sequence_number_width >= window_addr_width,
                      utils::placesPrefix({places.sequence_number_width, places.window_addr_width}) +
                          describe("sequence_number_width", sequence_number_width) + " must be at least " + window +
                          '.');
    TSVL_DESIGN_CHECK(memory_word_width.bits() <= MAX_LOOKUP_WIDTH,
                      utils::placesPrefix({places.memory_word_width}) + word + " must be at most " + limit + '.');
    // Bounds the other dimension of the lookup. A narrow word passes the limit above but can still
    // split a large window into too many words: 20 address bits with 32 bit words give 32768.
    TSVL_DESIGN_CHECK(windowStorageWords() <= MAX_LOOKUP_WIDTH,
                      utils::placesPrefix({places.window_addr_width, places.memory_word_width}) + window + " with " +
                          word + " gives a window of more than " + limit + " words.");
    // Adding the widths multiplies the number of connections by the window size in bits. The
    // defaults give 9 + 12 = 21 of the 34 allowed.
    TSVL_DESIGN_CHECK(connection_addr_width + window_addr_width <= MAX_STORAGE_ADDR_WIDTH,
                      utils::placesPrefix({places.connection_addr_width, places.window_addr_width}) +
                          describe("connection_addr_width", connection_addr_width) + " and " + window +
                          " must add up to at most " + std::to_string(MAX_STORAGE_ADDR_WIDTH.bits()) + '.');
}

uint64_t Settings::windowSize() const {
    // With the defaults 4096 - 128 = 3968. The check that the window exceeds one word keeps this
    // from wrapping below 0.
    return window_addr_width.count() - memory_word_width.bits();
}

uint64_t Settings::windowStorageWords() const {
    return BitWidth(window_addr_width.count()) / memory_word_width;
}

// Together with bitAddrWidth() this splits a position in the window: the default 32 words take 5
// bits and the 128 bits of a word 7, which add up to the 12 of window_addr_width.
BitWidth Settings::wordAddrWidth() const {
    return bitsToAddress(windowStorageWords());
}

BitWidth Settings::bitAddrWidth() const {
    return bitsToAddress(memory_word_width.bits());
}

} // namespace vigil
