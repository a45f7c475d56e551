#pragma once

#include "tsvl/config/ConfigKeys.h"

#include <yaml-cpp/yaml.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tsvl::utils {

/// Which keys of the configuration's documents any look-up has reached, so that what nothing read can be told.
///
/// A key counts as reached, and with it everything above it, once a look-up has matched it, an iteration has passed
/// it, or a reader has marked the tree under it. Keys are told apart by where they stand in the text, so that a key
/// written as an alias is one of its own; a map that an alias refers to counts for its anchor's key alone.
///
/// A place counts as settled once its reader is done with it. Only what settled places hold can be reported before
/// everything has been read, for a key that nothing has reached yet may still be reached.
class ConfigCoverage {
public:
    /// Where an entry of a map, or an element of a sequence, stands in the text. The nodes cannot tell it for an
    /// alias, which shares the node of its anchor, marks and all.
    struct EntryPlace {
        YAML::Mark key = YAML::Mark::null_mark();
        bool valueIsAlias = false;
    };
    /// The entries of each map and sequence of a document, by where the container begins.
    using EntryPlaces = std::unordered_map<int, std::vector<EntryPlace>>;

    /// `ignoredDocuments` are the lines of the documents of the file that follow the first, which is `root`. Without
    /// `places`, the nodes' own marks are taken. Returns the document's number.
    size_t addDocument(YAML::Node root, std::string file, std::vector<size_t> ignoredDocuments,
                       EntryPlaces places = {});

    /// Where `key`, that of the entry at `index` of `map`, stands in the text.
    [[nodiscard]] YAML::Mark keyMark(size_t document, const YAML::Node& map, size_t index, const YAML::Node& key) const;

    /// A mark that is not in a document, such as a document's own, is passed over.
    void markReached(size_t document, const YAML::Mark& key);

    /// Nothing will read the key at `key` or anything below it any more; without a key, nothing below `container`.
    void settle(size_t document, const YAML::Mark& key, const YAML::Node& container);
    /// The look-up of `name` that reached the pattern at `key` is done with it. Other look-ups that it matches may
    /// still read there, so nothing below counts as settled until all of those are done: where the readers of its map
    /// tell their keys, the look-ups of each of them that it matches, and elsewhere any one.
    void settleLookUp(size_t document, const YAML::Mark& key, std::string name);
    /// No key of `map` will be looked up any more, though what lies under them may still be read.
    void settleKeys(size_t document, const YAML::Node& map);

    /// What the readers of `map` look up in it, and below it; see ConfigKeys. Where a map below is told too, that
    /// holds.
    void declareKeys(size_t document, const YAML::Node& map, ConfigKeys keys);

    /// The key at `key` is passed over where the one at `used` is taken instead: if nothing reads it, it is named as
    /// overridden.
    void markOverridden(size_t document, const YAML::Mark& key, const YAML::Mark& used);

    /// In document order, one message each: a key that nothing reached, a merge key, a key given more than once in a
    /// map, and a document after the first of a file. With `settledOnly`, only what settled places hold. Then the
    /// notes, in document order too.
    [[nodiscard]] std::vector<std::string> warnings(bool settledOnly = false) const;

    /// The settled warnings, then the notes, the first time only: a run reports them once, be it at its end or where
    /// it stops.
    [[nodiscard]] std::vector<std::string> takeWarnings();

    /// Keeps a warning of a value at `place` that was read, but not used as written. A message given again is kept
    /// once, so that a setting that many groups read is named once.
    void addNote(size_t document, const YAML::Mark& place, std::string message);

private:
    struct Document {
        YAML::Node root;
        std::string file;
        std::vector<size_t> ignoredDocuments;
        EntryPlaces places;
    };

    [[nodiscard]] static uint64_t id(size_t document, int position);
    /// What a message of `document` begins with: its file, where there is more than one.
    [[nodiscard]] std::string prefixOf(const Document& document) const;

    struct Note {
        size_t document;
        int position;
        std::string message;
    };

    std::vector<Document> m_documents;
    std::unordered_set<uint64_t> m_reachedKeys;
    std::unordered_set<uint64_t> m_settledKeys;
    std::unordered_set<uint64_t> m_settledContainers;
    std::unordered_set<uint64_t> m_containersWithSettledKeys;
    std::unordered_map<uint64_t, ConfigKeys> m_declaredKeys;
    /// By the key of a pattern, the look-ups that are done with it, in the order they were done.
    std::unordered_map<uint64_t, std::vector<std::string>> m_settledLookUps;
    /// By the key passed over, the keys taken in its place, in the order they were found.
    std::unordered_map<uint64_t, std::vector<YAML::Mark>> m_overriddenBy;
    bool m_reported = false;
    /// In document order.
    std::vector<Note> m_notes;
};

/// "given twice, at lines 3 and 7", for a key that stands at more than one of these lines.
[[nodiscard]] std::string givenAtLines(const std::vector<std::string>& lines);

/// `path` and `key` joined by "/", for messages. A key that would blur the joins, such as the instance pattern "/",
/// is set in double quotes.
[[nodiscard]] std::string joinConfigPath(const std::string& path, std::string_view key);

} // namespace tsvl::utils
