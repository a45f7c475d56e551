#include "tsvl/frontend/ConditionalScope.h"

#include "tsvl/frontend/Bit.h"
#include "tsvl/frontend/NodeBuilders.h"
#include "tsvl/utils/Exceptions.h"

namespace tsvl {

using hlim::Node_Logic;

namespace {

thread_local uint64_t nextId = 1;
/// True wherever a branch of the chain that ended last is taken.
thread_local hlim::NodePort lastCondition;

hlim::NodePort nameAfter(hlim::NodePort value, const std::string& prefix, hlim::NodePort origin) {
    const hlim::NodePort signal = makeSignalNode(value);
    if (!origin.node->getName().empty())
        signal.node->setName(prefix + origin.node->getName());
    return signal;
}

} // namespace

ConditionalScope::ConditionalScope(const Bit& condition) : m_id(nextId++), m_isElseScope(false) {
    setCondition(condition.readPort());
}

ConditionalScope::ConditionalScope() : m_id(nextId++), m_isElseScope(true) {
    TSVL_DESIGN_CHECK(lastCondition.node != nullptr, "An ELSE needs an IF before it.");
    setCondition(nameAfter(makeLogicNode(Node_Logic::NOT, lastCondition), "not_", lastCondition));
}

ConditionalScope::~ConditionalScope() {
    if (m_isElseScope) {
        // An IF that ended inside this scope continues the chain, which so far was the opposite of this condition.
        const hlim::NodePort earlierBranches = makeLogicNode(Node_Logic::NOT, m_condition);
        lastCondition = makeLogicNode(Node_Logic::OR, lastCondition, earlierBranches);
    } else {
        lastCondition = m_condition;
    }
}

void ConditionalScope::forgetLastCondition() {
    lastCondition = {};
}

void ConditionalScope::setCondition(hlim::NodePort condition) {
    m_condition = condition;
    m_fullCondition = condition;
    if (m_parentScope) {
        const hlim::NodePort both = makeLogicNode(Node_Logic::AND, condition, m_parentScope->m_fullCondition);
        m_fullCondition = nameAfter(both, "nested_condition_", condition);
    }
}

} // namespace tsvl
