#include "tsvl/utils/Exceptions.h"

namespace tsvl::utils {

namespace {

std::string describeFailure(std::string message, const char* condition, std::string_view hint) {
    message += condition;
    if (!hint.empty())
        message.append(" Hint: ").append(hint);
    return message;
}

} // namespace

void throwInternalError(const char* file, size_t line, const char* condition, std::string_view hint) {
    throw InternalError(file, line, describeFailure("Assertion failed: ", condition, hint));
}

void throwDesignError(const char* file, size_t line, const char* condition, std::string_view hint) {
    throw DesignError(file, line, describeFailure("Design failed: ", condition, hint));
}

} // namespace tsvl::utils
