#pragma once

#include "tsvl/frontend/BVec.h"
#include "tsvl/frontend/Bit.h"

namespace tsvl::scl {

/// A payload with its handshake: the producer drives the payload and `valid`, the consumer drives `ready`.
template<class Payload>
struct StreamSource : Payload {
    explicit StreamSource(BitWidth width) : Payload(width) {}

    using Payload::operator=;

    Bit valid;
    Bit ready;
};

} // namespace tsvl::scl
