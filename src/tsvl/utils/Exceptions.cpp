/*
 * Words the messages of failed checks and throws them as errors that carry their location. Both
 * kinds share one layout and differ in the opening words and the type thrown.
 */
#include "tsvl/utils/Exceptions.h"

namespace tsvl::utils {

namespace {

// The condition "n > 0" with the hint "n is 0" gives, after the opening words, "n > 0 Hint: n is
// 0".
std::string describeFailure(std::string message, std::string_view condition, std::string_view hint) {
    message += condition;
    if (!hint.empty())
        message.append(" Hint: ").append(hint);
    return message;
}

} // namespace

std::string describeInternalFailure(std::string_view condition, std::string_view hint) {
    return describeFailure("Assertion failed: ", condition, hint);
}

std::string describeDesignFailure(std::string_view condition, std::string_view hint) {
    return describeFailure("Design failed: ", condition, hint);
}

void throwInternalError(const char* file, size_t line, const char* condition, std::string_view hint) {
    throw InternalError(file, line, describeInternalFailure(condition, hint));
}

void throwDesignError(const char* file, size_t line, const char* condition, std::string_view hint) {
    throw DesignError(file, line, describeDesignFailure(condition, hint));
}

} // namespace tsvl::utils
