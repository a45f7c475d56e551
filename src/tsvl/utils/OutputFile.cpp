/*
 * Opens the files a run writes, tells whether two paths mean the same file, and checks beforehand
 * whether an output can be written. ProtectedInput and EarlyOutput objects enter themselves in a
 * list while they live: OutputFile searches the first before opening, and openAll goes through the
 * second. An EarlyOutput gathers its text in memory until it is opened, and from then on its
 * stream writes to the file.
 */
#include "tsvl/utils/OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tsvl::utils {

namespace {

namespace fs = std::filesystem;

/// Those alive, oldest first. The program has one thread.
std::vector<const ProtectedInput*>& protectedInputs() {
    // Created at first use, within the constructor that registers an object, so the list outlives
    // even a static object in it.
    static std::vector<const ProtectedInput*> inputs;
    return inputs;
}

std::vector<EarlyOutput*>& earlyOutputs() {
    static std::vector<EarlyOutput*> outputs;
    return outputs;
}

const ProtectedInput* findProtectedInput(const fs::path& output) {
    const auto& inputs = protectedInputs();
    const auto found =
        std::ranges::find_if(inputs, [&](const ProtectedInput* input) { return input->isWrittenBy(output); });
    return found == inputs.end() ? nullptr : *found;
}

std::string systemReason(int error) {
    return std::generic_category().message(error);
}

/// Whether a writer could create `directory`, or write into it.
void checkFolderCanBeWritten(const fs::path& directory, const std::string& message) {
    const auto fail = [&](const fs::path& place, const std::string& systemWords) {
        throw FileError(place, message, '\'' + place.string() + "': " + systemWords);
    };

    // Walk up to the part that exists, through the names that a writer would create.
    fs::path existing = directory.empty() ? "." : directory;
    std::error_code error;
    // For "out/a/b" where just "out" exists, this stops at "out". A relative path of which nothing
    // exists ends at ".". A missing name leaves `error` clear; it is set when the look-up itself
    // fails.
    while (!fs::exists(existing, error)) {
        if (error)
            fail(existing, error.message());
        existing = existing.has_parent_path() ? existing.parent_path() : ".";
    }
    if (!fs::is_directory(existing, error))
        throw FileError(existing, message, '\'' + existing.string() + "' is not a folder");
    // Creating an entry in a folder takes both the right to write and the right to search it.
    if (access(existing.c_str(), W_OK | X_OK) != 0)
        fail(existing, systemReason(errno));
}

} // namespace

OutputFile::OutputFile(fs::path path) : m_path(std::move(path)) {
    // Has to come before the opening, which empties an existing file.
    if (const ProtectedInput* input = findProtectedInput(m_path))
        throw FileError(m_path, "cannot open '" + m_path.string() + "' for writing", "it is " + input->role());

    // A failure is kept and not thrown yet, as the opening decides. If that fails too, the
    // folder's error is reported, being the cause.
    std::error_code error;
    if (m_path.has_parent_path())
        create_directories(m_path.parent_path(), error);

    // Keeps numbers free of the digit grouping and decimal signs of a global locale.
    imbue(std::locale::classic());
    open(m_path, std::ios::binary);
    if (is_open())
        return;
    if (!error)
        error.assign(errno, std::generic_category());
    throw FileError(m_path, "cannot open '" + m_path.string() + "' for writing", error.message());
}

// A stream's failure state stays set, so this also reports writes that failed earlier. A second
// call does nothing.
void OutputFile::close() {
    if (!is_open())
        return;
    std::ofstream::close();
    if (fail())
        throw FileError(m_path, "cannot write '" + m_path.string() + "' in full", {});
}

void writeFile(const fs::path& path, std::string_view content) {
    OutputFile file(path);
    file << content;
    // Closed explicitly, because a file stream's destructor does not report that the last buffered
    // part could not be written.
    file.close();
}

fs::path weaklyCanonicalOrAbsolute(const fs::path& path) {
    fs::path whole = fs::absolute(path);
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(whole, error);
    return error ? whole : resolved;
}

// The identity of a path changes from "path" to "inode" once its file is created, so compare
// identities taken at the same time, as isSameFile does.
std::string fileIdentity(const fs::path& path) {
    fs::path resolved = weaklyCanonicalOrAbsolute(path.empty() ? "." : path);
    // Makes "out/" and "out" the same.
    if (!resolved.has_filename() && resolved.has_parent_path())
        resolved = resolved.parent_path();
    // A file that is there is known by its inode, which also catches hard links.
    struct stat status {};
    if (stat(resolved.c_str(), &status) == 0)
        return "inode " + std::to_string(status.st_dev) + ':' + std::to_string(status.st_ino);
    return "path " + resolved.string();
}

bool isSameFile(const fs::path& a, const fs::path& b) {
    return fileIdentity(a) == fileIdentity(b);
}

EarlyOutput::EarlyOutput(fs::path path, std::string setting, std::function<void()> onOpenFailure,
                         std::function<void()> onLeftAlone)
    : m_path(std::move(path)), m_setting(std::move(setting)), m_onOpenFailure(std::move(onOpenFailure)),
      m_onLeftAlone(std::move(onLeftAlone)) {
    // The list holds the bare address, so the object must stay where it is until its destructor
    // removes it.
    earlyOutputs().push_back(this);
}

EarlyOutput::~EarlyOutput() {
    std::erase(earlyOutputs(), this);
    if (!m_opened && !m_abandoned) {
        // Nothing has made sure that the file is none of the run's outputs: only a new one may be made.
        std::error_code error;
        // Does not follow links, so a link that leads nowhere counts as present and is left alone.
        if (fs::symlink_status(m_path, error).type() == fs::file_type::not_found)
            open();
        else if (m_onLeftAlone)
            m_onLeftAlone();
    }
    m_stream.flush();
}

const std::vector<EarlyOutput*>& EarlyOutput::all() {
    return earlyOutputs();
}

// The failure callbacks run within this loop, so they must not create or destroy an EarlyOutput,
// which would change the list.
void EarlyOutput::openAll() {
    for (EarlyOutput* output : earlyOutputs())
        if (!output->m_opened && !output->m_abandoned)
            output->open();
}

void EarlyOutput::open() {
    // Set even if opening fails, so that neither openAll nor the destructor tries again.
    m_opened = true;
    if (!m_file.open(m_path, std::ios::out | std::ios::trunc)) {
        // Without a buffer, the stream drops whatever is written to it later.
        m_stream.rdbuf(nullptr);
        if (m_onOpenFailure)
            m_onOpenFailure();
        return;
    }
    // The held text goes first and the stream is switched afterwards, which keeps the output in
    // the order written.
    const std::string held = m_memory.str();
    m_file.sputn(held.data(), std::streamsize(held.size()));
    m_stream.rdbuf(&m_file);
}

// Made absolute at once, so that a later change of the working directory does not matter.
ProtectedInput::ProtectedInput(const fs::path& file, std::string role)
    : m_file(fs::absolute(file)), m_role(std::move(role)) {
    protectedInputs().push_back(this);
}

ProtectedInput::~ProtectedInput() {
    std::erase(protectedInputs(), this);
}

bool ProtectedInput::isWrittenBy(const fs::path& output) const {
    // No file has that name, and opening it fails on its own.
    if (output.empty())
        return false;
    std::error_code error;
    // Inputs that are missing or are not regular files, such as pipes, are not guarded.
    if (!fs::is_regular_file(m_file, error))
        return false;
    // Such a path may also lead to the input once the writer has created its folders: "missing/../config.yaml".
    return isSameFile(output, m_file);
}

void checkIsNotProtected(const fs::path& output, std::string_view setting) {
    if (const ProtectedInput* input = findProtectedInput(output))
        throw std::runtime_error(std::string(setting) + " '" + output.string() + "' is " + input->role() +
                                 ", which the run must not overwrite");
}

void checkCanWriteInto(const fs::path& directory, std::string_view setting) {
    checkFolderCanBeWritten(directory, std::string(setting) + " '" + directory.string() + "' cannot be written");
}

// An existing file needs the right to write to itself, a new one the right to create it in its
// folder or the nearest one that exists.
void checkCanWrite(const fs::path& file, std::string_view setting) {
    const std::string message = std::string(setting) + " '" + file.string() + "' cannot be written";
    std::error_code error;
    if (!fs::exists(file, error))
        return checkFolderCanBeWritten(file.parent_path(), message);
    if (fs::is_directory(file, error))
        throw FileError(file, message, "it is a folder");
    if (access(file.c_str(), W_OK) != 0)
        throw FileError(file, message, systemReason(errno));
}

} // namespace tsvl::utils
