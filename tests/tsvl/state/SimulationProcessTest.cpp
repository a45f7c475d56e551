/*
 * Tests SimProcess with a coroutine that counts up once per resume, observing its progress and the
 * life of its frame through a shared counter.
 */
#include "tsvl/state/SimulationProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using tsvl::SimProcess;

namespace {

SimProcess countTo(int limit, std::shared_ptr<int> count, bool failAtEnd) {
    // Counts before it suspends. With a limit of 2, the first resume gives 1 and the second gives
    // 2 and ends the coroutine, so a third changes nothing.
    while (++*count < limit)
        co_await std::suspend_always();
    if (failAtEnd)
        throw std::runtime_error("failed");
}

} // namespace

TEST(SimProcess, RunsOnlyWhenResumedAndOwnsItsFrame) {
    const auto count = std::make_shared<int>(0);
    {
        SimProcess created = countTo(2, count, false);
        SimProcess process = std::move(created);
        EXPECT_EQ(*count, 0);
        for (const int expected : {1, 2, 2}) {
            process.resume();
            EXPECT_EQ(*count, expected);
        }
        // Its frame holds a reference to the counter although it never runs. The use count of 1
        // below shows that this frame was destroyed as well.
        const SimProcess neverResumed = countTo(9, count, false);
    }
    EXPECT_EQ(*count, 2);
    EXPECT_EQ(count.use_count(), 1);
}

TEST(SimProcess, AnExceptionReachesTheResumerAndEndsTheProcess) {
    const auto count = std::make_shared<int>(0);
    SimProcess process = countTo(1, count, true);
    EXPECT_THROW(process.resume(), std::runtime_error);
    process.resume();
    EXPECT_EQ(*count, 1);
}
