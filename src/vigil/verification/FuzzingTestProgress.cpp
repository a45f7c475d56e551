/*
 * Prints the share of simulated time that has passed, once every 64 ticks.
 */
#include "vigil/verification/FuzzingTestProgress.h"

#include <ostream>

namespace vigil {

void FuzzingTestProgress::onNewTick(const tsvl::utils::Rational& time) {
    if (m_numTicks == 0)
        m_stream << "Running extensive test:" << std::endl;
    // The trailing blanks wipe what a longer number left behind.
    if (m_numTicks++ % 64 == 0)
        m_stream << "\r    Progress: " << tsvl::utils::ratioAsFloat(time, m_totalTime, 100) << " %        "
                 << std::flush;
}

} // namespace vigil
