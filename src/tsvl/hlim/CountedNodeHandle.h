#pragma once

#include "tsvl/hlim/Node.h"

#include <utility>

namespace tsvl::hlim {

/// A pointer to a node that keeps the passes from deleting it. It must be gone before the circuit is.
template<class T>
class CountedNodeHandle {
public:
    CountedNodeHandle() = default;
    CountedNodeHandle(T* node) : m_node(node) {
        if (m_node)
            m_node->addReference();
    }
    CountedNodeHandle(const CountedNodeHandle& other) : CountedNodeHandle(other.get()) {}
    CountedNodeHandle(CountedNodeHandle&& other) noexcept : m_node(std::exchange(other.m_node, nullptr)) {}
    ~CountedNodeHandle() {
        if (m_node)
            m_node->releaseReference();
    }

    CountedNodeHandle& operator=(CountedNodeHandle other) noexcept {
        std::swap(m_node, other.m_node);
        return *this;
    }
    void reset() { *this = CountedNodeHandle(); }

    [[nodiscard]] T* get() const { return static_cast<T*>(m_node); }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

private:
    // Held as the base, so that a class can have a handle as a member with T only declared.
    BaseNode* m_node = nullptr;
};

/// A NodePort that holds a counted reference on its node.
struct CountedNodePort {
    CountedNodeHandle<BaseNode> node;
    size_t port = NodePort::NO_PORT;

    CountedNodePort() = default;
    CountedNodePort(NodePort source) : node(source.node), port(source.port) {}

    [[nodiscard]] NodePort get() const { return {node.get(), port}; }
    operator NodePort() const { return get(); }

    bool operator==(const CountedNodePort& other) const { return get() == other.get(); }
    bool operator==(const NodePort& other) const { return get() == other; }
    std::strong_ordering operator<=>(const CountedNodePort& other) const { return get() <=> other.get(); }
};

} // namespace tsvl::hlim
