/*
 * Checks what the simulator reports when a circuit contains a combinational loop. The fixture
 * builds an AND and a NOT that feed each other and an XOR behind them, and compile expects the
 * error and returns the printed report. The tests compare that text and the drawings left in a
 * temporary working directory.
 */
#include "support/Errors.h"
#include "support/Files.h"
#include "tsvl/hlim/support/GraphBuilder.h"
#include "tsvl/simulation/ReferenceSimulator.h"

#include <gmock/gmock.h>

#include <iostream>

namespace tsvl::test {
namespace {

using namespace hlim;
using testing::HasSubstr;
using testing::Not;

class LoopReport : public testing::Test {
protected:
    LoopReport() {
        first.node->setName("first");
        second.node->setName("second");
        // Closes the loop: the AND was built on an undriven wire, which now gets the output of the
        // NOT.
        GraphBuilder::drive(wire, second);
        g.output(behind);
    }

    std::string compile() {
        testing::internal::CaptureStdout();
        EXPECT_ERROR(utils::DesignError, "readyNode != nullptr Hint: Cyclic dependency!",
                     sim::ReferenceSimulator().compileProgram(g.circuit));
        return testing::internal::GetCapturedStdout();
    }

    // Members are initialised in this order, and later ones use earlier ones: the nodes need the
    // builder, and "first" needs "wire".
    TempWorkingDir directory;
    GraphBuilder g;
    NodePort wire = g.undriven({ConnectionType::BITVEC, 2});
    NodePort first = g.logic(Node_Logic::AND, g.input(2), wire);
    NodePort second = g.logic(Node_Logic::NOT, first);
    NodePort behind = g.logic(Node_Logic::XOR, second, second);
};

TEST_F(LoopReport, ListsGroupsAndDrawsOnlyTheLoop) {
    // The report prints hexadecimal masks, and that setting must not stay on std::cout.
    const auto flags = std::cout.flags();
    const std::string report = compile();

    EXPECT_THAT(report, testing::StartsWith("nodesRemaining : 4\nfirst in group  - 2 -  and  0x2\n"));
    EXPECT_THAT(report, HasSubstr("\n    Input 1 not ready.\n        second  not  0x3\n"));
    EXPECT_THAT(report, HasSubstr("\n    Input 0 not ready.\n        first  and  0x2\n"));
    // The XOR waits for the loop but is no part of it, so it may appear in the "loop" and "all"
    // drawings but not in "loop_only".
    EXPECT_THAT(report, Not(HasSubstr("xor")));
    EXPECT_EQ(std::cout.flags(), flags);

    for (const NodePort& member : {wire, first, second})
        EXPECT_EQ(member.node->getGroup()->getName(), "loopGroup");
    EXPECT_EQ(behind.node->getGroup(), g.group);
    for (const std::string stem : {"loop", "loop_only", "all"}) {
        EXPECT_THAT(readFile(stem + ".svg"), HasSubstr("first"));
        EXPECT_EQ(readFile(stem + ".dot").find("xor") == std::string::npos, stem == "loop_only");
    }
}

TEST_F(LoopReport, SurvivesADrawingThatCannotBeWritten) {
    // A directory of that name makes writing the first drawing fail; the others must still follow.
    std::filesystem::create_directory("loop.dot");
    EXPECT_THAT(compile(), HasSubstr("Warning: "));
    EXPECT_TRUE(std::filesystem::exists("all.dot"));
}

} // namespace
} // namespace tsvl::test
