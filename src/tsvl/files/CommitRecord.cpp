#include "tsvl/files/CommitRecord.h"

#include "tsvl/files/FileError.h"
#include "tsvl/files/TemporaryNames.h"
#include "tsvl/utils/Text.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace tsvl::utils {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view HEADER = "commit record 1\n";
constexpr std::string_view TRAILER = "end ";
/// Runs that collide on the name of a record's temporary try again this often.
constexpr int ATTEMPTS = 100;

uint64_t checksumOf(std::string_view bytes) {
    // FNV-1a: enough to tell a record that was cut short or overwritten from a whole one.
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string hexOf(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

/// Reads a record's bytes in order, and refuses anything but what `encode` writes.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_rest(bytes) {}

    void expect(std::string_view text) {
        if (!m_rest.starts_with(text))
            fail();
        m_rest.remove_prefix(text.size());
    }
    uint64_t number(char end) {
        uint64_t value = 0;
        const auto [stop, error] = std::from_chars(m_rest.data(), m_rest.data() + m_rest.size(), value);
        if (error != std::errc() || stop == m_rest.data() || stop == m_rest.data() + m_rest.size() || *stop != end)
            fail();
        m_rest.remove_prefix(size_t(stop - m_rest.data()) + 1);
        return value;
    }
    std::string bytes(uint64_t count) {
        if (count > m_rest.size())
            fail();
        std::string taken(m_rest.substr(0, count));
        m_rest.remove_prefix(count);
        return taken;
    }
    char character() {
        if (m_rest.empty())
            fail();
        const char c = m_rest.front();
        m_rest.remove_prefix(1);
        return c;
    }
    [[nodiscard]] bool done() const { return m_rest.empty(); }

    [[noreturn]] static void fail() { throw std::runtime_error("it is cut short or damaged"); }

private:
    std::string_view m_rest;
};

bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool isNewContent(const struct stat& status, const CommitStep& step) {
    return status.st_dev == step.device && status.st_ino == step.inode;
}

} // namespace

CommitRecord::CommitRecord(fs::path folder, const std::string& name)
    : m_folder(std::move(folder)), m_path(m_folder / name) {}

std::string CommitRecord::encode(const std::vector<CommitStep>& steps) {
    std::string bytes(HEADER);
    bytes += std::to_string(steps.size()) + '\n';
    for (const CommitStep& step : steps) {
        bytes += step.replaces ? 'r' : 'n';
        for (const uint64_t number : {uint64_t(step.device), uint64_t(step.inode), uint64_t(step.place.size()),
                                      uint64_t(step.temporary.size()), uint64_t(step.aside.size())})
            bytes += ' ' + std::to_string(number);
        bytes += '\n';
        bytes += step.place + step.temporary + step.aside + '\n';
    }
    bytes += std::string(TRAILER) + hexOf(checksumOf(bytes)) + '\n';
    return bytes;
}

std::vector<CommitStep> CommitRecord::decode(const std::string& bytes) {
    const size_t trailer = bytes.rfind(TRAILER);
    if (trailer == std::string::npos ||
        bytes.substr(trailer) !=
            std::string(TRAILER) + hexOf(checksumOf(std::string_view(bytes).substr(0, trailer))) + '\n')
        Reader::fail();
    Reader reader(std::string_view(bytes).substr(0, trailer));
    reader.expect(HEADER);
    const uint64_t count = reader.number('\n');
    std::vector<CommitStep> steps;
    for (uint64_t i = 0; i < count; ++i) {
        CommitStep step;
        const char kind = reader.character();
        if (kind != 'r' && kind != 'n')
            Reader::fail();
        step.replaces = kind == 'r';
        reader.expect(" ");
        step.device = dev_t(reader.number(' '));
        step.inode = ino_t(reader.number(' '));
        const uint64_t placeSize = reader.number(' ');
        const uint64_t temporarySize = reader.number(' ');
        const uint64_t asideSize = reader.number('\n');
        step.place = reader.bytes(placeSize);
        step.temporary = reader.bytes(temporarySize);
        step.aside = reader.bytes(asideSize);
        reader.expect("\n");
        steps.push_back(std::move(step));
    }
    if (!reader.done())
        Reader::fail();
    return steps;
}

void CommitRecord::write(const std::vector<CommitStep>& steps, TemporaryNames& names) const {
    writeAll({*this}, {steps}, names);
}

void CommitRecord::writeAll(const std::vector<CommitRecord>& records, const std::vector<std::vector<CommitStep>>& steps,
                            TemporaryNames& names) {
    const auto fail = [&](size_t at, int error) {
        const fs::path& path = records[at].m_path;
        return FileError(path, "cannot write the record '" + printable(path.string()) + "' of the commit",
                         systemReason(error));
    };
    // The record under its temporary name, while it is one, and its descriptor, until it is on disk.
    struct Written {
        fs::path temporary;
        int fd = -1;
    };
    std::vector<Written> written(records.size());
    // Nothing has moved while a record is written: whatever stands of the others goes again.
    const auto abandon = [&](size_t placed) {
        for (Written& each : written) {
            if (each.fd >= 0)
                ::close(each.fd);
            if (!each.temporary.empty())
                (void)unlink(each.temporary.c_str());
        }
        for (size_t i = 0; i < placed; ++i)
            (void)records[i].remove();
    };

    for (size_t i = 0; i < records.size(); ++i) {
        const CommitRecord& record = records[i];
        const std::string bytes = encode(steps[i]);
        const size_t longest = longestName(record.m_folder);
        int error = EEXIST;
        for (int attempt = 0; attempt < ATTEMPTS && error == EEXIST; ++attempt) {
            const fs::path temporary = record.m_folder / names.make(record.m_path.filename().string(), longest);
            const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            error = fd < 0 ? errno : 0;
            if (fd >= 0)
                written[i] = {temporary, fd};
        }
        for (size_t done = 0; done < bytes.size() && error == 0;) {
            const ssize_t count = ::write(written[i].fd, bytes.data() + done, bytes.size() - done);
            if (count > 0)
                done += size_t(count);
            else if (errno != EINTR)
                error = count < 0 ? errno : EIO;
        }
        if (error != 0) {
            abandon(0);
            throw fail(i, error);
        }
        // Written out while the others are written, and waited for below.
        (void)sync_file_range(written[i].fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    for (size_t i = 0; i < records.size(); ++i) {
        int error = fdatasync(written[i].fd) != 0 ? errno : 0;
        if (::close(std::exchange(written[i].fd, -1)) != 0 && error == 0)
            error = errno;
        if (error != 0) {
            abandon(0);
            throw fail(i, error);
        }
    }
    // No record stands here: the lock's holder has undone any before.
    for (size_t i = 0; i < records.size(); ++i) {
        if (rename(written[i].temporary.c_str(), records[i].m_path.c_str()) != 0) {
            const int error = errno;
            abandon(i);
            throw fail(i, error);
        }
        written[i].temporary.clear();
    }
    for (size_t i = 0; i < records.size(); ++i)
        if (const int error = syncFolder(records[i].m_folder); error != 0) {
            abandon(records.size());
            throw fail(i, error);
        }
}

int CommitRecord::remove() const noexcept {
    if (unlink(m_path.c_str()) != 0 && errno != ENOENT)
        return errno;
    return syncFolder(m_folder);
}

void CommitRecord::removeAll(const std::vector<CommitRecord>& records) {
    const auto fail = [](const CommitRecord& record, int error) {
        return std::system_error(error, std::generic_category(), '\'' + printable(record.m_path.string()) + '\'');
    };
    for (const CommitRecord& record : records)
        if (unlink(record.m_path.c_str()) != 0 && errno != ENOENT)
            throw fail(record, errno);
    for (const CommitRecord& record : records)
        if (const int error = syncFolder(record.m_folder); error != 0)
            throw fail(record, error);
}

bool CommitRecord::undo(const TemporaryNames& names) const {
    const std::string message = "cannot put back the earlier files of '" + printable(m_folder.string()) +
                                "' that an interrupted run had begun to replace";
    const auto fail = [&](const std::string& reason) {
        return FileError(m_path, message, "its record '" + printable(m_path.string()) + "': " + reason);
    };
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        return false;
    if (fd < 0)
        throw fail(systemReason(errno));
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            const int error = errno;
            ::close(fd);
            throw fail(systemReason(error));
        }
        if (count == 0)
            break;
        bytes.append(buffer, size_t(count));
    }
    ::close(fd);

    std::vector<CommitStep> steps;
    try {
        steps = decode(bytes);
    } catch (const std::runtime_error& error) {
        throw fail(std::string(error.what()) + ", so nothing was changed");
    }
    for (const CommitStep& step : steps)
        if (!isPlainName(step.place) || names.matches(step.place) || !names.matches(step.temporary) ||
            !names.matches(step.aside))
            throw fail("it names a file that no run writes, '" + printable(step.place) + "', so nothing was changed");

    // The last first, as the run would have given them back.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        const fs::path place = m_folder / step->place;
        struct stat placed {};
        const bool placeExists = lstat(place.c_str(), &placed) == 0;
        const bool placeIsNew = placeExists && isNewContent(placed, *step);
        bool putBack = false;
        for (const std::string* holder : {&step->temporary, &step->aside}) {
            const fs::path held = m_folder / *holder;
            struct stat status {};
            if (lstat(held.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || isNewContent(status, *step))
                continue;
            // Neither run wrote what stands there now: whoever did keeps it, and the earlier content waits.
            if (placeExists && !placeIsNew)
                throw fail("'" + printable(place.string()) +
                           "' was changed since, so its earlier content is kept in '" + printable(held.string()) + "'");
            if (rename(held.c_str(), place.c_str()) != 0)
                throw fail("'" + printable(place.string()) +
                           "' cannot be given back its earlier content, which is kept in '" + printable(held.string()) +
                           "': " + systemReason(errno));
            putBack = true;
            break;
        }
        if (!putBack && !step->replaces && placeIsNew && unlink(place.c_str()) != 0)
            throw fail("'" + printable(place.string()) + "' cannot be removed: " + systemReason(errno));
    }
    // What was put back lasts before the record that tells how goes.
    if (const int error = syncFolder(m_folder); error != 0)
        throw fail(systemReason(error));
    if (const int error = remove(); error != 0)
        throw fail(systemReason(error));
    return true;
}

int syncFolder(const fs::path& folder) noexcept {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    if (fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        error = errno;
    ::close(fd);
    return error;
}

} // namespace tsvl::utils
