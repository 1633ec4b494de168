// A generated catalog that looks like a user's: a tree of varied depth with
// folder and file names from word lists, sizes from a few bytes to gigabytes
// (stored as the scan stores them, with digit grouping), dates spread over
// years, picture fields on the pictures, tags on the music, a comment here
// and there and the entries of some archives.  Deterministic: the same
// counts give the same catalog.
#pragma once

#include "catalog/catalog_record.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tamso::bench {

class RealisticCatalog {
public:
    // About files entries in folders of 10 to 90 files each.
    static CatalogRecord Make(int files, const QString &root = QStringLiteral("/media/anna/ARCHIVE/"))
    {
        // A new maker for each call starts again from the same seed, which is what makes equal
        // arguments give equal catalogs.
        RealisticCatalog maker;
        CatalogRecord r;
        r.header.driveType = drive_types::kLocal;
        r.header.fileSystem = QStringLiteral("ext4");
        r.header.volumeLabel = r.header.volumeName = QStringLiteral("ARCHIVE");
        r.header.serialNumber = QStringLiteral("-1234567");
        r.header.diskSpace = QStringLiteral("4,000,787,030,016");
        FolderEntry top;
        top.path = root;
        // The root has to be in place before Fill, which puts files into folder 0 and starts its
        // chain there.
        r.folders.push_back(top);
        maker.Fill(r, files);
        UpdateHeaderCounts(r);
        return r;
    }

private:
    // Each draw moves this state on, so adding, removing or reordering a draw changes everything
    // generated after it.
    uint64_t m_state = 0x853C49E6748FEA9Bull;
    int m_serial = 0;

    // A PCG-style generator: a 64-bit linear congruential step, then mixed high bits rotated right
    // by the top five bits. The & 31 matters when rot is 0: a shift of a 32-bit value by 32 is
    // undefined, while a shift by 0 just gives x again.
    uint32_t Next()
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        const uint32_t x = static_cast<uint32_t>(((m_state >> 18) ^ m_state) >> 27);
        const uint32_t rot = static_cast<uint32_t>(m_state >> 59);
        return (x >> rot) | (x << ((32 - rot) & 31));
    }
    // Gives 0 to n - 1; n must be above zero.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

    static const QStringList &Words()
    {
        static const QStringList words = {
            "holiday", "beach", "report", "invoice", "track", "photo", "notes", "backup", "scan", "movie",
            "Summer", "Winter", "family", "Projects", "draft", "final", "Paris", "Berlin", "wedding", "garden",
            "budget", "letter", "school", "Concert", "birthday", "video", "Archive", "misc", "old", "new",
            "Müller", "café", "São Paulo", "Zürich", "Ålesund", "naïve"};
        return words;
    }
    QString Word() { return Words()[Below(static_cast<int>(Words().size()))]; }

    QString FolderName()
    {
        switch (Below(4)) {
        case 0: return QString::number(1995 + Below(30));
        case 1: return Word() + u' ' + QString::number(Below(100));
        case 2: return Word() + u'_' + Word();
        default: return Word();
        }
    }

    // Folders in pre-order: each new folder is a child of the last one or
    // of one of its ancestors, 1 to 7 levels below the root, with 10 to 90
    // files, until the files are spent.
    void Fill(CatalogRecord &r, int files)
    {
        // Holds indexes, not pointers, because r.folders grows while the chain is in use.
        std::vector<std::size_t> chain{0}; // the last folder and its ancestors
        int left = files;
        const int rootFiles = std::min(left, 5 + Below(20));
        for (int i = 0; i < rootFiles; ++i)
            r.folders[0].files.push_back(File());
        left -= rootFiles;
        // Each pass hands out at least one file, so the loop ends. The last folder takes what is
        // left and may hold fewer than 10: with 80 left, a draw of 90 gives 80.
        while (left > 0) {
            // 0: a child of the last folder, 1: its sibling, 2: its parent's.
            const int up = Below(3);
            // The root at the front of the chain is never removed, so a new folder always has a
            // parent.
            for (int k = 0; k < up && chain.size() > 1; ++k)
                chain.pop_back();
            // Seven entries are the root and six levels, so the new folder lands at level seven at
            // the deepest. A chain of eight loses its last entry even when a child was drawn, and
            // the new folder becomes a sibling.
            while (chain.size() > 7)
                chain.pop_back();
            FolderEntry folder;
            // The parent's path already ends in a slash, and so does this one. The serial number
            // keeps siblings with the same drawn name apart: "2005" as the 17th folder becomes
            // "2005 17/".
            folder.path = r.folders[chain.back()].path + FolderName() + QStringLiteral(" %1/").arg(++m_serial);
            // The whole part counts days and the fraction is the time of day in seconds over
            // 86400, so 43200 gives .5, noon.
            folder.date = 38000 + Below(8000) + Below(86400) / 86400.0;
            if (Below(50) == 0)
                folder.comment = QStringLiteral("sorted in ") + QString::number(2000 + Below(25));
            const int count = std::min(left, 10 + Below(81));
            for (int i = 0; i < count; ++i)
                folder.files.push_back(File());
            left -= count;
            r.folders.push_back(std::move(folder));
            chain.push_back(r.folders.size() - 1);
        }
    }

    // Works from the right, so the positions still to come are not shifted: 1234567 becomes
    // 1234,567 and then 1,234,567. Stopping at i > 0 keeps 999 free of a leading comma.
    static QString Grouped(uint64_t bytes)
    {
        QString digits = QString::number(bytes);
        for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
            digits.insert(i, u',');
        return digits;
    }

    FileEntry File()
    {
        // Repeated entries set the odds: 3 in 16 for jpg, 2 in 16 for mp3. The bound of the draw
        // below must match the number of entries.
        static const char *const kinds[] = {"jpg", "jpg", "jpg", "mp3", "mp3", "txt", "pdf", "docx", "mkv", "zip",
                                            "png", "xlsx", "flac", "html", "dat", "iso"};
        const char *ext = kinds[Below(16)];
        FileEntry f;
        switch (Below(5)) {
        case 0: f.name = QStringLiteral("IMG_%1").arg(Below(10000), 4, 10, QLatin1Char('0')); break;
        case 1: f.name = Word() + u' ' + Word() + u' ' + QString::number(Below(1000)); break;
        case 2: f.name = QStringLiteral("%1 - %2").arg(Below(20) + 1, 2, 10, QLatin1Char('0')).arg(Word()); break;
        case 3: f.name = Word() + u'_' + QString::number(1990 + Below(35)) + u'-' + QString::number(Below(12) + 1); break;
        default: f.name = Word().toLower() + QString::number(Below(100000)); break;
        }
        f.name += u'.' + QLatin1String(ext);
        const int scale = Below(10);
        // Two files in ten are below 4096 bytes, six reach about 20 MB and two go up to nearly 16
        // GiB. The cast comes before the multiplication, which would otherwise wrap at 32 bits.
        const uint64_t bytes = scale < 2 ? Below(4096) : scale < 8 ? 4096 + Next() % 20000000 : uint64_t(Next()) * 4;
        f.size = Grouped(bytes);
        f.date = 36000 + Below(10000) + Below(86400) / 86400.0;
        const QLatin1String kind(ext);
        // Two in three jpg files get picture fields. The extra draw is made for jpg files alone,
        // since && stops at the first false side.
        if (kind == QLatin1String("jpg") && Below(3) != 0) {
            // Days stop at 28 so that the date exists in every month, as in "2007:02:28 09:05:00".
            f.pictureDate = QStringLiteral("20%1:%2:%3 %4:%5:%6")
                                .arg(Below(24), 2, 10, QLatin1Char('0'))
                                .arg(Below(12) + 1, 2, 10, QLatin1Char('0'))
                                .arg(Below(28) + 1, 2, 10, QLatin1Char('0'))
                                .arg(Below(24), 2, 10, QLatin1Char('0'))
                                .arg(Below(60), 2, 10, QLatin1Char('0'))
                                .arg(Below(60), 2, 10, QLatin1Char('0'));
            f.dimensions = Below(2) ? QStringLiteral("4000 x 3000") : QStringLiteral("1920 x 1080");
        } else if ((kind == QLatin1String("mp3") || kind == QLatin1String("flac")) && Below(4) != 0) {
            f.duration = QStringLiteral("00:%1:%2").arg(Below(10), 2, 10, QLatin1Char('0')).arg(Below(60), 2, 10, QLatin1Char('0'));
            f.title = Word() + u' ' + Word();
            f.artist = Word() + QStringLiteral(" Band");
            f.album = Word() + u' ' + QString::number(1960 + Below(60));
        } else if (kind == QLatin1String("mkv")) {
            f.duration = QStringLiteral("01:%1:00").arg(Below(60), 2, 10, QLatin1Char('0'));
            f.dimensions = QStringLiteral("1920 x 1080");
        } else if (kind == QLatin1String("zip") && Below(2) == 0) {
            // Half of the zip files get 1 to 8 entries; the others stay without, as if their
            // contents had not been listed.
            const int n = 1 + Below(8);
            for (int i = 0; i < n; ++i)
                f.archiveEntries.push_back(
                    {Word() + u'/' + Word() + QStringLiteral(".txt"), static_cast<int64_t>(Below(100000)), 40000.5});
        }
        if (Below(40) == 0)
            f.comment = QStringLiteral("keep: ") + Word();
        return f;
    }
};

} // namespace tamso::bench
