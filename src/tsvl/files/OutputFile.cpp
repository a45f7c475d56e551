/*
 * Writes output files through temporaries that an `OutputSet` opens, and checks beforehand whether
 * a place could be written. An `OutputFile` sends what is streamed into it to a
 * `DescriptorBuffer`, and tells the set that the file is done only when `close` finds no failure.
 * So a caller must close each file itself, as `writeFile` does. The checks throw a `FileError`
 * with the setting's name and create nothing.
 */
#include "tsvl/files/OutputFile.h"

#include "tsvl/files/HeldStreams.h"
#include "tsvl/files/OutputSet.h"
#include "tsvl/utils/Text.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tsvl::utils {

namespace {

namespace fs = std::filesystem;

/// Whether a writer could create `directory`, or write into it.
void checkFolderCanBeWritten(const fs::path& directory, const std::string& message) {
    const auto fail = [&](const fs::path& place, const std::string& systemWords) {
        throw FileError(place, message, '\'' + printable(place.string()) + "': " + systemWords);
    };

    // Walk up to the part that exists, through the names that a writer would create.
    fs::path existing = directory.empty() ? "." : directory;
    std::error_code error;
    // For "out/a/b" where only "out" exists, this tries "out/a/b", "out/a" and "out". A relative
    // path with nothing left above it ends at ".". A name that is merely missing sets no `error`;
    // one that cannot be looked at does.
    while (!fs::exists(existing, error)) {
        if (error)
            fail(existing, error.message());
        existing = existing.has_parent_path() ? existing.parent_path() : ".";
    }
    if (!fs::is_directory(existing, error))
        throw FileError(existing, message, '\'' + printable(existing.string()) + "' is not a folder");
    // Making a file in a folder takes both the right to write it and the right to search it.
    if (access(existing.c_str(), W_OK | X_OK) != 0)
        fail(existing, systemReason(errno));
}

} // namespace

OutputFile::OutputFile(OutputSet& outputs, fs::path path)
    : std::ostream(nullptr), m_outputs(&outputs), m_path(std::move(path)) {
    m_buffer = std::make_unique<DescriptorBuffer>(outputs.openTemporary(m_path));
    set_rdbuf(m_buffer.get());
    // The base class was built without a buffer, which sets `badbit`, and `set_rdbuf` leaves that
    // alone. Without this, every write would fail.
    clear();
    imbue(std::locale::classic());
}

// Moving the base carries over the stream's state and format but not its buffer pointer, so both
// sides set theirs by hand. The other members of `other` are still intact after the base has
// moved.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : std::ostream(std::move(other)), m_outputs(other.m_outputs), m_path(std::move(other.m_path)),
      m_buffer(std::move(other.m_buffer)) {
    set_rdbuf(m_buffer.get());
    other.set_rdbuf(nullptr);
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    std::ostream::operator=(std::move(other));
    m_outputs = other.m_outputs;
    m_path = std::move(other.m_path);
    // Destroys the buffer that this object had. If that file was still open, the set is never told
    // that it was closed.
    m_buffer = std::move(other.m_buffer);
    set_rdbuf(m_buffer.get());
    other.set_rdbuf(nullptr);
    return *this;
}

OutputFile::~OutputFile() = default;

void OutputFile::close() {
    if (!is_open())
        return;
    const bool streamFailed = fail();
    // The buffer's `close` stands first so that it runs even when the stream has already failed.
    // The reason is empty where the buffer has no error number to give.
    if (!m_buffer->close() || streamFailed)
        throw FileError(m_path, "cannot write '" + printable(m_path.string()) + "' in full",
                        m_buffer->error() != 0 ? systemReason(m_buffer->error()) : std::string());
    m_outputs->closed(m_path);
}

void writeFile(OutputSet& outputs, const fs::path& path, std::string_view content) {
    OutputFile file(outputs, path);
    file << content;
    // Also reports a failed `<<` above, which by itself only sets the stream's state.
    file.close();
}

void writeFile(const fs::path& path, std::string_view content) {
    OutputSet outputs(std::vector<fs::path>{path});
    writeFile(outputs, path, content);
}

void checkCanWriteInto(const fs::path& directory, std::string_view setting) {
    checkFolderCanBeWritten(directory,
                            std::string(setting) + " '" + printable(directory.string()) + "' cannot be written");
}

void checkCanWrite(const fs::path& file, std::string_view setting) {
    const std::string message = std::string(setting) + " '" + printable(file.string()) + "' cannot be written";
    // Comes before the checks of the file, since such a path exists whenever the stream is open:
    // one that the run opened itself, say as number 5, would otherwise pass.
    if (const auto stream = heldStreamNumber(finalPlace(file)); stream && !wasHeldAtStart(*stream))
        throw FileError(file, message, "stream " + std::to_string(*stream) + " was not open when the run started");
    std::error_code error;
    // A lookup that fails counts as missing here, and the walk through the parent folders then
    // judges the place.
    if (!fs::exists(file, error))
        return checkFolderCanBeWritten(file.parent_path(), message);
    if (fs::is_directory(file, error))
        throw FileError(file, message, "it is a folder");
    if (access(file.c_str(), W_OK) != 0)
        throw FileError(file, message, systemReason(errno));
}

} // namespace tsvl::utils
