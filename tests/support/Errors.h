/*
 * Checks that an action throws a given error with a given text in its message, and tells what came
 * instead.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tsvl::test {

// An error derived from `Error` counts too, while one of another type passes through to the
// caller. An empty text matches every message.
template<class Error, class Action>
testing::AssertionResult throwsWith(std::string_view text, Action&& action) {
    try {
        action();
    } catch (const Error& error) {
        if (std::string_view(error.what()).find(text) != std::string_view::npos)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "expected \"" << text << "\" in \"" << error.what() << '"';
    }
    return testing::AssertionFailure() << "nothing was thrown, expected \"" << text << '"';
}

} // namespace tsvl::test

/// Expects the expression to throw an `Error` whose message contains `text`.
#define EXPECT_ERROR(Error, text, ...) EXPECT_TRUE(::tsvl::test::throwsWith<Error>(text, [&] { (void)(__VA_ARGS__); }))
