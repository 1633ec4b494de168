// The duplicate search: walk the listed folders into one table of files,
// then put the files into groups of duplicates, by name (optionally name and
// size) or by content.
//
// The groups and their order are those of comparing every file with every
// later one: a group is led by the first file of it in walking order, its
// members follow in walking order, and groups come in the order of their
// leading files.  The comparison itself works by grouping (by name, or by
// size and then the bytes themselves, read side by side, with checksums to
// split sets too large to read that way), so it stays near linear.
//
// What counts as a duplicate:
// - names compare without case (A.TXT and a.txt are duplicates by name);
// - by content, two files are duplicates only when their bytes are equal; the
//   checksum only narrows the candidates, so a checksum collision never makes
//   a group, and a file that cannot be read is never a duplicate;
// - the same file reached twice (an overlapping folder, a hard link) is the
//   same device and inode and is counted once;
// - only regular files are listed, so every row is a real file: links (to
//   files or folders) are passed over, and FIFOs, sockets and devices are
//   never opened.
//
// No widgets here: the progress window is reached through SearchProgress,
// which is called about every 30 ms with the current state and answers
// whether the user asked to stop.
#pragma once

#include "companion/ccrc.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <dirent.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace tamso::dupe {

struct FoundFile {
    QString Name;
    QString Path;  // the folder, always with a trailing "/" (shared by its files)
    qint64 Size = 0;
    qint64 Date = 0; // last write, milliseconds since 1970 UTC
    bool Matched = false; // the same file as an earlier record
    dev_t Device = 0;
    ino_t Inode = 0;

    QString FullPath() const { return Path + Name; }
};

enum class SearchMode { ByContent, ByName, ByNameAndSize };

struct SearchOptions {
    SearchMode mode = SearchMode::ByContent;
    bool searchHidden = false;
};

struct SearchState {
    QString status; // "Scanning...", "Comparing..."
    QString folder; // already shortened for the label
    QString file;
    int value = 0;
    int maximum = 0;
};

class SearchProgress {
public:
    virtual ~SearchProgress() = default;
    // Shows state and lets the interface run; true when the user asked to stop.
    virtual bool Yield(const SearchState &state) = 0;
};

// Where file contents come from.  The search reads only through this, so
// tests can make a file unreadable (root reads anything) or count opens.
// The search reads on several threads; a reader it is given is called from
// one of them at a time, so it need not be safe to share.
class ContentReader {
public:
    virtual ~ContentReader() = default;
    // A handle >= 0, or -1 when the file cannot be opened for reading.
    virtual int Open(const QString &path) = 0;
    // Bytes read (0 at the end), or -1 on a read error.
    virtual qint64 Read(int handle, char *buffer, qint64 size) = 0;
    virtual void Close(int handle) = 0;
};

// Regular files through open/read; anything else fails to open.
class PosixContentReader : public ContentReader {
public:
    int Open(const QString &path) override;
    qint64 Read(int handle, char *buffer, qint64 size) override;
    void Close(int handle) override;
};

class DuplicateSearch {
public:
    explicit DuplicateSearch(SearchOptions options, SearchProgress *progress = nullptr,
                             ContentReader *reader = nullptr);
    ~DuplicateSearch();

    // Walks every folder (first to last) and then groups the files.  False
    // when the user stopped it; the groups found until then are kept.
    bool Run(const QStringList &folders, const QString &firstFolderLabel = QString());

    // Appends a record for every regular file below folder: a folder's files
    // (by name) before its subfolders (by name, depth first).
    void FindAllFiles(const QString &folder);
    // Groups the files of the table.
    void FindDuplicates();

    const std::vector<FoundFile> &FoundFiles() const { return files_; }
    int FoundFileCount() const { return int(files_.size()); }
    // Each group: indices into FoundFiles, the leading file first.
    const std::vector<std::vector<int>> &Groups() const { return groups_; }
    // Files whose content could not be read; they are in no group.
    const std::vector<int> &Unreadable() const { return unreadable_; }
    bool Stopped() const { return stopped_; }

    // How long the search may run between two yields.
    static constexpr qint64 kYieldIntervalMs = 30;
    // Candidates of one size read side by side at most; larger sets are
    // split by a checksum of their first block, then of the whole content.
    static constexpr int kLockstepMax = 64;
    // Threads (this one included) that read and checksum the files of such
    // a set at once.
    static constexpr int kHashThreads = 4;
    // At least this many files (or entries of unknown kind in one folder)
    // are looked up on those threads too.
    static constexpr size_t kParallelListing = 32;
    // The files of up to this many folders are looked up at once; their
    // folders stay open meanwhile.
    static constexpr size_t kFoldersLookedUpTogether = 64;
    static constexpr qint64 kLockstepBlock = 64 << 10;
    static constexpr qint64 kHeadBlock = 4096;

private:
    enum class Compare { Equal, Different, FirstFailed, SecondFailed };

    void Walk(const QString &folder, const std::string &native, std::vector<std::pair<dev_t, ino_t>> &visited);
    // Looks up the files the walk has listed since the last call, fills in
    // their records and closes their folders.  Records of files that are
    // gone (or, after a stop, all of them) are removed.
    void LookUpUnlooked();
    void MarkSameFiles();
    void GroupByName();
    void GroupByContent();
    void ResolveSizeBucket(const std::vector<int> &members, std::vector<int> &classOf, int &nextClass);
    void Lockstep(const std::vector<int> &candidates, std::vector<int> &classOf, int &nextClass);
    class Scratch;
    // How Lockstep split one set: for each candidate its set of equal files
    // (numbered from 0 in the order of their first members; -1 for none) and
    // the candidates that could not be read, in the order they failed.
    struct SetSplit {
        std::vector<int> setOf;
        int sets = 0;
        std::vector<int> unreadable;
    };
    static void Lockstep(ContentReader &reader, const std::vector<FoundFile> &files, const std::vector<int> &candidates,
                         Scratch &buffer, const std::function<bool()> &halt, SetSplit &split);
    void Apply(const std::vector<int> &candidates, const SetSplit &split, std::vector<int> &classOf, int &nextClass);
    // Calls task(k, reader, buffer, halt) for every k below count on up to
    // kHashThreads threads (this one among them, yielding meanwhile); each
    // thread has a buffer of its own, and halt tells a task to give up
    // because the user stopped the search.
    using Task = std::function<void(size_t, ContentReader &, Scratch &, const std::function<bool()> &)>;
    void InParallel(size_t count, const Task &task);
    enum class Stage { Head, HeadIsWhole, Whole };
    void SplitBy(const std::vector<int> &set, Stage stage, std::vector<int> &classOf, int &nextClass);
    void ConfirmEach(const std::vector<int> &same, std::vector<int> &classOf, int &nextClass);
    // The checksum of every file of set for the stage (nothing for a file
    // that cannot be read), in the order of set, worked out on up to
    // kHashThreads threads; this thread yields meanwhile.  Empty when the
    // user stopped the search.
    std::vector<std::optional<uint64_t>> ChecksumAll(const std::vector<int> &set, Stage stage);
    // Closes the folders the threads' buffers hold open.
    void ReleaseFolders();
    // CRC-32 of the whole content; a hash of the first kHeadBlock bytes.
    // halt is asked between blocks; true abandons the file (no value).
    static std::optional<uint32_t> Checksum(ContentReader &reader, const FoundFile &f, Scratch &buffer,
                                            const std::function<bool()> &halt);
    // viaFolder: the reader is the search's own, and the file is opened
    // through the buffer's folder instead.
    static std::optional<uint64_t> HeadHash(ContentReader &reader, const FoundFile &f, Scratch &buffer, bool viaFolder);
    Compare CompareContents(int a, int b);
    void EmitGroups(const std::vector<int> &classOf, int classCount);

    bool Poll(); // yields when the interval has passed; true to stop
    bool ForceYield();

    SearchOptions options_;
    SearchProgress *progress_;
    PosixContentReader posixReader_;
    ContentReader *reader_;
    std::vector<FoundFile> files_;
    // Files listed by the walk and not yet looked up: each with its folder
    // (an index into folders) and its record in files_, in table order.
    struct Unlooked {
        struct File {
            size_t folder;
            std::string name;
            size_t file;
        };
        std::vector<DIR *> folders;
        std::vector<File> files;
    } unlooked_;
    std::vector<std::vector<int>> groups_;
    std::vector<int> unreadable_;
    // Grows without filling: only the pages read into are ever touched (a
    // search of many small heads never pays for a large buffer).  Starts
    // on a page: the kernel copies file data out of the page cache two to
    // three times as slowly into a buffer that does not start on a cache
    // line, as a large plain allocation does not.
    class Scratch {
    public:
        char *data() { return data_.get(); }
        size_t size() const { return size_; }
        void resize(size_t size) // contents are not kept
        {
            if (size > size_) {
                constexpr size_t kPage = 4096;
                const size_t rounded = (size + kPage - 1) / kPage * kPage;
                char *fresh = static_cast<char *>(std::aligned_alloc(kPage, rounded));
                if (!fresh)
                    throw std::bad_alloc();
                data_.reset(fresh);
                size_ = size;
            }
        }

        Scratch() = default;
        Scratch(const Scratch &) = delete;
        Scratch &operator=(const Scratch &) = delete;
        ~Scratch() { ReleaseFolder(); }
        // Opens f for reading relative to its folder, which is kept open
        // while the files that come through here are of that folder: the
        // kernel then looks up the file's own name only, not every folder
        // of its path again.  The same flags as a reader's Open.
        int OpenInFolder(const FoundFile &f);
        bool HoldsFolder(const QString &folder) const { return folderFd_ >= 0 && folder == folder_; }
        void ReleaseFolder();

    private:
        QString folder_;
        int folderFd_ = -1;
        struct Free {
            void operator()(char *p) const { std::free(p); }
        };
        std::unique_ptr<char[], Free> data_;
        size_t size_ = 0;
    };
    Scratch bufferA_, bufferB_, lockBuffer_;
    class Helpers; // the threads InParallel shares its tasks with, started on first use
    std::unique_ptr<Helpers> helpers_;
    QElapsedTimer sinceYield_;
    SearchState state_;
    int currentFile_ = -1;
    bool stopped_ = false;
};

// Before files of a group are deleted: true when one of the group's files
// that stay (kept) still exists as a regular file that is a duplicate of
// the files to delete (doomed) by the comparison the search used.  By
// content it must have the group's size and bytes equal to every doomed
// file that still exists; by name and size it must have the group's size;
// by name it must exist.  A file removed or rewritten since the search is
// no copy.
bool KeepsACopy(const QStringList &kept, const QStringList &doomed, qint64 size, SearchMode mode,
                ContentReader *reader = nullptr);

} // namespace tamso::dupe
