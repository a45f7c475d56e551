#include "tsvl/config/ConfigTree.h"

#include "tsvl/config/ConfigCoverage.h"
#include "tsvl/utils/Exceptions.h"
#include "tsvl/utils/Text.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <unordered_set>
#include <utility>

namespace tsvl::utils {

namespace {

constexpr size_t NO_MATCH = std::string_view::npos;

/// Why a text may not use the variable.
using RefusedEnvVars = std::map<std::string, std::string, std::less<>>;

/// Such a text would be cut short as a path, and so would any message that quotes it.
bool holdsNullCharacter(const YAML::Node& node) {
    return node.IsScalar() && node.Scalar().find('\0') != std::string::npos;
}

std::string describe(const YAML::Node& node) {
    if (holdsNullCharacter(node))
        return "'" + printable(node.Scalar().c_str()) + "' followed by a null character";
    switch (node.Type()) {
    case YAML::NodeType::Scalar: return "'" + printable(node.Scalar()) + "'";
    case YAML::NodeType::Sequence: return "a sequence";
    case YAML::NodeType::Map: return "a map";
    case YAML::NodeType::Null: return "empty";
    default: return "missing";
    }
}

std::string lineNoteOf(const YAML::Node& node) {
    // An empty value is marked at whatever follows it.
    if (!node.IsDefined() || node.IsNull() || node.Mark().is_null())
        return {};
    return " (line " + std::to_string(node.Mark().line + 1) + ")";
}

/// "config value 'a/b'", with what in the keys could break or hide the text escaped.
std::string named(const std::string& path) {
    return path.empty() ? "the configuration" : "config value '" + printable(path) + "'";
}

std::string placeOf(const std::string& path, const YAML::Node& node) {
    return named(path) + lineNoteOf(node);
}

std::string complaint(const std::string& path, const YAML::Node& node, std::string_view expected) {
    return placeOf(path, node) + " must be " + std::string(expected) + ", but is " + describe(node);
}

struct FoundEntry {
    size_t index;
    YAML::Node key;
    YAML::Node value;
};

/// The first entry under exactly `key`.
std::optional<FoundEntry> findEntry(const YAML::Node& node, std::string_view key) {
    size_t index = 0;
    if (node.IsMap())
        for (const auto& entry : node) {
            if (entry.first.IsScalar() && entry.first.Scalar() == key)
                return FoundEntry{index, entry.first, entry.second};
            ++index;
        }
    return std::nullopt;
}

/// The reader lets a quoted text run to the end of a file whose last line is complete, and so would swallow all
/// settings behind a stray quote. It does complain if something more follows, be it only a comment.
bool endsWithinQuotes(const std::string& yaml) {
    try {
        YAML::Load(yaml + "\n#");
        return false;
    } catch (const YAML::ParserException& error) {
        return error.msg == YAML::ErrorMsg::EOF_IN_SCALAR;
    }
}

/// Where each document of a text begins, whether it holds anything but an empty value, and where the entries of the
/// first one's maps and sequences stand.
class DocumentStarts : public YAML::EventHandler {
public:
    [[nodiscard]] ConfigCoverage::EntryPlaces takeEntryPlaces() { return std::move(m_places); }

    /// Also for a document that breaks off in an error.
    void brokenAt(const YAML::Mark& mark) {
        if (m_documents.size() < 2)
            m_documents.push_back({size_t(mark.line + 1), false});
        m_documents.back().holdsSomething = true;
    }

    [[nodiscard]] std::vector<size_t> linesOfLaterDocuments() const {
        std::vector<size_t> lines;
        for (size_t i = 1; i < m_documents.size(); ++i)
            if (m_documents[i].holdsSomething)
                lines.push_back(m_documents[i].line);
        return lines;
    }

    void OnDocumentStart(const YAML::Mark& mark) override { m_documents.push_back({size_t(mark.line + 1), false}); }
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark& mark, YAML::anchor_t) override { place(mark, false); }
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override {
        holdsSomething();
        place(mark, true);
    }
    void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t, const std::string&) override {
        holdsSomething();
        place(mark, false);
    }
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                         YAML::EmitterStyle::value) override {
        holdsSomething();
        open(mark, false);
    }
    void OnSequenceEnd() override { close(); }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {
        holdsSomething();
        open(mark, true);
    }
    void OnMapEnd() override { close(); }

private:
    struct Document {
        size_t line;
        bool holdsSomething;
    };

    struct Container {
        int position;
        bool isMap;
        std::vector<ConfigCoverage::EntryPlace> entries;
        std::optional<YAML::Mark> pendingKey;
    };

    void holdsSomething() { m_documents.back().holdsSomething = true; }

    [[nodiscard]] bool inFirstDocument() const { return m_documents.size() == 1; }

    /// A node stands as a key, a value or an element of the innermost open container.
    void place(const YAML::Mark& mark, bool isAlias) {
        if (!inFirstDocument() || m_open.empty())
            return;
        Container& container = m_open.back();
        if (!container.isMap)
            container.entries.push_back({YAML::Mark::null_mark(), isAlias});
        else if (!container.pendingKey)
            container.pendingKey = mark;
        else
            container.entries.push_back({*std::exchange(container.pendingKey, std::nullopt), isAlias});
    }

    void open(const YAML::Mark& mark, bool isMap) {
        place(mark, false);
        if (inFirstDocument())
            m_open.push_back({mark.pos, isMap, {}, std::nullopt});
    }

    void close() {
        if (!inFirstDocument() || m_open.empty())
            return;
        // A map that begins where its first key does, which is itself a map, is told apart by its count.
        m_places.emplace(m_open.back().position, std::move(m_open.back().entries));
        m_open.pop_back();
    }

    std::vector<Document> m_documents;
    std::vector<Container> m_open;
    ConfigCoverage::EntryPlaces m_places;
};

struct TextLayout {
    /// The lines at which the documents after the first begin. Nothing reads them, be they broken or not.
    std::vector<size_t> laterDocuments;
    ConfigCoverage::EntryPlaces entryPlaces;
};

TextLayout findLayout(const std::string& yaml) {
    std::istringstream stream(yaml);
    YAML::Parser parser(stream);
    DocumentStarts starts;
    try {
        while (parser.HandleNextDocument(starts)) {
        }
    } catch (const YAML::Exception& error) {
        starts.brokenAt(error.mark);
    }
    return {starts.linesOfLaterDocuments(), starts.takeEntryPlaces()};
}

std::string whyUnreadable(const std::error_code& error) {
    if (!error)
        return "it cannot be opened";
    if (error == std::errc::no_such_file_or_directory)
        return "it does not exist";
    if (error == std::errc::not_a_directory)
        return "a part of its path is not a directory";
    std::string reason = error.message();
    if (!reason.empty())
        reason.front() = char(std::tolower(static_cast<unsigned char>(reason.front())));
    return reason;
}

[[noreturn]] void refuseFile(const std::string& path, const std::string& reason) {
    throw std::runtime_error("cannot read the configuration file '" + printable(path) + "': " + reason);
}

std::string readText(const std::string& path) {
    // A directory opens like a file.
    if (std::error_code ignored; std::filesystem::is_directory(path, ignored))
        refuseFile(path, "it is a directory");
    errno = 0;
    std::ifstream file(path);
    if (!file)
        refuseFile(path, whyUnreadable(std::error_code(errno, std::generic_category())));
    try {
        return std::string(std::istreambuf_iterator<char>(file), {});
    } catch (const std::ios_base::failure& error) {
        refuseFile(path, whyUnreadable(error.code()));
    }
}

struct LoadedFile {
    YAML::Node root;
    TextLayout layout;
};

LoadedFile loadDocument(const std::string& path) {
    const std::string yaml = readText(path);
    if (endsWithinQuotes(yaml))
        throw std::runtime_error(path + " ends within a quoted text: a closing quote is missing");
    YAML::Node root = YAML::Load(yaml);
    return {root, findLayout(yaml)};
}

} // namespace

/// A node of a document, and the key under which it stands: none for a document or an element of a sequence.
struct YamlConfigTree::Found {
    YAML::Node node;
    size_t document = 0;
    YAML::Mark key = YAML::Mark::null_mark();
    /// Its key is a pattern that the look-up of another matched, and that look-ups of others may match too.
    bool throughPattern = false;
};

/// What a reading of the settings adds to its files. Shared by all trees taken from one root.
struct YamlConfigTree::Context {
    RefusedEnvVars refusedEnvVars;
    std::ostream* trace = nullptr;
};

struct YamlConfigTree::Place {
    std::vector<Found> nodes;
    std::vector<PropertyTree> usedValues;
    std::string path;
    /// Shared by all trees taken from one root, and written to by their look-ups.
    std::shared_ptr<ConfigCoverage> coverage;
    /// Never null.
    std::shared_ptr<Context> context;
    /// Where a key that is not found was looked for, to name it in errors.
    std::shared_ptr<const Place> parent;
    /// What its reader looks up here; null where nothing is told. Shared with the trees above, into whose keys it
    /// points.
    std::shared_ptr<const ConfigKeys> keys;
    /// The key that the tree above looked up to find this place, if it was found so.
    std::string lookedUp;

    /// The place of a new reading of the configuration.
    [[nodiscard]] static Place root(std::vector<Found> nodes, std::shared_ptr<ConfigCoverage> coverage) {
        return {std::move(nodes), {}, {}, std::move(coverage), std::make_shared<Context>(), {}, {}, {}};
    }
    /// One below this place, which shares what the run adds to its root.
    [[nodiscard]] Place below(std::vector<Found> nodes, std::vector<PropertyTree> values, std::string where) const {
        return {std::move(nodes), std::move(values), std::move(where), coverage, context, {}, {}, {}};
    }

    /// " (line 3)" where the configuration gives it.
    [[nodiscard]] std::string lineNote() const {
        if (nodes.empty() || !nodes.front().node.IsDefined())
            return {};
        // A name given as a key, as a clock's is, stands on the key's line, which a map below it does not.
        if (const YAML::Mark& key = nodes.front().key; !key.is_null())
            return " (line " + std::to_string(key.line + 1) + ")";
        return lineNoteOf(nodes.front().node);
    }

    void markReached(const Found& found) const {
        if (coverage)
            coverage->markReached(found.document, found.key);
    }

    /// The value of the entry at `index` of the map `parent`.
    [[nodiscard]] Found child(const Found& parent, size_t index, const YAML::Node& key, const YAML::Node& value) const {
        return {value, parent.document,
                coverage ? coverage->keyMark(parent.document, parent.node, index, key) : key.Mark()};
    }

    [[nodiscard]] std::string childPath(std::string_view key) const { return joinConfigPath(path, key); }

    /// What is read below `key`, a key or a path of keys. A look-up of a key that the reader does not tell is a
    /// fault of the reader: a run that stopped before it would have named the key as misspelt.
    [[nodiscard]] std::shared_ptr<const ConfigKeys> keysBelow(std::string_view key) const {
        if (!keys)
            return nullptr;
        const ConfigKeys* below = keys.get();
        for (std::string_view rest = key;;) {
            const std::string_view part = rest.substr(0, rest.find('/'));
            TSVL_CHECK(below->reads(part), "The key '" + printable(part) + "' is looked up in " + named(path) +
                                               ", but its reader does not tell that it reads it, so that a run "
                                               "that stops before the look-up would take it for a misspelt one.");
            below = &below->below(part);
            if (part.size() == rest.size())
                break;
            rest.remove_prefix(part.size() + 1);
        }
        return {keys, below};
    }

    /// What is read below the entry `key` of this map, which its reader takes as it comes.
    [[nodiscard]] std::shared_ptr<const ConfigKeys> keysOfEntry(std::string_view key) const {
        return keys ? std::shared_ptr<const ConfigKeys>(keys, &keys->below(key)) : nullptr;
    }

    [[nodiscard]] const std::string& keyText(const YAML::Node& key) const {
        if (!key.IsScalar() || holdsNullCharacter(key))
            throw std::runtime_error("a key of " + complaint(path, key, "a text"));
        return key.Scalar();
    }

    [[nodiscard]] std::optional<Found> findNewestValue(std::string_view key) const {
        for (auto found = nodes.rbegin(); found != nodes.rend(); ++found) {
            const YAML::Node& node = found->node;
            if (!node.IsDefined() || node.IsSequence())
                throw std::runtime_error(complaint(path, node, "a map"));
            if (node.IsScalar())
                throw std::runtime_error("operator[] call on a scalar: " + complaint(path, node, "a map"));
            if (const auto entry = findEntry(node, key); entry && !entry->value.IsMap()) {
                const Found value = child(*found, entry->index, entry->key, entry->value);
                markReached(value);
                return value;
            }
        }
        return std::nullopt;
    }

    void collectMaps(const Found& found, std::string_view key, std::vector<Found>& maps) const {
        if (!found.node.IsMap())
            return;
        size_t index = 0;
        for (const auto& entry : found.node) {
            const size_t position = index++;
            if (!entry.second.IsMap())
                continue;
            const std::string& pattern = keyText(entry.first);
            const size_t matched = matchKeyPattern(pattern, key);
            const bool reachesAll = matched == key.size();
            if (!reachesAll && (matched == NO_MATCH || key[matched] != '/'))
                continue;
            Found map = child(found, position, entry.first, entry.second);
            markReached(map);
            map.throughPattern = pattern != key;
            if (reachesAll)
                maps.push_back(map);
            else
                collectMaps(map, key.substr(matched + 1), maps);
        }
    }
};

YamlConfigTree::YamlConfigTree() : YamlConfigTree(Place::root({}, nullptr)) {}

YamlConfigTree::YamlConfigTree(const YAML::Node& node, std::vector<PropertyTree> usedValues) {
    auto coverage = std::make_shared<ConfigCoverage>();
    const size_t document = coverage->addDocument(node, {}, {});
    Place place = Place::root({{node, document}}, std::move(coverage));
    place.usedValues = std::move(usedValues);
    m_place = std::make_shared<const Place>(std::move(place));
}

YamlConfigTree::YamlConfigTree(Place place) : m_place(std::make_shared<const Place>(std::move(place))) {}

YamlConfigTree YamlConfigTree::fromText(const std::string& yaml) {
    const YAML::Node root = YAML::Load(yaml);
    auto coverage = std::make_shared<ConfigCoverage>();
    const size_t document = coverage->addDocument(root, {}, {}, findLayout(yaml).entryPlaces);
    return YamlConfigTree(Place::root({{root, document}}, std::move(coverage)));
}

void YamlConfigTree::addFile(const std::string& path) {
    Place place = *m_place;
    if (!place.coverage)
        place.coverage = std::make_shared<ConfigCoverage>();
    auto [root, layout] = loadDocument(path);
    place.nodes.push_back({root, place.coverage->addDocument(root, path, std::move(layout.laterDocuments),
                                                             std::move(layout.entryPlaces))});
    *this = YamlConfigTree(std::move(place));
    if (m_place->nodes.size() > 1 && !m_place->nodes.back().node.IsMap())
        throw std::runtime_error(path + " is not a yaml map");
}

void YamlConfigTree::addUsedValuesNode(const PropertyTree& record) {
    Place place = *m_place;
    place.usedValues.push_back(record);
    *this = YamlConfigTree(std::move(place));
}

YamlConfigTree YamlConfigTree::operator[](std::string_view key) const {
    Place child = m_place->below({}, {}, m_place->childPath(key));
    child.keys = m_place->keysBelow(key);
    child.lookedUp = key;
    for (const PropertyTree& record : usedValues())
        child.usedValues.push_back(record[key]);

    if (const auto value = m_place->findNewestValue(key))
        child.nodes.push_back(*value);
    else
        for (const Found& found : m_place->nodes)
            m_place->collectMaps(found, key, child.nodes);
    if (child.nodes.empty())
        child.parent = m_place;
    return YamlConfigTree(std::move(child));
}

YamlConfigTree YamlConfigTree::operator[](size_t index) const {
    if (!isSequence())
        return YamlConfigTree(m_place->below({}, {}, {}));
    const Found& sequence = m_place->nodes.front();
    const YAML::Node element = index < arraySize() ? sequence.node[index] : YAML::Node(YAML::NodeType::Undefined);
    return YamlConfigTree(
        m_place->below({{element, sequence.document}}, usedValues(), m_place->childPath(std::to_string(index))));
}

bool YamlConfigTree::isDefined() const {
    return !m_place->nodes.empty() && m_place->nodes.front().node.IsDefined();
}

bool YamlConfigTree::isMap() const {
    return isDefined() && m_place->nodes.front().node.IsMap();
}

bool YamlConfigTree::isScalar() const {
    return holdsOneNode() && m_place->nodes.front().node.IsScalar();
}

bool YamlConfigTree::isNull() const {
    return holdsOneNode() && m_place->nodes.front().node.IsNull();
}

bool YamlConfigTree::isSequence() const {
    return holdsOneNode() && m_place->nodes.front().node.IsSequence();
}

size_t YamlConfigTree::arraySize() const {
    return isSequence() ? m_place->nodes.front().node.size() : 0;
}

YamlConfigTree::Iterator<YamlConfigTree> YamlConfigTree::arrayBegin() const {
    std::vector<YamlConfigTree> elements;
    for (size_t i = 0; i < arraySize(); ++i)
        elements.push_back((*this)[i]);
    return Iterator(std::move(elements));
}

std::vector<YamlConfigTree::Entry> YamlConfigTree::mapEntries() const {
    return entries(/*markRead=*/true);
}

YamlConfigTree::Iterator<YamlConfigTree::Entry> YamlConfigTree::mapBegin() const {
    return Iterator(mapEntries());
}

std::vector<YamlConfigTree::Entry> YamlConfigTree::pendingMapEntries() const {
    return entries(/*markRead=*/false);
}

void YamlConfigTree::markRead() const {
    for (const Found& found : m_place->nodes)
        m_place->markReached(found);
}

std::vector<YamlConfigTree::Entry> YamlConfigTree::entries(bool markRead) const {
    if (isScalar() || isSequence())
        reject("a map");
    if (!isMap())
        return {};
    if (!holdsOneNode())
        refuseMergedMaps();

    const Found& map = m_place->nodes.front();
    std::vector<Entry> entries;
    // Readers of a map take the first of a key given twice, be it by looking the key up or by taking the first clock,
    // so only that one counts as read.
    std::unordered_set<std::string_view> seen;
    size_t index = 0;
    for (const auto& entry : map.node) {
        const std::string& key = m_place->keyText(entry.first);
        Place value = m_place->below({m_place->child(map, index++, entry.first, entry.second)}, usedValues(),
                                     m_place->childPath(key));
        value.keys = m_place->keysOfEntry(key);
        if (markRead && seen.insert(key).second)
            m_place->markReached(value.nodes.front());
        entries.push_back({key, YamlConfigTree(std::move(value))});
    }
    return entries;
}

void YamlConfigTree::refuseMergedMaps() const {
    const std::vector<Found>& maps = m_place->nodes;
    const bool inOneFile = std::ranges::all_of(
        maps, [&](const Found& map) { return !map.key.is_null() && map.document == maps.front().document; });
    if (!inOneFile)
        throwInternalError(__FILE__, __LINE__, "m_nodes.size() == 1", "no impl: several maps match " + named(path()));

    std::vector<std::string> lines;
    for (const Found& map : maps)
        lines.push_back(std::to_string(map.key.line + 1));
    throw std::runtime_error(named(path()) + " is " + givenAtLines(lines) + ": write it once, as one map");
}

const std::string& YamlConfigTree::path() const {
    return m_place->path;
}

void YamlConfigTree::reject(std::string_view expected) const {
    throw std::runtime_error(where() + " must be " + std::string(expected) + ", but is " + describe(firstNode()));
}

std::string YamlConfigTree::where() const {
    std::string note = lineNoteOf(firstNode());
    // An empty value has no place of its own, but its key has.
    if (note.empty())
        note = lineNote();
    return named(path()) + note;
}

std::string YamlConfigTree::whereGiven() const {
    return isDefined() ? where() : std::string();
}

std::string YamlConfigTree::whereKeyGiven() const {
    return isDefined() ? named(path()) + lineNote() : std::string();
}

std::string YamlConfigTree::placePrefix() const {
    return placesPrefix({whereGiven()});
}

std::string YamlConfigTree::lineNote() const {
    return m_place->lineNote();
}

YAML::Node YamlConfigTree::firstNode() const {
    return isDefined() ? m_place->nodes.front().node : YAML::Node(YAML::NodeType::Undefined);
}

namespace {

std::string substitute(std::string_view text, const RefusedEnvVars& refusedEnvVars) {
    const std::string whole(text);
    std::string result;
    for (size_t open = text.find("$("); open != text.npos; open = text.find("$(")) {
        const size_t close = std::min(text.find(')', open), text.size());
        const std::string name(text.substr(open + 2, close - open - 2));
        if (const auto refused = refusedEnvVars.find(name); refused != refusedEnvVars.end())
            throw std::runtime_error("'" + printable(whole) + "' cannot use $(" + printable(name) +
                                     "): " + refused->second);
        const char* value = std::getenv(name.c_str());
        if (!value)
            throw std::runtime_error("environment variable '" + printable(name) + "' not found.");
        if (close == text.size())
            break;
        result.append(text.substr(0, open)).append(value);
        text.remove_prefix(close + 1);
    }
    return result.append(text);
}

} // namespace

std::string YamlConfigTree::replaceEnvVars(std::string_view text) {
    return substitute(text, {});
}

std::string YamlConfigTree::substituteEnvVars(std::string_view text) const {
    if (text.find("$(") == text.npos)
        return std::string(text);
    try {
        return substitute(text, m_place->context->refusedEnvVars);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(where() + ": " + error.what());
    }
}

void YamlConfigTree::refuseEnvVar(const std::string& name, std::string reason) {
    m_place->context->refusedEnvVars[name] = std::move(reason);
}

void YamlConfigTree::setTraceStream(std::ostream* stream) {
    m_place->context->trace = stream;
}

TraceLine YamlConfigTree::trace() const {
    return TraceLine(m_place->context->trace);
}

std::string placesPrefix(std::initializer_list<std::string_view> places) {
    std::string prefix;
    for (std::string_view place : places)
        if (!place.empty())
            prefix.append(prefix.empty() ? "" : " and ").append(place);
    return prefix.empty() ? prefix : prefix + ": ";
}

std::vector<std::string> YamlConfigTree::warnings() const {
    return m_place->coverage ? m_place->coverage->warnings() : std::vector<std::string>{};
}

void YamlConfigTree::warnNoEffect(std::string_view reason) const {
    warnOfUnused("has no effect: " + std::string(reason));
}

void YamlConfigTree::warnOfUnused(const std::string& verdict) const {
    if (!isDefined() || !m_place->coverage)
        return;
    markRead();
    const Found& found = m_place->nodes.front();
    m_place->coverage->addNote(found.document, found.key.is_null() ? found.node.Mark() : found.key,
                               where() + " " + verdict);
}

void YamlConfigTree::settle() const {
    if (!m_place->coverage)
        return;
    for (const Found& found : m_place->nodes)
        if (found.throughPattern)
            m_place->coverage->settleLookUp(found.document, found.key, m_place->lookedUp);
        else
            m_place->coverage->settle(found.document, found.key, found.node);
}

void YamlConfigTree::settleKeys() const {
    if (m_place->coverage)
        for (const Found& found : m_place->nodes)
            m_place->coverage->settleKeys(found.document, found.node);
}

void YamlConfigTree::declareKeys(const ConfigKeys& keys) {
    if (m_place->coverage)
        for (const Found& found : m_place->nodes)
            m_place->coverage->declareKeys(found.document, found.node, keys);
    limitLookUpsTo(keys);
}

void YamlConfigTree::limitLookUpsTo(const ConfigKeys& keys) {
    Place place = *m_place;
    place.keys = std::make_shared<const ConfigKeys>(keys);
    *this = YamlConfigTree(std::move(place));
}

void YamlConfigTree::markOverriddenBy(const YamlConfigTree& used) const {
    if (!m_place->coverage || !used.isDefined())
        return;
    const Found& taken = used.m_place->nodes.front();
    for (const Found& found : m_place->nodes)
        if (found.document == taken.document)
            m_place->coverage->markOverridden(found.document, found.key, taken.key);
}

std::vector<std::string> YamlConfigTree::takeWarnings() const {
    return m_place->coverage ? m_place->coverage->takeWarnings() : std::vector<std::string>{};
}

bool YamlConfigTree::holdsOneNode() const {
    return m_place->nodes.size() == 1;
}

const YAML::Node& YamlConfigTree::scalarNode(std::string_view expected) const {
    if (!holdsOneNode()) {
        std::string missing = "non optional config value not found" + (path().empty() ? "" : ": " + printable(path()));
        // The key of the map where it is missing, rather than that map's first entry.
        if (const auto& parent = m_place->parent; parent && !parent->nodes.empty() && !parent->path.empty())
            missing += ", in " + named(parent->path) + parent->lineNote();
        throw std::runtime_error(missing);
    }
    if (!isScalar() || holdsNullCharacter(m_place->nodes.front().node))
        reject(expected);
    return m_place->nodes.front().node;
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
