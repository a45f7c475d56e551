/*
 * Holds, level by level, which keys are read in a map and what is read below them. A level is
 * filled through `with`, and `reads` and `below` let a caller walk down it, where an untold level
 * accepts any key.
 */
#include "tsvl/utils/ConfigKeys.h"

#include <algorithm>

namespace tsvl::utils {

namespace {

const ConfigKeys& untold() {
    // Lasts for the whole run, because `below` hands out a reference to it.
    static const ConfigKeys nothingTold;
    return nothingTold;
}

} // namespace

ConfigKeys::ConfigKeys(std::initializer_list<std::string_view> keys) : m_kind(Kind::LISTED) {
    for (const std::string_view key : keys)
        with(key);
}

ConfigKeys ConfigKeys::anyName(ConfigKeys below) {
    ConfigKeys keys;
    keys.m_kind = Kind::ANY_NAME;
    keys.m_belowAny.push_back(std::move(below));
    return keys;
}

// Listing a key again without telling what lies below keeps what was told: `with("a", x)` and then
// `with("a")` leaves x in place.
ConfigKeys& ConfigKeys::with(std::string_view key, ConfigKeys below) {
    m_kind = Kind::LISTED;
    const auto known = std::ranges::find(m_keys, key, &std::pair<std::string, ConfigKeys>::first);
    if (known == m_keys.end())
        m_keys.emplace_back(std::string(key), std::move(below));
    else if (below.isTold())
        known->second = std::move(below);
    return *this;
}

ConfigKeys& ConfigKeys::with(std::string_view key) {
    return with(key, ConfigKeys());
}

bool ConfigKeys::reads(std::string_view key) const {
    return m_kind != Kind::LISTED ||
           std::ranges::find(m_keys, key, &std::pair<std::string, ConfigKeys>::first) != m_keys.end();
}

const ConfigKeys& ConfigKeys::below(std::string_view key) const {
    if (m_kind == Kind::ANY_NAME)
        return m_belowAny.front();
    const auto known = std::ranges::find(m_keys, key, &std::pair<std::string, ConfigKeys>::first);
    return known == m_keys.end() ? untold() : known->second;
}

} // namespace tsvl::utils
