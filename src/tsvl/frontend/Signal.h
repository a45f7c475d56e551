#pragma once

#include "tsvl/frontend/BitWidth.h"
#include "tsvl/hlim/ConnectionType.h"
#include "tsvl/hlim/CountedNodeHandle.h"
#include "tsvl/hlim/NodePort.h"

#include <string>
#include <string_view>

namespace tsvl {

namespace hlim {
class SignalGroup;
struct SignalAttributes;
} // namespace hlim

class ConditionalScope;

/// How a value is widened when it meets a wider operand or target.
enum class Expansion { none, zero, one, sign };

/// A value as it was read: the output that carries it, and how it may be widened.
struct SignalReadPort : hlim::NodePort {
    SignalReadPort() = default;
    explicit SignalReadPort(hlim::NodePort output, Expansion policy = Expansion::none)
        : NodePort(output), expansionPolicy(policy) {}
    /// Output 0 of `driver`.
    explicit SignalReadPort(hlim::BaseNode* driver, Expansion policy = Expansion::none)
        : NodePort{driver, 0}, expansionPolicy(policy) {}

    /// The same value at exactly this width and interpretation. Narrowing, and widening without a policy, are design
    /// errors.
    [[nodiscard]] SignalReadPort expand(BitWidth newWidth, hlim::ConnectionType::Interpretation interpretation) const;

    Expansion expansionPolicy = Expansion::none;
};

/// What bits and vectors share. A signal holds no value but stands for a signal node: reading hands out that node's
/// current driver, assigning gives it a new one. A signal that has no driver yet reads as its own final value, which
/// is how feedback is written.
class ElementarySignal {
public:
    ElementarySignal(const ElementarySignal&) = delete;
    ElementarySignal& operator=(const ElementarySignal&) = delete;
    virtual ~ElementarySignal();

    /// False for a vector that has neither a width nor a value yet.
    [[nodiscard]] bool valid() const;
    [[nodiscard]] size_t width() const { return connType().width; }
    [[nodiscard]] virtual hlim::ConnectionType connType() const = 0;

    /// The current value; later assignments do not change it.
    [[nodiscard]] virtual SignalReadPort readPort() const = 0;
    /// The final value, which follows every later assignment.
    [[nodiscard]] virtual SignalReadPort outPort() const = 0;

    /// Inside a conditional scope that is newer than the signal, the old value stays while the condition is false.
    virtual void assign(SignalReadPort value, bool ignoreConditions = false) = 0;

    /// The name of the current value, if it has one.
    [[nodiscard]] std::string_view getName() const;
    /// Names the current value; the next assignment starts without a name again.
    virtual void setName(std::string name);

    /// Attaches synthesis attributes to the current value.
    void setAttrib(hlim::SignalAttributes attributes);
    void moveToSignalGroup(hlim::SignalGroup* group);

    /// The id of the conditional scope in which the signal was made, or 0.
    [[nodiscard]] uint64_t getInitialId() const { return m_initialScopeId; }

protected:
    ElementarySignal();
    /// A view that shares the node of another signal.
    ElementarySignal(hlim::Node_Signal* node, uint64_t initialScopeId);

    void createNode(hlim::ConnectionType type);
    /// A design error if there is none.
    [[nodiscard]] hlim::Node_Signal* getNode() const;
    /// The value of the whole node, even for a view.
    [[nodiscard]] hlim::NodePort currentDriver() const;

    /// The scope that an assignment made now depends on, or null.
    [[nodiscard]] const ConditionalScope* governingScope(bool ignoreConditions) const;
    /// The multiplexer of a conditional assignment.
    [[nodiscard]] static hlim::NodePort selectByCondition(const ConditionalScope& scope, hlim::NodePort oldValue,
                                                          hlim::NodePort newValue);

    /// Takes the value of `other`, which from then on reads the final value of this signal.
    void takeOver(ElementarySignal& other);
    void assignDefault(hlim::NodePort defaultValue);

private:
    hlim::CountedNodeHandle<hlim::Node_Signal> m_node;
    uint64_t m_initialScopeId;
};

/// The operands of a binary operator, brought to one width and interpretation.
struct NormalizedWidthOperands {
    NormalizedWidthOperands(const ElementarySignal& l, const ElementarySignal& r);

    SignalReadPort lhs;
    SignalReadPort rhs;
};

/// Simulation goes on seeing the value of `signal`; the exported hardware gets `exportValue` instead.
void exportOverride(ElementarySignal& signal, const ElementarySignal& exportValue);

} // namespace tsvl
