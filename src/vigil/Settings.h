#pragma once

#include "tsvl/frontend/BitWidth.h"
#include "tsvl/utils/Enumeration.h"

#include <array>
#include <cstdint>
#include <string>

namespace vigil {

/// The parameters of the core, named after their configuration keys.
struct Settings {
    enum class Pipelining { minimum, moderate, aggressive };

    /// Reads the window's geometry and the pipelining level from the settings of the current node group.
    void readConfig();
    /// Throws unless a core can be built with these values. All that follows relies on it.
    void check() const;

    /// How many numbers, up to and including the highest, the bitmap answers for. One word of its storage is spare, as
    /// the window's two ends each fill only part of one.
    [[nodiscard]] uint64_t windowSize() const;
    [[nodiscard]] uint64_t windowStorageWords() const;
    [[nodiscard]] tsvl::BitWidth wordAddrWidth() const;
    [[nodiscard]] tsvl::BitWidth bitAddrWidth() const;

    tsvl::BitWidth window_addr_width{12};
    tsvl::BitWidth memory_word_width{128};
    /// The core takes these three from the widths of its command.
    tsvl::BitWidth connection_addr_width{9};
    tsvl::BitWidth virtual_window_width{17};
    tsvl::BitWidth sequence_number_width{64};
    Pipelining pipelining = Pipelining::moderate;

    /// Where the configuration gives each width, as "config value 'instance/AntiReplay0/window_addr_width' (line 3)",
    /// for errors: empty for a default, or for a width that the design sets.
    struct Places {
        std::string window_addr_width{};
        std::string memory_word_width{};
        std::string connection_addr_width{};
        std::string virtual_window_width{};
        std::string sequence_number_width{};
    } places{};
};

} // namespace vigil

template<>
struct tsvl::utils::EnumNames<vigil::Settings::Pipelining> {
    static constexpr std::string_view typeName = "vigil::Settings::Pipelining";
    static constexpr std::array names{"minimum", "moderate", "aggressive"};
};
