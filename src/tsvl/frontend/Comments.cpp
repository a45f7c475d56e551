/*
 * Keeps one pending comment per thread, written through instance() and emptied by retrieve().
 */
#include "tsvl/frontend/Comments.h"

namespace tsvl {

std::stringstream& Comments::instance() {
    thread_local std::stringstream stream;
    return stream;
}

std::string Comments::retrieve() {
    std::string text = instance().str();
    instance().str({});
    return text;
}

} // namespace tsvl
