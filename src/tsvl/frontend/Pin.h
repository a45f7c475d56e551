#pragma once

#include "tsvl/frontend/BVec.h"
#include "tsvl/frontend/Bit.h"

#include <string>

/// The ports of a design's top level. A pin stays in the circuit when its handle ends.
namespace tsvl {

template<class Pin>
class PinHandle {
public:
    Pin& setName(std::string name);

    [[nodiscard]] hlim::Node_Pin* getNode() const;

protected:
    explicit PinHandle(hlim::Node_Pin* pinNode);

private:
    hlim::CountedNodeHandle<hlim::Node_Pin> m_pinNode;
};

class InputPin : public PinHandle<InputPin> {
public:
    InputPin();
    operator Bit() const;
};

class InputPins : public PinHandle<InputPins> {
public:
    explicit InputPins(BitWidth width);
    operator BVec() const;
};

/// Shows the value that the bit has now, and takes its name.
class OutputPin : public PinHandle<OutputPin> {
public:
    explicit OutputPin(const Bit& bit);
};

/// Shows the value that the vector has now, and takes its name.
class OutputPins : public PinHandle<OutputPins> {
public:
    explicit OutputPins(const BVec& vector);
};

} // namespace tsvl
