#include "tsvl/utils/StackTrace.h"

#include <boost/format.hpp>
#include <boost/stacktrace.hpp>

#include <dlfcn.h>
#include <ostream>

namespace tsvl::utils {

namespace {

/// Unlike the address itself, this is the same in every run, and is what `addr2line` takes.
uintptr_t offsetInModule(const void* address) {
    Dl_info module{};
    dladdr(address, &module);
    return reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(module.dli_fbase);
}

} // namespace

[[gnu::noinline]] void StackTrace::record(size_t maxDepth, size_t skip) noexcept {
    m_frames.clear();
    try {
        const boost::stacktrace::stacktrace frames(skip, maxDepth);
        m_frames.reserve(frames.size());
        for (const auto& frame : frames)
            m_frames.push_back(frame.address());
    } catch (const std::bad_alloc&) {
        // A trace is only a help in diagnostics, and may be recorded while an error is being built.
    }
}

std::vector<std::string> StackTrace::formatEntries() const {
    std::vector<std::string> entries;
    for (const void* address : m_frames) {
        const boost::stacktrace::frame frame(address);
        entries.push_back(str(boost::format("[%08X] %s - %s(%d)") % offsetInModule(address) % frame.name() %
                              frame.source_file() % frame.source_line()));
    }
    return entries;
}

std::ostream& operator<<(std::ostream& stream, const StackTrace& trace) {
    size_t index = 0;
    for (const auto& entry : trace.formatEntries())
        stream << "    " << std::to_string(index++) << ": " << entry << std::endl;
    return stream;
}

} // namespace tsvl::utils
