#pragma once

#include "tsvl/files/CommitJournal.h"
#include "tsvl/files/FileError.h"
#include "tsvl/files/FilePlaces.h"
#include "tsvl/files/FileSystems.h"
#include "tsvl/files/FolderLock.h"
#include "tsvl/files/SignalCleanup.h"
#include "tsvl/files/TemporaryFile.h"
#include "tsvl/files/TemporaryNames.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tsvl::utils {

class DescriptorBuffer;

/// The setting that chose some of a run's files.
struct OutputSetting {
    /// The key: "vhdl/path".
    std::string key;
    /// What the key says: "vhdl/".
    std::string value;
    /// Where the configuration gives the key, which begins the errors that name it: "config value 'vhdl/path' (line
    /// 2)"; empty for a default.
    std::string where{};

    bool operator==(const OutputSetting&) const = default;
};

/// The files that one run writes, each with the setting that chose it. A file is written under a temporary name beside
/// its final place, the real file after following links, and is put in place only by `commit`: a run that does not
/// succeed leaves every earlier file as it was. A writer can open only a file of the set.
///
/// A path that leads to anything but a regular file, such as a pipe or a terminal, and one that names a stream the
/// process holds, such as "/dev/stdout", is written into as it stands: that destroys nothing.
///
/// The program has one thread. A signal handler may empty `removals` at any time: see CleanupOnSignals.
class OutputSet {
public:
    enum class Placement {
        /// All files together, by `commit`: the files of a run.
        AT_COMMIT,
        /// Each file once it is closed in full: for a single file, or a library used on its own.
        ON_CLOSE,
    };

    /// `tag` tells the temporaries of the program that writes the set from any other file: see TemporaryNames.
    explicit OutputSet(std::string tag, Placement placement = Placement::AT_COMMIT);
    /// A set of `files` that no setting chose, each of which takes its place once it is written in full.
    explicit OutputSet(const std::vector<std::filesystem::path>& files, std::string tag = "tsvl");
    /// Removes every temporary that was not put in place, and the folders that only they needed.
    ~OutputSet();
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    /// Adds `file` to the set, where it leads now; a relative path from the working folder of now. Adding a file again
    /// with the same setting changes nothing.
    void add(const std::filesystem::path& file, const OutputSetting& setting);
    /// A file that the run reads, which none of its outputs may replace. Only regular files are guarded, since writing
    /// to a pipe or a terminal destroys nothing. `role` names it in messages: "the configuration file".
    void protect(const std::filesystem::path& input, std::string role);
    /// A file that is written from the run's start, such as its trace, and also when the run fails. It is held in
    /// memory until `check` has made sure that it is none of the other outputs. `option` names it: "--trace".
    /// The stream lives as long as the set.
    std::ostream& addEarly(const std::filesystem::path& file, std::string option);

    /// Throws, naming both settings, if two files are one, if one is a protected input or an early output (which is
    /// then not written), if one is named as a folder, or if one is a folder that another is written into. Then
    /// starts the early outputs.
    void check();

    /// Opens `file`, which must be in the set, for writing: a new temporary, in the folders that this creates, or the
    /// stream itself. Returns a descriptor that the caller closes. Throws a FileError naming `file` if it cannot.
    [[nodiscard]] int openTemporary(const std::filesystem::path& file);
    /// The temporary of `file` is written in full.
    void closed(const std::filesystem::path& file);

    /// What the set tells while it takes its folders and puts files in place.
    struct Events {
        /// Another run puts its files into `folder`; called once before waiting for it.
        std::function<void(const std::filesystem::path& folder)> onWait;
        /// The file system of `folder` keeps no locks; called once for the set.
        std::function<void(const std::filesystem::path& folder)> onNoLocks;
        /// The earlier files of `folders`, which a run that did not end its commit had begun to replace, were put
        /// back, and those of `gone` were gone with their folders; called once for the folders found at one time.
        std::function<void(const std::vector<std::filesystem::path>& folders,
                           const std::vector<std::filesystem::path>& gone)>
            onRestored;
        /// The files of `folders`, which a run had committed but not cleaned up after, were kept, and what held the
        /// earlier ones removed, and those of `gone` were gone with their folders; called once for the folders found
        /// at one time.
        std::function<void(const std::vector<std::filesystem::path>& folders,
                           const std::vector<std::filesystem::path>& gone)>
            onCompleted;
        /// What a commit could not clean up after, once its files were in place or its earlier files back: the next
        /// run into the folder does.
        std::function<void(const std::string& what)> onLeftOver;
        /// What a commit that gave back its earlier files kept under a name of its own, as it may hold an earlier
        /// content that nothing tells, and where.
        std::function<void(const std::string& what)> onKept;
        /// What a commit kept under a name of its own, as a name of its held a file that is neither the earlier nor the
        /// new content of its file, which may be somebody's, and where.
        std::function<void(const std::string& what)> onKeptOther;
        /// Once its files, with the early outputs, are in place: what they could not keep of the files that they
        /// replaced, as LostAttributes describes it.
        std::function<void(const std::string& lost)> onNotKept;
    };
    void setEvents(Events events) { m_events = std::move(events); }

    /// Puts every file in place at once, once it has made sure that each one can be: no folder in its way, and its
    /// folder writable. If one still cannot take its place, every file already put in place gives it back to what was
    /// there, and it throws a FileError naming the file and why, and each file that holds an earlier content that could
    /// not be given back, which the next run puts back. Once it returns, the files are on disk. Whatever ends the
    /// process in between, each folder keeps a record from which the next run puts the earlier files back. A run that
    /// puts files into the same folders at the same time waits. Every file of the set must have been written. From here
    /// on, signals that end the run are held until `finishEarly` has put the early outputs in place too.
    void commit();
    /// Puts in place only the files that `setting` chose, as `commit` does, and removes the other temporaries: for a
    /// run that failed but leaves what shows why.
    void commitOnly(const OutputSetting& setting);
    /// Puts the early outputs in place, at the end of a run, whether it succeeded or not. One that has not started
    /// because the run ended before `check` is written only if nothing stands in its place; otherwise `onLeftAlone`
    /// is called with its path. `onFailure` is called with the path of one that cannot be written, and why, in the
    /// system's words where it gave any: "Permission denied".
    void finishEarly(const std::function<void(const std::filesystem::path&)>& onLeftAlone,
                     const std::function<void(const std::filesystem::path&, const std::string&)>& onFailure);

    /// The settings that chose `path`: a file of the set, or else a folder that files of the set go into, or else
    /// anything in one, such as the record that a run left there. Each once, in the order of their files; none for any
    /// other path.
    [[nodiscard]] std::vector<OutputSetting> settingsOf(const std::filesystem::path& path);

    /// What a signal that ends the run must remove: the temporaries and the folders created for them.
    [[nodiscard]] const RemovalList& removals() const { return m_removals; }

private:
    struct Entry {
        std::filesystem::path file;
        std::filesystem::path place; ///< Where it ends: `file` with all links followed.
        OutputSetting setting;
        std::unique_ptr<TemporaryFile> temporary;
        bool written = false;
        bool placed = false;
        bool early = false;
        /// The stream that the process holds under this number, which `place` names.
        std::optional<int> heldStream;
        /// A pipe, a terminal or another device, or a held stream: written straight into.
        bool direct = false;
    };
    struct Early {
        std::stringbuf memory;
        std::unique_ptr<DescriptorBuffer> file;
        std::ostream stream{&memory};
        bool started = false;
        /// Why it could not be opened.
        std::string failure;

        ~Early();
    };

    [[nodiscard]] Entry* find(const std::filesystem::path& file);
    [[nodiscard]] Entry* findPlace(const std::filesystem::path& place);
    /// The identity of each protected input that is a regular file, with its role: only those are guarded.
    using GuardedInputs = std::vector<std::pair<std::string, const std::string*>>;
    [[nodiscard]] GuardedInputs guardedInputs();
    /// Throws, with `prefix` and naming `setting`, if writing `file`, whose identity is `identity`, would replace one
    /// of `inputs`.
    static void checkIsNoInput(const std::string& identity, const std::filesystem::path& file,
                               const std::string& setting, const std::string& prefix, const GuardedInputs& inputs);
    [[nodiscard]] static std::string describe(const Entry& entry);
    /// Where the configuration gives the settings of `entries`, to begin an error.
    [[nodiscard]] static std::string placesOf(std::initializer_list<const Entry*> entries);
    void startEarly(Entry& entry, Early& early);
    void createFolders(const std::filesystem::path& folder, const std::filesystem::path& file);
    /// Takes the lock of `folder`, and of every other folder of the set that has not been taken yet, if nobody holds
    /// it: puts back or completes what an interrupted commit left there, then removes the stale temporaries.
    void takeFolders(const std::filesystem::path& folder);
    [[nodiscard]] FolderLock::Events lockEvents(bool waiting);
    [[nodiscard]] JournalNames journalNames();

    /// The lock of a folder, by the folder's identity.
    struct HeldFolder {
        std::filesystem::path path;
        std::unique_ptr<FolderLock> lock;
    };
    using HeldFolders = std::map<std::string, HeldFolder>;
    /// Takes the lock of `folder`, whose identity is `identity`, into `held` if nobody holds it, without waiting, and
    /// tells whether it did.
    [[nodiscard]] bool tryTake(HeldFolders& held, const std::string& identity, const std::filesystem::path& folder);
    /// The folders of the set of `journal` whose identities `taken` does not hold and that may hold a part of it: those
    /// whose locks must be taken before it is touched. Each once, with its identity, in the order of the set.
    [[nodiscard]] std::vector<std::pair<std::string, std::filesystem::path>>
    otherFoldersOf(const CommitJournal& journal, const std::function<bool(const std::string&)>& taken);
    /// Takes the locks of the folders `own` in the order in which every run takes them, waiting for each, and those of
    /// the other folders of any interrupted commit found there; then puts back or completes those commits.
    [[nodiscard]] HeldFolders lockFolders(const std::map<std::string, std::filesystem::path>& own);
    /// Puts back or completes each commit whose record stands in a folder of `held`, and tells it once. The other
    /// folders of its set are locked too, without waiting; a commit one of whose folders another run holds is left.
    /// Returns, by their identities, every folder of each set that was left so. Throws a FileError.
    std::set<std::string> recoverInterrupted(HeldFolders& held);

    // The steps of `place`.
    [[nodiscard]] std::vector<Entry*> toPlace(const std::function<bool(const Entry&)>& select);
    [[nodiscard]] LostAttributes prepareToPlace(const std::vector<Entry*>& chosen) const;
    [[nodiscard]] CommitJournal journalOf(const std::vector<Entry*>& chosen, const std::vector<std::string>& folderOf,
                                          const std::map<std::string, std::filesystem::path>& folders);
    /// Writes the records, and makes them, the data of `chosen` and the folders that this created for them last.
    void makeLasting(const std::vector<Entry*>& chosen, CommitJournal& journal,
                     const std::vector<std::string>& createdFolders);
    /// Puts the records and then `chosen` in place, and makes that last. If one cannot be, gives every file back and
    /// throws a FileError.
    void renameAll(const std::vector<Entry*>& chosen, CommitJournal& journal,
                   const std::map<std::string, std::filesystem::path>& folders);
    /// The moment: commits the set by making the mark. If it cannot, gives every file back and throws a FileError;
    /// if whether the mark lasts cannot be told, leaves everything to the next run and throws one too.
    void markCommitted(const std::vector<Entry*>& chosen, CommitJournal& journal);
    /// Gives every folder its earlier files back through the records, and throws a FileError naming `file`, with
    /// `message` and `reason` and what could not be given back.
    [[noreturn]] void giveBack(const std::vector<Entry*>& chosen, CommitJournal& journal,
                               const std::filesystem::path& file, const std::string& message,
                               const std::string& reason);
    /// Puts the entries for which `select` holds in place, under the locks of their folders: all or none. With
    /// `holdToEnd`, the signals stay held from the first rename until the early outputs are in place too.
    void place(const std::function<bool(const Entry&)>& select, bool holdToEnd);
    /// Tells what the last undo of `journal` left for the next run, if anything, and what it kept.
    void tellLeftOver(const CommitJournal& journal) const;
    /// Tells what the last undo or completion of `journal` kept under a name of its own, if anything.
    void tellKept(const CommitJournal& journal) const;
    /// Tells what the files put in place since it last told could not keep.
    void tellLostAttributes();

    Placement m_placement;
    TemporaryNames m_names;
    std::string m_lockName;
    std::string m_recordName;
    /// Outlives the entries, whose temporaries leave it as they go.
    RemovalList m_removals;
    FolderModes m_modes{m_names, m_removals};
    /// In the order they were added.
    std::vector<std::unique_ptr<Entry>> m_entries;
    /// By the final place, which stays the same while other runs create the files.
    std::map<std::string, Entry*> m_byPlace;
    /// By the path as it was added, which is how the writers name their files: the entry of its final place.
    std::map<std::string, Entry*> m_byFile;
    /// Each folder on the way to the files resolved once.
    FolderPlaces m_places;
    /// The folders that temporaries are made in, each found neither immutable nor append-only, with the longest name
    /// that it takes.
    std::map<std::string, size_t> m_temporaryFolders;
    std::map<std::string, std::unique_ptr<Early>> m_early;
    std::vector<std::pair<std::filesystem::path, std::string>> m_inputs;
    Events m_events;
    LostAttributes m_lost;
    bool m_toldNoLocks = false;
    std::set<std::string> m_takenFolders;
    /// From the start of `commit` until the early outputs are in place too.
    std::optional<SignalsHeld> m_heldToEnd;
};

} // namespace tsvl::utils
