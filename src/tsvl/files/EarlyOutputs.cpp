/*
 * Serves outputs that are written to while the run goes on: the stream handed out first collects
 * in memory, then moves to a temporary file, which is put in place at the end. `startEarly` does
 * the move, and `finishEarly` makes up for it where it has not happened yet. Entries and their
 * streams are joined by the entry's place as a string. A failure to open is kept until
 * `finishEarly` can report it.
 */
#include "tsvl/files/DescriptorBuffer.h"
#include "tsvl/files/FileError.h"
#include "tsvl/files/FilePlaces.h"
#include "tsvl/files/OutputSet.h"
#include "tsvl/utils/Text.h"

#include <cerrno>

namespace tsvl::utils {

namespace fs = std::filesystem;

namespace {

std::string reasonOf(const std::exception& error) {
    const auto* fileError = dynamic_cast<const FileError*>(&error);
    return fileError ? fileError->reason() : error.what();
}

} // namespace

// Defined where `DescriptorBuffer` is a complete type, which destroying `file` needs.
OutputSet::Early::~Early() = default;

std::ostream& OutputSet::addEarly(const fs::path& file, std::string option) {
    checkIsNoInput(m_places.fileIdentity(file), file, option, {}, guardedInputs());
    add(file, OutputSetting{option, file.string(), {}});
    Entry& entry = *m_entries.back();
    entry.early = true;
    auto& early = m_early[entry.place.string()];
    early = std::make_unique<Early>();
    // Numbers come out the same whatever global locale the process has set.
    early->stream.imbue(std::locale::classic());
    return early->stream;
}

void OutputSet::startEarly(Entry& entry, Early& early) {
    early.started = true;
    try {
        // A trace is no reason to create folders.
        std::error_code error;
        if (!entry.heldStream && !fs::is_directory(entry.place.parent_path(), error))
            throw FileError(entry.file, "cannot open '" + printable(entry.file.string()) + "' for writing",
                            systemReason(ENOENT));
        early.file = std::make_unique<DescriptorBuffer>(openTemporary(entry.file));
    } catch (const std::exception& error) {
        // Told when the run ends; until then, what the output holds goes nowhere.
        early.failure = reasonOf(error);
        // Without a buffer the stream turns bad and drops what is inserted; `finishEarly` knows
        // the failed opening by this null.
        early.stream.rdbuf(nullptr);
        return;
    }
    const std::string held = early.memory.str();
    // The result needs no check: a failed write stays in the buffer's error, which `close`
    // reports.
    early.file->sputn(held.data(), std::streamsize(held.size()));
    // Switched only after the held text is in, so that later output follows it.
    early.stream.rdbuf(early.file.get());
}

void OutputSet::finishEarly(const std::function<void(const fs::path&)>& onLeftAlone,
                            const std::function<void(const fs::path&, const std::string&)>& onFailure) {
    for (const auto& owned : m_entries) {
        Entry& entry = *owned;
        const auto found = m_early.find(entry.place.string());
        if (!entry.early || found == m_early.end())
            continue;
        Early& early = *found->second;
        if (!early.started) {
            // Nothing has made sure that the file is none of the run's outputs: only a new one may be made.
            std::error_code error;
            // The link itself is looked at, so one with a missing target counts as present and is
            // left alone.
            if (!entry.heldStream && fs::symlink_status(entry.file, error).type() != fs::file_type::not_found) {
                if (onLeftAlone)
                    onLeftAlone(entry.file);
                continue;
            }
            startEarly(entry, early);
        }
        early.stream.flush();
        const bool opened = early.stream.rdbuf() != nullptr;
        // `close` comes last because it writes the rest, and is reached only by a stream that
        // opened and has not gone bad.
        const bool complete = opened && !early.stream.bad() && early.file->close();
        early.stream.rdbuf(nullptr);
        if (!complete) {
            if (onFailure)
                onFailure(entry.file, !opened                    ? early.failure
                                      : early.file->error() != 0 ? systemReason(early.file->error())
                                                                 : std::string());
            entry.temporary.reset();
            continue;
        }
        entry.written = true;
        try {
            // Picks this one entry, so that a failure to place it is reported for it alone and the
            // loop goes on.
            place([&](const Entry& other) { return &other == &entry; }, /*holdToEnd=*/true);
        } catch (const std::exception& error) {
            if (onFailure)
                onFailure(entry.file, reasonOf(error));
        }
    }
    // Ends the streams that `addEarly` gave out by reference: none may be used from here on.
    m_early.clear();
    m_heldToEnd.reset();
    tellLostAttributes();
}

} // namespace tsvl::utils
