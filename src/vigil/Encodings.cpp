/*
 * Turns an opcode or result code into a named hardware constant.
 */
#include "vigil/Encodings.h"

#include "tsvl/frontend/Constant.h"
#include "tsvl/frontend/Literals.h"

namespace vigil {

tsvl::BVec Encoding::constant() const {
    return tsvl::constBVec(tsvl::parseBVec(literal), name);
}

} // namespace vigil
