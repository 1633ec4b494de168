// Feeds bytes to the archive front as a file: every listing reader, the RAR
// end check, and a ZIP/7-Zip/RAR/cabinet extraction whose result is checked
// for anything written outside its destination.
#include "scan/archives/archive_front.h"
#include "scan/archives/rar_archive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Answers each prompt at once with a fixed value, so a run never waits for a user. The null name
// from AskNextVolume offers no further volume, while YesToAll lets later passes write over files
// that earlier ones left in dest.
class QuietPrompts : public tamso::ArchivePrompts {
public:
    QString AskArchivePassword(const QString &, const QString &) override { return QStringLiteral("pw"); }
    QString AskNextVolume(const QString &) override { return QString(); }
    tamso::ReplaceAnswer ConfirmReplace(const QString &) override { return tamso::ReplaceAnswer::YesToAll; }
    bool AskYesNo(const QString &) override { return true; }
    void ShowError(const QString &) override {}
};

class NullView : public tamso::ArchiveEntrySink {
public:
    bool IntoCatalog() const override { return false; }
    void AddArchiveEntry(const QString &, int64_t, double) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Static, so all inputs of one process share this folder; the box below it must therefore be
    // emptied for each input, or leftovers would be blamed on the wrong one.
    static QTemporaryDir root;
    const QString box = root.path() + QStringLiteral("/box");
    QDir(box).removeRecursively();
    QDir().mkpath(box + QStringLiteral("/dest"));
    QuietPrompts prompts;
    for (const char *name : {"input.zip", "input.rar", "input.cab", "input.ace"}) {
        const QString path = box + u'/' + QString::fromLatin1(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
        // Closing flushes QFile's buffer; the readers below open the file by path and would
        // otherwise miss bytes still held in it.
        file.close();
        const int kind = tamso::ArchiveKindFromPath(path);
        // Declared before the sink built on its archiveEntries, so it outlives that sink, and new
        // for each name, so no entries carry over.
        tamso::FileEntry entry;
        tamso::CatalogEntrySink catalog(entry.archiveEntries);
        tamso::ListArchive(kind, path, catalog, prompts);
        NullView view;
        tamso::ListArchive(kind, path, view, prompts);
        if (kind == tamso::kArchiveRar)
            tamso::CheckRarTail(path);
        if (kind != tamso::kArchiveAce) {
            QString dest = box + QStringLiteral("/dest");
            tamso::ExtractArchive(kind, path, dest, QString(), prompts);
        }
    }
    // Nothing may appear beside the inputs except below the destination.
    QDirIterator it(box, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(box).relativeFilePath(it.next());
        // The slash in "dest/" matters: "dest/a/b" passes, but a sibling such as "destx" or
        // "a.txt" aborts.
        if (!relative.startsWith(QStringLiteral("input.")) && relative != u"dest" && !relative.startsWith(QStringLiteral("dest/")))
            abort();
    }
    return 0;
}
