#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tsvl::utils {

/// What the readers of a map look up in it, and what they read below each key, told before anything is read. A run
/// that stops before a reader is done can then still name a key that no reader would ever read, while a key that one
/// may yet read stays unnamed.
class ConfigKeys {
public:
    /// Nothing is told: no key here is judged before its reader is done.
    ConfigKeys() = default;
    /// Exactly these keys are read here, and nothing is told of what lies below them.
    ConfigKeys(std::initializer_list<std::string_view> keys);

    /// The keys are names that the file picks, such as those of clocks, and `below` is what is read under each.
    [[nodiscard]] static ConfigKeys anyName(ConfigKeys below);

    /// Adds `key` to those read here, with what is read below it, or tells that of a key already there.
    ConfigKeys& with(std::string_view key, ConfigKeys below);
    /// Adds `key` to those read here, telling nothing of what is read below it.
    ConfigKeys& with(std::string_view key);

    /// Whether it is told which keys are read here.
    [[nodiscard]] bool isTold() const { return m_kind != Kind::UNTOLD; }
    /// Whether a reader looks `key` up here. Always true where nothing is told.
    [[nodiscard]] bool reads(std::string_view key) const;
    /// What is read below `key`; nothing is told of a key that is not read.
    [[nodiscard]] const ConfigKeys& below(std::string_view key) const;

private:
    enum class Kind { UNTOLD, LISTED, ANY_NAME };

    Kind m_kind = Kind::UNTOLD;
    /// In the order given, for LISTED.
    std::vector<std::pair<std::string, ConfigKeys>> m_keys;
    /// One element, what lies below every key, for ANY_NAME.
    std::vector<ConfigKeys> m_belowAny;
};

} // namespace tsvl::utils
