#pragma once

#include "tsvl/utils/StackTrace.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace tsvl::utils {

/// An error that knows where it was raised: `what()` ends in the source location.
template<class Base>
class BriskError : public Base {
public:
    BriskError(const char* file, size_t line, const std::string& message)
        : Base(message + " Location: " + file + '(' + std::to_string(line) + ')') {
        m_stackTrace.record(20, 1);
    }

    [[nodiscard]] const StackTrace& getStackTrace() const { return m_stackTrace; }

private:
    StackTrace m_stackTrace;
};

/// A broken invariant of the library.
class InternalError : public BriskError<std::logic_error> {
public:
    using BriskError::BriskError;
};

/// A design or setting that cannot be built as asked.
class DesignError : public BriskError<std::runtime_error> {
public:
    using BriskError::BriskError;
};

/// The messages of failed checks, before the error adds its location: "Assertion failed: " or "Design failed: ", the
/// condition's text, and " Hint: " with the hint unless it is empty. For errors that a caller has to build itself, such
/// as a failure that cannot throw.
[[nodiscard]] std::string describeInternalFailure(std::string_view condition, std::string_view hint = {});
[[nodiscard]] std::string describeDesignFailure(std::string_view condition, std::string_view hint = {});

/// The cold halves of the check macros below.
[[noreturn]] void throwInternalError(const char* file, size_t line, const char* condition, std::string_view hint = {});
[[noreturn]] void throwDesignError(const char* file, size_t line, const char* condition, std::string_view hint = {});

} // namespace tsvl::utils

/// Throws an InternalError that quotes `condition` unless it holds. The optional hint is evaluated only on failure.
#define TSVL_CHECK(condition, ...)                                                                                     \
    do {                                                                                                               \
        if (!(condition)) [[unlikely]]                                                                                 \
            ::tsvl::utils::throwInternalError(__FILE__, __LINE__, #condition __VA_OPT__(, ) __VA_ARGS__);              \
    } while (false)

/// Like TSVL_CHECK, with a DesignError.
#define TSVL_DESIGN_CHECK(condition, ...)                                                                              \
    do {                                                                                                               \
        if (!(condition)) [[unlikely]]                                                                                 \
            ::tsvl::utils::throwDesignError(__FILE__, __LINE__, #condition __VA_OPT__(, ) __VA_ARGS__);                \
    } while (false)

/// Unconditional failures: checks of the condition `false`.
#define TSVL_FAIL(...) ::tsvl::utils::throwInternalError(__FILE__, __LINE__, "false", __VA_ARGS__)
#define TSVL_DESIGN_FAIL(...) ::tsvl::utils::throwDesignError(__FILE__, __LINE__, "false", __VA_ARGS__)
