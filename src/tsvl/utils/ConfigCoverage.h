#pragma once

#include <yaml-cpp/yaml.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace tsvl::utils {

/// Which keys of the configuration's documents any look-up has reached, so that what nothing read can be told.
///
/// A key counts as reached, and with it everything above it, once a look-up has matched it, an iteration has passed
/// it, or a reader has marked the tree under it. Keys are told apart by their place in their document, so that
/// aliases, which share their nodes, share their marks too.
class ConfigCoverage {
public:
    /// `ignoredDocuments` are the lines of the documents of the file that follow the first, which is `root`.
    /// Returns the document's number.
    size_t addDocument(YAML::Node root, std::string file, std::vector<size_t> ignoredDocuments);

    /// A mark that is not in a document, such as a document's own, is passed over.
    void markReached(size_t document, const YAML::Mark& key);

    /// In document order, one message each: a key that nothing reached, a merge key, a key given more than once in a
    /// map, and a document after the first of a file.
    [[nodiscard]] std::vector<std::string> warnings() const;

    /// Keeps a warning of a value at `place` that was read, but not used as written. A message given again is kept
    /// once, so that a setting that many groups read is named once.
    void addNote(size_t document, const YAML::Mark& place, std::string message);
    /// The notes in document order, each once.
    [[nodiscard]] std::vector<std::string> notes() const;

private:
    struct Document {
        YAML::Node root;
        std::string file;
        std::vector<size_t> ignoredDocuments;
    };

    [[nodiscard]] bool isReached(size_t document, const YAML::Mark& key) const;

    struct Note {
        size_t document;
        int position;
        std::string message;
    };

    std::vector<Document> m_documents;
    std::unordered_set<uint64_t> m_reachedKeys;
    std::vector<Note> m_notes;
    std::unordered_set<std::string> m_noteMessages;
};

/// "given twice, at lines 3 and 7", for a key that stands at more than one of these lines.
[[nodiscard]] std::string givenAtLines(const std::vector<std::string>& lines);

} // namespace tsvl::utils
