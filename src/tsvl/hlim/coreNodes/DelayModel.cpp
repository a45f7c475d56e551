/*
 * Gives the delay estimators access to the table of signal delays. InputDelays takes the span that
 * belongs to an input's driver, SlowestBit searches such spans for the largest entry, and results
 * go back through the span of output 0, so that writing to it fills the table.
 */
#include "tsvl/hlim/coreNodes/DelayModel.h"

#include "tsvl/hlim/SignalDelay.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>

namespace tsvl::hlim {

std::span<float> getOutputDelays(SignalDelay& sigDelay, BaseNode& node) {
    const NodePort output{&node, 0};
    if (!sigDelay.contains(output))
        utils::throwInternalError(__FILE__, __LINE__, "sigDelay.contains({.node = this, .port = 0ull})");
    return sigDelay.getDelay(output);
}

void setOutputDelays(SignalDelay& sigDelay, BaseNode& node, float delay) {
    std::ranges::fill(getOutputDelays(sigDelay, node), delay);
}

InputDelays::InputDelays(SignalDelay& sigDelay, const BaseNode& node, size_t inputPort)
    : m_port(inputPort), m_delays(sigDelay.getDelay(node.getDriver(inputPort))) {}

std::vector<InputDelays> getAllInputDelays(SignalDelay& sigDelay, const BaseNode& node) {
    std::vector<InputDelays> delays;
    for (size_t port = 0; port < node.getNumInputPorts(); ++port)
        delays.emplace_back(sigDelay, node, port);
    return delays;
}

void SlowestBit::consider(const InputDelays& delays, size_t bit) {
    // The strict comparison settles ties: delays 0.3, 0.5, 0.5 make bit 1 the slowest, and bit 2
    // leaves it in place.
    if (delays[bit] > delay) {
        delay = delays[bit];
        input = {delays.getPort(), bit};
    }
}

void SlowestBit::considerAll(const InputDelays& delays, size_t count) {
    // The cap at size() is what ends the loop for the default count; the bits it cuts off would
    // read as 0.
    for (size_t bit = 0; bit < std::min(count, delays.size()); ++bit)
        consider(delays, bit);
}

SlowestBit findSlowestOperandBit(SignalDelay& sigDelay, const BaseNode& node) {
    SlowestBit slowest{.input = {0, 0}};
    for (const size_t operand : {0, 1})
        slowest.considerAll({sigDelay, node, operand}, node.getOutputConnectionType(0).width);
    return slowest;
}

} // namespace tsvl::hlim
