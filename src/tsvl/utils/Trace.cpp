/*
 * Keeps a file-wide stream pointer, null until set, and ends a trace line on its destruction.
 */
#include "tsvl/utils/Trace.h"

namespace tsvl::utils {

namespace {

std::ostream* traceStream = nullptr;

} // namespace

void setTraceStream(std::ostream* stream) {
    traceStream = stream;
}

TraceLine::~TraceLine() {
    *this << '\n';
}

std::ostream* TraceLine::stream() {
    return traceStream;
}

} // namespace tsvl::utils
