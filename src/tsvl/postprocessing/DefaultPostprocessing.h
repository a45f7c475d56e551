#pragma once

#include "tsvl/hlim/PostProcessor.h"

namespace tsvl::hlim {

class TechnologyMapping;

/// Takes a circuit from what the front end built to what is simulated and exported: optimisation, memory detection,
/// technology mapping, optimisation again, export preparation.
class DefaultPostprocessing : public PostProcessor {
public:
    /// Without a mapping, all memories become generic ones. The mapping is not owned.
    explicit DefaultPostprocessing(const TechnologyMapping* technologyMapping = nullptr)
        : m_technologyMapping(technologyMapping) {}

    void run(Circuit& circuit) const override;

    static void generalOptimization(Circuit& circuit);
    static void memoryDetection(Circuit& circuit);
    static void exportPreparation(Circuit& circuit);

private:
    const TechnologyMapping* m_technologyMapping;
};

} // namespace tsvl::hlim
