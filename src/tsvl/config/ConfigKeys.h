#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tsvl::utils {

/// What the readers of a map look up in it, and what they read below each key, told before anything is read. A run
/// that stops before a reader is done can then still name a key that no reader would ever read, while a key that one
/// may yet read stays unnamed. A tree that is told its keys refuses a look-up of any other (see
/// `YamlConfigTree::limitLookUpsTo`), so that what a reader tells is what it reads.
class ConfigKeys {
public:
    /// Nothing is told: no key here is judged before its reader is done.
    ConfigKeys() = default;
    /// Exactly these keys are read here, each whole: nothing is looked up below them.
    ConfigKeys(std::initializer_list<std::string_view> keys);

    /// No key is read here: the value is read whole, as a number, a text or a list.
    [[nodiscard]] static ConfigKeys leaf();
    /// The keys are names that the file picks, such as those of clocks, and `below` is what is read under each.
    [[nodiscard]] static ConfigKeys anyName(ConfigKeys below);

    /// Adds `key` to those read here, with what is read below it, or tells that of a key already there.
    ConfigKeys& with(std::string_view key, ConfigKeys below);
    /// Adds `key` to those read here, read whole, unless it is there already.
    ConfigKeys& with(std::string_view key);

    /// Whether it is told which keys are read here.
    [[nodiscard]] bool isTold() const { return m_kind != Kind::UNTOLD; }
    /// Whether a reader looks `key` up here. Always true where nothing is told.
    [[nodiscard]] bool reads(std::string_view key) const;
    /// What is read below `key`; nothing is told of a key that is not read.
    [[nodiscard]] const ConfigKeys& below(std::string_view key) const;

    /// What is read below a key of the file that holds a "*", and so is reached by the look-up of every key that it
    /// matches: all that is read below any of them. None where it matches no key that is read.
    [[nodiscard]] std::optional<ConfigKeys> belowPattern(std::string_view pattern) const;
    /// Whether `keys` hold every key read here that such a pattern matches. Never where the keys are names that the
    /// file picks, which the pattern may match too.
    [[nodiscard]] bool holdsAllMatching(std::string_view pattern, const std::vector<std::string>& keys) const;

private:
    enum class Kind { UNTOLD, LISTED, ANY_NAME };

    /// Adds what `other` reads to what is read here.
    void merge(const ConfigKeys& other);
    /// Adds what `part` reads to what `sum` holds, or takes it where `sum` holds nothing yet.
    static void addTo(std::optional<ConfigKeys>& sum, const ConfigKeys& part);

    Kind m_kind = Kind::UNTOLD;
    /// In the order given. For ANY_NAME, the keys that have more below them than any other name has.
    std::vector<std::pair<std::string, ConfigKeys>> m_keys;
    /// One element, what lies below every key, for ANY_NAME.
    std::vector<ConfigKeys> m_belowAny;
};

/// How much of the beginning of `text` the key `pattern` of a file matches, npos where it matches none. A "*" in
/// `pattern` stands for any text without "/", and takes the longest run that works.
[[nodiscard]] size_t matchKeyPattern(std::string_view pattern, std::string_view text);

} // namespace tsvl::utils
