/*
 * Converts between BitVectorState and readable text, so that tests can write and compare states as
 * strings.
 */
#pragma once

#include "tsvl/state/BitVectorState.h"

#include <sstream>
#include <string>
#include <string_view>

namespace tsvl::test {

/// A state from characters '0', '1' and 'X', most significant first.
[[nodiscard]] inline sim::BitVectorState stateFromText(std::string_view text) {
    sim::BitVectorState state(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Index 0 is the lowest bit and stands last in the text, so "10" sets bit 1. An 'X' gets
        // value 0 and stays undefined.
        const char bit = text[text.size() - 1 - i];
        state.set(sim::DefaultConfig::VALUE, i, bit == '1');
        state.set(sim::DefaultConfig::DEFINED, i, bit != 'X');
    }
    return state;
}

[[nodiscard]] inline std::string stateToText(const sim::BitVectorState& state) {
    return (std::ostringstream() << state).str();
}

} // namespace tsvl::test
