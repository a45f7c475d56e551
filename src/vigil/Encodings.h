#pragma once

#include "tsvl/frontend/BitWidth.h"

#include <cstdint>
#include <string_view>

namespace tsvl {
class BVec;
}

namespace vigil {

/// An opcode or a result code.
struct Encoding {
    std::string_view name;
    /// In the notation of parseBVec().
    std::string_view literal;

    [[nodiscard]] constexpr uint64_t value() const {
        uint64_t number = 0;
        for (const char digit : literal.substr(1))
            number = number * 2 + (digit == '1');
        return number;
    }

    /// A new constant that carries the name into the exported VHDL.
    [[nodiscard]] tsvl::BVec constant() const;
};

inline constexpr tsvl::BitWidth OPCODE_WIDTH{3};

/// The replay check, and the only command with a result. It marks an accepted number as seen.
inline constexpr Encoding OpUpdate{"OpUpdate", "b000"};
inline constexpr Encoding OpDeactivate{"OpDeactivate", "b001"};
/// Makes the given number the only one that the connection has seen. It must precede the connection's first check.
inline constexpr Encoding OpSetSeqNr{"OpSetSeqNr", "b010"};
/// Sets the virtual window of all connections.
inline constexpr Encoding OpSetWindowSize{"OpSetWindowSize", "b011"};
inline constexpr Encoding OpActivate{"OpActivate", "b101"};

/// The lowest bit of a result code is 1 exactly if the number passes.
inline constexpr tsvl::BitWidth RESULT_WIDTH{3};

inline constexpr Encoding FailBelowWindow{"FailBelowWindow", "b000"};
inline constexpr Encoding PassAboveWindow{"PassAboveWindow", "b001"};
inline constexpr Encoding FailReplay{"FailReplay", "b010"};
inline constexpr Encoding PassCheckDisabled{"PassCheckDisabled", "b011"};
inline constexpr Encoding PassInVirtualWindow{"PassInVirtualWindow", "b101"};
inline constexpr Encoding PassInPhysicalWindow{"PassInPhysicalWindow", "b111"};

} // namespace vigil
