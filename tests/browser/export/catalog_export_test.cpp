// The four export formats against golden files, the choice of writer, the
// detail switches, and what happens to the target when a write fails.
#include "browser/export/catalog_export.h"

#include "catalog/catalog_file.h"
#include "catalog/catalog_store.h"
#include "catalog/ole_date.h"
#include "platform/whole_file.h"
#include "scan/views/list_texts.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tamso;

namespace {

double Ole(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return OleDateFromDateTime(QDateTime(QDate(y, m, d), QTime(hh, mm, ss)));
}

FileEntry File(const QString &name, const QString &size, double date)
{
    FileEntry f;
    f.name = name;
    f.size = size;
    f.date = date;
    return f;
}

// A small catalog with the texts each format must escape or wrap.
CatalogRecord SampleCatalog()
{
    CatalogRecord c;
    c.header.driveType = 5;
    c.header.fileSystem = QStringLiteral("CDFS");
    c.header.volumeLabel = QStringLiteral("FOTOS & <MUSIK>");
    c.header.volumeName = QStringLiteral("Fotos");
    c.header.serialNumber = QStringLiteral("305419896");
    c.header.diskSpace = QStringLiteral("650.25 MB");
    c.header.usedSpace = QStringLiteral("600.00 MB");
    c.header.freeSpace = QStringLiteral("50.25 MB");
    c.header.description = QStringLiteral("Holiday pictures and the songs we played in the car, with the {raw} files");

    FolderEntry root;
    root.path = QStringLiteral("/media/anna/FOTOS/");
    FileEntry song = File(QStringLiteral("Müller; \"Café\" <live> & {mix}.mp3"), QStringLiteral("4,404,019"),
                          Ole(2019, 7, 14, 18, 30, 5));
    song.comment = QStringLiteral("Recorded at the lake house on the last evening of the summer holidays");
    song.duration = QStringLiteral("00:04:35");
    song.title = QStringLiteral("Café ☕");
    song.artist = QStringLiteral("Müller");
    song.album = QStringLiteral("Sommer");
    root.files.push_back(song);
    FileEntry empty = File(QStringLiteral("empty.txt"), QStringLiteral("0"), Ole(2020, 1, 2));
    empty.comment = QStringLiteral("first line\r\nsecond line");
    root.files.push_back(empty);
    FileEntry picture = File(QStringLiteral("IMG_0001.JPG"), QStringLiteral("2,048,576"), 0);
    picture.pictureDate = QStringLiteral("2019:07:14 18:31:00");
    picture.dimensions = QStringLiteral("4000 x 3000");
    root.files.push_back(picture);
    c.folders.push_back(root);

    FolderEntry empty_folder;
    empty_folder.path = QStringLiteral("/media/anna/FOTOS/empty/");
    c.folders.push_back(empty_folder);

    FolderEntry deep;
    deep.path = QStringLiteral("/media/anna/FOTOS/2019 Sommer in Schweden/Tag 14 am See/RAW und JPEG Dateien/Auswahl/");
    deep.files.push_back(File(QStringLiteral("a.raw"), QStringLiteral("1,000"), Ole(2019, 7, 14, 9, 5, 0)));
    deep.files.push_back(File(QStringLiteral("b.raw"), QStringLiteral("999"), Ole(2019, 7, 14, 9, 6, 0)));
    deep.files.push_back(File(QStringLiteral("c.raw"), QStringLiteral("12"), Ole(2019, 7, 14, 9, 7, 0)));
    c.folders.push_back(deep);
    UpdateHeaderCounts(c);
    return c;
}

ExportContext Context()
{
    return ExportContext{QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("1.0"),
                         QDateTime(QDate(2026, 12, 17), QTime(9, 15, 0))};
}

QByteArray Render(const CatalogRecord &catalog, ExportFormat format, const ExportDetailFlags &flags = {})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WriteExport(catalog, format, flags, Context(), buffer));
    return bytes;
}

// The record's compact form, indexed from its stored body; where from is
// given, its first occurrence in the body is replaced by to (of the same
// length).
CatalogRecord CompactForm(const CatalogRecord &record, const QByteArray &from = {}, const QByteArray &to = {})
{
    QByteArray body = SerialiseCatalogRecord(record);
    if (!from.isEmpty()) {
        const qsizetype at = body.indexOf(from);
        EXPECT_GT(at, 0);
        if (at > 0)
            body.replace(at, to.size(), to);
    }
    auto store = std::make_shared<CatalogStore>();
    EXPECT_TRUE(store->Index(body, -1));
    CatalogRecord compact;
    compact.header = record.header;
    compact.folders.Adopt(store);
    return compact;
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(CatalogExport, FormatsMatchTheirGoldenFiles)
{
    const CatalogRecord catalog = SampleCatalog();
    const struct {
        ExportFormat format;
        const char *golden;
    } cases[] = {
        {ExportFormat::Text, "sample.txt"},
        {ExportFormat::Csv, "sample.csv"},
        {ExportFormat::Rtf, "sample.rtf"},
        {ExportFormat::Html, "sample.htm"},
    };
    for (const auto &c : cases) {
        const QByteArray got = Render(catalog, c.format);
        const QString golden = QStringLiteral(TAMSO_FIXTURES_DIR "/export/") + QLatin1String(c.golden);
        if (qEnvironmentVariableIsSet("TAMSO_UPDATE_GOLDEN")) {
            QFile out(golden);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(got);
        }
        EXPECT_EQ(got, ReadAll(golden)) << c.golden;
        EXPECT_FALSE(got.contains("\n\n")) << c.golden << ": every line ends with CR LF";
    }
}

// Python's HTML parser reads the page; every start tag must be well formed
// (names, blanks between attributes), every element other than the empty
// ones closed in order.  Prints the first fault, or the title on success.
constexpr char kHtmlCheck[] = R"PY(
import re, sys
from html.parser import HTMLParser
VOID = {"br", "meta", "hr", "img", "input", "link"}
TAG = re.compile(r'<[a-zA-Z][a-zA-Z0-9]*(\s+[a-zA-Z][a-zA-Z-]*(="[^"]*")?)*\s*>\Z')
class Check(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open, self.title, self.in_title = [], "", False
    def handle_starttag(self, tag, attrs):
        raw = self.get_starttag_text()
        if not TAG.match(raw):
            sys.exit("malformed tag " + raw)
        if tag not in VOID:
            self.open.append(tag)
        self.in_title = tag == "title"
    def handle_endtag(self, tag):
        if not self.open or self.open[-1] != tag:
            sys.exit("</%s> closes %s" % (tag, self.open[-1:] or "nothing"))
        self.open.pop()
        self.in_title = False
    def handle_data(self, data):
        if self.in_title:
            self.title += data
c = Check()
c.feed(sys.stdin.buffer.read().decode("utf-8"))
c.close()
if c.open:
    sys.exit("left open: " + " ".join(c.open))
sys.stdout.write(c.title)
)PY";

TEST(CatalogExport, HtmlPageIsWellFormedAndTitledByTheCatalog)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    ExportDetailFlags none;
    none.on.fill(false);
    for (const ExportDetailFlags &flags : {ExportDetailFlags{}, none}) {
        QProcess check;
        check.start(python, {QStringLiteral("-c"), QString::fromUtf8(kHtmlCheck)});
        ASSERT_TRUE(check.waitForStarted());
        check.write(Render(SampleCatalog(), ExportFormat::Html, flags));
        check.closeWriteChannel();
        ASSERT_TRUE(check.waitForFinished());
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().constData();
        EXPECT_EQ(QString::fromUtf8(check.readAllStandardOutput()), QStringLiteral("FOTOS & <MUSIK> - [Tamsorin 1.0]"));
    }
}

// A catalog read from its file is held compact, its texts as stored; the
// writers take those bytes as they are where they can.  Every format must
// come out byte for byte as from the same catalog expanded: in UTF-8, in
// Windows-1252, and with a comment edited since it was read.
TEST(CatalogExport, CompactCatalogsExportAsTheirExpandedForm)
{
    CatalogRecord sample = SampleCatalog();
    // A stored catalog's folders form a tree.
    sample.folders[2].path = QStringLiteral("/media/anna/FOTOS/empty/2019 Sommer in Schweden, Tag 14 am See/");
    struct Case {
        const char *name;
        QByteArray from, to; // stored bytes replaced (the same length)
        bool editComment;
    } cases[] = {
        {"UTF-8", {}, {}, false},
        {"Windows-1252", "Caf\xC3\xA9\" <live>", "Caf\xE9\xE8\" <live>", false},
        {"comment edited", {}, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CatalogRecord compact = CompactForm(sample, c.from, c.to);
        ASSERT_NE(compact.folders.Compact(), nullptr);
        EXPECT_EQ(compact.folders.Compact()->windows1252(), !c.from.isEmpty());
        if (c.editComment)
            compact.SetFileComment(0, 0, QStringLiteral("edited; \"new\" <note> & more"));
        CatalogRecord expanded;
        expanded.header = sample.header;
        expanded.folders = compact.folders.ExpandedCopy();
        ASSERT_EQ(expanded.folders.Compact(), nullptr);
        for (const ExportFormat format : {ExportFormat::Text, ExportFormat::Csv, ExportFormat::Rtf, ExportFormat::Html}) {
            EXPECT_EQ(Render(compact, format), Render(expanded, format)) << int(format);
            ExportDetailFlags none;
            none.on.fill(false);
            EXPECT_EQ(Render(compact, format, none), Render(expanded, format, none)) << int(format);
        }
    }
}

// A catalog of thousands of files is rendered in parts on several threads
// when it goes to a file; the file must hold the bytes of one pass over the
// decoded entries, also where a part starts inside a folder (an odd row of
// the HTML table, a CSV row that needs its folder's field, the end of an
// RTF folder) and for every way a catalog is held.
TEST(CatalogExport, LargeCatalogsWrittenToAFileAreTheBytesOfOnePass)
{
    const CatalogRecord sample = SampleCatalog();
    CatalogRecord big;
    big.header = sample.header;
    FolderEntry root = sample.folders[0];
    root.files.clear();
    big.folders.push_back(root);
    int n = 0;
    auto addFolder = [&](const QString &path, int files) {
        FolderEntry folder;
        folder.path = path;
        for (int i = 0; i < files; ++i) {
            FileEntry f = sample.folders[n % 3 == 2 ? 2 : 0].files[std::size_t(n % 3)];
            f.name = QStringLiteral("%1 {\\%2}").arg(n).arg(f.name); // RTF escapes these
            f.date += n / 7.0;
            ++n;
            folder.files.push_back(f);
        }
        big.folders.push_back(folder);
    };
    // Many small folders, empty ones among them, then folders larger than a
    // part, of odd and even sizes.
    for (int k = 0; k < 400; ++k)
        addFolder(QStringLiteral("/media/anna/FOTOS/small %1; \"a\" <b>/").arg(k), k % 5 == 0 ? 0 : k % 13);
    addFolder(QStringLiteral("/media/anna/FOTOS/large odd/"), 5001);
    addFolder(QStringLiteral("/media/anna/FOTOS/large even/"), 4100);
    addFolder(QStringLiteral("/media/anna/FOTOS/after/"), 3);
    UpdateHeaderCounts(big);

    struct Case {
        const char *name;
        QByteArray from, to; // stored bytes replaced (the same length)
        bool editComment;
        bool expand;
    } cases[] = {
        {"UTF-8", {}, {}, false, false},
        {"Windows-1252", "Caf\xC3\xA9\" <live>", "Caf\xE9\xE8\" <live>", false, false},
        {"comment edited in a later part", {}, {}, true, false},
        {"expanded", {}, {}, false, true},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CatalogRecord catalog = CompactForm(big, c.from, c.to);
        if (c.editComment)
            catalog.SetFileComment(401, 4000, QStringLiteral("edited; \"new\" <note> & more"));
        if (c.expand)
            catalog.folders = catalog.folders.ExpandedCopy();
        ASSERT_EQ(catalog.folders.Compact() == nullptr, c.expand);
        // What one pass over the decoded entries writes to a device.
        CatalogRecord decoded;
        decoded.header = catalog.header;
        decoded.folders = catalog.folders.ExpandedCopy();
        for (const ExportFormat format : {ExportFormat::Text, ExportFormat::Csv, ExportFormat::Rtf, ExportFormat::Html}) {
            QString error;
            ASSERT_TRUE(WriteExportFile(catalog, format, {}, Context(), path, &error)) << qPrintable(error);
            const QByteArray onePass = Render(decoded, format);
            EXPECT_GT(onePass.size(), 1 << 20);
            EXPECT_TRUE(ReadAll(path) == onePass) << int(format);
        }
    }
}

// Comments wrapped in the text report from their stored bytes break where
// the wrap of their decoded text does: at the width, around runs of blanks,
// beside words longer than a line.  Table fields quoted from stored bytes
// and dates at the ends of a day come out as from the decoded texts too.
TEST(CatalogExport, CompactCommentsWrapAndQuoteAsTheirTexts)
{
    const char *const comments[] = {
        "",
        "exactly forty-five characters long, no wrap!!",
        "a first line of exactly forty-five characters then the rest",
        "forty-six characters long, so it wraps once!!!",
        "a_single_word_that_is_far_longer_than_the_forty_five_characters",
        "short then a_single_word_that_is_far_longer_than_the_forty_five_characters and more",
        " leading blank and  double  blanks  spread over more than one line of the report ",
        "semi;colon \"quoted\" ;\"; trailing",
    };
    CatalogRecord sample;
    sample.header.volumeLabel = QStringLiteral("X");
    FolderEntry folder;
    folder.path = QStringLiteral("/x/");
    int n = 0;
    for (const char *comment : comments) {
        const int second = n % 2 ? 86399 : 0; // midnight, and the day's last second
        FileEntry f = File(QStringLiteral("f%1;\"%1\".txt").arg(n++), QStringLiteral("1,234"), Ole(2020, 2, 29) + second / 86400.0);
        f.comment = QString::fromUtf8(comment);
        folder.files.push_back(f);
    }
    sample.folders.push_back(folder);
    UpdateHeaderCounts(sample);
    const CatalogRecord compact = CompactForm(sample);
    for (const ExportFormat format : {ExportFormat::Text, ExportFormat::Csv, ExportFormat::Html})
        EXPECT_EQ(Render(compact, format), Render(sample, format)) << int(format);
}

TEST(CatalogExport, WriterFollowsTheLowerCaseExtension)
{
    const struct {
        const char *path;
        ExportFormat format;
    } cases[] = {
        {"/x/a.htm", ExportFormat::Html}, {"/x/a.HTM", ExportFormat::Html}, {"/x/a.html", ExportFormat::Text},
        {"/x/a.csv", ExportFormat::Csv},  {"/x/a.Rtf", ExportFormat::Rtf},  {"/x/a.txt", ExportFormat::Text},
        {"/x/a", ExportFormat::Text},     {"/x.csv/a", ExportFormat::Text},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExportFormatForPath(QString::fromUtf8(c.path)), c.format) << c.path;
}

TEST(CatalogExport, DetailsOffLeaveOnlyNamesAndPaths)
{
    ExportDetailFlags none;
    none.on.fill(false);
    CatalogRecord catalog = SampleCatalog();
    const QByteArray text = Render(catalog, ExportFormat::Text, none);
    EXPECT_TRUE(text.contains("  < empty.txt >\r\n\r\n  < IMG_0001.JPG >\r\n")) << text.constData();
    const QByteArray csv = Render(catalog, ExportFormat::Csv, none);
    EXPECT_TRUE(csv.startsWith("NAME;PATH\r\n\r\n\"M\xc3\xbcller; \"\"Caf\xc3\xa9\"\" <live> & {mix}.mp3\";/media/anna/FOTOS/\r\n"))
        << csv.constData();
    const QByteArray html = Render(catalog, ExportFormat::Html, none);
    EXPECT_TRUE(html.contains("empty.txt</strong>\r\n<br>---\r\n</td></tr>\r\n")) << html.constData();
}

TEST(CatalogExport, BlankDescriptionHasABlockOnlyInRtf)
{
    CatalogRecord catalog = SampleCatalog();
    catalog.header.description = QStringLiteral("   ");
    EXPECT_FALSE(Render(catalog, ExportFormat::Text).contains("<<< Disk Description >>>"));
    EXPECT_TRUE(Render(catalog, ExportFormat::Rtf).contains(":: Disk Description ::"));
}

TEST(CatalogExport, TypedLineBreaksEndInCrLfInTheTextReport)
{
    // A comment or description typed here holds LF where one made on
    // Windows holds CR LF; the report keeps CR LF line ends either way.
    struct Case {
        const char *name;
        QString comment;
        QString description;
        QByteArray expected;
    };
    const QString longLine = QStringLiteral("one two three four five six seven eight nine ten");
    const Case cases[] = {
        {"short comment", QStringLiteral("first\nsecond"), QString(),
         "    Comment:                      first\r\nsecond\r\n"},
        {"long comment, wrapped by paragraph", longLine + QStringLiteral("\nlast words"), QString(),
         "    Comment:                      one two three four five six seven eight nine \r\n"
         "                                  ten\r\n"
         "                                  last words\r\n"},
        {"lone CR", QStringLiteral("first\rsecond"), QString(), "first\r\nsecond\r\n"},
        {"description", QString(), QStringLiteral("line one\nline two"), "    line one\r\nline two\r\n"},
        {"long description", QString(), longLine + u' ' + longLine + QStringLiteral("\nend"),
         "five \r\n    six seven eight nine ten\r\n    end\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CatalogRecord catalog = SampleCatalog();
        catalog.folders.front().files[1].comment = c.comment;
        catalog.header.description = c.description;
        const QByteArray text = Render(catalog, ExportFormat::Text);
        EXPECT_TRUE(text.contains(c.expected)) << text.constData();
        EXPECT_EQ(text.count('\n'), text.count("\r\n")) << "every line ends in CR LF";
        EXPECT_EQ(text.count('\r'), text.count("\r\n"));
    }
}

TEST(CatalogExport, WalkFollowsTheFoldersThatExist)
{
    // A header that claims more folders than the catalog holds must not
    // make the writers read past the array.
    CatalogRecord catalog = SampleCatalog();
    catalog.header.lastFolderIndex = 40;
    catalog.folders.front().files[1].comment.clear();
    const QByteArray csv = Render(catalog, ExportFormat::Csv);
    EXPECT_EQ(csv.count("\r\n"), 2 + 6);
}

TEST(CatalogExport, CatalogAndListTargetsAreRefused)
{
    QTemporaryDir dir;
    for (const char *name : {"disc.tmc", "DISC.TMC", "tamso.Tmf", "list.tms"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile seed(path);
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        seed.write("catalog bytes");
        seed.close();
        QString error;
        EXPECT_FALSE(WriteExportFile(SampleCatalog(), ExportFormat::Text, {}, Context(), path, &error)) << name;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(ReadAll(path), QByteArray("catalog bytes")) << name;
    }
}

TEST(CatalogExport, FailedWriteIsReportedAndKeepsTheOldFile)
{
    // A catalog large enough to pass the file-size limit set in a child.
    CatalogRecord big = SampleCatalog();
    for (int i = 0; i < 20000; ++i)
        big.folders.back().files.push_back(File(QStringLiteral("file %1.dat").arg(i), QStringLiteral("1,234"), 0));
    // Once with the unnamed temporary, once with the named one that file
    // systems without unnamed temporaries get.
    for (const bool unnamed : {true, false}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.csv"));
        const QByteArray old = "old export\r\nwith a second line\r\n";
        {
            QFile seed(path);
            ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
            seed.write(old);
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            SetUnnamedTemporariesAllowed(unnamed);
            rlimit limit{64 * 1024, 64 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
            QString error;
            const bool ok = WriteExportFile(big, ExportFormat::Csv, {}, Context(), path, &error);
            if (!ok && error.contains(QStringLiteral("too large"), Qt::CaseInsensitive))
                _exit(0);
            fprintf(stderr, "ok=%d error=%s\n", ok, qPrintable(error));
            _exit(1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failure must be reported with its reason";
        EXPECT_EQ(ReadAll(path), old) << "the old export stays byte for byte, unnamed temporary " << unnamed;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left behind";

        // Without the limit the same export replaces it.
        QString error;
        ASSERT_TRUE(WriteExportFile(big, ExportFormat::Csv, {}, Context(), path, &error)) << qPrintable(error);
        EXPECT_TRUE(ReadAll(path).startsWith("NAME;PATH;SIZE"));
    }
}

TEST(CatalogExport, GroupedNumbers)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    EXPECT_EQ(GroupedNumberText(0, us), QString());
    EXPECT_EQ(GroupedNumberText(999, us), QStringLiteral("999"));
    EXPECT_EQ(GroupedNumberText(1234567, us), QStringLiteral("1,234,567"));
    EXPECT_EQ(GroupedNumberText(1234567, de), QStringLiteral("1.234.567"));
    // The writers' own grouping agrees with the locale's in the reports.
    CatalogRecord catalog = SampleCatalog();
    catalog.folders.front().files.front().size = QStringLiteral("1.234.567"); // written under de_DE
    EXPECT_TRUE(Render(catalog, ExportFormat::Text).contains("1,234,567 bytes"));
}

TEST(CatalogExport, KeptDateTextsEqualTheListsDates)
{
    // The export keeps the texts of days and times it has made; they must
    // read exactly as the file list shows the same dates.
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        ListDateTexts kept(locale);
        const double dates[] = {0,
                                Ole(2019, 7, 14, 18, 30, 5),
                                Ole(2019, 7, 14, 18, 30, 5), // a second time, from the cache
                                Ole(2019, 7, 14),
                                Ole(1999, 12, 31, 23, 59, 59),
                                Ole(1899, 12, 29, 6, 0, 0),
                                Ole(2019, 7, 14) + 0.4999999,
                                1e12};
        for (double date : dates)
            EXPECT_EQ(kept.Text(date), FormatListDate(date, true, locale)) << date;
    }
}
