#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <utility>

namespace tsvl::hlim {

/// Gives nodes, clocks and groups a number that grows with each one created and never changes. Ordering by it, never
/// by address, is what makes a run repeatable.
class CreationSerial {
public:
    CreationSerial& operator=(const CreationSerial&) = delete;

    /// Never 0.
    [[nodiscard]] uint64_t getSerial() const { return m_serial; }

protected:
    CreationSerial();
    /// A copy is a new object, so it gets a serial of its own.
    CreationSerial(const CreationSerial&) : CreationSerial() {}
    ~CreationSerial() = default;

private:
    uint64_t m_serial;
};

/// 0 for null, which so sorts first.
[[nodiscard]] inline uint64_t serialOf(const CreationSerial* object) {
    return object ? object->getSerial() : 0;
}

struct BySerial {
    using is_transparent = void;
    bool operator()(const CreationSerial* a, const CreationSerial* b) const { return serialOf(a) < serialOf(b); }
};

/// A map from `Key*` in creation order. Its keys must outlive their entries.
template<class Key, class Value>
using SerialMap = std::map<Key*, Value, BySerial>;

/// A set of `T*` in creation order, with the iterator rules of std::set. It stores the serials, so a member that has
/// been destroyed does no harm until it is dereferenced.
template<class T>
class SerialSet {
    using Members = std::map<uint64_t, T*>;

public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T* const&;

        Iterator() = default;
        explicit Iterator(typename Members::const_iterator position) : m_position(position) {}

        reference operator*() const { return m_position->second; }
        Iterator& operator++() {
            ++m_position;
            return *this;
        }
        Iterator operator++(int) { return Iterator(m_position++); }
        bool operator==(const Iterator&) const = default;

    private:
        typename Members::const_iterator m_position;
    };
    using value_type = T*;
    using iterator = Iterator;
    using const_iterator = Iterator;

    SerialSet() = default;
    SerialSet(std::initializer_list<T*> members) : SerialSet(members.begin(), members.end()) {}
    template<class InputIterator>
    SerialSet(InputIterator first, InputIterator last) {
        for (; first != last; ++first)
            insert(*first);
    }

    std::pair<Iterator, bool> insert(T* member) {
        const auto [position, isNew] = m_members.try_emplace(serialOf(member), member);
        return {Iterator(position), isNew};
    }
    size_t erase(const T* member) { return m_members.erase(serialOf(member)); }
    void clear() { m_members.clear(); }

    [[nodiscard]] bool contains(const T* member) const { return m_members.contains(serialOf(member)); }
    [[nodiscard]] size_t size() const { return m_members.size(); }
    [[nodiscard]] bool empty() const { return m_members.empty(); }
    [[nodiscard]] Iterator begin() const { return Iterator(m_members.begin()); }
    [[nodiscard]] Iterator end() const { return Iterator(m_members.end()); }
    bool operator==(const SerialSet&) const = default;

private:
    Members m_members;
};

} // namespace tsvl::hlim
