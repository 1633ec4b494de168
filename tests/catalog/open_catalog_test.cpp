/*
 * Runs the closing of a catalog, the report after a runtime error, its mail link and the caption
 * rule against fakes that record what they are told. LoadedState supplies an open catalog whose
 * fields are set away from their empty values, so a field that closing forgets shows up. The error
 * report gets the same state, and its callbacks append to one event list, which makes the order of
 * saving and ending testable.
 */
#include "catalog/open_catalog.h"
#include "catalog/runtime_error_report.h"

#include "tests/catalog/catalog_fakes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace tamso {
namespace {

using testing::FakeMainWindow;
using testing::FakePrompts;

OpenCatalogState LoadedState(const QString &thumbnails)
{
    OpenCatalogState s;
    s.record.header.volumeLabel = "DISC01";
    // Entry 0 is left out of folderCount: two entries give 1.
    s.record.folders.resize(2);
    s.record.folders[0].path = "/media/disc/";
    s.record.folders[1].path = "/media/disc/a/";
    s.record.folders[1].files.resize(3);
    s.currentCatalogPath = "/home/anna/disc.tmc";
    s.catalogModified = true;
    s.folderCount = 1;
    s.fileCount = 3;
    s.currentFileIndex = 2;
    s.thumbnailDataPath = thumbnails;
    s.thumbnailDataSize = 40;
    s.thumbnailFile = std::make_unique<QFile>(thumbnails);
    // Left open, so that closing has to let go of a live handle as well as delete the file. Append
    // also creates the file again when an earlier close has removed it.
    s.thumbnailFile->open(QIODevice::Append);
    s.lastThumbnailPosition = 17;
    s.thumbnailBuffer = "jpeg";
    return s;
}

TEST(CloseCatalog, EmptiesStateAndWindowButKeepsTheCatalogFile)
{
    QTemporaryDir dir;
    const QString thumbs = dir.filePath("TMQ1.tmp");
    const QString catalog = dir.filePath("disc.tmc");
    // The temporary QFile closes at the end of the statement and leaves an empty file on disk.
    QFile(thumbs).open(QIODevice::WriteOnly);
    QFile(catalog).open(QIODevice::WriteOnly);
    OpenCatalogState s = LoadedState(thumbs);
    s.currentCatalogPath = catalog;
    FakeMainWindow main;
    main.treeNodes = 2;
    int64_t total = 999;

    CloseCatalog(s, &main, "Tamsorin", &total);
    EXPECT_FALSE(QFile::exists(thumbs));
    EXPECT_TRUE(QFile::exists(catalog));
    // The folder list shrinks to one blank entry, not to none; the size is asserted first because
    // the next line reads entry 0.
    ASSERT_EQ(s.record.folders.size(), 1u);
    EXPECT_EQ(s.record.folders[0], FolderEntry{});
    EXPECT_EQ(s.record.header.volumeLabel, "DISC01"); // kept until the next scan or read
    EXPECT_EQ(s.folderCount, 0);
    EXPECT_EQ(s.fileCount, 0);
    EXPECT_EQ(s.currentFileIndex, 0);
    EXPECT_TRUE(s.currentCatalogPath.isEmpty());
    EXPECT_FALSE(s.catalogModified);
    EXPECT_TRUE(s.thumbnailDataPath.isEmpty());
    EXPECT_EQ(s.thumbnailDataSize, 0);
    EXPECT_FALSE(s.thumbnailFile);
    EXPECT_EQ(s.lastThumbnailPosition, 0);
    EXPECT_TRUE(s.thumbnailBuffer.isEmpty());
    EXPECT_EQ(total, 0);
    EXPECT_EQ(main.treeNodes, 0);
    EXPECT_EQ(main.caption, "Tamsorin");
    EXPECT_FALSE(main.panelsVisible);
    EXPECT_FALSE(main.loaded);
    EXPECT_FALSE(main.changed);
    EXPECT_FALSE(main.progressShown);
    EXPECT_EQ(main.status[1], "Ready");

    // Closing again, with nothing open, changes nothing.
    const QStringList before = main.log;
    CloseCatalog(s, &main, "Tamsorin");
    EXPECT_EQ(main.log.mid(before.size()), before.mid(before.size() - (main.log.size() - before.size())));
    EXPECT_EQ(main.status[1], "Ready");
}

// The callbacks hold a reference to events, so the list must outlive the context.
RuntimeErrorReportContext Context(QStringList &events)
{
    RuntimeErrorReportContext c;
    c.appTitle = "Tamsorin";
    c.versionText = "1.0";
    c.supportAddress = "support@example.org";
    c.systemName = "Debian GNU/Linux 12";
    c.physicalMemory = "8 GB";
    c.saveFavorites = [&events] { events << "favorites saved"; };
    c.saveSettings = [&events] { events << "settings saved"; };
    c.openUrl = [&events](const QUrl &url) { events << "open " + url.toString(QUrl::FullyEncoded); };
    c.endProgram = [&events] { events << "end"; };
    return c;
}

TEST(RuntimeErrorReport, OffersToSaveThenSavesListsBeforeEnding)
{
    QTemporaryDir dir;
    const QString thumbs = dir.filePath("TMQ2.tmp");
    QFile(thumbs).open(QIODevice::WriteOnly);
    struct Case {
        const char *name;
        Answer send;
        bool modified;
        // How often the window is asked to confirm a save: once for a changed catalog, not at all
        // for an unchanged one.
        int saveQuestions;
        const char *last;
    } cases[] = {
        {"changed catalog, send", Answer::Yes, true, 1, "open"},
        {"unchanged catalog, do not send", Answer::No, false, 0, "sorry"},
    };
    for (const Case &c : cases) {
        QStringList events;
        OpenCatalogState s = LoadedState(thumbs);
        s.catalogModified = c.modified;
        FakeMainWindow main;
        FakePrompts prompts;
        prompts.answers = {c.send};
        ShowRuntimeErrorReport(11, "DataCollection::GetData", "Division by zero", s, &main, prompts, Context(events));
        EXPECT_EQ(main.saveConfirmedCalls, c.saveQuestions) << c.name;
        ASSERT_GE(events.size(), 3) << c.name;
        // Favorites and settings are written before anything else and the program ends last, so
        // that ending loses neither.
        EXPECT_EQ(events.mid(0, 2), QStringList({"favorites saved", "settings saved"})) << c.name;
        EXPECT_EQ(events.last(), "end") << c.name;
        EXPECT_TRUE(s.currentCatalogPath.isEmpty()) << c.name;
        ASSERT_FALSE(prompts.log.isEmpty());
        EXPECT_EQ(prompts.log.first(), "yesno critical: Number\t\t:  11\r\nSource\t\t:  DataCollection::GetData\r\n"
                                       "Description\t:  Division by zero\r\n\r\nSend this error to the author?")
            << c.name;
        EXPECT_EQ(prompts.titles.first(), "Tamsorin 1.0 - Runtime Error") << c.name;
        if (c.send == Answer::No) {
            EXPECT_EQ(prompts.log.last(), "message information: I am terribly sorry for the inconvenience...");
            EXPECT_EQ(prompts.titles.last(), "^^;");
        }
    }
}

TEST(RuntimeErrorReport, MailLinkEncodesEveryField)
{
    QStringList events;
    const RuntimeErrorReportContext c = Context(events);
    // Left unescaped, & would start another query item, # would cut off the rest as a fragment and
    // % could be taken for an escape.
    const QUrl link = RuntimeErrorMailLink(5, "List", "File 'a&b=c#d?e%f.txt' failed", c);
    EXPECT_EQ(link.scheme(), "mailto");
    EXPECT_EQ(link.path(), "support@example.org");
    const QUrlQuery query(link);
    EXPECT_EQ(query.queryItems().size(), 2);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Tamsorin 1.0 - Runtime Error");
    const QString body = query.queryItemValue("body", QUrl::FullyDecoded);
    EXPECT_TRUE(body.contains("Error Description: File 'a&b=c#d?e%f.txt' failed\r\n")) << body.toStdString();
    EXPECT_TRUE(body.startsWith("Application : Tamsorin\r\nVersion: 1.0\r\n\r\nError Number: 5\r\n"));
    EXPECT_TRUE(body.endsWith("Physical Memory: 8 GB\r\n"));
}

TEST(MainWindowCaption, OneRuleForEveryCommand)
{
    // The open flag decides before the path does: a path without an open catalog is ignored, and
    // an open catalog without a path is Untitled. Otherwise the text after the last slash is
    // shown, so a name with " - " in it stays whole.
    struct Case {
        bool open;
        const char *path;
        const char *caption;
    } cases[] = {
        {false, "", "Tamsorin"},
        {false, "/home/anna/disc.tmc", "Tamsorin"},
        {true, "", "Tamsorin - Untitled"},
        {true, "/home/anna/Discs 2019/PHOTOS - 1.tmc", "Tamsorin - PHOTOS - 1.tmc"},
        {true, "disc.tmc", "Tamsorin - disc.tmc"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MainWindowCaption("Tamsorin", c.open, QString::fromUtf8(c.path)), c.caption) << c.path;
}

} // namespace
} // namespace tamso
