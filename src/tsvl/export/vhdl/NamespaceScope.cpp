/*
 * Hands out the identifiers of one declarative region and finds them again, here or in an
 * enclosing scope. The public allocate methods differ in their naming rule and in the map that
 * they fill; the private ones make legal candidates from the rule's proposals, try them until one
 * is free, and reserve it. Signals, clocks, resets and pins are recorded with their declarations
 * and can be looked up, whereas the other names are only reserved, so the caller must keep the
 * returned string.
 */
#include "tsvl/export/vhdl/NamespaceScope.h"

#include "tsvl/export/vhdl/Syntax.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"
#include "tsvl/utils/Exceptions.h"
#include "tsvl/utils/Text.h"

#include <algorithm>

namespace tsvl::vhdl {
namespace {

/// The candidate of `attempt` for a proposal that is too long, made from the first attempt's proposal: a policy may
/// number its retries anywhere in the name, even in the part that the cut drops.
std::string shorten(const std::string& firstProposal, unsigned attempt) {
    if (attempt == 0)
        return cutIdentifier(firstProposal, MAX_IDENTIFIER_LENGTH);
    // The stem never ends in "_", so the number is what follows the last one, and no two attempts meet.
    const std::string number = '_' + std::to_string(attempt + 1);
    // The stem gives way to the number, so the result stays within the limit: attempt 9 appends
    // "_10" and leaves the stem three characters fewer.
    return cutIdentifier(firstProposal, MAX_IDENTIFIER_LENGTH - number.size()) + number;
}

} // namespace

NamespaceScope::NamespaceScope(const CodeFormatting& formatting, NamespaceScope* parent)
    : m_formatting(formatting), m_parent(parent) {}

std::string NamespaceScope::allocateSignalName(hlim::NodePort nodePort, const std::string& desiredName,
                                               VHDLDataType dataType, CodeFormatting::SignalType signalType) {
    // A second allocation would replace the declaration while text written earlier may still use
    // the first name.
    TSVL_CHECK(m_nodeNames.find(nodePort) == m_nodeNames.end());
    std::string name = allocate(
        desiredName, [&](unsigned attempt) { return m_formatting.getSignalName(desiredName, signalType, attempt); });
    m_nodeNames[nodePort] = {dataType, hlim::getOutputWidth(nodePort), name};
    return name;
}

std::string NamespaceScope::allocateClockName(const hlim::Clock* clock, const std::string& desiredName) {
    TSVL_CHECK(m_clockNames.find(clock) == m_clockNames.end());
    std::string name = allocate(desiredName, &CodeFormatting::getClockName);
    m_clockNames[clock] = {VHDLDataType::STD_LOGIC, 1, name};
    return name;
}

// Resets follow the naming rule of clocks but have their own map, since one Clock object can be
// the key of both a clock and a reset.
std::string NamespaceScope::allocateResetName(const hlim::Clock* clock, const std::string& desiredName) {
    TSVL_CHECK(m_resetNames.find(clock) == m_resetNames.end());
    std::string name = allocate(desiredName, &CodeFormatting::getClockName);
    m_resetNames[clock] = {VHDLDataType::STD_LOGIC, 1, name};
    return name;
}

std::string NamespaceScope::allocateIoPinName(const hlim::Node_Pin* ioPin, const std::string& desiredName,
                                              VHDLDataType dataType) {
    TSVL_CHECK(m_ioPinNames.find(ioPin) == m_ioPinNames.end());
    std::string name = allocate(desiredName, &CodeFormatting::getIoPinName);
    m_ioPinNames[ioPin] = {dataType, ioPin->getConnectionType().width, name};
    return name;
}

std::string NamespaceScope::allocatePackageName(const std::string& desiredName) {
    return allocate(desiredName, &CodeFormatting::getPackageName);
}

std::string NamespaceScope::allocateEntityName(const std::string& desiredName) {
    return allocate(desiredName, &CodeFormatting::getEntityName);
}

std::string NamespaceScope::allocateBlockName(const std::string& desiredName) {
    return allocate(desiredName, &CodeFormatting::getBlockName);
}

std::string NamespaceScope::allocateProcessName(const std::string& desiredName, bool clocked) {
    return allocate(desiredName,
                    [&](unsigned attempt) { return m_formatting.getProcessName(desiredName, clocked, attempt); });
}

std::string NamespaceScope::allocateInstanceName(const std::string& desiredName) {
    return allocate(desiredName, &CodeFormatting::getInstanceName);
}

std::string NamespaceScope::allocateAuxiliaryName(const std::string& desiredName) {
    return allocate(desiredName, [&](unsigned attempt) {
        // The first retry is attempt 1 and gets the number 2, so "tmp" is followed by "tmp_2".
        return attempt == 0 ? desiredName : desiredName + '_' + std::to_string(attempt + 1);
    });
}

// Names are stored in lower case because VHDL identifiers ignore case. Only the direct parent is
// told of the name, and its copy must be made before the last line moves the string away.
void NamespaceScope::reserveName(std::string_view name) {
    std::string lowerCaseName = utils::toLower(name);
    // The root scope's children are design units, each a region of its own.
    if (m_parent && m_parent->m_parent)
        m_parent->m_namesInInnerRegions.insert(lowerCaseName);
    m_namesInUse.insert(std::move(lowerCaseName));
}

// Expects a name in lower case. The reserved words are asked for once, at the root of the chain.
// Names taken by inner regions are not considered here; allocate checks those itself.
bool NamespaceScope::isNameInUse(const std::string& lowerCaseName) const {
    return m_namesInUse.contains(lowerCaseName) ||
           (m_parent ? m_parent->isNameInUse(lowerCaseName) : isReservedName(lowerCaseName));
}

const VHDLSignalDeclaration& NamespaceScope::getNodePortName(hlim::NodePort nodePort) const {
    return lookUp(&NamespaceScope::m_nodeNames, nodePort, "NodePort");
}

const VHDLSignalDeclaration& NamespaceScope::getClockName(const hlim::Clock* clock) const {
    return lookUp(&NamespaceScope::m_clockNames, clock, "clock");
}

const VHDLSignalDeclaration& NamespaceScope::getResetName(const hlim::Clock* clock) const {
    return lookUp(&NamespaceScope::m_resetNames, clock, "reset");
}

const VHDLSignalDeclaration& NamespaceScope::getIoPinName(const hlim::Node_Pin* ioPin) const {
    return lookUp(&NamespaceScope::m_ioPinNames, ioPin, "ioPin");
}

std::string NamespaceScope::allocate(const std::string& desiredName, NamingRule rule) {
    return allocate(desiredName, [&](unsigned attempt) { return (m_formatting.*rule)(desiredName, attempt); });
}

// Attempt 0 is the plain name, and retries begin at 1. The chosen name is reserved before it is
// returned, so the next call already sees it as taken.
std::string NamespaceScope::allocate(const std::string& desiredName, const Proposal& propose) {
    TSVL_CHECK(!desiredName.empty());
    const std::string first = makeBasicIdentifier(propose(0));
    // The length is judged for each attempt, since a proposal that fits without a number may be
    // too long with one. Shortening then starts from the first proposal and adds its own number.
    const auto candidate = [&](unsigned attempt) {
        std::string name = attempt == 0 ? first : makeBasicIdentifier(propose(attempt));
        return name.size() <= MAX_IDENTIFIER_LENGTH ? name : shorten(first, attempt);
    };
    const auto isTaken = [&](const std::string& name) {
        const std::string lowerCaseName = utils::toLower(name);
        return isNameInUse(lowerCaseName) || m_namesInInnerRegions.contains(lowerCaseName);
    };

    std::string name = candidate(0);
    if (isTaken(name)) {
        // Thousands of objects can want one name, so each resumes where the one before has stopped.
        const std::string series = utils::toLower(candidate(1));
        unsigned attempt = nextAttempt(series);
        // The increment comes before the test, so the stored value is one past the attempt used:
        // if 1 and 2 are taken, 3 is handed out and 4 is stored.
        do
            name = candidate(attempt++);
        while (isTaken(name));
        m_nextAttempts[series] = attempt;
    }
    reserveName(name);
    return name;
}

// Takes the furthest counter along the chain of scopes, as names taken further out are taken here
// too. With 3 stored here and 5 in the parent, the search begins at 5. It never returns 0, which
// allocate has tried already.
unsigned NamespaceScope::nextAttempt(const std::string& series) const {
    const auto known = m_nextAttempts.find(series);
    return std::max(known != m_nextAttempts.end() ? known->second : 1U, m_parent ? m_parent->nextAttempt(series) : 1U);
}

// The pointer to member lets one recursion serve all four maps, and the innermost scope that knows
// the key wins. The reference survives later allocations, because an unordered_map does not move
// its elements when it grows.
template<class Key>
const VHDLSignalDeclaration& NamespaceScope::lookUp(Declarations<Key> NamespaceScope::*declarations, Key key,
                                                    const char* kind) const {
    if (const auto found = (this->*declarations).find(key); found != (this->*declarations).end())
        return found->second;
    TSVL_CHECK(m_parent != nullptr,
               std::string("End of namespace scope chain reached, it seems no name was allocated for the given ") +
                   kind + '!');
    return m_parent->lookUp(declarations, key, kind);
}

} // namespace tsvl::vhdl
