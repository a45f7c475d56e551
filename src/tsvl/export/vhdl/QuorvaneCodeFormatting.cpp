#include "tsvl/export/vhdl/QuorvaneCodeFormatting.h"

namespace quorvane {
namespace {

constexpr std::string_view BANNER = R"(-- Quorvane Davu-Ravira Vevo
--
-- An IP core that checks the sequence numbers of packets against
-- a replay window for each connection.
--
-- This file was generated from a configuration file. Do not edit
-- it: change the configuration and run the generator again, which
-- overwrites this file.
--
-- The interface is described in the documentation that the same
-- run of the generator writes.
--
-- For the terms of use, see those under which you received the
-- generator.
)";

} // namespace

QuorvaneCodeFormatting::QuorvaneCodeFormatting() {
    setBanner(BANNER);
}

} // namespace quorvane
