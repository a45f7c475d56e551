#pragma once

#include "tsvl/frontend/tech/TechnologyCapabilities.h"
#include "tsvl/postprocessing/TechnologyMapping.h"

namespace tsvl {

/// What the target hardware offers: handlers that answer requests while a design is built, and patterns that map the
/// finished circuit onto its primitives.
class TargetTechnology {
public:
    TargetTechnology(const TargetTechnology&) = delete;
    TargetTechnology& operator=(const TargetTechnology&) = delete;
    virtual ~TargetTechnology() = default;

    [[nodiscard]] const TechnologyCapabilities& getTechCaps() const { return m_techCaps; }
    [[nodiscard]] const hlim::TechnologyMapping& getTechMapping() const { return m_techMapping; }

protected:
    TargetTechnology() = default;

    TechnologyCapabilities m_techCaps;
    hlim::TechnologyMapping m_techMapping;
};

/// No particular device: everything stays generic VHDL.
class DefaultTargetTechnology : public TargetTechnology {
public:
    DefaultTargetTechnology();

private:
    MemoryCapabilities m_memoryCapabilities;
    FifoCapabilities m_fifoCapabilities;
};

} // namespace tsvl
