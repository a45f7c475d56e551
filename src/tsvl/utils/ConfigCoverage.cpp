/*
 * Finds settings in YAML documents that nothing read, by comparing their keys with the marks left
 * by readers. A document is added first and gets a number; readers then mark keys by that number
 * and the key's position. Warnings are worked out when asked for, so marks made later do not
 * count. Each document is walked twice: once to find which containers hold a reached key at any
 * depth, once to name the unread, repeated, merge and non-text keys. Notes take a separate path
 * and are merely collected, sorted and prefixed.
 */
#include "tsvl/utils/ConfigCoverage.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace tsvl::utils {

namespace {

using Entries = std::vector<std::pair<YAML::Node, YAML::Node>>;
using IsReached = std::function<bool(const YAML::Mark&)>;

bool isContainer(const YAML::Node& node) {
    return node.IsMap() || node.IsSequence();
}

/// Containers of a document are told apart by where they begin. Aliases share the container of their anchor.
int placeOf(const YAML::Node& container) {
    return container.Mark().pos;
}

/// A plain "<<", which some readers take as "merge that map in here". Quoted, it is an ordinary key.
bool isMergeKey(const YAML::Node& key) {
    // yaml-cpp tags a plain scalar "?" and a quoted one "!" when the document gives no tag of its
    // own.
    return key.IsScalar() && key.Scalar() == "<<" && key.Tag() == "?";
}

bool isText(const YAML::Node& key) {
    return key.IsScalar() && key.Scalar().find('\0') == std::string::npos;
}

std::string lineOf(const YAML::Node& node) {
    return std::to_string(node.Mark().line + 1);
}

/// A key may hold a line break, which would end the warning's line early.
std::string printable(std::string_view text) {
    constexpr std::string_view HEX = "0123456789abcdef";
    std::string result;
    for (const char c : text) {
        // The cast makes bytes from 0x80 up compare as large numbers even where char is signed, so
        // UTF-8 passes through unchanged, while a line feed becomes \x0a.
        if (const auto byte = static_cast<unsigned char>(c); byte < 0x20 || byte == 0x7F)
            result.append("\\x").append(1, HEX[byte >> 4]).append(1, HEX[byte & 0xF]);
        else
            result += c;
    }
    return result;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

// List elements get an undefined key, so that maps and lists share one entry type. Such a key is
// not a scalar, so isText turns it down.
Entries entriesOf(const YAML::Node& container) {
    Entries entries;
    for (const auto& item : container) {
        if (container.IsMap())
            entries.emplace_back(item.first, item.second);
        else
            entries.emplace_back(YAML::Node(YAML::NodeType::Undefined), item);
    }
    return entries;
}

/// For each container of the document, whether a reached key stands in it or anywhere below it. A post-order walk
/// with its own stack that enters each container once: aliases share containers, and one may even hold itself.
std::unordered_map<int, bool> findContainersInUse(const YAML::Node& root, const IsReached& isReached) {
    struct Frame {
        YAML::Node container;
        Entries entries;
        size_t next = 0;
        bool inUse = false;
    };

    std::unordered_map<int, bool> inUse;
    std::unordered_set<int> entered;
    std::vector<Frame> stack;
    const auto enter = [&](const YAML::Node& container) {
        entered.insert(placeOf(container));
        stack.push_back({container, entriesOf(container), 0, false});
    };

    if (isContainer(root))
        enter(root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.entries.size()) {
            // Read before pop_back, which destroys the frame that top refers to.
            const bool holdsReachedKey = top.inUse;
            inUse[placeOf(top.container)] = holdsReachedKey;
            stack.pop_back();
            if (!stack.empty())
                stack.back().inUse |= holdsReachedKey;
            continue;
        }

        const auto [key, value] = top.entries[top.next++];
        if (top.container.IsMap() && isReached(key.Mark()))
            top.inUse = true;
        if (!isContainer(value))
            continue;
        // An alias to a finished container takes over its result without a second walk. A
        // container entered but still without a result is open on the stack, so it holds itself,
        // and entering it again would never end.
        if (const auto known = inUse.find(placeOf(value)); known != inUse.end())
            top.inUse |= known->second;
        else if (!entered.contains(placeOf(value)))
            enter(value);
    }
    return inUse;
}

/// The warnings of one document, in document order.
class DocumentReport {
public:
    // The search uses m_isReached because the parameter has been moved from by then. This needs
    // m_isReached to be declared before m_containersInUse, as members are initialized in order of
    // declaration.
    DocumentReport(const YAML::Node& root, std::string prefix, IsReached isReached)
        : m_prefix(std::move(prefix)), m_isReached(std::move(isReached)),
          m_containersInUse(findContainersInUse(root, m_isReached)) {
        if (isContainer(root))
            enter(root, "");
    }

    /// Depth first with its own stack, so that the warnings come in the order of the lines they name.
    void writeTo(std::vector<std::string>& warnings) {
        m_warnings = &warnings;
        while (!m_stack.empty()) {
            Frame& top = m_stack.back();
            if (top.next == top.entries.size()) {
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
        Entries entries;
        /// For each key of a map, where it stands among the entries.
        std::unordered_map<std::string_view, std::vector<size_t>> places;
        size_t next = 0;
    };

    void enter(const YAML::Node& container, std::string path) {
        // A container shared by aliases is reported once, under the path that entered it first.
        // This also ends cycles.
        if (!m_visited.insert(placeOf(container)).second)
            return;
        Frame frame{container, std::move(path), entriesOf(container), {}};
        // The string views point into scalars held by the nodes, so they stay valid when the frame
        // moves. Merge and non-text keys are left out; visitEntry turns both away before its
        // lookup.
        for (size_t i = 0; i < frame.entries.size(); ++i)
            if (const YAML::Node& key = frame.entries[i].first; isText(key) && !isMergeKey(key))
                frame.places[key.Scalar()].push_back(i);
        m_stack.push_back(std::move(frame));
    }

    // A key also counts as read if something below its value was, so a group read through its
    // members needs no mark of its own.
    [[nodiscard]] bool isInUse(const YAML::Node& key, const YAML::Node& value) const {
        if (m_isReached(key.Mark()))
            return true;
        const auto known = isContainer(value) ? m_containersInUse.find(placeOf(value)) : m_containersInUse.end();
        return known != m_containersInUse.end() && known->second;
    }

    void visitEntry(const Frame& map, size_t index) {
        // Copies: entering a container moves the frames.
        const auto [key, value] = map.entries[index];
        const bool inUse = isInUse(key, value);
        if (!isText(key)) {
            if (!inUse)
                warn("config value '" + printable(map.path) + "' has a key at line " + lineOf(key) +
                     " that is not a text, and nothing reads it");
            return;
        }

        const std::string path = map.path.empty() ? key.Scalar() : map.path + '/' + key.Scalar();
        // Reported even if something below it was read, and its map is not entered from here.
        if (isMergeKey(key)) {
            warn("config value '" + printable(path) + "' (line " + lineOf(key) +
                 ") is a merge key, which is not expanded: write out the settings it refers to");
            return;
        }

        // A repeated key gets one warning, at its first occurrence, in place of the unread one.
        // With the key at entries 1 and 4, places is {1, 4} and entry 4 stays silent.
        if (const std::vector<size_t>& places = map.places.at(key.Scalar()); places.size() > 1) {
            if (places.front() == index)
                warnOfRepeats(map, places, path);
        } else if (!inUse) {
            warn("config value '" + printable(path) + "' (line " + lineOf(key) +
                 ") is read by nothing: check its spelling and its place");
        }
        // The contents of an unread container are skipped, as the warning about its key stands for
        // them. Entering comes last because it may move the frame that map refers to.
        if (inUse && isContainer(value))
            enter(value, path);
    }

    void visitElement(const Frame& sequence, size_t index) {
        // Elements are entered without a check of their own, so one that holds no reached key has
        // its keys reported singly, under paths such as list/0/name.
        if (const YAML::Node element = sequence.entries[index].second; isContainer(element))
            enter(element, sequence.path + '/' + std::to_string(index));
    }

    void warnOfRepeats(const Frame& map, const std::vector<size_t>& places, const std::string& path) {
        // A map written in braces may hold several of them on one line.
        bool shareLine = false;
        for (size_t i = 1; i < places.size(); ++i)
            shareLine |= map.entries[places[i]].first.Mark().line == map.entries[places[i - 1]].first.Mark().line;
        const auto placeOfKey = [&](const YAML::Node& key) {
            return lineOf(key) + (shareLine ? " (column " + std::to_string(key.Mark().column + 1) + ")" : "");
        };
        std::vector<std::string> lines;
        std::vector<std::string> linesInUse;
        for (const size_t place : places) {
            const auto& [key, value] = map.entries[place];
            lines.push_back(placeOfKey(key));
            if (isInUse(key, value))
                linesInUse.push_back(placeOfKey(key));
        }

        const bool twice = lines.size() == 2;
        std::string verdict;
        if (linesInUse.empty())
            verdict = twice ? "neither is read" : "none is read";
        else if (linesInUse.size() == 1)
            verdict = "only the one at line " + linesInUse.front() + " is used";
        else if (linesInUse.size() == lines.size())
            verdict = std::string(twice ? "both" : "all") + " are read";
        else
            verdict = "those at lines " + joined(linesInUse) + " are read";
        warn("config value '" + printable(path) + "' is " + givenAtLines(lines) + ": " + verdict);
    }

    void warn(const std::string& text) { m_warnings->push_back(m_prefix + text); }

    std::string m_prefix;
    IsReached m_isReached;
    std::unordered_map<int, bool> m_containersInUse;
    std::unordered_set<int> m_visited;
    std::vector<Frame> m_stack;
    std::vector<std::string>* m_warnings = nullptr;
};

} // namespace

std::string givenAtLines(const std::vector<std::string>& lines) {
    return "given " + (lines.size() == 2 ? "twice" : std::to_string(lines.size()) + " times") + ", at lines " +
           joined(lines);
}

// The number returned is the index in m_documents, which the other methods take as `document`.
size_t ConfigCoverage::addDocument(YAML::Node root, std::string file, std::vector<size_t> ignoredDocuments) {
    m_documents.push_back({std::move(root), std::move(file), std::move(ignoredDocuments)});
    return m_documents.size() - 1;
}

void ConfigCoverage::markReached(size_t document, const YAML::Mark& key) {
    // The document number fills the upper 32 bits and the position the lower: document 1, position
    // 40 becomes 4294967336. Without the number, equal positions in two documents would be one
    // key. A null mark names no place and is ignored.
    if (!key.is_null())
        m_reachedKeys.insert(uint64_t{document} << 32 | uint32_t(key.pos));
}

bool ConfigCoverage::isReached(size_t document, const YAML::Mark& key) const {
    return !key.is_null() && m_reachedKeys.contains(uint64_t{document} << 32 | uint32_t(key.pos));
}

std::vector<std::string> ConfigCoverage::warnings() const {
    std::vector<std::string> warnings;
    for (size_t number = 0; number < m_documents.size(); ++number) {
        const Document& document = m_documents[number];
        // Lines alone would not say which file they are in.
        const std::string prefix = m_documents.size() > 1 ? printable(document.file) + ": " : "";
        DocumentReport(document.root, prefix, [this, number](const YAML::Mark& key) {
            return isReached(number, key);
        }).writeTo(warnings);

        for (const size_t line : document.ignoredDocuments)
            warnings.push_back(prefix + "the document at line " + std::to_string(line) +
                               " is ignored: only the first document of a file is read");
    }
    return warnings;
}

void ConfigCoverage::addNote(size_t document, const YAML::Mark& place, std::string message) {
    // The text alone decides what is a repeat: a second note with the same message is dropped even
    // if it names another document or place. insert copies the message, so it can still be moved
    // below.
    if (m_noteMessages.insert(message).second)
        m_notes.push_back({document, place.pos, std::move(message)});
}

std::vector<std::string> ConfigCoverage::notes() const {
    std::vector<const Note*> ordered;
    for (const Note& note : m_notes)
        ordered.push_back(&note);
    // Orders by document, then by position. The stable sort keeps notes on the same place in the
    // order they were added.
    std::ranges::stable_sort(ordered, {}, [](const Note* note) { return std::pair(note->document, note->position); });

    std::vector<std::string> notes;
    for (const Note* note : ordered) {
        const Document& document = m_documents.at(note->document);
        notes.push_back((m_documents.size() > 1 ? printable(document.file) + ": " : "") + note->message);
    }
    return notes;
}

} // namespace tsvl::utils
