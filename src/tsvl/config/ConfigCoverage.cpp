#include "tsvl/config/ConfigCoverage.h"

#include "tsvl/utils/Text.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace tsvl::utils {

namespace {

using IsMarked = std::function<bool(const YAML::Mark&)>;
using IsMarkedContainer = std::function<bool(const YAML::Node&)>;
using KeysOf = std::function<const ConfigKeys*(const YAML::Node&)>;
using OverridersOf = std::function<const std::vector<YAML::Mark>*(const YAML::Mark&)>;
using LookUpsOf = std::function<const std::vector<std::string>*(const YAML::Mark&)>;

/// An entry of a map, or an element of a sequence, with where it stands in the text.
struct Item {
    YAML::Node key;
    YAML::Node value;
    YAML::Mark keyMark;
    bool valueIsAlias = false;
};
using Items = std::vector<Item>;

bool isContainer(const YAML::Node& node) {
    return node.IsMap() || node.IsSequence();
}

/// Containers of a document are told apart by where they begin. Aliases share the container of their anchor.
int placeOf(const YAML::Node& container) {
    return container.Mark().pos;
}

/// A plain "<<", which some readers take as "merge that map in here". Quoted, it is an ordinary key.
bool isMergeKey(const YAML::Node& key) {
    return key.IsScalar() && key.Scalar() == "<<" && key.Tag() == "?";
}

bool isText(const YAML::Node& key) {
    return key.IsScalar() && key.Scalar().find('\0') == std::string::npos;
}

std::string lineOf(const YAML::Mark& mark) {
    return std::to_string(mark.line + 1);
}

/// The places that the text gives the `count` entries of a container, or null when its count disagrees.
const std::vector<ConfigCoverage::EntryPlace>* textPlacesOf(const YAML::Node& container, size_t count,
                                                            const ConfigCoverage::EntryPlaces& places) {
    const auto known = places.find(placeOf(container));
    return known != places.end() && known->second.size() == count ? &known->second : nullptr;
}

/// The entries of a container, at the places the text gives them when the container's count agrees.
Items itemsOf(const YAML::Node& container, const ConfigCoverage::EntryPlaces& places) {
    Items items;
    for (const auto& item : container) {
        if (container.IsMap())
            items.push_back({item.first, item.second, item.first.Mark()});
        else
            items.push_back({YAML::Node(YAML::NodeType::Undefined), item, YAML::Mark::null_mark()});
    }
    if (const auto* known = textPlacesOf(container, items.size(), places))
        for (size_t i = 0; i < items.size(); ++i) {
            if (container.IsMap())
                items[i].keyMark = (*known)[i].key;
            items[i].valueIsAlias = (*known)[i].valueIsAlias;
        }
    return items;
}

/// For each container of the document, whether a reached key stands in it or anywhere below it. A post-order walk
/// with its own stack that enters each container once, at its anchor: an alias adds nothing to where it stands.
std::unordered_map<int, bool> findContainersInUse(const YAML::Node& root, const ConfigCoverage::EntryPlaces& places,
                                                  const IsMarked& isReached) {
    struct Frame {
        YAML::Node container;
        Items items;
        size_t next = 0;
        bool inUse = false;
    };

    std::unordered_map<int, bool> inUse;
    std::unordered_set<int> entered;
    std::vector<Frame> stack;
    const auto enter = [&](const YAML::Node& container) {
        entered.insert(placeOf(container));
        stack.push_back({container, itemsOf(container, places), 0, false});
    };

    if (isContainer(root))
        enter(root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.items.size()) {
            const bool holdsReachedKey = top.inUse;
            inUse[placeOf(top.container)] = holdsReachedKey;
            stack.pop_back();
            if (!stack.empty())
                stack.back().inUse |= holdsReachedKey;
            continue;
        }

        const Item item = top.items[top.next++];
        if (top.container.IsMap() && isReached(item.keyMark))
            top.inUse = true;
        if (!isContainer(item.value) || item.valueIsAlias)
            continue;
        if (const auto known = inUse.find(placeOf(item.value)); known != inUse.end())
            top.inUse |= known->second;
        else if (!entered.contains(placeOf(item.value)))
            enter(item.value);
    }
    return inUse;
}

/// What the coverage knows of one document.
struct Marks {
    IsMarked isReached;
    IsMarked isSettledKey;
    IsMarkedContainer isSettledContainer;
    IsMarkedContainer hasSettledKeys;
    /// What the readers of a container have told of it, if anything.
    KeysOf declaredKeys;
    /// The keys taken in place of one, if any.
    OverridersOf overriders;
    /// The look-ups that are done with a pattern, if any.
    LookUpsOf settledLookUps;
};

/// A key with a "*" above a map is reached by the look-up of every key that it matches.
bool isPatternOfMaps(const Item& item) {
    return item.value.IsMap() && item.key.Scalar().find('*') != std::string::npos &&
           item.key.Scalar().find('/') == std::string::npos;
}

/// A key with a "/" above a map may be matched by look-ups of paths, which no list can tell.
bool mayMatchPaths(const Item& item) {
    return item.value.IsMap() && item.key.Scalar().find('/') != std::string::npos;
}

/// The warnings of one document, in document order.
class DocumentReport {
public:
    DocumentReport(const YAML::Node& root, const ConfigCoverage::EntryPlaces& places, std::string prefix, Marks marks,
                   bool settledOnly)
        : m_places(places), m_prefix(std::move(prefix)), m_marks(std::move(marks)), m_settledOnly(settledOnly),
          m_containersInUse(findContainersInUse(root, places, m_marks.isReached)) {
        if (isContainer(root))
            enter(root, "", isSettled(root), m_marks.declaredKeys(root));
    }

    /// Depth first with its own stack, so that the warnings come in the order of the lines they name.
    void writeTo(std::vector<std::string>& warnings) {
        m_warnings = &warnings;
        while (!m_stack.empty()) {
            Frame& top = m_stack.back();
            if (top.next == top.items.size()) {
                m_stack.pop_back();
                continue;
            }
            const size_t index = top.next++;
            if (top.container.IsMap())
                visitEntry(top, index);
            else
                visitElement(top, index);
        }
    }

private:
    struct Frame {
        YAML::Node container;
        std::string path;
        Items items;
        /// For each key of a map, where it stands among the entries.
        std::unordered_map<std::string_view, std::vector<size_t>> places;
        size_t next = 0;
        /// Nothing reads below here any more.
        bool belowSettled = false;
        /// No key of this map is looked up any more.
        bool keysSettled = false;
        /// What its readers look up here; null where nothing is told.
        const ConfigKeys* keys = nullptr;
    };

    [[nodiscard]] bool isSettled(const YAML::Node& container) const {
        return !m_settledOnly || m_marks.isSettledContainer(container);
    }

    /// `keys` are what its readers look up, those they declare for it where they do.
    void enter(const YAML::Node& container, std::string path, bool belowSettled, const ConfigKeys* keys) {
        if (!m_visited.insert(placeOf(container)).second)
            return;
        Frame frame{container, std::move(path), itemsOf(container, m_places), {}};
        frame.belowSettled = belowSettled;
        frame.keysSettled = belowSettled || m_marks.hasSettledKeys(container);
        frame.keys = keys;
        for (size_t i = 0; i < frame.items.size(); ++i)
            if (const YAML::Node& key = frame.items[i].key; isText(key) && !isMergeKey(key))
                frame.places[key.Scalar()].push_back(i);
        m_stack.push_back(std::move(frame));
    }

    [[nodiscard]] bool isInUse(const Item& item) const {
        if (m_marks.isReached(item.keyMark))
            return true;
        if (!isContainer(item.value) || item.valueIsAlias)
            return false;
        const auto known = m_containersInUse.find(placeOf(item.value));
        return known != m_containersInUse.end() && known->second;
    }

    /// Whether what is known of the key can no longer change: its reader is done, or no reader looks it up.
    [[nodiscard]] bool isFinal(const Frame& map, const Item& item) const {
        return map.keysSettled || isSettledKey(map, item) || isReadByNoReader(map, item);
    }

    /// Whether every reader of the key is done with it and all below it. A pattern has a reader for each key that it
    /// matches.
    [[nodiscard]] bool isSettledKey(const Frame& map, const Item& item) const {
        if (m_marks.isSettledKey(item.keyMark))
            return true;
        const std::vector<std::string>* done = m_marks.settledLookUps(item.keyMark);
        if (!done)
            return false;
        if (!map.keys || !map.keys->isTold() || !isText(item.key))
            return true;
        return map.keys->holdsAllMatching(item.key.Scalar(), *done);
    }

    [[nodiscard]] static bool isReadByNoReader(const Frame& map, const Item& item) {
        if (!map.keys || !map.keys->isTold())
            return false;
        if (!isText(item.key))
            return true;
        if (isPatternOfMaps(item))
            return !map.keys->belowPattern(item.key.Scalar());
        return !map.keys->reads(item.key.Scalar()) && !mayMatchPaths(item);
    }

    /// What the readers look up below the entry, where that is told.
    [[nodiscard]] const ConfigKeys* keysReadBelow(const Frame& map, const Item& item) {
        if (!map.keys || !isText(item.key))
            return nullptr;
        if (!isPatternOfMaps(item))
            return &map.keys->below(item.key.Scalar());
        std::optional<ConfigKeys> below = map.keys->belowPattern(item.key.Scalar());
        return below ? &m_patternKeys.emplace_back(std::move(*below)) : nullptr;
    }

    void visitEntry(const Frame& map, size_t index) {
        // Copies: entering a container moves the frames.
        const Item item = map.items[index];
        const bool inUse = isInUse(item);
        const bool belowSettled = map.belowSettled || isSettledKey(map, item) || isSettled(item.value);
        if (!isText(item.key)) {
            if (!inUse && isFinal(map, item))
                warn("config value '" + printable(map.path) + "' has a key at line " + lineOf(item.keyMark) +
                     " that is not a text, and nothing reads it");
            return;
        }

        const std::string path = joinConfigPath(map.path, item.key.Scalar());
        if (isMergeKey(item.key)) {
            if (isFinal(map, item))
                warn("config value '" + printable(path) + "' (line " + lineOf(item.keyMark) +
                     ") is a merge key, which is not expanded: write out the settings it refers to");
            return;
        }

        // Below a key that a reader may still look up, what no reader would look up is told all the same.
        const ConfigKeys* declaredBelow =
            isContainer(item.value) && !item.valueIsAlias ? m_marks.declaredKeys(item.value) : nullptr;
        const ConfigKeys* keysBelow = declaredBelow ? declaredBelow : keysReadBelow(map, item);
        bool enters = inUse || (keysBelow && keysBelow->isTold() && !isFinal(map, item));
        if (const std::vector<size_t>& places = map.places.at(item.key.Scalar()); places.size() > 1) {
            // A reader takes the first of them, or all when it merges maps: what lies below decides nothing.
            enters = m_marks.isReached(item.keyMark);
            if (places.front() == index &&
                std::ranges::all_of(places, [&](size_t place) { return isFinal(map, map.items[place]); }))
                warnOfRepeats(map, places, path);
        } else if (!inUse && isFinal(map, item) && !m_shadowed.contains(item.keyMark.pos)) {
            if (const std::vector<YAML::Mark>* used = m_marks.overriders(item.keyMark))
                warnOfOverridden(path, item.keyMark, *used);
            else
                warn("config value '" + printable(path) + "' (line " + lineOf(item.keyMark) +
                     ") is read by nothing: check its spelling and its place");
        }
        if (enters && isContainer(item.value) && !item.valueIsAlias)
            enter(item.value, path, belowSettled, keysBelow);
    }

    void visitElement(const Frame& sequence, size_t index) {
        if (const Item element = sequence.items[index]; isContainer(element.value) && !element.valueIsAlias)
            enter(element.value, joinConfigPath(sequence.path, std::to_string(index)),
                  sequence.belowSettled || isSettled(element.value), m_marks.declaredKeys(element.value));
    }

    /// A setting that every reader passed over for another one, as an instance setting under a pattern after one that
    /// sets it for the same instances.
    void warnOfOverridden(const std::string& path, const YAML::Mark& key, const std::vector<YAML::Mark>& used) {
        std::vector<YAML::Mark> marks = used;
        marks.push_back(key);
        std::vector<std::string> lines;
        for (const YAML::Mark& mark : used)
            lines.push_back(placeText(mark, marks));
        warn("config value '" + printable(path) + "' (line " + placeText(key, marks) +
             ") is overridden: wherever it applies, " + theOnesAt(lines) + ", which an earlier pattern sets, " +
             (lines.size() == 1 ? "is" : "are") + " used instead");
    }

    void warnOfRepeats(const Frame& map, const std::vector<size_t>& places, const std::string& path) {
        std::vector<YAML::Mark> marks;
        for (const size_t place : places)
            marks.push_back(map.items[place].keyMark);
        std::vector<std::string> lines;
        std::vector<std::string> linesRead;
        std::vector<YAML::Node> mapsRead;
        for (const size_t place : places) {
            const Item& item = map.items[place];
            lines.push_back(placeText(item.keyMark, marks));
            if (m_marks.isReached(item.keyMark)) {
                linesRead.push_back(placeText(item.keyMark, marks));
                if (item.value.IsMap() && !item.valueIsAlias)
                    mapsRead.push_back(item.value);
            }
        }

        const bool twice = lines.size() == 2;
        std::string verdict;
        if (linesRead.empty())
            verdict = twice ? "neither is read" : "none is read";
        else if (linesRead.size() == 1)
            verdict = "only " + theOnesAt(linesRead) + " is used";
        else if (linesRead.size() == lines.size())
            verdict = std::string(twice ? "both" : "all") + " are read";
        else
            verdict = theOnesAt(linesRead) + " are read";

        std::vector<std::string> overridden;
        if (mapsRead.size() > 1)
            findOverridden(mapsRead, path, overridden);
        if (!overridden.empty())
            verdict += ", as one map in which the later value wins: " + overridden.front();
        for (size_t i = 1; i < overridden.size(); ++i)
            verdict += "; " + overridden[i];
        warn("config value '" + printable(path) + "' is " + givenAtLines(lines) + ": " + verdict);
    }

    /// Maps given under one key and read as one: a look-up takes the newest value that is not a map, so the keys
    /// it passes over are not misspelt but overridden. Their unread warnings give way to one note each.
    void findOverridden(const std::vector<YAML::Node>& maps, const std::string& path, std::vector<std::string>& notes) {
        std::vector<std::string_view> keys;
        std::unordered_map<std::string_view, std::vector<Item>> firstOfKey;
        for (const YAML::Node& map : maps) {
            std::unordered_set<std::string_view> seen;
            for (const Item& item : itemsOf(map, m_places)) {
                if (!isText(item.key) || isMergeKey(item.key) || !seen.insert(item.key.Scalar()).second)
                    continue;
                auto& items = firstOfKey[item.key.Scalar()];
                if (items.empty())
                    keys.push_back(item.key.Scalar());
                items.push_back(item);
            }
        }

        for (const std::string_view key : keys) {
            const std::vector<Item>& items = firstOfKey.at(key);
            const std::string keyPath = joinConfigPath(path, key);
            std::vector<YAML::Node> innerMaps;
            std::vector<const Item*> values;
            for (const Item& item : items) {
                // Without aliases, maps nest only as deep as the text.
                if (item.value.IsMap() && !item.valueIsAlias && m_marks.isReached(item.keyMark))
                    innerMaps.push_back(item.value);
                else if (!item.value.IsMap())
                    values.push_back(&item);
            }
            if (innerMaps.size() > 1)
                findOverridden(innerMaps, keyPath, notes);
            if (values.size() < 2 || !m_marks.isReached(values.back()->keyMark))
                continue;

            std::vector<YAML::Mark> marks;
            for (const Item* value : values)
                marks.push_back(value->keyMark);
            std::vector<std::string> passedOver;
            for (size_t i = 0; i + 1 < values.size(); ++i)
                if (!m_marks.isReached(values[i]->keyMark)) {
                    passedOver.push_back(placeText(values[i]->keyMark, marks));
                    m_shadowed.insert(values[i]->keyMark.pos);
                }
            if (!passedOver.empty())
                notes.push_back("'" + printable(keyPath) + "' at line " + placeText(values.back()->keyMark, marks) +
                                " is used, not " + theOnesAt(passedOver));
        }
    }

    /// "the one at line 3", or "those at lines 3 and 5".
    static std::string theOnesAt(const std::vector<std::string>& lines) {
        return (lines.size() == 1 ? "the one at line " : "those at lines ") + listOf(lines);
    }

    /// The line of a mark, and its column too when another of `marks` shares the line: a map written in braces may
    /// hold a key more than once on one line.
    static std::string placeText(const YAML::Mark& mark, const std::vector<YAML::Mark>& marks) {
        const bool shareLine = std::ranges::count(marks, mark.line, &YAML::Mark::line) > 1;
        return lineOf(mark) + (shareLine ? " (column " + std::to_string(mark.column + 1) + ")" : "");
    }

    void warn(const std::string& text) { m_warnings->push_back(m_prefix + text); }

    const ConfigCoverage::EntryPlaces& m_places;
    std::string m_prefix;
    Marks m_marks;
    bool m_settledOnly;
    std::unordered_map<int, bool> m_containersInUse;
    std::unordered_set<int> m_visited;
    std::unordered_set<int> m_shadowed;
    std::vector<Frame> m_stack;
    std::vector<std::string>* m_warnings = nullptr;
    /// What is read below the patterns of maps that the report has entered. Frames point into it.
    std::deque<ConfigKeys> m_patternKeys;
};

} // namespace

std::string givenAtLines(const std::vector<std::string>& lines) {
    return "given " + (lines.size() == 2 ? "twice" : std::to_string(lines.size()) + " times") + ", at lines " +
           listOf(lines);
}

std::string joinConfigPath(const std::string& path, std::string_view key) {
    const bool blursJoins = key.empty() || key.front() == '/' || key.back() == '/' || key.find("//") != key.npos;
    const std::string part = blursJoins ? '"' + std::string(key) + '"' : std::string(key);
    return path.empty() ? part : path + '/' + part;
}

uint64_t ConfigCoverage::id(size_t document, int position) {
    return uint64_t{document} << 32 | uint32_t(position);
}

std::string ConfigCoverage::prefixOf(const Document& document) const {
    // Lines alone would not say which file they are in.
    return m_documents.size() > 1 ? printable(document.file) + ": " : "";
}

size_t ConfigCoverage::addDocument(YAML::Node root, std::string file, std::vector<size_t> ignoredDocuments,
                                   EntryPlaces places) {
    m_documents.push_back({std::move(root), std::move(file), std::move(ignoredDocuments), std::move(places)});
    return m_documents.size() - 1;
}

YAML::Mark ConfigCoverage::keyMark(size_t document, const YAML::Node& map, size_t index, const YAML::Node& key) const {
    const auto* known = textPlacesOf(map, map.size(), m_documents[document].places);
    return known ? (*known)[index].key : key.Mark();
}

void ConfigCoverage::markReached(size_t document, const YAML::Mark& key) {
    if (!key.is_null())
        m_reachedKeys.insert(id(document, key.pos));
}

void ConfigCoverage::settle(size_t document, const YAML::Mark& key, const YAML::Node& container) {
    if (!key.is_null())
        m_settledKeys.insert(id(document, key.pos));
    else if (isContainer(container))
        m_settledContainers.insert(id(document, placeOf(container)));
}

void ConfigCoverage::declareKeys(size_t document, const YAML::Node& map, ConfigKeys keys) {
    if (map.IsMap())
        m_declaredKeys.insert_or_assign(id(document, placeOf(map)), std::move(keys));
}

void ConfigCoverage::markOverridden(size_t document, const YAML::Mark& key, const YAML::Mark& used) {
    if (key.is_null() || used.is_null() || key.pos == used.pos)
        return;
    std::vector<YAML::Mark>& overriders = m_overriddenBy[id(document, key.pos)];
    if (std::ranges::find(overriders, used.pos, &YAML::Mark::pos) == overriders.end())
        overriders.push_back(used);
}

void ConfigCoverage::settleLookUp(size_t document, const YAML::Mark& key, std::string name) {
    if (key.is_null())
        return;
    std::vector<std::string>& done = m_settledLookUps[id(document, key.pos)];
    if (std::ranges::find(done, name) == done.end())
        done.push_back(std::move(name));
}

void ConfigCoverage::settleKeys(size_t document, const YAML::Node& map) {
    if (map.IsMap())
        m_containersWithSettledKeys.insert(id(document, placeOf(map)));
}

std::vector<std::string> ConfigCoverage::warnings(bool settledOnly) const {
    std::vector<std::string> warnings;
    for (size_t number = 0; number < m_documents.size(); ++number) {
        const Document& document = m_documents[number];
        const std::string prefix = prefixOf(document);
        const auto marked = [number](const std::unordered_set<uint64_t>& set) {
            return [&set, number](const YAML::Mark& mark) {
                return !mark.is_null() && set.contains(id(number, mark.pos));
            };
        };
        const auto markedContainer = [number](const std::unordered_set<uint64_t>& set) {
            return [&set, number](const YAML::Node& node) {
                return isContainer(node) && set.contains(id(number, placeOf(node)));
            };
        };
        const auto declaredKeys = [this, number](const YAML::Node& node) -> const ConfigKeys* {
            if (!isContainer(node))
                return nullptr;
            const auto found = m_declaredKeys.find(id(number, placeOf(node)));
            return found == m_declaredKeys.end() ? nullptr : &found->second;
        };
        const auto recordedFor = [number](const auto& table) {
            return [&table, number](const YAML::Mark& mark) -> decltype(&table.begin()->second) {
                if (mark.is_null())
                    return nullptr;
                const auto found = table.find(id(number, mark.pos));
                return found == table.end() ? nullptr : &found->second;
            };
        };
        Marks marks{marked(m_reachedKeys),
                    marked(m_settledKeys),
                    markedContainer(m_settledContainers),
                    markedContainer(m_containersWithSettledKeys),
                    declaredKeys,
                    recordedFor(m_overriddenBy),
                    recordedFor(m_settledLookUps)};
        DocumentReport(document.root, document.places, prefix, std::move(marks), settledOnly).writeTo(warnings);

        for (const size_t line : document.ignoredDocuments)
            warnings.push_back(prefix + "the document at line " + std::to_string(line) +
                               " is ignored: only the first document of a file is read");
    }
    // A value that was read but not used as written is known as soon as it is read.
    for (const Note& note : m_notes)
        warnings.push_back(prefixOf(m_documents.at(note.document)) + note.message);
    return warnings;
}

std::vector<std::string> ConfigCoverage::takeWarnings() {
    if (m_reported)
        return {};
    m_reported = true;
    return warnings(/*settledOnly=*/true);
}

void ConfigCoverage::addNote(size_t document, const YAML::Mark& place, std::string message) {
    // It quotes the file, which may hold anything.
    message = printable(message);
    if (std::ranges::find(m_notes, message, &Note::message) != m_notes.end())
        return;
    // After the notes at the same place, in the order they came.
    const auto placeOfNote = [](const Note& note) { return std::pair(note.document, note.position); };
    const auto after = std::ranges::upper_bound(m_notes, std::pair(document, place.pos), {}, placeOfNote);
    m_notes.insert(after, {document, place.pos, std::move(message)});
}

} // namespace tsvl::utils
