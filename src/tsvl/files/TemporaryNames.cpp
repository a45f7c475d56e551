/*
 * Builds names for temporary files, recognises them again and creates the files under them. `make`
 * writes the format that `tokenOf` parses, so the two must change together; the other queries rest
 * on `tokenOf`. `createTemporary` draws names until an exclusive open succeeds, then lists the
 * path for removal before it lets go of the signals.
 */
#include "tsvl/files/TemporaryNames.h"

#include "tsvl/files/SignalCleanup.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace tsvl::utils {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view TEMPORARY_END = ".tmp";
constexpr std::string_view KEPT_END = ".kept";
/// The length of a run's token. An older version put its process's number there, which has fewer digits.
constexpr int TOKEN_DIGITS = 16;
/// Runs that collide on a name try another this often.
constexpr int ATTEMPTS_AT_A_NAME = 100;

bool isDigits(std::string_view text, bool hex) {
    return !text.empty() &&
           std::ranges::all_of(text, [&](char c) { return (c >= '0' && c <= '9') || (hex && c >= 'a' && c <= 'f'); });
}

} // namespace

TemporaryNames::TemporaryNames(std::string tag) : m_tag(std::move(tag)) {
    std::random_device random;
    const uint64_t token = (uint64_t(random()) << 32) ^ random();
    char text[TOKEN_DIGITS + 1];
    // The zero padding matters: `olderProcess` tells a token from a process number by its length,
    // so 0x2a must still come out with 16 digits.
    std::snprintf(text, sizeof text, "%0*llx", TOKEN_DIGITS, static_cast<unsigned long long>(token));
    m_token = text;
}

std::string TemporaryNames::make(std::string_view name, size_t longest) {
    const std::string tail = '.' + m_tag + '-' + m_token + '-' + std::to_string(m_next++) + std::string(TEMPORARY_END);
    // The 1 is the leading dot. With 255 bytes and a tail of 30, 224 remain for the name.
    const size_t room = longest > tail.size() + 1 ? longest - tail.size() - 1 : 0;
    std::string kept(name.substr(0, std::min(room, name.size())));
    // Never cut a character of several bytes in two.
    while (!kept.empty() && kept.size() < name.size() && (static_cast<unsigned char>(name[kept.size()]) & 0xC0) == 0x80)
        kept.pop_back();
    return '.' + kept + tail;
}

std::optional<std::string_view> TemporaryNames::tokenOf(std::string_view name) const {
    if (!name.starts_with('.') || !name.ends_with(TEMPORARY_END))
        return std::nullopt;
    name.remove_suffix(TEMPORARY_END.size());
    const std::string tag = '.' + m_tag + '-';
    // The last match counts, because the file's own name may contain the tag too, as in a
    // temporary of a temporary.
    const size_t at = name.rfind(tag);
    // Even for a name cut to nothing `make` writes two dots, so its tag is found at 1, never at 0.
    if (at == std::string_view::npos || at == 0)
        return std::nullopt;
    const std::string_view rest = name.substr(at + tag.size());
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos || !isDigits(rest.substr(0, dash), /*hex=*/true) ||
        !isDigits(rest.substr(dash + 1), /*hex=*/false))
        return std::nullopt;
    return rest.substr(0, dash);
}

bool TemporaryNames::matches(std::string_view name) const {
    return tokenOf(name).has_value();
}

std::optional<uintmax_t> TemporaryNames::olderProcess(std::string_view name) const {
    const std::optional<std::string_view> token = tokenOf(name);
    if (!token || token->size() == size_t(TOKEN_DIGITS) || !isDigits(*token, /*hex=*/false))
        return std::nullopt;
    uintmax_t process = 0;
    // The text is all digits here, so only an overflow can fail.
    if (std::from_chars(token->data(), token->data() + token->size(), process).ec != std::errc())
        return UINTMAX_MAX;
    return process;
}

std::string TemporaryNames::keptName(std::string_view temporary) {
    // Dropping the dot makes up for ".kept" being one byte longer than ".tmp".
    temporary.remove_prefix(1);
    temporary.remove_suffix(TEMPORARY_END.size());
    return std::string(temporary) + std::string(KEPT_END);
}

size_t longestName(const fs::path& folder) {
    // The result is -1 both on failure and where there is no limit.
    const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? size_t(longest) : size_t(NAME_MAX);
}

int createTemporary(const fs::path& folder, std::string_view name, size_t longest, TemporaryNames& names, mode_t mode,
                    RemovalList& removals, fs::path& made) {
    for (int attempt = 0; attempt < ATTEMPTS_AT_A_NAME; ++attempt) {
        const fs::path path = folder / names.make(name, longest);
        // Must stand before the open: a signal between the open and `addFile` would meet a file
        // that is not listed yet.
        const SignalsHeld held;
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        // Just a taken name is worth another attempt; other errors go back to the caller with
        // errno.
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd >= 0) {
            removals.addFile(path.string());
            made = path;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace tsvl::utils
