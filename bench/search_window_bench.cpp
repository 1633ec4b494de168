// The search window's whole flow side by side with the search engine alone:
// 100 synthetic catalogs of 10,000 files each (1,000,000 entries) are
// written once, by a process of their own (a process that has just built a
// million entries has a heap ready for the next million, which a user's
// never has); a query matching 190,000 of them is then searched by the
// engine alone (CatalogSearch::SearchFiles) and through the window (text
// typed, Enter, the first row selected and the window painted with the rows
// found), in turn, and the medians and best runs are compared.  Then, while the window searches,
// another thread presses Esc at moments spread over a slower (similarity)
// search; the time until the window asks its stop question is the window's
// answer time.
//
//   search_window_bench [runs] [work folder]
//   search_window_bench make <work folder>     only writes the catalogs
#include "browser/main/frmmain.h"
#include "browser/search/frmsearch.h"
#include "browser/program/main_commands.h"
#include "catalog/catalog_file.h"
#include "catalog/startup.h"
#include "platform/desktop.h"
#include "scan/views/file_list_view.h"
#include "scan/views/search_result_model.h"
#include "tests/catalog/catalog_fakes.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

using namespace tamso;
using tamso::testing::FakeFileDialogs;
using tamso::testing::FakePrompts;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kCatalogs = 100;
constexpr int kFoldersPerCatalog = 100;
constexpr int kFilesPerFolder = 100;

// 19 files in every 100 are photos: the query "photo" finds 190,000.
CatalogRecord MakeCatalog(int n)
{
    CatalogRecord r;
    r.header.driveType = 5;
    r.header.volumeLabel = QStringLiteral("DISC%1").arg(n);
    r.header.volumeName = r.header.volumeLabel;
    r.header.serialNumber = QString::number(1000 + n);
    r.folders.resize(kFoldersPerCatalog + 1);
    const QString root = QStringLiteral("/media/cdrom/");
    r.folders[0].path = root;
    for (int f = 1; f <= kFoldersPerCatalog; ++f) {
        FolderEntry &folder = r.folders[static_cast<std::size_t>(f)];
        folder.path = root + QStringLiteral("album%1/").arg(f);
        folder.date = 44000 + f;
        folder.files.reserve(kFilesPerFolder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            FileEntry file;
            file.name = i < 19 ? QStringLiteral("photo_%1_%2.jpg").arg(f).arg(i)
                               : QStringLiteral("track_%1_%2.mp3").arg(f).arg(i);
            file.size = QString::number((i + 1) * 123457);
            file.date = 44000 + (i % 300);
            folder.files.push_back(std::move(file));
        }
    }
    UpdateHeaderCounts(r);
    return r;
}

// Answers the stop question with Yes and notes when it was asked.
class StopPrompts : public FakePrompts {
public:
    std::atomic<int64_t> askedAt{0};
    Answer AskYesNo(MessageKind kind, const QString &text, const QString &title, Answer defaultButton) override
    {
        askedAt = Clock::now().time_since_epoch().count();
        return FakePrompts::AskYesNo(kind, text, title, defaultButton);
    }
};

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QString CatalogPath(const QString &work, int n)
{
    return work + QStringLiteral("/disc%1.tmc").arg(n, 3, 10, QLatin1Char('0'));
}

int MakeCatalogs(const QString &work)
{
    for (int n = 0; n < kCatalogs; ++n) {
        const QString path = CatalogPath(work, n);
        if (!QFileInfo::exists(path) && !WriteCatalogFile(path, MakeCatalog(n), QString(), false)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "make") == 0) {
        QCoreApplication app(argc, argv);
        return MakeCatalogs(QString::fromLocal8Bit(argv[2]));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? std::max(1, args[1].toInt()) : 5;
    QTemporaryDir temp;
    const QString work = args.size() > 2 ? args[2] : temp.path();

    // The catalogs are written by another process.
    if (!QFileInfo::exists(CatalogPath(work, kCatalogs - 1))
        && QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("make"), work}) != 0) {
        std::fprintf(stderr, "cannot write the catalogs\n");
        return 1;
    }
    QStringList catalogs;
    for (int n = 0; n < kCatalogs; ++n)
        catalogs << CatalogPath(work, n);

    QDir().mkpath(work + QStringLiteral("/prog"));
    QDir().mkpath(work + QStringLiteral("/cfg"));
    StopPrompts prompts;
    FakeFileDialogs dialogs;
    RecordingDesktop desktop;
    MainServices services;
    services.paths = InitPaths(work + QStringLiteral("/prog/"), work + QStringLiteral("/cfg/"), false, QStringLiteral("1.0"));
    services.prompts = &prompts;
    services.dialogs = &dialogs;
    services.desktop = &desktop;
    services.volumes = [] { return VolumeList(); };
    services.drives = [] { return DriveTable(); };
    frmMain main(services);
    main.Load();
    MainCommands commands(main, &desktop);
    frmSearch &search = *commands.SearchWindow();
    search.Show();
    for (const QString &path : catalogs)
        search.AddCatalogToSearchList(path);
    QCoreApplication::processEvents();

    const QString query = QStringLiteral("photo");
    std::vector<double> engineTimes, windowTimes;
    std::size_t engineRows = 0;
    int windowRows = 0;
    for (int run = 0; run < runs; ++run) {
        {
            auto start = Clock::now();
            SearchRequest request;
            request.searchText = query;
            std::vector<SearchResultRow> rows;
            CatalogSearch engine(request);
            engine.SearchFiles(catalogs, prompts, QByteArray(), rows, nullptr);
            engineTimes.push_back(Since(start));
            engineRows = rows.size();
        }
        {
            // The window lets go of the rows of the run before as a user's
            // next search does ("Clear previous search results" is on), in
            // the time.  The texts the list laid out for them go first,
            // outside it: every run repeats the same search, where a user's
            // next search shows other rows.
            for (QStyledItemDelegate *delegate : search.findChildren<QStyledItemDelegate *>())
                if (auto *report = dynamic_cast<ReportItemDelegate *>(delegate))
                    report->ForgetLaidOutTexts();
            QCoreApplication::processEvents();
            auto start = Clock::now();
            search.cbSearch->setEditText(query);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(search.cbSearch->lineEdit(), &enter);
            // The rows are shown once the window has painted them.
            QCoreApplication::processEvents();
            windowTimes.push_back(Since(start));
            windowRows = search.resultModel->rowCount();
            if (search.SelectedResultRow() != 0)
                std::fprintf(stderr, "the first row is not selected\n");
        }
    }
    std::printf("%d catalogs, %d entries, query \"%s\"\n", kCatalogs, kCatalogs * kFoldersPerCatalog * kFilesPerFolder,
                qPrintable(query));
    const double engine = Median(engineTimes), window = Median(windowTimes);
    const double bestEngine = *std::min_element(engineTimes.begin(), engineTimes.end());
    const double bestWindow = *std::min_element(windowTimes.begin(), windowTimes.end());
    std::printf("engine alone:  %zu rows, median %.4f s, best %.4f s (%d runs)\n", engineRows, engine, bestEngine, runs);
    std::printf("search window: %d rows, median %.4f s, best %.4f s: %.2fx the engine (best %.2fx)\n", windowRows,
                window, bestWindow, window / engine, bestWindow / bestEngine);

    // Esc during the search: the time until the stop question.  A
    // similarity search runs long enough to be stopped at any moment.
    search.optSearch[1]->setChecked(true);
    double worst = 0, total = 0;
    int asked = 0;
    for (int run = 0; run < runs * 4; ++run) {
        prompts.askedAt = 0;
        prompts.answers = {Answer::Yes};
        const int delayMs = 20 + (run * 53) % 400;
        std::atomic<int64_t> pressedAt{0};
        std::thread presser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            pressedAt = Clock::now().time_since_epoch().count();
            QCoreApplication::postEvent(search.ListView2,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        });
        search.cbSearch->setEditText(query);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(search.cbSearch->lineEdit(), &enter);
        presser.join();
        QCoreApplication::processEvents();
        if (prompts.askedAt.load() == 0)
            continue; // the search ended before the key came
        const double ms = (prompts.askedAt.load() - pressedAt.load()) / 1e6;
        worst = std::max(worst, ms);
        total += ms;
        ++asked;
    }
    if (asked > 0)
        std::printf("Esc during the search: asked %d times, %.1f ms on average, %.1f ms at worst\n", asked,
                    total / asked, worst);
    return 0;
}
