#pragma once

namespace tsvl::hlim {

class Circuit;

/// A step that rewrites a finished circuit; run by `Circuit::postprocess`.
class PostProcessor {
public:
    virtual ~PostProcessor() = default;

    virtual void run(Circuit& circuit) const = 0;
};

} // namespace tsvl::hlim
