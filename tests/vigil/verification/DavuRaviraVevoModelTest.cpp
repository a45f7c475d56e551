/*
 * Checks the model by itself, without a circuit: which code a sequence number gets, which numbers
 * are remembered, and at which commands it throws.
 */
#include "vigil/verification/DavuRaviraVevoModel.h"

#include "support/Errors.h"
#include "tsvl/utils/Exceptions.h"
#include "vigil/Encodings.h"

#include <gtest/gtest.h>

namespace tsvl::test {
namespace {

using namespace vigil;

TEST(DavuRaviraVevoModel, JudgesANumberByItsDistanceToTheHighest) {
    struct Case {
        uint64_t virtualWindow;
        uint64_t highest;
        std::vector<std::pair<uint64_t, uint64_t>> numbersAndCodes;
    };
    // A new number gets 7, a remembered one 2, and one above the highest 1. From the virtual
    // window's size downwards the code is 0; within that window but 3968 or more below the highest
    // it is 5. In the first row, after 10001, 6034 lies 3967 below and gets 7, while 6033 lies
    // 3968 below and gets 0.
    const Case cases[] = {
        {3968, 10000, {{10000, 2}, {9999, 7}, {9999, 2}, {10001, 1}, {6034, 7}, {6033, 0}, {9999, 2}}},
        {100, 1000, {{900, 0}, {901, 7}, {901, 2}}},
        {5000, 10000, {{6033, 7}, {6032, 5}, {6032, 5}, {5001, 5}, {5000, 0}}},
        {0, 10, {{10, 0}, {11, 1}}},
        {3968, 0, {{UINT64_MAX, 1}, {0, 0}, {UINT64_MAX, 2}}},
    };
    for (const Case& c : cases) {
        DavuRaviraVevoModel model(3968, 3968);
        EXPECT_FALSE(model.execute({.opcode = OpSetWindowSize.value(), .windowSize = c.virtualWindow}).hasResult);
        EXPECT_FALSE(model.execute({OpSetSeqNr.value(), 3, c.highest}).hasResult);
        EXPECT_EQ(model.execute({OpUpdate.value(), 3, UINT64_MAX}).code, 3) << "an inactive connection marks nothing";
        EXPECT_FALSE(model.execute({OpActivate.value(), 3}).hasResult);
        // Deactivating another connection must leave connection 3 active.
        EXPECT_FALSE(model.execute({OpDeactivate.value(), 4}).hasResult);
        for (const auto& [number, code] : c.numbersAndCodes)
            EXPECT_EQ(model.execute({OpUpdate.value(), 3, number}).code, code) << number << " after " << c.highest;
    }
}

TEST(DavuRaviraVevoModel, ForgetsWhatLiesBelowBothWindows) {
    DavuRaviraVevoModel::SaState state{.active = true, .seen = {5, 89, 90, 95}};
    // The new highest is 100, and 90, exactly ten below it, is still kept.
    DavuRaviraVevoModel(10, 10).update(state, 100);
    EXPECT_EQ(state.seen, (std::set<uint64_t>{90, 95, 100}));
}

TEST(DavuRaviraVevoModel, RefusesCommandsWithoutADefinedOutcome) {
    DavuRaviraVevoModel model(10, 10);
    EXPECT_ERROR(utils::InternalError, "unknown opcode", model.execute({.opcode = 4}));
    // Activated without ever getting a sequence number.
    model.execute({OpActivate.value()});
    EXPECT_ERROR(utils::InternalError, "sa not initialized", model.execute({OpUpdate.value()}));
}

} // namespace
} // namespace tsvl::test
