#pragma once

#include "tsvl/hlim/ClockRational.h"

#include <string_view>

namespace tsvl {

/// The frequency in Hz that a period or frequency such as "10 ns" or "156.25MHz" stands for. The number is cut to
/// three decimals.
[[nodiscard]] hlim::ClockRational parseClockFrequency(std::string_view text);

} // namespace tsvl
