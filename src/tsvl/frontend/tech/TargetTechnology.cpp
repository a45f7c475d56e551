/*
 * Registers two generic handlers held as members, since the table keeps bare pointers.
 */
#include "tsvl/frontend/tech/TargetTechnology.h"

namespace tsvl {

DefaultTargetTechnology::DefaultTargetTechnology() {
    m_techCaps.registerCap(MemoryCapabilities::NAME, &m_memoryCapabilities);
    m_techCaps.registerCap(FifoCapabilities::NAME, &m_fifoCapabilities);
}

} // namespace tsvl
