/*
 * Keeps a tree of the keys that readers look up, and matches keys holding "*" against them. A tree
 * is built up through the `with` calls and then asked about one key, or about a pattern from a
 * file. Pattern queries go through `matchKeyPattern`, and where several subtrees apply they are
 * joined by `merge`. Throughout, an untold tree differs from a told one with an empty list: the
 * first accepts every key, the second none.
 */
#include "tsvl/config/ConfigKeys.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace tsvl::utils {

namespace {

const ConfigKeys& untold() {
    static const ConfigKeys nothingTold;
    return nothingTold;
}

constexpr auto KEY = &std::pair<std::string, ConfigKeys>::first;

/// Whether the key `pattern` of a file is reached by the look-up of `key`.
bool reachedBy(std::string_view pattern, std::string_view key) {
    return matchKeyPattern(pattern, key) == key.size();
}

} // namespace

ConfigKeys::ConfigKeys(std::initializer_list<std::string_view> keys) : m_kind(Kind::LISTED) {
    for (const std::string_view key : keys)
        with(key);
}

ConfigKeys ConfigKeys::leaf() {
    ConfigKeys keys;
    keys.m_kind = Kind::LISTED;
    return keys;
}

ConfigKeys ConfigKeys::anyName(ConfigKeys below) {
    ConfigKeys keys;
    keys.m_kind = Kind::ANY_NAME;
    keys.m_belowAny.push_back(std::move(below));
    return keys;
}

ConfigKeys& ConfigKeys::with(std::string_view key, ConfigKeys below) {
    // Only an untold tree changes kind here; an ANY_NAME one stays so and gains a key with its own
    // subtree.
    if (m_kind == Kind::UNTOLD)
        m_kind = Kind::LISTED;
    // For a key already there, a told `below` replaces the old subtree rather than merging with
    // it, and an untold one leaves it as it is.
    const auto known = std::ranges::find(m_keys, key, KEY);
    if (known == m_keys.end())
        m_keys.emplace_back(std::string(key), std::move(below));
    else if (below.isTold())
        known->second = std::move(below);
    return *this;
}

ConfigKeys& ConfigKeys::with(std::string_view key) {
    if (m_kind == Kind::UNTOLD)
        m_kind = Kind::LISTED;
    if (std::ranges::find(m_keys, key, KEY) == m_keys.end())
        m_keys.emplace_back(std::string(key), leaf());
    return *this;
}

bool ConfigKeys::reads(std::string_view key) const {
    return m_kind != Kind::LISTED || std::ranges::find(m_keys, key, KEY) != m_keys.end();
}

const ConfigKeys& ConfigKeys::below(std::string_view key) const {
    if (const auto known = std::ranges::find(m_keys, key, KEY); known != m_keys.end())
        return known->second;
    return m_kind == Kind::ANY_NAME ? m_belowAny.front() : untold();
}

std::optional<ConfigKeys> ConfigKeys::belowPattern(std::string_view pattern) const {
    // An optional that holds an untold tree, unlike nullopt, which means that the pattern matches
    // no key read here.
    if (!isTold())
        return untold();
    std::optional<ConfigKeys> found;
    if (m_kind == Kind::ANY_NAME)
        addTo(found, m_belowAny.front());
    for (const auto& [key, below] : m_keys)
        if (reachedBy(pattern, key))
            addTo(found, below);
    return found;
}

bool ConfigKeys::holdsAllMatching(std::string_view pattern, const std::vector<std::string>& keys) const {
    // Also true for a LISTED tree in which the pattern matches no key.
    return m_kind == Kind::LISTED && std::ranges::all_of(m_keys, [&](const auto& entry) {
               return !reachedBy(pattern, entry.first) || std::ranges::find(keys, entry.first) != keys.end();
           });
}

void ConfigKeys::merge(const ConfigKeys& other) {
    // Untold absorbs: if one side may read anything, so may the union.
    if (!isTold() || !other.isTold()) {
        *this = ConfigKeys();
        return;
    }
    const std::array<const ConfigKeys*, 2> sides{this, &other};
    ConfigKeys merged;
    merged.m_kind = m_kind == Kind::ANY_NAME || other.m_kind == Kind::ANY_NAME ? Kind::ANY_NAME : Kind::LISTED;
    for (const ConfigKeys* side : sides)
        for (const auto& entry : side->m_keys) {
            const std::string& key = entry.first;
            if (std::ranges::find(merged.m_keys, key, KEY) != merged.m_keys.end())
                continue;
            // Set by the loop below in every case, as the side that lists the key also reads it.
            // An ANY_NAME side that does not list the key adds what it reads below any name.
            std::optional<ConfigKeys> below;
            for (const ConfigKeys* reader : sides)
                if (reader->reads(key))
                    addTo(below, reader->below(key));
            merged.m_keys.emplace_back(key, std::move(*below));
        }
    if (merged.m_kind == Kind::ANY_NAME) {
        std::optional<ConfigKeys> belowAny;
        for (const ConfigKeys* side : sides)
            if (side->m_kind == Kind::ANY_NAME)
                addTo(belowAny, side->m_belowAny.front());
        merged.m_belowAny.push_back(std::move(*belowAny));
    }
    *this = std::move(merged);
}

// Starting from an empty optional matters: merging into a default ConfigKeys, which is untold,
// would leave the sum untold.
void ConfigKeys::addTo(std::optional<ConfigKeys>& sum, const ConfigKeys& part) {
    if (sum)
        sum->merge(part);
    else
        sum = part;
}

size_t matchKeyPattern(std::string_view pattern, std::string_view text) {
    constexpr size_t NO_MATCH = std::string_view::npos;
    // Backtracking would be exponential in the number of stars. Instead the pattern grows from its end, and
    // ends[i] is where the part seen so far stops matching when it starts at text[i].
    std::vector<size_t> ends(text.size() + 1);
    // The empty pattern stops where it starts.
    std::iota(ends.begin(), ends.end(), size_t{0});
    std::vector<size_t> grown(ends.size());
    for (auto symbol = pattern.rbegin(); symbol != pattern.rend(); ++symbol) {
        size_t afterLongestRun = NO_MATCH;
        for (size_t i = ends.size(); i-- > 0;) {
            const bool atEnd = i == text.size();
            // A run cannot cross "/" or the end, so there it is empty. Elsewhere the stop found
            // further right is kept, as it belongs to a longer run.
            if (atEnd || text[i] == '/' || afterLongestRun == NO_MATCH)
                afterLongestRun = ends[i];
            if (!atEnd && text[i] == *symbol)
                grown[i] = ends[i + 1];
            else
                grown[i] = *symbol == '*' ? afterLongestRun : NO_MATCH;
        }
        ends.swap(grown);
    }
    // For "a*" and "abc/d", the star gives ends[1] = 3, and the "a" before it takes that over into
    // ends[0]: "abc" is matched.
    return ends[0];
}

} // namespace tsvl::utils
