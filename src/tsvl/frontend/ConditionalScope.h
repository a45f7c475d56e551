#pragma once

#include "tsvl/frontend/ScopeStack.h"
#include "tsvl/hlim/NodePort.h"

#include <cstdint>
#include <optional>

namespace tsvl {

class Bit;

/// Makes the design code inside it conditional: assignments to older signals become multiplexers, and new registers
/// and memory ports take the condition as their enable. Designs use it through IF and ELSE.
class ConditionalScope : public ScopeStack<ConditionalScope> {
public:
    explicit ConditionalScope(const Bit& condition);
    /// The branch that is taken when no branch of the chain that ended last is.
    ConditionalScope();
    ~ConditionalScope();

    /// Ids start at 1 and grow in the order of entry.
    [[nodiscard]] uint64_t getId() const { return m_id; }
    [[nodiscard]] hlim::NodePort getCondition() const { return m_condition; }
    /// The AND of this scope's condition and those of all enclosing scopes.
    [[nodiscard]] hlim::NodePort getFullCondition() const { return m_fullCondition; }

    /// For whoever deletes nodes: the last condition holds no reference on its node.
    static void forgetLastCondition();

private:
    void setCondition(hlim::NodePort condition);

    uint64_t m_id;
    hlim::NodePort m_condition;
    hlim::NodePort m_fullCondition;
    bool m_isElseScope;
};

namespace internal {

/// Runs a C++ `if` statement twice, so that both of its branches are built, each in its conditional scope.
class Branches {
public:
    bool next() {
        m_scope.reset();
        return ++m_pass <= 2;
    }
    [[nodiscard]] bool isFirstPass() const { return m_pass == 1; }

    bool enterIf(const Bit& condition) {
        m_scope.emplace(condition);
        return true;
    }
    void enterElse() { m_scope.emplace(); }

private:
    std::optional<ConditionalScope> m_scope;
    int m_pass = 0;
};

} // namespace internal
} // namespace tsvl

/// `IF (a) x = 1; ELSE IF (b) x = 2; ELSE x = 3;` is one statement, and an ELSE pairs with its IF as in plain C++.
/// It is a loop underneath, so `break` and `continue` in a branch do not reach an enclosing one.
#define IF(...)                                                                                                        \
    for (::tsvl::internal::Branches tsvlBranches; tsvlBranches.next();)                                                \
        if (tsvlBranches.isFirstPass() && tsvlBranches.enterIf(__VA_ARGS__))

// clang-format off
#define ELSE else if (tsvlBranches.enterElse(); false) {} else
// clang-format on
