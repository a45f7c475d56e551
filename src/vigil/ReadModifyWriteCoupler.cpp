/*
 * Builds forwarding logic for a memory whose reads take a fixed number of cycles, so that a read
 * does not miss a write made while it was under way.
 */
#include "vigil/ReadModifyWriteCoupler.h"

#include "tsvl/frontend/Area.h"
#include "tsvl/frontend/Clock.h"
#include "tsvl/frontend/ConditionalScope.h"
#include "tsvl/frontend/Constant.h"
#include "tsvl/frontend/Operators.h"
#include "tsvl/utils/Exceptions.h"

namespace vigil {

using namespace tsvl;

BVec coupleReadModifyWrite(const CoupledMemoryPort& read, const CoupledMemoryPort& write) {
    TSVL_DESIGN_CHECK(read.readData, "read port needs read data");
    TSVL_DESIGN_CHECK(write.writeEnable && write.writeData, "write port needs write enable and write data");
    TSVL_DESIGN_CHECK(read.readData->size() == write.writeData->size(), "read and write port width mismatch");
    TSVL_DESIGN_CHECK(read.readLatency,
                      "dynamic latency read port is not supported for read write conflict resolution");

    const Area area("ReadModifyWriteCoupler", /*instantEnter=*/true);
    BVec readAddress = read.address;
    BVec overrideData = undefinedBVec(read.readData->getWidth());
    Bit overridden = '0';
    // Each pass adds one register stage that compares the current write with the address of the
    // read at that age. Later stages overwrite earlier ones, so the newest word wins: with a
    // latency of 2, a write one cycle after the address replaces one made along with it. With a
    // latency of 0 nothing is built and the read data pass unchanged.
    for (size_t cycle = 0; cycle < *read.readLatency; ++cycle) {
        const Area stage("Stage", /*instantEnter=*/true);
        IF (*write.writeEnable & (write.address == readAddress)) {
            overrideData = *write.writeData;
            overridden = '1';
        }
        readAddress = reg(readAddress);
        readAddress.setName("readAddress");
        overrideData = reg(overrideData);
        overrideData.setName("overrideData");
        // The reset keeps the undefined initial `overrideData` from being selected.
        overridden = reg(overridden, '0');
        overridden.setName("override");
    }

    BVec data = *read.readData;
    IF (overridden)
        data = overrideData;
    return data;
}

} // namespace vigil
