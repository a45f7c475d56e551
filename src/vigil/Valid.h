#pragma once

#include "tsvl/frontend/Bit.h"
#include "tsvl/frontend/CompoundWalk.h"

namespace vigil {

/// Data that mean something only in the cycles in which `valid` is 1.
template<class T>
struct Valid {
    tsvl::Bit valid;
    T data;

    TSVL_COMPOUND(valid, data)
};

} // namespace vigil
