#pragma once

#include "tsvl/config/ConfigKeys.h"
#include "tsvl/config/PropertyTree.h"
#include "tsvl/utils/Enumeration.h"
#include "tsvl/utils/Trace.h"

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tsvl::utils {

/// One place in the settings: the YAML nodes found there, in documents that lie over each other, and the property
/// trees that record every value read from it. A value type that is cheap to copy; the documents never change.
///
/// A setting of the wrong kind throws a runtime error that names its key, its line and its value. The trees taken
/// from one root share a note of the keys that their look-ups have reached, from which `warnings` tells what
/// nothing has read. They also share what their texts may not refer to, and the trace: a root is one reading of the
/// settings, and another root knows nothing of it.
class YamlConfigTree {
public:
    struct Entry;
    template<class Item>
    class Iterator;

    /// A root in which nothing is found, so that every read takes its default.
    YamlConfigTree();
    explicit YamlConfigTree(const YAML::Node& node, std::vector<PropertyTree> usedValues = {});
    YamlConfigTree(const YamlConfigTree&) = default;
    YamlConfigTree& operator=(const YamlConfigTree&) = default;

    /// A tree of one document given as YAML text.
    [[nodiscard]] static YamlConfigTree fromText(const std::string& yaml);

    /// Lays a document over the earlier ones. All but the first must be maps.
    void addFile(const std::string& path);

    /// From now on, every value read here or below, a default too, is written to its place in `record`.
    void addUsedValuesNode(const PropertyTree& record);

    /// The newest value under exactly this key that is not a map; failing that, all maps that `key` reaches, oldest
    /// first. For maps `key` may be a path with "/", and a "*" in a document's key stands for any text without "/".
    [[nodiscard]] YamlConfigTree operator[](std::string_view key) const;

    /// An element of a sequence. One past the end is not defined, and reading it fails even with a default.
    [[nodiscard]] YamlConfigTree operator[](size_t index) const;

    [[nodiscard]] bool isDefined() const;
    [[nodiscard]] bool isMap() const;
    [[nodiscard]] bool isScalar() const;
    [[nodiscard]] bool isNull() const;
    [[nodiscard]] bool isSequence() const;

    [[nodiscard]] size_t arraySize() const;
    [[nodiscard]] Iterator<YamlConfigTree> arrayBegin() const;
    [[nodiscard]] std::default_sentinel_t arrayEnd() const { return {}; }

    /// The entries of a map in document order; none if it is missing or empty. They record into this tree's own
    /// records. Maps merged from several places cannot be iterated.
    [[nodiscard]] std::vector<Entry> mapEntries() const;
    [[nodiscard]] Iterator<Entry> mapBegin() const;
    [[nodiscard]] std::default_sentinel_t mapEnd() const { return {}; }
    /// As `mapEntries`, but an entry counts as read only once `markRead` is called on its value: for settings of
    /// which a later look-up picks some.
    [[nodiscard]] std::vector<Entry> pendingMapEntries() const;
    /// Counts the keys that lead here as read.
    void markRead() const;

    /// A mandatory read. T is `bool`, an unsigned integer, a BitCount, a NamedEnum or `std::string`.
    template<class T>
    [[nodiscard]] T as() const {
        return use(convert<T>());
    }

    /// A read that takes `fallback` unless exactly one node was found.
    template<class T>
    [[nodiscard]] T as(const T& fallback) const {
        return use(holdsOneNode() ? convert<T>() : fallback);
    }

    [[nodiscard]] std::string as(const char* fallback) const { return as<std::string>(fallback); }

    /// The elements of a sequence, each read as T. The record holds the whole list.
    template<class T>
    [[nodiscard]] std::vector<T> asList() const {
        if (!isSequence())
            reject("a list");
        std::vector<T> values;
        for (size_t index = 0; index < arraySize(); ++index)
            values.push_back((*this)[index].as<T>());
        // Each element has written itself over the one before.
        for (PropertyTree record : usedValues()) {
            PropertyTree list = PropertyTree::emptySequence();
            for (const T& value : values) {
                PropertyTree element;
                element = value;
                list.push_back(element);
            }
            record = list;
        }
        return values;
    }

    /// For a value that is read here but that the program replaces by `used`: records `used` in its place, and warns
    /// of the value found here, naming `used` and `reason`. Where nothing was found, only the record changes.
    template<class T>
    void replaceBy(const T& used, std::string_view reason) const {
        PropertyTree text;
        text = use(used);
        warnOfUnused("is read, but " + text.as<std::string>() + " is used instead: " + std::string(reason));
    }

    /// Warns that the value found here has no effect, and why. Nothing happens where nothing was found.
    void warnNoEffect(std::string_view reason) const;

    /// The keys that led here, joined by "/", for messages.
    [[nodiscard]] const std::string& path() const;
    /// "config value 'a/b' (line 3)", for messages.
    [[nodiscard]] std::string where() const;
    /// `where` if the configuration gives the setting, else nothing: for a value that may be the program's own.
    [[nodiscard]] std::string whereGiven() const;
    /// The same with the line of the key, for a name that the key gives, as a clock's: "config value 'clocks/clk'
    /// (line 2)".
    [[nodiscard]] std::string whereKeyGiven() const;
    /// "config value 'a/b' (line 3): " if the configuration gives the setting, else nothing: to begin a message on a
    /// value that may be the program's own.
    [[nodiscard]] std::string placePrefix() const;
    /// " (line 3)", the line of the key where the value stands in a file, else nothing: for messages that name the
    /// setting in their own words, as when its path would repeat a long name.
    [[nodiscard]] std::string lineNote() const;

    /// Throws the error for a setting that is not what it has to be, for instance `reject("at most 64")`.
    [[noreturn]] void reject(std::string_view expected) const;

    /// Replaces each "$(NAME)" by that environment variable, which must be set. Every text that a tree reads is
    /// replaced so too, and also refused where its root refuses the variable.
    [[nodiscard]] static std::string replaceEnvVars(std::string_view text);
    /// From now on "$(NAME)" is an error that gives `reason` in the texts of all trees that share this one's root,
    /// whatever the environment holds.
    void refuseEnvVar(const std::string& name, std::string reason);

    /// Where the notes on how the settings were read go, for all trees that share this one's root; null, as at the
    /// start, drops them. The stream must outlive every later line.
    void setTraceStream(std::ostream* stream);
    /// One line of those notes.
    [[nodiscard]] TraceLine trace() const;

    /// What the files hold that nothing has read so far, or that is not read as it is written: keys that no look-up
    /// has reached, merge keys, keys given more than once in a map and documents after the first of a file. One
    /// message each, in the order of the files' lines, with the key's path and line. Then the values that were read
    /// but not used, as `replaceBy` and `warnNoEffect` have told them.
    [[nodiscard]] std::vector<std::string> warnings() const;

    /// Its reader is done here: nothing reads the keys that lead here, or anything below them, any more. What is
    /// unread there can then be told before the whole configuration has been read. A map that it takes from a pattern
    /// is shared with the readers of the other keys that the pattern matches, and settles once they are done too.
    void settle() const;
    /// No key of this map will be looked up any more, though what lies under them may still be read.
    void settleKeys() const;
    /// What the readers of this map, and of the maps below it, look up there, told before they read; see ConfigKeys.
    /// From now on they look up nothing else, as `limitLookUpsTo` sees to.
    void declareKeys(const ConfigKeys& keys);
    /// From now on a look-up of a key that `keys` does not tell, here or below, is a fault of the reader, and throws
    /// an internal error: the keys that a reader tells are those that it reads. Unlike `declareKeys` it tells the
    /// report of unread keys nothing, for a tree whose keys that report has from above, as an instance setting's.
    void limitLookUpsTo(const ConfigKeys& keys);
    /// This value is passed over for `used`, as a setting of a pattern is for that of an earlier one: if nothing reads
    /// it, it is named as overridden, with the line of `used`.
    void markOverriddenBy(const YamlConfigTree& used) const;
    /// The warnings of what is settled, the first time only: a run reports them once, at its end or where it stops.
    /// Once the root is settled, these are all of `warnings`.
    [[nodiscard]] std::vector<std::string> takeWarnings() const;

private:
    struct Found;
    struct Place;
    struct Context;

    explicit YamlConfigTree(Place place);

    [[nodiscard]] std::vector<Entry> entries(bool markRead) const;
    /// Counts the value as read, and keeps the warning "config value 'a/b' (line 3) " + `verdict`.
    void warnOfUnused(const std::string& verdict) const;
    [[noreturn]] void refuseMergedMaps() const;
    [[nodiscard]] YAML::Node firstNode() const;

    [[nodiscard]] bool holdsOneNode() const;
    [[nodiscard]] const YAML::Node& scalarNode(std::string_view expected) const;
    [[nodiscard]] bool toBool() const;
    [[nodiscard]] uint64_t toUnsigned(uint64_t max) const;
    [[nodiscard]] std::string toText() const;
    [[nodiscard]] const std::vector<PropertyTree>& usedValues() const;
    /// `replaceEnvVars` with the refusals of the root, and this setting's place in its errors.
    [[nodiscard]] std::string substituteEnvVars(std::string_view text) const;

    template<class T>
    [[nodiscard]] T convert() const {
        if constexpr (std::same_as<T, bool>) {
            return toBool();
        } else if constexpr (std::unsigned_integral<T>) {
            return T(toUnsigned(std::numeric_limits<T>::max()));
        } else if constexpr (BitCount<T>) {
            return T{convert<uint64_t>()};
        } else if constexpr (NamedEnum<T>) {
            T value{};
            decodeEnum(scalarNode("a name"), value, where());
            return value;
        } else {
            static_assert(std::same_as<T, std::string>, "numeric settings are unsigned: write as<size_t>(1)");
            return toText();
        }
    }

    template<class T>
    [[nodiscard]] T use(T value) const {
        if constexpr (std::same_as<T, std::string>)
            value = substituteEnvVars(value);
        for (PropertyTree record : usedValues())
            record = value;
        return value;
    }

    /// Never changed once shared: assigning to a YAML::Node or a PropertyTree would write through the handle.
    std::shared_ptr<const Place> m_place;
};

/// "config value 'a' (line 1) and config value 'b' (line 2): " of those places that are not empty, or nothing: to
/// begin a message on values that the configuration may give.
[[nodiscard]] std::string placesPrefix(std::initializer_list<std::string_view> places);

struct YamlConfigTree::Entry {
    std::string key;
    YamlConfigTree value;
};

template<class Item>
class YamlConfigTree::Iterator {
public:
    explicit Iterator(std::vector<Item> items) : m_items(std::move(items)) {}

    const Item& operator*() const { return m_items[m_position]; }
    const Item* operator->() const { return &**this; }
    bool operator==(std::default_sentinel_t) const { return m_position == m_items.size(); }

    Iterator& operator++() {
        ++m_position;
        return *this;
    }

private:
    std::vector<Item> m_items;
    size_t m_position = 0;
};

} // namespace tsvl::utils
