#pragma once

#include "tsvl/frontend/BVec.h"
#include "tsvl/frontend/Bit.h"

#include <concepts>
#include <optional>
#include <string>

namespace tsvl {

/// A Bit or BVec that is a register on the current clock: it starts each cycle with the value it ended the last one
/// with, so `counter += 1` counts.
template<class SignalType>
class Register : public SignalType {
public:
    Register() requires std::same_as<SignalType, Bit> { closeLoop(); }
    template<std::same_as<BVec> = SignalType>
    explicit Register(BitWidth width) : SignalType(width) {
        closeLoop();
    }
    Register(const Register&) = delete;

    using SignalType::operator=;
    Register& operator=(const Register& other) {
        SignalType::operator=(other);
        return *this;
    }

    /// A narrower value is widened by its expansion policy.
    void setReset(const SignalType& value);
    void setName(std::string name) override;

private:
    void closeLoop();

    hlim::Node_Register* m_regNode = nullptr;
    SignalType m_delayedSignal;
    std::optional<SignalType> m_resetSignal;
};

extern template class Register<Bit>;
extern template class Register<BVec>;

} // namespace tsvl
