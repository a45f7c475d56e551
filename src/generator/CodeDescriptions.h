/*
 * Pairs the opcodes and the result codes of the replay check with the sentences that explain them.
 * Both tables are constexpr data without any logic, and inline, so that all files that include
 * them share one copy.
 */
#pragma once

#include "vigil/Encodings.h"

#include <array>
#include <string_view>

/// The same words explain a code in the interface package and in the documentation.
struct CodeDescription {
    vigil::Encoding code;
    // Views a string literal in the tables below. Text built at run time would have to outlive the
    // entry, which does not own it.
    std::string_view meaning;
};

// The size is written out, so one entry more without a larger size does not compile, while a size
// too large leaves an entry with an empty meaning.
inline constexpr std::array<CodeDescription, 5> OPCODE_DESCRIPTIONS{{
    {vigil::OpUpdate, "Initiates an actual replay check for the given sequence number and connection index, triggering "
                      "a reply on the result stream. Also updates the internal state as having received that packet."},
    {vigil::OpActivate, "Activates replay checks for a given connection index. OpUpdate querries on that connection "
                        "index will no longer return PassCheckDisabled."},
    {vigil::OpDeactivate, "Deactivates replay checks for a given connection index. OpUpdate querries on that "
                          "connection index will return PassCheckDisabled."},
    {vigil::OpSetSeqNr,
     "For a given connection index, clears and initializes the list of all seen packets to the given sequence number, "
     "so that all other sequence numbers are deemed unseen. Connections are disabled and uninitialized on reset. Use "
     "OpSetSeqNr and a sequence number of 0 to initialize a connection."},
    {vigil::OpSetWindowSize,
     "Sets the virtual window size for all connections. This can also be larger than the actual physical size. The "
     "reset value equals the physical window size to effectively disable the virtual window feature."},
}};

// An example for the texts, with a largest seen number of 100, a physical window of 16 and a
// virtual one of 64: 101 is above the window, 95 is looked up among the seen packets, 60 passes
// unchecked between the two windows, and 10 fails as too old.
inline constexpr std::array<CodeDescription, 6> RESULT_DESCRIPTIONS{{
    {vigil::PassAboveWindow, "The packet is deemed new because its sequence number was larger than the largest so far "
                             "seen sequence number for that connection."},
    {vigil::PassCheckDisabled, "The packet is deemed new because actually checking was disabled for that connection."},
    {vigil::PassInVirtualWindow, "The packet is deemed new by definition because its sequence number is older than the "
                                 "physical window size but still within the virtual window size. This never occurs if "
                                 "the virtual window size is set to be equal or smaller than the physical one."},
    {vigil::PassInPhysicalWindow, "The packet is deemed new because it falls within the virtual and physical windows "
                                  "and had not been marked as having been seen before."},
    {vigil::FailBelowWindow, "The packet is deemed a replay because it is older than the virtual window size."},
    {vigil::FailReplay, "The packer is deemed a replay because it fell within the virtual and physical windows and had "
                        "been marked as having been seen before."},
}};
