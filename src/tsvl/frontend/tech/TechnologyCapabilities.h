#pragma once

#include "tsvl/frontend/GroupScope.h"
#include "tsvl/frontend/ScopeStack.h"
#include "tsvl/utils/Enumeration.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace tsvl {

/// A handler that turns a component's request into what the target technology offers.
class Capabilities {
public:
    virtual ~Capabilities() = default;

    template<class Handler>
    [[nodiscard]] static auto selectForCurrentGroup(const Handler& handler, const typename Handler::Request& request) {
        return handler.select(GroupScope::getCurrentNodeGroup(), request);
    }
};

/// This base class knows small memories without read latency and medium ones with one cycle.
class MemoryCapabilities : public Capabilities {
public:
    static constexpr std::string_view NAME = "mem";

    enum class SizeCategory { SMALL, MEDIUM, LARGE };

    static constexpr uint64_t ANY_SIZE_CATEGORY = ~uint64_t{0};
    [[nodiscard]] static constexpr uint64_t maskOf(SizeCategory category) {
        return uint64_t{1} << static_cast<int>(category);
    }

    struct Request {
        [[nodiscard]] bool allows(SizeCategory category) const { return (sizeCategory & maskOf(category)) != 0; }

        /// In bits.
        uint64_t size = 0;
        /// In words of the narrowest port.
        uint64_t maxDepth = 0;
        /// The masks of the allowed categories.
        uint64_t sizeCategory = ANY_SIZE_CATEGORY;
    };

    struct Choice {
        bool inputRegs = false;
        uint64_t outputRegs = 0;
        uint64_t totalReadLatency = 0;
    };

    [[nodiscard]] virtual Choice select(hlim::NodeGroup* group, const Request& request) const;
};

/// How a requested value is meant.
enum class Preference { NONE = 0, SPECIFIC_VALUE = 3, MIN_VALUE, MAX_VALUE };

/// This base class offers FIFOs whose depth is a power of two, unless a specific depth is asked for.
class FifoCapabilities : public Capabilities {
public:
    static constexpr std::string_view NAME = "fifo";

    template<class T>
    struct Option {
        Preference choice = Preference::NONE;
        T value{};
    };

    /// The library gives the flags and counts no meaning; it only keeps the choice with the FIFO.
    struct Request {
        Option<uint64_t> readWidth{};
        Option<uint64_t> readDepth{};
        Option<uint64_t> writeWidth{};
        std::array<Option<bool>, 4> flags{};
        std::array<Option<uint64_t>, 8> counts{};
    };

    struct Choice {
        uint64_t readWidth = 0;
        uint64_t readDepth = 0;
        uint64_t writeWidth = 0;
        std::array<bool, 4> flags{};
        std::array<uint64_t, 8> counts{};
    };

    [[nodiscard]] virtual Choice select(hlim::NodeGroup* group, const Request& request) const;
};

/// The handlers of one technology, by name.
class TechnologyCapabilities {
public:
    /// Replaces an earlier handler of that name. The caller keeps the handler alive.
    void registerCap(std::string_view name, const Capabilities* handler);

    template<class Handler>
    [[nodiscard]] const Handler& getCap() const {
        return dynamic_cast<const Handler&>(find(Handler::NAME));
    }

private:
    [[nodiscard]] const Capabilities& find(std::string_view name) const;

    std::map<std::string, const Capabilities*, std::less<>> m_capabilities;
};

/// Decides which technology answers the requests of components.
class TechnologyScope : public ScopeStack<TechnologyScope> {
public:
    explicit TechnologyScope(const TechnologyCapabilities& capabilities) : m_capabilities(capabilities) {}

    /// Those of the innermost scope; an internal error if there is none.
    [[nodiscard]] static const TechnologyCapabilities& getCapabilities();

private:
    const TechnologyCapabilities& m_capabilities;
};

} // namespace tsvl

template<>
struct tsvl::utils::EnumNames<tsvl::MemoryCapabilities::SizeCategory> {
    static constexpr std::string_view typeName = "tsvl::MemoryCapabilities::SizeCategory";
    static constexpr std::array names{"SMALL", "MEDIUM", "LARGE"};
};
