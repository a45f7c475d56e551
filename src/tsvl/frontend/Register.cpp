/*
 * Builds a signal that starts from the output of a register and feeds its final value back into
 * the data input. Construction closes this loop, after which a reset value and a name can be
 * added.
 */
#include "tsvl/frontend/Register.h"

#include "tsvl/frontend/Clock.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"

namespace tsvl {

using hlim::Node_Register;

template<class SignalType>
void Register<SignalType>::closeLoop() {
    hlim::Clock* clock = ClockScope::getClk().getClk();
    m_regNode = DesignScope::createNode<Node_Register>();
    m_regNode->setClock(clock);
    // The final value is connected, not the current one, so the register sees assignments made
    // later.
    m_regNode->connectInput(Node_Register::DATA, this->outPort());
    m_delayedSignal.assign(SignalReadPort(m_regNode));
    this->assign(m_delayedSignal.readPort());
}

template<class SignalType>
void Register<SignalType>::setReset(const SignalType& value) {
    const hlim::ConnectionType type = m_delayedSignal.connType();
    // The delayed signal supplies the target type, so a reset value wider than the register is a
    // design error.
    const SignalReadPort fitted = value.readPort().expand(BitWidth(type.width), type.interpretation);
    if (m_resetSignal)
        m_resetSignal->assign(fitted);
    else
        m_resetSignal.emplace(fitted);
    m_regNode->connectInput(Node_Register::RESET_VALUE, m_resetSignal->readPort());
}

template<class SignalType>
void Register<SignalType>::setName(std::string name) {
    if (m_resetSignal)
        m_resetSignal->setName(name + "reset");
    m_delayedSignal.setName(name + "delayed_1");
    SignalType::setName(std::move(name));
}

template class Register<Bit>;
template class Register<BVec>;

} // namespace tsvl
