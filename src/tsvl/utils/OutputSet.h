#pragma once

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tsvl::utils {

/// The files that one run writes, each with the setting that chose it. A file is written under a temporary name beside
/// its final place, the real file after following links, and is put in place only by `commit`: a run that does not
/// succeed leaves every earlier file as it was. A writer can open only a file of the set.
///
/// The program has one thread. A signal handler may call `removeTemporaries` at any time: the set changes its list of
/// temporaries only while the signals that end a run are blocked.
class OutputSet {
public:
    enum class Placement {
        /// All files together, by `commit`: the files of a run.
        AT_COMMIT,
        /// Each file once it is closed in full: for a single file, or a library used on its own.
        ON_CLOSE,
    };

    explicit OutputSet(Placement placement = Placement::AT_COMMIT);
    /// A set of `files` that no setting chose, each of which takes its place once it is written in full.
    explicit OutputSet(const std::vector<std::filesystem::path>& files);
    /// Removes every temporary that was not put in place, and the folders that only they needed.
    ~OutputSet();
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    /// Adds `file` to the set. `setting` is the key that chose it, and `value` what the key says: "vhdl/path", "vhdl/".
    /// `where` is where the configuration gives the key, which begins the errors that name it: "config value
    /// 'vhdl/path' (line 2)"; empty for a default. Adding a file again with the same setting changes nothing.
    void add(const std::filesystem::path& file, std::string setting, std::string value, std::string where = {});
    /// A file that the run reads, which none of its outputs may replace. Only regular files are guarded, since writing
    /// to a pipe or a terminal destroys nothing. `role` names it in messages: "the configuration file".
    void protect(const std::filesystem::path& input, std::string role);
    /// A file that is written from the run's start, such as its trace, and also when the run fails. It is held in
    /// memory until `check` has made sure that it is none of the other outputs. `setting` names it: "--trace".
    /// The stream lives as long as the set.
    std::ostream& addEarly(const std::filesystem::path& file, std::string setting);

    /// Throws, naming both settings, if two files are one, if one is a protected input or an early output (which is
    /// then not written), if one is named as a folder, or if one is a folder that another is written into. Then
    /// starts the early outputs.
    void check();

    /// Opens a new temporary for `file`, which must be in the set, creating its folders. Returns its path. Throws a
    /// FileError naming `file` if it cannot be created.
    [[nodiscard]] std::filesystem::path openTemporary(const std::filesystem::path& file);
    /// The temporary of `file` is written in full.
    void closed(const std::filesystem::path& file);

    /// Called before the run waits for another that puts files into the same folder, with that folder.
    void onWait(std::function<void(const std::filesystem::path&)> callback) { m_onWait = std::move(callback); }

    /// Puts every file in place at once, once it has made sure that each one can be: no folder in its way, and its
    /// folder writable. Throws a FileError before anything is replaced if not. A run that puts files into the same
    /// folders at the same time waits. Every file of the set must have been written.
    void commit();
    /// Puts in place only the files that `setting` chose, and removes the other temporaries: for a run that failed
    /// but leaves what shows why.
    void commitOnly(std::string_view setting);
    /// Puts the early outputs in place, at the end of a run, whether it succeeded or not. One that has not started
    /// because the run ended before `check` is written only if nothing stands in its place; otherwise `onLeftAlone`
    /// is called with its path. `onFailure` is called with the path of one that cannot be written.
    void finishEarly(const std::function<void(const std::filesystem::path&)>& onLeftAlone,
                     const std::function<void(const std::filesystem::path&)>& onFailure);

    /// Removes every temporary and the folders created for them. Safe in a signal handler.
    void removeTemporaries() const noexcept;

private:
    struct Entry {
        std::filesystem::path file;
        std::filesystem::path place; ///< Where it ends: `file` with all links followed.
        std::string setting;
        std::string value;
        std::string where; ///< Where the configuration gives the setting.
        std::optional<std::filesystem::path> temporary;
        bool written = false;
        bool placed = false;
        bool early = false;
        /// A pipe, a terminal or another device, written straight into: that destroys nothing.
        bool direct = false;
    };
    struct Early {
        std::stringbuf memory;
        std::filebuf file;
        std::ostream stream{&memory};
        bool started = false;
    };

    [[nodiscard]] Entry* find(const std::filesystem::path& file);
    /// Throws, with `prefix` and naming `setting`, if writing `file` would replace a protected input.
    void checkIsNoInput(const std::filesystem::path& file, const std::string& setting, const std::string& prefix) const;
    [[nodiscard]] static std::string describe(const Entry& entry);
    /// Where the configuration gives the settings of `entries`, to begin an error.
    [[nodiscard]] static std::string placesOf(std::initializer_list<const Entry*> entries);
    void startEarly(Entry& entry, Early& early);
    void createFolders(const std::filesystem::path& folder, const std::filesystem::path& file);
    void removeStaleTemporaries(const std::filesystem::path& folder);
    /// Puts the entries for which `select` holds in place, under the locks of their folders.
    void place(const std::function<bool(const Entry&)>& select);
    void dropTemporary(Entry& entry);

    Placement m_placement;
    /// In the order they were added.
    std::vector<std::unique_ptr<Entry>> m_entries;
    /// By the final place, which stays the same while other runs create the files.
    std::map<std::string, Entry*> m_byPlace;
    std::map<std::string, std::unique_ptr<Early>> m_early;
    std::vector<std::pair<std::filesystem::path, std::string>> m_inputs;
    std::function<void(const std::filesystem::path&)> m_onWait;
    /// Read by `removeTemporaries`; changed only while the signals are blocked.
    std::vector<std::string> m_temporaries;
    std::vector<std::string> m_createdFolders;
    std::vector<std::string> m_cleanedFolders;
    unsigned m_nextSerial = 0;
};

/// The path that writing to `path` would write, with every link followed, also a link whose target does not exist yet,
/// and "..": absolute.
[[nodiscard]] std::filesystem::path finalPlace(const std::filesystem::path& path);

/// While it lives, the signals that end a run (SIGINT, SIGTERM, SIGHUP) are held back.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_previous{};
};

} // namespace tsvl::utils
