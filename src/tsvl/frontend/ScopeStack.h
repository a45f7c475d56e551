#pragma once

namespace tsvl {

/// Base of the scope classes: an object is the innermost scope of its kind on this thread from its construction until
/// another one is made or it ends. Scopes of one kind must end in the reverse order of their start.
template<class Scope>
class ScopeStack {
public:
    ScopeStack(const ScopeStack&) = delete;
    ScopeStack& operator=(const ScopeStack&) = delete;

    /// The innermost scope, or null.
    [[nodiscard]] static Scope* get() { return m_currentScope; }

protected:
    ScopeStack() : m_parentScope(m_currentScope) { m_currentScope = static_cast<Scope*>(this); }
    ~ScopeStack() { m_currentScope = m_parentScope; }

    Scope* const m_parentScope;
    static inline thread_local Scope* m_currentScope = nullptr;
};

} // namespace tsvl
