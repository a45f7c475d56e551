/*
 * Looks settings up by key in one or more yaml documents laid over one another, the last added
 * winning. A tree is a handle on a shared, constant Place, and a look-up builds a new Place with
 * the nodes found and the path that led there. A value that is not a map is taken from the newest
 * node that has one; failing that, the maps of all nodes whose keys match are gathered, oldest
 * first, so that the next look-up can again search them from the newest. The conversions at the
 * end need exactly one node and name the path when they fail.
 */
#include "tsvl/utils/ConfigTree.h"

#include "tsvl/utils/Exceptions.h"

#include <yaml-cpp/yaml.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <stdexcept>

namespace tsvl::utils {

namespace {

// Larger than any position in a text, so it cannot be confused with a match of length 0.
constexpr size_t NO_MATCH = std::string_view::npos;

/// How much of the beginning of `text` the pattern matches. Each "*" takes the longest run that works.
size_t matchBeginning(std::string_view pattern, std::string_view text) {
    // Backtracking would be exponential in the number of stars. Instead the pattern grows from its end, and
    // ends[i] is where the part seen so far stops matching when it starts at text[i].
    std::vector<size_t> ends(text.size() + 1);
    // The empty pattern matches anywhere and stops where it starts, hence ends[i] = i.
    std::iota(ends.begin(), ends.end(), size_t{0});
    // A second buffer is needed: i runs downwards, so writing in place would overwrite ends[i + 1]
    // before it is read for i.
    std::vector<size_t> grown(ends.size());
    for (auto symbol = pattern.rbegin(); symbol != pattern.rend(); ++symbol) {
        size_t afterLongestRun = NO_MATCH;
        // Going backwards, the first place where the rest of the pattern matches is the farthest
        // one, which gives a star its longest run. A '/' starts this afresh, so that no star runs
        // across it. For "a*" and "ab/c", the star yields ends[1] = 2, then the "a" yields ends[0]
        // = 2: "ab" is matched and "/c" is left over.
        for (size_t i = ends.size(); i-- > 0;) {
            const bool atEnd = i == text.size();
            if (atEnd || text[i] == '/' || afterLongestRun == NO_MATCH)
                afterLongestRun = ends[i];
            if (!atEnd && text[i] == *symbol)
                grown[i] = ends[i + 1];
            else
                grown[i] = *symbol == '*' ? afterLongestRun : NO_MATCH;
        }
        ends.swap(grown);
    }
    return ends[0];
}

/// Such a text would be cut short as a path, and so would any message that quotes it.
bool holdsNullCharacter(const YAML::Node& node) {
    return node.IsScalar() && node.Scalar().find('\0') != std::string::npos;
}

std::string describe(const YAML::Node& node) {
    if (holdsNullCharacter(node))
        return "'" + std::string(node.Scalar().c_str()) + "' followed by a null character";
    switch (node.Type()) {
    case YAML::NodeType::Scalar: return "'" + node.Scalar() + "'";
    case YAML::NodeType::Sequence: return "a sequence";
    case YAML::NodeType::Map: return "a map";
    case YAML::NodeType::Null: return "empty";
    default: return "missing";
    }
}

std::string complaint(const std::string& path, const YAML::Node& node, std::string_view expected) {
    std::string text = path.empty() ? "the configuration" : "config value '" + path + "'";
    // An empty value is marked at whatever follows it.
    if (!node.IsNull() && !node.Mark().is_null())
        text += " (line " + std::to_string(node.Mark().line + 1) + ")";
    return text + " must be " + std::string(expected) + ", but is " + describe(node);
}

// The key is compared literally, without patterns, and the first of several equal keys is taken.
// No result means that the key is absent; a key with an empty value does give a result, a null
// node.
std::optional<YAML::Node> findEntry(const YAML::Node& node, std::string_view key) {
    if (node.IsMap())
        for (const auto& entry : node)
            if (entry.first.IsScalar() && entry.first.Scalar() == key)
                return entry.second;
    return std::nullopt;
}

/// The reader lets a quoted text run to the end of a file whose last line is complete, and so would swallow all
/// settings behind a stray quote. It does complain if something more follows, be it only a comment.
bool endsWithinQuotes(const std::string& yaml) {
    try {
        YAML::Load(yaml + "\n#");
        return false;
    } catch (const YAML::ParserException& error) {
        // Other syntax errors count as no here, and come up again when the unchanged text is
        // loaded.
        return error.msg == YAML::ErrorMsg::EOF_IN_SCALAR;
    }
}

YAML::Node loadDocument(const std::string& path) {
    std::ifstream file(path);
    // A directory opens like a file, and the later read error would not name it.
    if (std::error_code ignored; !file || std::filesystem::is_directory(path, ignored))
        throw YAML::BadFile(path);

    // Kept as a whole because it is parsed twice, once with the probe appended and once as it
    // stands.
    const std::string yaml(std::istreambuf_iterator<char>(file), {});
    if (endsWithinQuotes(yaml))
        throw std::runtime_error(path + " ends within a quoted text: a closing quote is missing");
    return YAML::Load(yaml);
}

} // namespace

// What a tree stands for. It is not changed once a tree holds it, since copies of the tree share
// it.
struct YamlConfigTree::Place {
    // Oldest first. Empty if a look-up found nothing; several if files were added or several maps
    // matched.
    std::vector<YAML::Node> nodes;
    std::vector<PropertyTree> usedValues;
    // The keys and indexes from the root, joined by '/', such as "a/b/0"; empty at the root.
    std::string path;

    [[nodiscard]] std::string childPath(std::string_view key) const {
        return path + (path.empty() ? "" : "/") + std::string(key);
    }

    [[nodiscard]] const std::string& keyText(const YAML::Node& key) const {
        if (!key.IsScalar() || holdsNullCharacter(key))
            throw std::runtime_error("a key of " + complaint(path, key, "a text"));
        return key.Scalar();
    }

    // Searches from the newest node back. If one file sets `n: 1` and a later one `n: 2`, the
    // result is 2, and a later `n:` without a value gives null rather than 1. Maps are passed
    // over, as they are left to collectMaps. A node that cannot hold keys is an error, but a null
    // one merely has none.
    [[nodiscard]] std::optional<YAML::Node> findNewestValue(std::string_view key) const {
        for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
            if (!node->IsDefined() || node->IsSequence())
                throw std::runtime_error(complaint(path, *node, "a map"));
            if (node->IsScalar())
                throw std::runtime_error("operator[] call on a scalar: " + complaint(path, *node, "a map"));
            if (const auto value = findEntry(*node, key); value && !value->IsMap())
                return value;
        }
        return std::nullopt;
    }

    // Here the file's keys are the patterns, and `key` may span several levels. Looking up
    // "clk1/x" where the file has `clk*: {x: {...}}` matches 4 characters, finds '/' behind them
    // and goes on with "x" one level down. A match that stops within a name, as "clk" does in
    // "clk1", leads nowhere.
    void collectMaps(const YAML::Node& node, std::string_view key, std::vector<YAML::Node>& maps) const {
        if (!node.IsMap())
            return;
        for (const auto& entry : node) {
            // Tested before the key's text, so that a key that is not a text is an error here only
            // if it has a map below it.
            if (!entry.second.IsMap())
                continue;
            const size_t matched = matchBeginning(keyText(entry.first), key);
            if (matched == key.size())
                maps.push_back(entry.second);
            else if (matched != NO_MATCH && key[matched] == '/')
                collectMaps(entry.second, key.substr(matched + 1), maps);
        }
    }
};

YamlConfigTree::YamlConfigTree() : YamlConfigTree(Place{}) {}

YamlConfigTree::YamlConfigTree(const YAML::Node& node, std::vector<PropertyTree> usedValues)
    : YamlConfigTree(Place{{node}, std::move(usedValues), {}}) {}

YamlConfigTree::YamlConfigTree(Place place) : m_place(std::make_shared<const Place>(std::move(place))) {}

YamlConfigTree YamlConfigTree::fromText(const std::string& yaml) {
    return YamlConfigTree(YAML::Load(yaml));
}

// Works on a copy of the place, so trees already taken from this one do not see the new file. If
// loading throws, this tree is unchanged.
void YamlConfigTree::addFile(const std::string& path) {
    Place place = *m_place;
    place.nodes.push_back(loadDocument(path));
    *this = YamlConfigTree(std::move(place));
    // The first document may be empty, which reads as having no keys. One laid over others has to
    // be a map.
    if (m_place->nodes.size() > 1 && !m_place->nodes.back().IsMap())
        throw std::runtime_error(path + " is not a yaml map");
}

void YamlConfigTree::addUsedValuesNode(const PropertyTree& record) {
    Place place = *m_place;
    place.usedValues.push_back(record);
    *this = YamlConfigTree(std::move(place));
}

YamlConfigTree YamlConfigTree::operator[](std::string_view key) const {
    Place child{{}, {}, m_place->childPath(key)};
    for (const PropertyTree& record : usedValues())
        child.usedValues.push_back(record[key]);

    // A plain value hides the maps of that key in all nodes. Otherwise the maps are appended in
    // document order, so that a setting under `clk1` wins over the same one under a `clk*` written
    // above it.
    if (const auto value = m_place->findNewestValue(key))
        child.nodes.push_back(*value);
    else
        for (const YAML::Node& node : m_place->nodes)
            m_place->collectMaps(node, key, child.nodes);
    return YamlConfigTree(std::move(child));
}

// An index past the end gives a tree with one undefined node, which keeps its path: a conversion
// then reports that "list/5" is missing. Indexing something that is not a sequence gives an empty
// tree without a path.
YamlConfigTree YamlConfigTree::operator[](size_t index) const {
    if (!isSequence())
        return {};
    const YAML::Node element =
        index < arraySize() ? m_place->nodes.front()[index] : YAML::Node(YAML::NodeType::Undefined);
    return YamlConfigTree(Place{{element}, usedValues(), m_place->childPath(std::to_string(index))});
}

bool YamlConfigTree::isDefined() const {
    return !m_place->nodes.empty() && m_place->nodes.front().IsDefined();
}

// Unlike the tests below, this allows several nodes, since look-ups treat gathered maps as one.
bool YamlConfigTree::isMap() const {
    return isDefined() && m_place->nodes.front().IsMap();
}

bool YamlConfigTree::isScalar() const {
    return holdsOneNode() && m_place->nodes.front().IsScalar();
}

bool YamlConfigTree::isNull() const {
    return holdsOneNode() && m_place->nodes.front().IsNull();
}

bool YamlConfigTree::isSequence() const {
    return holdsOneNode() && m_place->nodes.front().IsSequence();
}

size_t YamlConfigTree::arraySize() const {
    return isSequence() ? m_place->nodes.front().size() : 0;
}

YamlConfigTree::Iterator<YamlConfigTree> YamlConfigTree::arrayBegin() const {
    std::vector<YamlConfigTree> elements;
    for (size_t i = 0; i < arraySize(); ++i)
        elements.push_back((*this)[i]);
    return Iterator(std::move(elements));
}

// A missing or empty value has no entries, whereas a scalar or a sequence is an error. Keys come
// out as written, so a `clk*` is returned as that text and not matched against anything.
std::vector<YamlConfigTree::Entry> YamlConfigTree::mapEntries() const {
    if (isScalar() || isSequence())
        reject("a map");
    if (!isMap())
        return {};
    if (!holdsOneNode())
        throwInternalError(__FILE__, __LINE__, "m_nodes.size() == 1",
                           "no impl: several maps match config value '" + path() + "'");

    std::vector<Entry> entries;
    for (const auto& entry : m_place->nodes.front()) {
        const std::string& key = m_place->keyText(entry.first);
        entries.push_back({key, YamlConfigTree(Place{{entry.second}, usedValues(), m_place->childPath(key)})});
    }
    return entries;
}

YamlConfigTree::Iterator<YamlConfigTree::Entry> YamlConfigTree::mapBegin() const {
    return Iterator(mapEntries());
}

const std::string& YamlConfigTree::path() const {
    return m_place->path;
}

void YamlConfigTree::reject(std::string_view expected) const {
    const YAML::Node node = isDefined() ? m_place->nodes.front() : YAML::Node(YAML::NodeType::Undefined);
    throw std::runtime_error(complaint(path(), node, expected));
}

// With X set to 1, "a$(X)b" has open = 1 and close = 4, so the name is the 1 character from 3 on.
// "a1" goes to the result and the search continues in "b". A value put in is not searched again,
// so a "$(" within it stays.
std::string YamlConfigTree::replaceEnvVars(std::string_view text) {
    std::string result;
    for (size_t open = text.find("$("); open != text.npos; open = text.find("$(")) {
        // No bracket can stand at text.size(), so that value means that none was found.
        const size_t close = std::min(text.find(')', open), text.size());
        const std::string name(text.substr(open + 2, close - open - 2));
        const char* value = std::getenv(name.c_str());
        if (!value)
            throw std::runtime_error("environment variable '" + name + "' not found.");
        if (close == text.size())
            break;
        result.append(text.substr(0, open)).append(value);
        text.remove_prefix(close + 1);
    }
    return result.append(text);
}

bool YamlConfigTree::holdsOneNode() const {
    return m_place->nodes.size() == 1;
}

// Returns a node that is a scalar without null characters, or throws. An empty value is null to
// the parser and not a scalar, so it is refused even where a text is expected.
const YAML::Node& YamlConfigTree::scalarNode(std::string_view expected) const {
    if (!holdsOneNode())
        throw std::runtime_error("non optional config value not found" + (path().empty() ? "" : ": " + path()));
    if (!isScalar() || holdsNullCharacter(m_place->nodes.front()))
        reject(expected);
    return m_place->nodes.front();
}

bool YamlConfigTree::toBool() const {
    constexpr std::string_view expected = "true or false";
    bool value = false;
    if (!YAML::convert<bool>::decode(scalarNode(expected), value))
        reject(expected);
    return value;
}

uint64_t YamlConfigTree::toUnsigned(uint64_t max) const {
    const std::string expected = "a whole number from 0 to " + std::to_string(max);
    uint64_t value = 0;
    // Decoding checks the 64-bit range and the comparison the caller's: with max = 255, "256"
    // decodes but is rejected.
    if (!YAML::convert<uint64_t>::decode(scalarNode(expected), value) || value > max)
        reject(expected);
    return value;
}

std::string YamlConfigTree::toText() const {
    return scalarNode("a text").Scalar();
}

const std::vector<PropertyTree>& YamlConfigTree::usedValues() const {
    return m_place->usedValues;
}

} // namespace tsvl::utils
