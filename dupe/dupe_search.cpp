#include "dupe/dupe_search.h"

#include "companion/companion.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace tamso::dupe {

namespace {

constexpr qint64 kBlock = 1 << 20;
constexpr int kLabelWidth = 57;

QString Shortened(const QString &path)
{
    return path.size() > kLabelWidth ? companion::CompactPath(path, kLabelWidth, false) : path;
}

// A listed name as the walk sorts it: the name's text and where the
// listing holds the rest.
struct Entry {
    QString name;
    size_t listed;
};

// Listings are sorted so that a walk is repeatable: the file system's own
// order (hash order on ext4) would make "the first file of a group", the one
// Select > Duplicated Files keeps, arbitrary.
bool EntryLess(const Entry &a, const Entry &b)
{
    // QString::compare without case, which folds every character through
    // Unicode's tables.  Names are mostly ASCII, where folding is lowering
    // A-Z; from the first other character on (U+212A KELVIN SIGN folds to
    // "k", for one) the rest is left to Qt, so the order stays Qt's.
    const qsizetype common = std::min(a.name.size(), b.name.size());
    const QChar *x = a.name.constData(), *y = b.name.constData();
    int c = 0;
    qsizetype i = 0;
    for (; i < common; ++i) {
        char16_t p = x[i].unicode(), q = y[i].unicode();
        if ((p | q) >= 0x80)
            break;
        p = char16_t(char16_t(p - u'A') < 26 ? p + 32 : p);
        q = char16_t(char16_t(q - u'A') < 26 ? q + 32 : q);
        if (p != q) {
            c = p < q ? -1 : 1;
            break;
        }
    }
    if (i == common)
        c = a.name.size() < b.name.size() ? -1 : a.name.size() > b.name.size() ? 1 : 0;
    else if (c == 0)
        c = QStringView(a.name).mid(i).compare(QStringView(b.name).mid(i), Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a.name.compare(b.name, Qt::CaseSensitive) < 0;
}

struct PairHash {
    size_t operator()(const std::pair<dev_t, ino_t> &p) const
    {
        return std::hash<uint64_t>()(uint64_t(p.first) * 0x9E3779B97F4A7C15ull ^ uint64_t(p.second));
    }
};

} // namespace

// --- Reading -----------------------------------------------------------------

namespace {
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
} // namespace

int PosixContentReader::Open(const QString &path)
{
    // The walk lists regular files only, so no device or FIFO gets here;
    // O_NONBLOCK still keeps a FIFO put in a file's place meanwhile from
    // blocking the search.
    return ::open(QFile::encodeName(path).constData(), kReadFlags);
}

int DuplicateSearch::Scratch::OpenInFolder(const FoundFile &f)
{
    // The files of one folder share its path's text, so the check is
    // mostly a pointer comparison.
    if (folderFd_ < 0 || f.Path != folder_) {
        ReleaseFolder();
        folderFd_ = ::open(QFile::encodeName(f.Path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folderFd_ < 0)
            return ::open(QFile::encodeName(f.FullPath()).constData(), kReadFlags);
        folder_ = f.Path;
    }
    return ::openat(folderFd_, QFile::encodeName(f.Name).constData(), kReadFlags);
}

void DuplicateSearch::Scratch::ReleaseFolder()
{
    if (folderFd_ >= 0)
        ::close(folderFd_);
    folderFd_ = -1;
    folder_.clear();
}

qint64 PosixContentReader::Read(int handle, char *buffer, qint64 size)
{
    for (;;) {
        const ssize_t n = ::read(handle, buffer, size_t(size));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

void PosixContentReader::Close(int handle)
{
    ::close(handle);
}

namespace {

// Fills up to size bytes; fewer only at the end of the file.  -1 on error.
qint64 ReadFull(ContentReader &reader, int handle, char *buffer, qint64 size)
{
    qint64 got = 0;
    while (got < size) {
        const qint64 n = reader.Read(handle, buffer + got, size - got);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

} // namespace

// --- Search ------------------------------------------------------------------

DuplicateSearch::DuplicateSearch(SearchOptions options, SearchProgress *progress, ContentReader *reader)
    : options_(options), progress_(progress), reader_(reader ? reader : &posixReader_)
{
    sinceYield_.start();
}

bool DuplicateSearch::ForceYield()
{
    if (progress_) {
        if (currentFile_ >= 0 && currentFile_ < int(files_.size())) {
            const FoundFile &f = files_[size_t(currentFile_)];
            state_.folder = Shortened(f.Path);
            state_.file = f.Name;
        }
        if (progress_->Yield(state_))
            stopped_ = true;
    }
    sinceYield_.restart();
    return stopped_;
}

bool DuplicateSearch::Poll()
{
    if (stopped_)
        return true;
    if (sinceYield_.elapsed() < kYieldIntervalMs)
        return false;
    return ForceYield();
}

bool DuplicateSearch::Run(const QStringList &folders, const QString &firstFolderLabel)
{
    files_.clear();
    groups_.clear();
    unreadable_.clear();
    stopped_ = false;
    currentFile_ = -1;
    state_ = {};
    state_.status = QStringLiteral("Scanning...");
    state_.folder = firstFolderLabel;
    ForceYield();
    for (const QString &folder : folders) {
        if (stopped_)
            break;
        FindAllFiles(folder);
    }
    if (stopped_)
        return false;
    state_.status = QStringLiteral("Comparing...");
    state_.value = 0;
    state_.maximum = FoundFileCount();
    ForceYield();
    FindDuplicates();
    return !stopped_;
}

void DuplicateSearch::FindAllFiles(const QString &folder)
{
    QString path = folder;
    if (!path.endsWith(u'/'))
        path += u'/';
    // Folders already entered in this walk: a bind mount or similar alias of
    // an ancestor must not send the walk round in circles.
    std::vector<std::pair<dev_t, ino_t>> visited;
    Walk(path, QFile::encodeName(path).toStdString(), visited);
    LookUpUnlooked();
}

void DuplicateSearch::Walk(const QString &folder, const std::string &native,
                           std::vector<std::pair<dev_t, ino_t>> &visited)
{
    const int dirfd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0)
        return; // a folder that cannot be listed contributes nothing
    struct stat self;
    if (fstat(dirfd, &self) != 0 ||
        std::find(visited.begin(), visited.end(), std::make_pair(self.st_dev, self.st_ino)) != visited.end()) {
        ::close(dirfd);
        return;
    }
    visited.emplace_back(self.st_dev, self.st_ino);
    DIR *dir = fdopendir(dirfd);
    if (!dir) {
        ::close(dirfd);
        return;
    }
    // The listing tells folders and regular files from the rest; only an
    // entry whose kind it does not give is looked up (fstatat) here, to know
    // whether it is a folder to enter.  No stat is needed for a folder: its
    // identity is checked when it is opened.
    struct Listed {
        std::string name;
        unsigned char type;
        struct stat st;
        bool found;
    };
    std::vector<Listed> listed;
    size_t unknown = 0;
    while (dirent *e = readdir(dir)) {
        if (Poll())
            break;
        const char *name = e->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        if (name[0] == '.' && !options_.searchHidden)
            continue; // a leading dot hides a file or folder
        // Links, FIFOs, sockets and devices are never listed.
        if (e->d_type != DT_DIR && e->d_type != DT_REG && e->d_type != DT_UNKNOWN)
            continue;
        unknown += e->d_type == DT_UNKNOWN;
        listed.push_back({name, e->d_type, {}, e->d_type != DT_UNKNOWN});
    }
    if (unknown > 0) {
        const auto lookUp = [&](size_t k) {
            Listed &l = listed[k];
            if (l.type != DT_UNKNOWN)
                return;
            l.found = fstatat(dirfd, l.name.c_str(), &l.st, AT_SYMLINK_NOFOLLOW) == 0;
            l.type = !l.found ? DT_UNKNOWN : S_ISDIR(l.st.st_mode) ? DT_DIR : S_ISREG(l.st.st_mode) ? DT_REG : DT_UNKNOWN;
        };
        if (!stopped_ && unknown >= kParallelListing)
            InParallel(listed.size(),
                       [&](size_t k, ContentReader &, Scratch &, const std::function<bool()> &) { lookUp(k); });
        else
            for (size_t k = 0; k < listed.size() && !stopped_; ++k)
                lookUp(k);
    }
    std::vector<Entry> subfolders, files;
    for (Listed &l : listed) {
        // Links are never candidates: a link to a file would take the real
        // file's place in its group (and a move would move only the link),
        // and a link to a folder is not followed.
        if (!l.found || (l.type != DT_DIR && l.type != DT_REG))
            continue;
        // File names here are UTF-8, as QFile::decodeName takes them too;
        // decoded directly, without that call's converter set up anew for
        // each name.
        Entry entry{QString::fromUtf8(l.name), size_t(&l - listed.data())};
        // A name that is not UTF-8 comes back with replacement characters,
        // and that text names another entry (or none): every later open,
        // delete or move of the record would reach that other file.  Such
        // entries are left out.
        if (entry.name.contains(QChar::ReplacementCharacter) && QFile::encodeName(entry.name) != l.name.c_str())
            continue;
        (l.type == DT_DIR ? subfolders : files).push_back(std::move(entry));
    }
    if (stopped_) {
        closedir(dir); // also closes dirfd
        return;
    }
    std::sort(files.begin(), files.end(), EntryLess);
    std::sort(subfolders.begin(), subfolders.end(), EntryLess);
    // The files take their places now and are looked up later, with those
    // of the next folders: one pass of the helper threads over many folders
    // instead of one for each.  Until then the folder stays open.
    bool waits = false;
    for (Entry &entry : files) {
        Listed &l = listed[entry.listed];
        FoundFile f;
        f.Name = std::move(entry.name);
        f.Path = folder; // shared, not copied
        if (l.st.st_mode != 0) { // already looked up
            f.Size = l.st.st_size;
            f.Date = qint64(l.st.st_mtim.tv_sec) * 1000 + l.st.st_mtim.tv_nsec / 1000000;
            f.Device = l.st.st_dev;
            f.Inode = l.st.st_ino;
        } else {
            unlooked_.files.push_back({unlooked_.folders.size(), std::move(l.name), files_.size()});
            waits = true;
        }
        files_.push_back(std::move(f));
    }
    if (waits)
        unlooked_.folders.push_back(dir);
    else
        closedir(dir);
    if (unlooked_.folders.size() >= kFoldersLookedUpTogether)
        LookUpUnlooked();
    for (const Entry &sub : subfolders) {
        if (Poll())
            return;
        const QString subPath = folder + sub.name;
        state_.folder = Shortened(subPath);
        Walk(subPath + u'/', native + listed[sub.listed].name + '/', visited);
        if (stopped_)
            return;
    }
}

void DuplicateSearch::LookUpUnlooked()
{
    if (unlooked_.files.empty()) {
        unlooked_.folders.clear();
        return;
    }
    // A file gone, or no longer a regular file, since its folder was listed
    // is left out, as if it had not been listed.
    std::vector<char> kept(unlooked_.files.size(), 0);
    const auto lookUp = [&](size_t k) {
        const Unlooked::File &l = unlooked_.files[k];
        struct stat st;
        if (fstatat(dirfd(unlooked_.folders[l.folder]), l.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            return;
        FoundFile &f = files_[l.file];
        f.Size = st.st_size;
        f.Date = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
        f.Device = st.st_dev;
        f.Inode = st.st_ino;
        kept[k] = 1;
    };
    if (!stopped_ && unlooked_.files.size() >= kParallelListing)
        InParallel(unlooked_.files.size(),
                   [&](size_t k, ContentReader &, Scratch &, const std::function<bool()> &) { lookUp(k); });
    else
        for (size_t k = 0; k < unlooked_.files.size() && !stopped_; ++k)
            lookUp(k);
    for (DIR *dir : unlooked_.folders)
        closedir(dir);
    unlooked_.folders.clear();
    // The files not looked up (a stop) or not kept leave the table; the
    // others keep their order.
    const size_t first = unlooked_.files.front().file;
    size_t to = first, next = 0;
    for (size_t from = first; from < files_.size(); ++from) {
        if (next < unlooked_.files.size() && unlooked_.files[next].file == from) {
            if (!kept[next++] || stopped_)
                continue;
        }
        if (to != from)
            files_[to] = std::move(files_[from]);
        ++to;
    }
    files_.erase(files_.begin() + std::ptrdiff_t(to), files_.end());
    unlooked_.files.clear();
}

void DuplicateSearch::FindDuplicates()
{
    groups_.clear();
    unreadable_.clear();
    MarkSameFiles();
    if (options_.mode == SearchMode::ByContent)
        GroupByContent();
    else
        GroupByName();
    currentFile_ = -1;
}

void DuplicateSearch::MarkSameFiles()
{
    std::unordered_map<std::pair<dev_t, ino_t>, int, PairHash> seen;
    seen.reserve(files_.size());
    for (FoundFile &f : files_)
        if (!seen.emplace(std::make_pair(f.Device, f.Inode), 0).second)
            f.Matched = true;
}

void DuplicateSearch::GroupByName()
{
    const bool withSize = options_.mode == SearchMode::ByNameAndSize;
    struct Key {
        QString name;
        qint64 size;
        bool operator==(const Key &o) const { return size == o.size && name == o.name; }
    };
    struct KeyHash {
        size_t operator()(const Key &k) const { return qHash(k.name) ^ std::hash<qint64>()(k.size); }
    };
    std::unordered_map<Key, int, KeyHash> classes;
    classes.reserve(files_.size());
    std::vector<int> classOf(files_.size(), -1);
    std::vector<int> counts;
    for (size_t i = 0; i < files_.size(); ++i) {
        if (files_[i].Matched)
            continue;
        // Names compare without case: A.TXT and a.txt are duplicates by name.
        const Key key{files_[i].Name.toCaseFolded(), withSize ? files_[i].Size : 0};
        auto [it, added] = classes.emplace(key, int(counts.size()));
        if (added)
            counts.push_back(0);
        classOf[i] = it->second;
        ++counts[size_t(it->second)];
    }
    for (size_t i = 0; i < classOf.size(); ++i)
        if (classOf[i] >= 0 && counts[size_t(classOf[i])] < 2)
            classOf[i] = -1;
    EmitGroups(classOf, int(counts.size()));
}

void DuplicateSearch::EmitGroups(const std::vector<int> &classOf, int classCount)
{
    // Members of each class in walking order; a group is listed when its
    // leading file comes up, as the pairwise comparison would list it.
    std::vector<std::vector<int>> members(static_cast<size_t>(classCount));
    for (size_t i = 0; i < classOf.size(); ++i)
        if (classOf[i] >= 0)
            members[size_t(classOf[i])].push_back(int(i));
    for (size_t i = 0; i < classOf.size(); ++i) {
        currentFile_ = int(i);
        state_.value = int(i);
        if (Poll())
            return;
        const int c = classOf[i];
        if (c >= 0 && members[size_t(c)].size() >= 2 && members[size_t(c)].front() == int(i))
            groups_.push_back(std::move(members[size_t(c)]));
    }
}

void DuplicateSearch::GroupByContent()
{
    // Only files that share their size with another file are ever read.
    std::unordered_map<qint64, int> bucketOfSize;
    std::vector<std::vector<int>> buckets;
    bucketOfSize.reserve(files_.size());
    for (size_t i = 0; i < files_.size(); ++i) {
        if (files_[i].Matched)
            continue;
        auto [it, added] = bucketOfSize.emplace(files_[i].Size, int(buckets.size()));
        if (added)
            buckets.emplace_back();
        buckets[size_t(it->second)].push_back(int(i));
    }
    std::vector<int> classOf(files_.size(), -1);
    std::vector<std::vector<int>> members;
    std::vector<bool> resolved(buckets.size(), false);
    int nextClass = 0;
    for (size_t i = 0; i < files_.size(); ++i) {
        currentFile_ = int(i);
        state_.value = int(i);
        if (Poll())
            return;
        if (files_[i].Matched)
            continue;
        const int b = bucketOfSize[files_[i].Size];
        if (buckets[size_t(b)].size() < 2)
            continue;
        if (!resolved[size_t(b)]) {
            // The whole bucket is settled when its first file comes up, so
            // every group of it is complete before its leading file is listed.
            resolved[size_t(b)] = true;
            const int before = nextClass;
            ResolveSizeBucket(buckets[size_t(b)], classOf, nextClass);
            if (stopped_)
                return;
            members.resize(size_t(nextClass));
            for (int m : buckets[size_t(b)])
                if (classOf[size_t(m)] >= before)
                    members[size_t(classOf[size_t(m)])].push_back(m);
        }
        const int c = classOf[i];
        if (c >= 0 && members[size_t(c)].size() >= 2 && members[size_t(c)].front() == int(i))
            groups_.push_back(std::move(members[size_t(c)]));
    }
}

void DuplicateSearch::ResolveSizeBucket(const std::vector<int> &bucket, std::vector<int> &classOf, int &nextClass)
{
    const qint64 size = files_[size_t(bucket.front())].Size;
    if (size == 0) {
        // Empty files are all alike; each must still be openable.
        const int c = nextClass++;
        for (int m : bucket) {
            const int h = reader_->Open(files_[size_t(m)].FullPath());
            if (h < 0) {
                unreadable_.push_back(m);
                continue;
            }
            reader_->Close(h);
            classOf[size_t(m)] = c;
        }
        return;
    }
    if (bucket.size() <= size_t(kLockstepMax)) {
        Lockstep(bucket, classOf, nextClass);
        return;
    }
    // Too many to read side by side.  The first block of each splits them
    // cheaply first (files of one size seldom share their first bytes unless
    // they are copies); only what still shares a first block is checksummed
    // whole, and the bytes confirm every set in the end.
    SplitBy(bucket, size <= kHeadBlock ? Stage::HeadIsWhole : Stage::Head, classOf, nextClass);
}

void DuplicateSearch::SplitBy(const std::vector<int> &set, Stage stage, std::vector<int> &classOf, int &nextClass)
{
    const std::vector<std::optional<uint64_t>> sums = ChecksumAll(set, stage);
    if (stopped_)
        return;
    std::unordered_map<uint64_t, std::vector<int>> byCrc;
    std::vector<uint64_t> order;
    for (size_t k = 0; k < set.size(); ++k) {
        const int m = set[k];
        if (!sums[k]) {
            unreadable_.push_back(m);
            continue;
        }
        auto [it, added] = byCrc.try_emplace(*sums[k]);
        if (added)
            order.push_back(*sums[k]);
        it->second.push_back(m);
    }
    // The sets small enough to read side by side are independent of each
    // other: they are read at once, and their outcomes taken in order.
    std::vector<const std::vector<int> *> small;
    for (uint64_t crc : order) {
        const std::vector<int> &same = byCrc[crc];
        if (same.size() >= 2 && same.size() <= size_t(kLockstepMax))
            small.push_back(&same);
    }
    std::vector<SetSplit> splits(small.size());
    InParallel(small.size(), [&](size_t k, ContentReader &reader, Scratch &buffer, const std::function<bool()> &halt) {
        Lockstep(reader, files_, *small[k], buffer, halt, splits[k]);
    });
    if (stopped_)
        return;
    size_t nextSmall = 0;
    for (uint64_t crc : order) {
        const std::vector<int> &same = byCrc[crc];
        if (same.size() < 2)
            continue;
        if (same.size() <= size_t(kLockstepMax))
            Apply(same, splits[nextSmall++], classOf, nextClass);
        else if (stage == Stage::Head)
            SplitBy(same, Stage::Whole, classOf, nextClass);
        else
            ConfirmEach(same, classOf, nextClass);
        if (stopped_)
            return;
    }
}

namespace {

// Passes the calls to a reader the caller gave on one thread at a time:
// such a reader need not be safe to call from several.
class SerialReader : public ContentReader {
public:
    explicit SerialReader(ContentReader &inner) : inner_(inner) {}
    int Open(const QString &path) override
    {
        const std::lock_guard lock(mutex_);
        return inner_.Open(path);
    }
    qint64 Read(int handle, char *buffer, qint64 size) override
    {
        const std::lock_guard lock(mutex_);
        return inner_.Read(handle, buffer, size);
    }
    void Close(int handle) override
    {
        const std::lock_guard lock(mutex_);
        inner_.Close(handle);
    }

private:
    ContentReader &inner_;
    std::mutex mutex_;
};

} // namespace

std::vector<std::optional<uint64_t>> DuplicateSearch::ChecksumAll(const std::vector<int> &set, Stage stage)
{
    std::vector<std::optional<uint64_t>> sums(set.size());
    // A reader given by the caller sees every open; the search's own opens
    // the heads relative to their folders where a run of the set's files
    // shares one, long enough for each thread to take several of them.  A
    // folder opened for a single file would cost two calls more than it
    // saves.
    const bool direct = reader_ == &posixReader_;
    InParallel(set.size(), [&](size_t k, ContentReader &reader, Scratch &buffer, const std::function<bool()> &halt) {
        const FoundFile &f = files_[size_t(set[k])];
        if (stage == Stage::Whole) {
            if (const std::optional<uint32_t> whole = Checksum(reader, f, buffer, halt))
                sums[k] = *whole;
        } else {
            const size_t ahead = k + size_t(kHashThreads) * 2;
            const bool viaFolder = direct && (buffer.HoldsFolder(f.Path) ||
                                              (ahead < set.size() && files_[size_t(set[ahead])].Path == f.Path));
            sums[k] = HeadHash(reader, f, buffer, viaFolder);
        }
    });
    // No folder stays open past the stage: one on a removable drive would
    // keep it from being unmounted.
    ReleaseFolders();
    if (stopped_)
        return {};
    return sums;
}

// Threads that wait for the tasks of the next InParallel call and take
// them in turn with the searching thread.  Kept for the search's life: a
// thread started per call would make every call wait for the slowest
// thread to be scheduled, which on a busy machine costs more than the
// tasks.
class DuplicateSearch::Helpers {
public:
    using Work = std::function<void(size_t, Scratch &, const std::function<bool()> &)>;

    explicit Helpers(size_t count) : buffers_(count)
    {
        threads_.reserve(count);
        for (size_t i = 0; i < count; ++i)
            threads_.emplace_back([this, i] { Serve(buffers_[i]); });
    }
    ~Helpers()
    {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        for (std::thread &thread : threads_)
            thread.join();
    }

    // Calls work(k, buffer, halt) for every k below count, this thread among
    // the callers (with own and poll, which answers true to stop); returns
    // once every call has ended.  Waits only for the helpers that took part,
    // never for one still to be scheduled.
    void Run(size_t count, const Work &work, Scratch &own, const std::function<bool()> &poll)
    {
        Job job{count, &work, {0}};
        halt_.store(false, std::memory_order_relaxed);
        {
            const std::lock_guard lock(mutex_);
            job_ = &job;
            ++generation_;
        }
        wake_.notify_all();
        for (;;) {
            const size_t k = job.next.fetch_add(1, std::memory_order_relaxed);
            if (k >= count)
                break;
            work(k, own, poll);
            if (poll()) {
                halt_.store(true, std::memory_order_relaxed);
                break;
            }
        }
        std::unique_lock lock(mutex_);
        job_ = nullptr; // a helper waking only now finds nothing to do
        while (active_ > 0) {
            if (done_.wait_for(lock, std::chrono::milliseconds(kYieldIntervalMs), [this] { return active_ == 0; }))
                break;
            lock.unlock();
            if (poll())
                halt_.store(true, std::memory_order_relaxed);
            lock.lock();
        }
    }

    // Only while no call runs.
    void ReleaseFolders()
    {
        for (Scratch &buffer : buffers_)
            buffer.ReleaseFolder();
    }

private:
    struct Job {
        size_t count;
        const Work *work;
        std::atomic<size_t> next;
    };

    void Serve(Scratch &buffer)
    {
        const std::function<bool()> halt = [this] { return halt_.load(std::memory_order_relaxed); };
        uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return quit_ || (job_ && generation_ != seen); });
            if (quit_)
                return;
            seen = generation_;
            Job *job = job_;
            ++active_;
            lock.unlock();
            for (;;) {
                const size_t k = job->next.fetch_add(1, std::memory_order_relaxed);
                if (k >= job->count || halt())
                    break;
                (*job->work)(k, buffer, halt);
            }
            lock.lock();
            if (--active_ == 0)
                done_.notify_all();
        }
    }

    std::vector<Scratch> buffers_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    Job *job_ = nullptr;
    uint64_t generation_ = 0;
    size_t active_ = 0;
    bool quit_ = false;
    std::atomic<bool> halt_{false};
};

DuplicateSearch::~DuplicateSearch()
{
    for (DIR *dir : unlooked_.folders)
        closedir(dir);
}

void DuplicateSearch::ReleaseFolders()
{
    lockBuffer_.ReleaseFolder();
    if (helpers_)
        helpers_->ReleaseFolders();
}

void DuplicateSearch::InParallel(size_t count, const Task &task)
{
    // Reading files from the page cache and comparing or checksumming them
    // keeps one processor busy, and the tasks are independent: a few threads
    // take the next task in turn.  Each task writes its result into its own
    // slot, so what follows sees the same order whichever thread finished
    // first.
    SerialReader serial(*reader_);
    ContentReader &reader = reader_ == &posixReader_ ? static_cast<ContentReader &>(posixReader_) : serial;
    const std::function<bool()> poll = [this] { return Poll(); };
    if (count < 2) {
        if (count == 1)
            task(0, reader, lockBuffer_, poll);
        return;
    }
    if (!helpers_)
        helpers_ = std::make_unique<Helpers>(size_t(kHashThreads - 1));
    helpers_->Run(
        count, [&](size_t k, Scratch &buffer, const std::function<bool()> &halt) { task(k, reader, buffer, halt); },
        lockBuffer_, poll);
}

void DuplicateSearch::ConfirmEach(const std::vector<int> &same, std::vector<int> &classOf, int &nextClass)
{
    // Each file is compared with one of every set found so far; the sets
    // are few, since the checksums already agree.
    std::vector<int> representatives;
    for (int m : same) {
        bool placed = false, failed = false;
        for (int r : representatives) {
            const Compare result = CompareContents(r, m);
            if (stopped_)
                return;
            if (result == Compare::Equal) {
                classOf[size_t(m)] = classOf[size_t(r)];
                placed = true;
                break;
            }
            if (result == Compare::SecondFailed) {
                failed = true;
                break;
            }
        }
        if (failed) {
            unreadable_.push_back(m);
        } else if (!placed) {
            classOf[size_t(m)] = nextClass++;
            representatives.push_back(m);
        }
    }
}

void DuplicateSearch::Lockstep(const std::vector<int> &candidates, std::vector<int> &classOf, int &nextClass)
{
    SetSplit split;
    const std::function<bool()> poll = [this] { return Poll(); };
    Lockstep(*reader_, files_, candidates, lockBuffer_, poll, split);
    if (!stopped_)
        Apply(candidates, split, classOf, nextClass);
}

void DuplicateSearch::Apply(const std::vector<int> &candidates, const SetSplit &split, std::vector<int> &classOf,
                            int &nextClass)
{
    for (size_t k = 0; k < candidates.size(); ++k)
        if (split.setOf[k] >= 0)
            classOf[size_t(candidates[k])] = nextClass + split.setOf[k];
    nextClass += split.sets;
    unreadable_.insert(unreadable_.end(), split.unreadable.begin(), split.unreadable.end());
}

void DuplicateSearch::Lockstep(ContentReader &reader, const std::vector<FoundFile> &files,
                               const std::vector<int> &candidates, Scratch &buffer, const std::function<bool()> &halt,
                               SetSplit &split)
{
    // All candidates are read side by side, block by block, and split into
    // sets of equal blocks; a file that matches no other drops out at once,
    // so different files cost little and equal files are read once.  The
    // first blocks are small for that reason.
    struct Open {
        int position; // in candidates
        int handle;
        int cls;
    };
    split.setOf.assign(candidates.size(), -1);
    split.sets = 0;
    split.unreadable.clear();
    std::vector<Open> alive;
    alive.reserve(candidates.size());
    for (size_t k = 0; k < candidates.size(); ++k) {
        const int h = reader.Open(files[size_t(candidates[k])].FullPath());
        if (h < 0)
            split.unreadable.push_back(candidates[k]);
        else
            alive.push_back({int(k), h, 0});
    }
    const qint64 size = files[size_t(candidates.front())].Size;
    if (buffer.size() < candidates.size() * size_t(kLockstepBlock))
        buffer.resize(candidates.size() * size_t(kLockstepBlock)); // grows only: no refill per set
    std::vector<std::pair<int, int>> reps; // (old set, position in alive)
    std::vector<int> count;
    qint64 offset = 0, block = 4096;
    auto closeAll = [&] {
        for (const Open &o : alive)
            reader.Close(o.handle);
        alive.clear();
    };
    while (alive.size() >= 2 && offset < size) {
        const qint64 want = std::min(block, size - offset);
        // Read; a read error excludes the file, a file that changed length
        // since the walk is simply not a duplicate.
        size_t kept = 0;
        for (size_t i = 0; i < alive.size(); ++i) {
            char *into = buffer.data() + kept * size_t(kLockstepBlock);
            const qint64 n = ReadFull(reader, alive[i].handle, into, want);
            if (n != want) {
                if (n < 0)
                    split.unreadable.push_back(candidates[size_t(alive[i].position)]);
                reader.Close(alive[i].handle);
                continue;
            }
            alive[kept++] = alive[i];
        }
        alive.resize(kept);
        // Split each set by the contents of this block.
        reps.clear();
        count.clear();
        for (size_t i = 0; i < alive.size(); ++i) {
            const char *mine = buffer.data() + i * size_t(kLockstepBlock);
            int found = -1;
            for (size_t r = 0; r < reps.size(); ++r) {
                if (reps[r].first == alive[i].cls &&
                    std::memcmp(mine, buffer.data() + size_t(reps[r].second) * size_t(kLockstepBlock),
                                size_t(want)) == 0) {
                    found = int(r);
                    break;
                }
            }
            if (found < 0) {
                found = int(reps.size());
                reps.emplace_back(alive[i].cls, int(i));
                count.push_back(0);
            }
            ++count[size_t(found)];
            alive[i].cls = found;
        }
        kept = 0;
        for (size_t i = 0; i < alive.size(); ++i) {
            if (count[size_t(alive[i].cls)] < 2) {
                reader.Close(alive[i].handle);
                continue;
            }
            alive[kept++] = alive[i];
        }
        alive.resize(kept);
        offset += want;
        block = std::min(block * 16, kLockstepBlock);
        if (offset < size && halt()) {
            closeAll();
            return;
        }
    }
    // What is left are sets of two or more equal files.
    if (alive.size() < 2) {
        closeAll();
        return;
    }
    std::vector<int> numberOfSet(reps.size() + 1, -1);
    for (const Open &o : alive) {
        int &c = numberOfSet[size_t(o.cls)];
        if (c < 0)
            c = split.sets++;
        split.setOf[size_t(o.position)] = c;
    }
    closeAll();
}

std::optional<uint32_t> DuplicateSearch::Checksum(ContentReader &reader, const FoundFile &f, Scratch &buffer,
                                                  const std::function<bool()> &halt)
{
    const int h = reader.Open(f.FullPath());
    if (h < 0)
        return std::nullopt;
    buffer.resize(size_t(kBlock));
    uint32_t reg = 0xFFFFFFFFu;
    qint64 left = f.Size;
    bool ok = true;
    while (left > 0) {
        const qint64 n = ReadFull(reader, h, buffer.data(), std::min(left, kBlock));
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        reg = Crc32Update(reg, reinterpret_cast<const uint8_t *>(buffer.data()), size_t(n));
        left -= n;
        if (left > 0 && halt()) {
            ok = false;
            break;
        }
    }
    reader.Close(h);
    if (!ok)
        return std::nullopt;
    // A file that shrank since the walk: the missing bytes count as zeros.
    if (left > 0) {
        std::memset(buffer.data(), 0, size_t(kBlock));
        for (; left > 0; left -= std::min(left, kBlock))
            reg = Crc32Update(reg, reinterpret_cast<const uint8_t *>(buffer.data()), size_t(std::min(left, kBlock)));
    }
    const uint8_t zero = 0;
    reg = Crc32Update(reg, &zero, 1);
    return ~reg;
}

std::optional<uint64_t> DuplicateSearch::HeadHash(ContentReader &reader, const FoundFile &f, Scratch &buffer,
                                                  bool viaFolder)
{
    const int h = viaFolder ? buffer.OpenInFolder(f) : reader.Open(f.FullPath());
    if (h < 0)
        return std::nullopt;
    buffer.resize(size_t(kHeadBlock));
    const qint64 n = ReadFull(reader, h, buffer.data(), std::min(kHeadBlock, f.Size));
    reader.Close(h);
    if (n < 0)
        return std::nullopt;
    // Only narrows the candidates (the bytes decide in the end); the
    // checksum's fast path is the quickest hash at hand.
    return uint64_t(n) << 32 | ~Crc32Update(0xFFFFFFFFu, reinterpret_cast<const uint8_t *>(buffer.data()), size_t(n));
}

DuplicateSearch::Compare DuplicateSearch::CompareContents(int a, int b)
{
    const FoundFile &fa = files_[size_t(a)];
    const FoundFile &fb = files_[size_t(b)];
    const int ha = reader_->Open(fa.FullPath());
    if (ha < 0)
        return Compare::FirstFailed;
    const int hb = reader_->Open(fb.FullPath());
    if (hb < 0) {
        reader_->Close(ha);
        return Compare::SecondFailed;
    }
    bufferA_.resize(size_t(kBlock));
    bufferB_.resize(size_t(kBlock));
    Compare result = Compare::Equal;
    qint64 left = fa.Size;
    while (left > 0) {
        const qint64 want = std::min(left, kBlock);
        const qint64 na = ReadFull(*reader_, ha, bufferA_.data(), want);
        if (na < 0) {
            result = Compare::FirstFailed;
            break;
        }
        const qint64 nb = ReadFull(*reader_, hb, bufferB_.data(), want);
        if (nb < 0) {
            result = Compare::SecondFailed;
            break;
        }
        // A file that changed length since the walk is not a duplicate.
        if (na != want || nb != want || std::memcmp(bufferA_.data(), bufferB_.data(), size_t(want)) != 0) {
            result = Compare::Different;
            break;
        }
        left -= want;
        if (left > 0 && Poll()) {
            result = Compare::Different;
            break;
        }
    }
    reader_->Close(ha);
    reader_->Close(hb);
    return result;
}

// --- Before a delete ----------------------------------------------------------

namespace {

bool RegularFile(const QString &path, struct stat &st)
{
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// True when both files hold size bytes, the same ones.
bool SameBytes(ContentReader &reader, const QString &a, const QString &b, qint64 size, std::vector<char> &bufferA,
               std::vector<char> &bufferB)
{
    const int ha = reader.Open(a);
    if (ha < 0)
        return false;
    const int hb = reader.Open(b);
    if (hb < 0) {
        reader.Close(ha);
        return false;
    }
    bufferA.resize(size_t(kBlock) + 1);
    bufferB.resize(size_t(kBlock) + 1);
    bool same = true;
    for (qint64 left = size + 1; same && left > 0;) {
        // One byte more than the size: a file that grew is not the same.
        const qint64 want = std::min(left, kBlock + 1);
        const qint64 na = ReadFull(reader, ha, bufferA.data(), want);
        const qint64 nb = ReadFull(reader, hb, bufferB.data(), want);
        same = na >= 0 && na == nb && std::memcmp(bufferA.data(), bufferB.data(), size_t(na)) == 0;
        if (na < want)
            break;
        left -= want;
    }
    reader.Close(ha);
    reader.Close(hb);
    return same;
}

} // namespace

bool KeepsACopy(const QStringList &kept, const QStringList &doomed, qint64 size, SearchMode mode,
                ContentReader *reader)
{
    PosixContentReader posix;
    ContentReader &in = reader ? *reader : posix;
    std::vector<char> bufferA, bufferB;
    for (const QString &path : kept) {
        struct stat st;
        // A row that names a file to delete keeps nothing of it.
        if (doomed.contains(path) || !RegularFile(path, st))
            continue;
        if (mode == SearchMode::ByName)
            return true;
        if (st.st_size != size)
            continue;
        if (mode == SearchMode::ByNameAndSize)
            return true;
        bool all = true;
        for (const QString &other : doomed) {
            struct stat ot;
            if (!RegularFile(other, ot))
                continue; // already gone: nothing of it to keep
            if (ot.st_dev == st.st_dev && ot.st_ino == st.st_ino)
                continue;
            if (ot.st_size != size || !SameBytes(in, path, other, size, bufferA, bufferB)) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

} // namespace tamso::dupe
