#pragma once

#include "tsvl/utils/Rational.h"

namespace tsvl::hlim {

/// A frequency in Hz, a time in seconds, or the ratio of two of them.
using ClockRational = utils::Rational;

} // namespace tsvl::hlim
