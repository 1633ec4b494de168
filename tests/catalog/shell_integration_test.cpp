/*
 * Exercises desktop registration of file types, verbs and default applications against real files
 * in a temporary folder. The fixture points the XDG data and config variables at that folder
 * before a test body runs. The tests then call the registration functions and read back the
 * desktop entries, MIME packages, mimeinfo.cache or mimeapps.list they leave. Registration,
 * queries and removal share no objects here, just those files, so a later call sees what an
 * earlier one wrote. Several tests depend on the order of their steps for that reason.
 */
#include "catalog/settings.h"
#include "catalog/shell_integration.h"
#include "platform/desktop_entry.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace tamso;

namespace {

// GoogleTest builds a new fixture object for each test, so each gets its own m_home and starts
// with no registrations. The two environment variables belong to the process and stay set after a
// test; the next SetUp overwrites them.
class ShellIntegration : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before the variables are set: a fatal failure in SetUp keeps the test body
        // from running, so no test registers anything outside a valid temporary folder.
        ASSERT_TRUE(m_home.isValid());
        qputenv("XDG_DATA_HOME", (m_home.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toUtf8());
    }
    // The argument is appended to the home path as it is, so it must start with a slash. A file
    // that can't be opened gives an empty string, just like an empty file: a check that text is
    // present then fails, but a check that text is absent passes.
    QString Read(const QString &relative)
    {
        QFile f(m_home.path() + relative);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir m_home;
};

} // namespace

TEST_F(ShellIntegration, FileTypeRegisteredOnceWithLatestValues)
{
    // The first registration uses the description "Old" so that the second, with the same id and
    // extension, has something to replace.
    ASSERT_TRUE(RegisterFileType(QStringLiteral("Tamso.Catalog"), QStringLiteral(".tmc"), QStringLiteral("Old"), QString(),
                                 QStringLiteral("/o %1")));
    ASSERT_TRUE(RegisterFileType(QStringLiteral("Tamso.Catalog"), QStringLiteral(".tmc"),
                                 QStringLiteral("Tamsorin Catalog File"), QString(), QStringLiteral("/o %1")));
    // The file name follows from the id: Tamso.Catalog in lower case, with the dot turned into a
    // hyphen, behind the prefix "tamso-". As the name doesn't depend on the description, the
    // second registration lands on the same file and the list has one element.
    EXPECT_EQ(OurDesktopEntries(), QStringList{QStringLiteral("tamso-tamso-catalog.desktop")});
    const QString entry = Read(QStringLiteral("/data/applications/tamso-tamso-catalog.desktop"));
    EXPECT_TRUE(entry.contains(QStringLiteral("Name=Tamsorin Catalog File\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("MimeType=application/x-tamso-catalog;\n")));
    // The "/o %1" given at registration is translated: the switch is quoted, and %1 becomes %f,
    // the desktop entry code for a single file. The leading blank in the expected text shows that
    // the program comes before it on the Exec line.
    EXPECT_TRUE(entry.contains(QStringLiteral(" \"/o\" %f\n")));
    // The desktop entry names just a MIME type; it is this package that ties the extension .tmc to
    // that type. Without the glob a file manager could not get from a .tmc file to the entry.
    const QString package = Read(QStringLiteral("/data/mime/packages/tamso-tamso-catalog.xml"));
    EXPECT_TRUE(package.contains(QStringLiteral("<glob pattern=\"*.tmc\"/>")));
    EXPECT_EQ(DefaultApplication(QStringLiteral("application/x-tamso-catalog")), QStringLiteral("tamso-tamso-catalog.desktop"));

    // No verb was added by hand: registering the file type is enough for the verb "Open" to be
    // found under the extension.
    EXPECT_TRUE(IsShellVerbRegistered(QStringLiteral(".tmc"), ThisProgramPath().toUpper(), QStringLiteral("Open")))
        << "program path compared without regard to case";
    // The extension and verb match here, so the answer has to come from the program path.
    EXPECT_FALSE(IsShellVerbRegistered(QStringLiteral(".tmc"), QStringLiteral("/other/tamso"), QStringLiteral("Open")));

    // Unregistering has to undo the entry, the default application and the verb lookup, so each of
    // the three is asked for separately.
    UnregisterFileType(QStringLiteral("Tamso.Catalog"), QStringLiteral(".tmc"));
    EXPECT_TRUE(OurDesktopEntries().isEmpty());
    EXPECT_TRUE(DefaultApplication(QStringLiteral("application/x-tamso-catalog")).isEmpty());
    EXPECT_FALSE(IsShellVerbRegistered(QStringLiteral(".tmc"), ThisProgramPath(), QStringLiteral("Open")));
}

TEST_F(ShellIntegration, VerbsGoToTheOwnerAndComeOffCleanly)
{
    // The blank in the folder name is deliberate: unquoted, the Exec line would split the program
    // path into two arguments.
    const QString splitter = QStringLiteral("/opt/my apps/splitter");
    ASSERT_TRUE(AddShellVerb(QStringLiteral("*"), QStringLiteral("Split File"), splitter, QStringLiteral("%1")));
    EXPECT_TRUE(IsShellVerbRegistered(QStringLiteral("*"), splitter, QStringLiteral("Split File")));
    // The file name is asked for instead of spelled out, so this check doesn't depend on how verb
    // names are turned into file names.
    const QString entry = Read(QStringLiteral("/data/applications/") + DesktopFileForVerb(QStringLiteral("*"), QStringLiteral("Split File")));
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"/opt/my apps/splitter\" %f\n"))) << qPrintable(entry);
    // The class "*" becomes application/octet-stream, the type that the shared MIME database
    // treats as the parent of ordinary files, so the verb is offered for files of other types too.
    EXPECT_TRUE(entry.contains(QStringLiteral("MimeType=application/octet-stream;")));

    RemoveShellVerb(QStringLiteral("*"), QStringLiteral("Split File"));
    EXPECT_FALSE(IsShellVerbRegistered(QStringLiteral("*"), splitter, QStringLiteral("Split File")));
    RemoveShellVerb(QStringLiteral("*"), QStringLiteral("Split File")); // not registered: nothing happens
    EXPECT_TRUE(OurDesktopEntries().isEmpty());

    // A verb on a class we registered as a file type belongs to that type.
    ASSERT_TRUE(RegisterFileType(QStringLiteral("Tamso.Search"), QStringLiteral(".tms"), QStringLiteral("Search"), QString(), QString()));
    ASSERT_TRUE(AddShellVerb(QStringLiteral(".tms"), QStringLiteral("Extra"), QStringLiteral("/bin/x"), QStringLiteral("%1")));
    // The verb was added under .tms, but its file is looked for under the id Tamso.Search. The
    // owner of the extension therefore has to be looked up when the verb is written, which needs
    // the file type to be registered first.
    EXPECT_TRUE(QFile::exists(m_home.path() + QStringLiteral("/data/applications/")
                              + DesktopFileForVerb(QStringLiteral("Tamso.Search"), QStringLiteral("Extra"))));

    // The caller passes just the arguments. The class "folder", the running program's path and the
    // verb text checked below are supplied by the function.
    ASSERT_TRUE(AddFolderCatalogVerb(QStringLiteral("/c %1")));
    EXPECT_TRUE(IsShellVerbRegistered(QStringLiteral("folder"), ThisProgramPath(), QStringLiteral("Catalog with Tamsorin")));
}

// File managers and xdg-mime look handlers up in the desktop database's
// cache: an entry taken away must leave it too, while another program's
// entry stays listed.
TEST_F(ShellIntegration, RemovedEntriesLeaveTheDesktopDatabase)
{
    // The cache read below is the output of this tool, so without it there would be nothing to
    // compare.
    if (QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty())
        GTEST_SKIP() << "no desktop database tool";
    const QString applications = m_home.path() + QStringLiteral("/data/applications/");
    // The other program's entry is written before any registration, so the folder can't be
    // expected to exist yet.
    QDir().mkpath(applications);
    {
        // The enclosing block closes the file, and so flushes it, before the registrations below
        // cause the database to be rebuilt from the folder's contents.
        QFile other(applications + QStringLiteral("other-viewer.desktop"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %f\nMimeType=text/x-nfo;\n");
    }
    ASSERT_TRUE(RegisterFileType(QStringLiteral("Tamso.Catalog"), QStringLiteral(".tmc"), QStringLiteral("Catalog"), QString(),
                                 QStringLiteral("/o %1")));
    // The .nfo verb and the other viewer meet on the type text/x-nfo. Removing the verb must
    // therefore take one name out of a shared cache line and not the whole line.
    ASSERT_TRUE(AddShellVerb(QStringLiteral(".nfo"), QStringLiteral("Open with VAV Ovovar"), QStringLiteral("/x/brivant"),
                             QStringLiteral("%1")));
    // Proves that the cache was built and did list our entry. Without this step the later check
    // for absence would also pass on a cache that never existed, because Read gives an empty
    // string for it.
    ASSERT_TRUE(Read(QStringLiteral("/data/applications/mimeinfo.cache")).contains(QStringLiteral("tamso-tamso-catalog.desktop")));

    UnregisterFileType(QStringLiteral("Tamso.Catalog"), QStringLiteral(".tmc"));
    RemoveShellVerb(QStringLiteral(".nfo"), QStringLiteral("Open with VAV Ovovar"));
    const QString cache = Read(QStringLiteral("/data/applications/mimeinfo.cache"));
    // The prefix covers both the file type's entry and the verb's entry, so one check stands for
    // both removals.
    EXPECT_FALSE(cache.contains(QStringLiteral("tamso-"))) << qPrintable(cache);
    EXPECT_TRUE(cache.contains(QStringLiteral("text/x-nfo=other-viewer.desktop;"))) << qPrintable(cache);
}

TEST_F(ShellIntegration, UnwritableDataFolderRegistersNothing)
{
    // Permission bits don't stop the superuser, so the write would succeed and the expected
    // failure could not occur.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    // The folder has to exist before its permissions can be reduced. Read and execute stay, so it
    // can be listed and entered, but nothing can be created in it.
    QDir().mkpath(m_home.path() + QStringLiteral("/data"));
    QFile::setPermissions(m_home.path() + QStringLiteral("/data"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(AddShellVerb(QStringLiteral("*"), QStringLiteral("Split File"), QStringLiteral("/x"), QStringLiteral("%1")));
    // A failed call must leave no partial registration that a later lookup would take for a real
    // one.
    EXPECT_FALSE(IsShellVerbRegistered(QStringLiteral("*"), QStringLiteral("/x"), QStringLiteral("Split File")));
    // Given back so that whatever the folder holds can be deleted with m_home. The checks above
    // don't end the test when they fail, so this line is reached either way.
    QFile::setPermissions(m_home.path() + QStringLiteral("/data"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ShellIntegration, ReclaimRegistersWhatIsWantedAndMissing)
{
    AppSettings settings;
    // Two integrations are switched on, the catalog file type and the verb for splitting files.
    // The return values below count how many had to be registered in that call.
    settings[ShellTMC] = 1;
    settings[ShellFiles] = 1;
    EXPECT_EQ(ReclaimShellIntegration(settings, QStringLiteral("/opt/tamso"), true), 0) << "portable leaves the desktop alone";
    EXPECT_TRUE(OurDesktopEntries().isEmpty());
    EXPECT_EQ(ReclaimShellIntegration(settings, QStringLiteral("/opt/tamso"), false), 2);
    // The second argument of the reclaim call is a folder; the path of the helper program is made
    // from it by adding "/splitter".
    EXPECT_TRUE(IsShellVerbRegistered(QStringLiteral("*"), QStringLiteral("/opt/tamso/splitter"), QStringLiteral("Split File")));
    EXPECT_EQ(ReclaimShellIntegration(settings, QStringLiteral("/opt/tamso"), false), 0) << "already ours";
    // The entries still exist but name programs in the old folder, so both count as missing and
    // are written again: 2.
    EXPECT_EQ(ReclaimShellIntegration(settings, QStringLiteral("/usr/local/tamso"), false), 2) << "moved program";

    // Another program made the default for catalogs: the type is taken back.
    const QString catalogs = MimeTypeForProgId(QStringLiteral("Tamso.Catalog"));
    ASSERT_TRUE(SetDefaultApplication(catalogs, QStringLiteral("other-viewer.desktop")));
    ASSERT_EQ(DefaultApplication(catalogs), QStringLiteral("other-viewer.desktop"));
    // Just the catalog type lost its default; the split verb still points to the right program, so
    // the count is 1 and not 2. The call after it returns 0 because the first one repaired the
    // state.
    EXPECT_EQ(ReclaimShellIntegration(settings, QStringLiteral("/usr/local/tamso"), false), 1);
    EXPECT_EQ(DefaultApplication(catalogs), DesktopFileForFileType(QStringLiteral("Tamso.Catalog")));
    EXPECT_EQ(ReclaimShellIntegration(settings, QStringLiteral("/usr/local/tamso"), false), 0);
}

// The user's defaults for a type are a list; ours is put first and taken
// out again alone, so that the programs the user had chosen stay.
TEST_F(ShellIntegration, DefaultsOfOtherProgramsOutliveOurs)
{
    const QString type = QStringLiteral("application/x-tamso-catalog");
    const QString ours = QStringLiteral("tamso-tamso-catalog.desktop");
    // Each row follows one line of mimeapps.list through adding and removing our entry. In the
    // third row ours already stands in the middle: viewer, ours, editor becomes ours, viewer,
    // editor, so it is moved and not listed twice, and removal leaves viewer, editor in their old
    // order.
    const struct {
        const char *name;
        const char *before; // the type's line in mimeapps.list ("" none)
        const char *whileOurs;
        const char *after; // "" no line left
    } cases[] = {
        {"no default", "", "tamso-tamso-catalog.desktop;", ""},
        {"another program", "viewer.desktop;", "tamso-tamso-catalog.desktop;viewer.desktop;", "viewer.desktop;"},
        {"ours among others", "viewer.desktop;tamso-tamso-catalog.desktop;editor.desktop;",
         "tamso-tamso-catalog.desktop;viewer.desktop;editor.desktop;", "viewer.desktop;editor.desktop;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(m_home.path() + QStringLiteral("/config"));
        QFile file(m_home.path() + QStringLiteral("/config/mimeapps.list"));
        // The rows share one home folder, so the file is emptied here to keep one row's result out
        // of the next.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Default Applications]\ntext/plain=editor.desktop;\n");
        // An empty "before" writes no line at all, which differs from a line with an empty value.
        if (*c.before)
            file.write(QByteArray("application/x-tamso-catalog=") + c.before + '\n');
        file.write("\n[Added Associations]\nimage/png=viewer.desktop;\n");
        file.close();
        // Reads the file anew on each call, so the same helper serves before and after the
        // removal. It returns what follows the equals sign, or an empty string when no line starts
        // with the type, which is what an empty "after" is compared with.
        auto lineOf = [&] {
            for (const QString &line : Read(QStringLiteral("/config/mimeapps.list")).split(u'\n'))
                if (line.startsWith(type + u'='))
                    return line.mid(type.size() + 1);
            return QString();
        };
        ASSERT_TRUE(SetDefaultApplication(type, ours));
        EXPECT_EQ(lineOf(), QString::fromLatin1(c.whileOurs));
        EXPECT_EQ(DefaultApplication(type), ours);
        ASSERT_TRUE(RemoveDefaultApplication(type, ours));
        EXPECT_EQ(lineOf(), QString::fromLatin1(c.after));
        const QString rest = Read(QStringLiteral("/config/mimeapps.list"));
        // The neighbours are chosen to catch an edit that reaches too far: one line for another
        // type in the same section, and one naming viewer.desktop in a different section. Both
        // must survive the adding and the removal.
        EXPECT_TRUE(rest.contains(QStringLiteral("text/plain=editor.desktop;\n")));
        EXPECT_TRUE(rest.contains(QStringLiteral("[Added Associations]\nimage/png=viewer.desktop;\n")));
    }
}
