#pragma once

#include "tsvl/hlim/Node.h"

namespace tsvl::hlim {

/// The base of node class T, which offers one line of a clock to the logic as a single bit.
template<class T>
class ClockLineNode : public Node<T> {
public:
    void setClock(Clock* clock) { this->attachClock(clock, 0); }

    [[nodiscard]] std::string getInputName(size_t) const override { return {}; }
    [[nodiscard]] std::unique_ptr<BaseNode> cloneUnconnected() const override { return this->makeClone(); }

protected:
    ClockLineNode() : Node<T>(0, 1) {
        this->setOutputConnectionType(0, {ConnectionType::BOOL, 1});
        this->setOutputType(0, NodeIO::LATCHED);
        this->resizeClocks(1);
    }
};

} // namespace tsvl::hlim
