/*
 * Numbers objects from one atomic counter shared by all threads, starting at 1.
 */
#include "tsvl/hlim/CreationSerial.h"

#include <atomic>

namespace tsvl::hlim {

CreationSerial::CreationSerial() {
    static std::atomic<uint64_t> lastSerial = 0;
    m_serial = ++lastSerial;
}

} // namespace tsvl::hlim
