#pragma once

#include "tsvl/hlim/Circuit.h"
#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/coreNodes/Node_Logic.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/coreNodes/Node_Signal.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"

#include <ranges>
#include <string>
#include <vector>

namespace tsvl::test {

/// Draws a graph of named one-bit nodes by hand, for tests of its shape. No type rules apply, so loops are easy.
/// A circuit that is to compute something comes from GraphBuilder.
struct SmallGraph {
    hlim::Circuit circuit;
    hlim::Clock* clock = circuit.createClock<hlim::RootClock>("clk", hlim::ClockRational(100));
    /// Where new nodes go.
    hlim::NodeGroup* group = circuit.getRootNodeGroup();

    /// Connects the first inputs of a new node to output 0 of `drivers`, where they are not null.
    template<class T, class... Arguments>
    T* add(std::string name, const std::vector<hlim::BaseNode*>& drivers, Arguments... arguments) {
        T* node = circuit.createNode<T>(arguments...);
        node->moveToGroup(group);
        node->setName(std::move(name));
        if (node->getNumOutputPorts() > 0)
            node->setOutputConnectionType(0, {hlim::ConnectionType::BOOL, 1});
        for (size_t i = 0; i < drivers.size(); ++i)
            connect(drivers[i], node, i);
        return node;
    }

    static void connect(hlim::BaseNode* driver, hlim::BaseNode* consumer, size_t input = 0) {
        consumer->connectInput(input, driver ? hlim::NodePort{driver, 0} : hlim::NodePort{});
    }

    auto* input(std::string name) { return add<hlim::Node_Pin>(std::move(name), {}, true); }
    auto* output(std::string name, hlim::BaseNode* driver) {
        return add<hlim::Node_Pin>(std::move(name), {driver}, false);
    }
    auto* signal(std::string name, hlim::BaseNode* driver = nullptr) {
        return add<hlim::Node_Signal>(std::move(name), {driver});
    }

    auto* gate(std::string name, hlim::BaseNode* a = nullptr, hlim::BaseNode* b = nullptr) {
        return add<hlim::Node_Logic>(std::move(name), {a, b}, hlim::Node_Logic::AND);
    }

    auto* reg(std::string name, hlim::BaseNode* data = nullptr, hlim::Clock* otherClock = nullptr) {
        auto* node = add<hlim::Node_Register>(std::move(name), {data});
        node->setClock(otherClock ? otherClock : clock);
        return node;
    }

    /// A port on a new memory of two bits.
    auto* memoryPort(std::string name, hlim::BaseNode* address, std::string memoryName) {
        auto* memory = add<hlim::Node_Memory>(std::move(memoryName), {});
        memory->setUndefinedPowerOnState(2);
        auto* port = add<hlim::Node_MemPort>(std::move(name), {}, size_t{1});
        port->connectMemory(memory);
        connect(address, port, hlim::Node_MemPort::Inputs::address);
        return port;
    }
};

/// The names of a range of pointers to nodes or clocks, joined by blanks.
template<std::ranges::range Range>
[[nodiscard]] std::string namesOf(const Range& range) {
    std::string names;
    for (const auto* item : range)
        names += (names.empty() ? "" : " ") + item->getName();
    return names;
}

} // namespace tsvl::test
