#pragma once

#include "generator/CoreParameters.h"
#include "tsvl/export/vhdl/InterfacePackageContent.h"

/// Adds what a user of the core needs in VHDL: its widths and sizes, and all opcodes and result codes.
void addInterfaceConstants(tsvl::vhdl::InterfacePackageContent& package, const CoreParameters& core);
