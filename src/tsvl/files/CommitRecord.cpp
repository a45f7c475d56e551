/*
 * Turns a commit record into text and back, accepting only text that is whole. `encode` writes a
 * header, the run, the mark, the folders and the steps in a fixed order, then a trailer with the
 * checksum of all bytes before it. `decode` checks that trailer first, then takes the fields in
 * the same order through a Reader that throws at the first mismatch. The two must stay mirrored,
 * separators included: a field added to one needs its counterpart in the other.
 */
#include "tsvl/files/CommitRecord.h"

#include "tsvl/files/Checksum.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace tsvl::utils {

namespace {

/// A record whose folders are all on one disk keeps the form of the version before, which names no disk.
constexpr std::string_view HEADER = "commit record 2\n";
constexpr std::string_view HEADER_WITH_DISKS = "commit record 3\n";
constexpr std::string_view TRAILER = "end ";

std::string hexOf(uint64_t value) {
    // Sixteen zero-padded digits and the terminating null: 255 gives 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The length in bytes goes first, as in "5:a b:c", so a name may itself hold spaces, colons or
// newlines without ending the field.
void putText(std::string& bytes, std::string_view text) {
    bytes += std::to_string(text.size());
    bytes += ':';
    bytes += text;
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
    template<typename Number>
    Number number(char end) {
        Number value = 0;
        const auto [stop, error] = std::from_chars(m_rest.data(), m_rest.data() + m_rest.size(), value);
        // An overflow, a missing digit or a sign on an unsigned number is refused here. The test
        // against the end of the bytes must precede the read of `*stop`, which would otherwise lie
        // outside them.
        if (error != std::errc() || stop == m_rest.data() || stop == m_rest.data() + m_rest.size() || *stop != end)
            fail();
        m_rest.remove_prefix(size_t(stop - m_rest.data()) + 1);
        return value;
    }
    std::string text(char end) {
        const auto count = number<uint64_t>(':');
        // Equality is refused too, since the end character must follow the text: for "3:abc " four
        // bytes remain after the colon, and the one at index 3 is the space.
        if (count >= m_rest.size() || m_rest[count] != end)
            fail();
        std::string taken(m_rest.substr(0, count));
        m_rest.remove_prefix(count + 1);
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
    // What is still unread, a view into the caller's bytes, which must outlive the reader.
    std::string_view m_rest;
};

void putIdentity(std::string& bytes, const ContentIdentity& identity, char end) {
    bytes += std::to_string(identity.size) + ' ' + std::to_string(identity.seconds) + ' ' +
             std::to_string(identity.nanoseconds) + ' ' + std::to_string(identity.checksum) + end;
}

ContentIdentity takeIdentity(Reader& reader, char end) {
    ContentIdentity identity;
    identity.size = reader.number<uint64_t>(' ');
    identity.seconds = reader.number<int64_t>(' ');
    identity.nanoseconds = reader.number<uint32_t>(' ');
    identity.checksum = reader.number<uint64_t>(end);
    if (identity.nanoseconds >= 1000000000U)
        Reader::fail();
    return identity;
}

} // namespace

std::string CommitRecord::encode() const {
    // The loop below indexes `disks` by folder, so a shorter list would be read past its end.
    if (!disks.empty() && disks.size() != folders.size())
        throw std::logic_error("a record names the disk of each folder or of none");
    std::string bytes(disks.empty() ? HEADER : HEADER_WITH_DISKS);
    bytes += "run ";
    for (const std::string* text : {&run.host, &run.boot, &run.processNamespace}) {
        putText(bytes, *text);
        bytes += ' ';
    }
    bytes += std::to_string(run.process) + ' ' + std::to_string(run.started) + "\nmark ";
    putText(bytes, mark);
    bytes += "\nfolders " + std::to_string(folders.size()) + '\n';
    for (size_t i = 0; i < folders.size(); ++i) {
        putText(bytes, folders[i]);
        if (!disks.empty())
            bytes += ' ' + std::to_string(disks[i].type) + ' ' + std::to_string(disks[i].id) + ' ' +
                     std::to_string(disks[i].inode);
        bytes += '\n';
    }
    bytes += "steps " + std::to_string(steps.size()) + '\n';
    for (const CommitStep& step : steps) {
        bytes += step.replaces ? "r " : "n ";
        for (const std::string* name : {&step.place, &step.temporary, &step.aside}) {
            putText(bytes, *name);
            bytes += ' ';
        }
        putIdentity(bytes, step.written, ' ');
        putIdentity(bytes, step.earlier, '\n');
    }
    // The checksum is taken before the trailer is appended, so it does not cover the trailer
    // itself.
    bytes += std::string(TRAILER) + hexOf(checksumOf(bytes)) + '\n';
    return bytes;
}

CommitRecord CommitRecord::decode(const std::string& bytes) {
    // Searched from the end, as a name in the record may contain the same text. The comparison
    // runs to the last byte, so anything after the trailer's newline is refused as well.
    const size_t trailer = bytes.rfind(TRAILER);
    if (trailer == std::string::npos ||
        bytes.substr(trailer) !=
            std::string(TRAILER) + hexOf(checksumOf(std::string_view(bytes).substr(0, trailer))) + '\n')
        Reader::fail();
    Reader reader(std::string_view(bytes).substr(0, trailer));
    CommitRecord record;
    const bool withDisks = std::string_view(bytes).starts_with(HEADER_WITH_DISKS);
    reader.expect(withDisks ? HEADER_WITH_DISKS : HEADER);
    reader.expect("run ");
    record.run.host = reader.text(' ');
    record.run.boot = reader.text(' ');
    record.run.processNamespace = reader.text(' ');
    record.run.process = reader.number<uint64_t>(' ');
    record.run.started = reader.number<uint64_t>('\n');
    reader.expect("mark ");
    record.mark = reader.text('\n');
    reader.expect("folders ");
    const auto folders = reader.number<uint64_t>('\n');
    // The count reserves no memory: each round consumes bytes, so a count that is too large fails
    // once they run out.
    for (uint64_t i = 0; i < folders; ++i) {
        record.folders.push_back(reader.text(withDisks ? ' ' : '\n'));
        if (withDisks) {
            DiskIdentity disk;
            disk.type = reader.number<uint64_t>(' ');
            disk.id = reader.number<uint64_t>(' ');
            disk.inode = reader.number<uint64_t>('\n');
            record.disks.push_back(disk);
        }
    }
    reader.expect("steps ");
    const auto steps = reader.number<uint64_t>('\n');
    for (uint64_t i = 0; i < steps; ++i) {
        CommitStep step;
        const char kind = reader.character();
        if (kind != 'r' && kind != 'n')
            Reader::fail();
        step.replaces = kind == 'r';
        reader.expect(" ");
        step.place = reader.text(' ');
        step.temporary = reader.text(' ');
        step.aside = reader.text(' ');
        step.written = takeIdentity(reader, ' ');
        step.earlier = takeIdentity(reader, '\n');
        record.steps.push_back(std::move(step));
    }
    // Bytes left between the last step and the trailer are refused, and so is an empty set, which
    // has no first folder to hold the mark. A record without steps passes.
    if (!reader.done() || record.folders.empty())
        Reader::fail();
    return record;
}

} // namespace tsvl::utils
