#pragma once

#include "tsvl/export/vhdl/DefaultCodeFormatting.h"

namespace quorvane {

/// The default style under the product's own banner.
class QuorvaneCodeFormatting : public tsvl::vhdl::DefaultCodeFormatting {
public:
    QuorvaneCodeFormatting();
};

} // namespace quorvane
