/*
 * Runs the program from its paths to its exit code, in a loop where one pass is one life of the
 * main window. A pass builds the services (prompts, file dialogs, drive watcher), then the window
 * that uses them, then the dialogs and commands that hook into it; after that it loads the window,
 * handles the command line and enters the event loop. The services are locals declared before the
 * window, so they outlive it. A restart asked for by the window ends the pass and begins another,
 * with three folders carried over.
 */
#include "browser/program/program.h"

#include "browser/dialogs/dialog_parts.h"
#include "browser/disc/disc_commands.h"
#include "browser/export/export_commands.h"
#include "browser/dialogs/frmabout.h"
#include "browser/main/frmmain.h"
#include "browser/dialogs/frmprogress.h"
#include "browser/program/main_commands.h"
#include "browser/program/main_dialogs.h"
#include "catalog/busy_state.h"
#include "catalog/settings.h"
#include "catalog/startup.h"
#include "common/help_pages.h"
#include "common/widgets/file_ops_prompt.h"
#include "common/widgets/help_window.h"
#include "common/widgets/prompt_dialogs.h"
#include "common/widgets/qt_file_dialogs.h"
#include "platform/mount_watcher.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>

#include <optional>

namespace tamso {

namespace {

// The splash window or the main window, loaded with its lists and layout.
void ShowStartWindow(frmMain &window, const ProgramPaths &paths, const std::function<void()> &splash)
{
    // The splash runs before Load(), so loading begins once it has closed.
    if (window.Settings()[ShowSplash] != 0 && splash)
        splash();
    window.Load();
    // Without a primary screen the size is 0 by 0. Pixels become twips at 15 to the pixel: a width
    // of 1920 is passed on as 28800.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    window.ApplyLayout(RestoreMainLayout(paths.settingsPath, screen.width() * 15.0, screen.height() * 15.0));
}

} // namespace

int RunTamso(const QStringList &arguments)
{
    // Lives outside the loop: empty in the first pass, filled from the old window just before the
    // next.
    std::optional<frmMain::KeptFolders> kept;
    EnterPressesFocusedButton enterOnButtons;
    qApp->installEventFilter(&enterOnButtons);
    for (;;) {
        const ProgramPaths paths = InitPathsForThisProcess();
        QtPrompts prompts(paths.appTitle);
        QtFileDialogs dialogs;
        QtMessageSink messages(paths.appTitle);
        MountWatcher watcher;

        MainServices services;
        services.paths = paths;
        services.prompts = &prompts;
        services.dialogs = &dialogs;
        services.volumes = [&watcher] { return watcher.Volumes(); };
        services.drives = [&watcher] { return watcher.Drives(); };
        services.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);

        QtFileOpsPrompt clashes(paths.appTitle);
        services.fileOpsPrompt = &clashes;

        frmMain window(services);
        dialogs.SetOwner(&window);
        prompts.SetOwner(&window);
        clashes.SetOwner(&window);
        // Comes before the kept folders are put back, or the stored ones would replace them.
        window.ReadSettings();
        if (kept) {
            // Set Installation Defaults keeps these three.
            window.Settings().openPath = kept->openPath;
            window.Settings().savePath = kept->savePath;
            window.Settings().copyPath = kept->copyPath;
        }

        HelpPages pages(HelpPages::DefaultFolder());
        HelpCalls help(pages, &messages);
        window.hooks.help = [&help](const QString &topic) {
            if (topic.isEmpty())
                help.ShowHelpContents();
            else if (topic == QLatin1String("search"))
                help.ShowHelpSearch();
            else
                help.ShowHelpTopic(topic);
        };
        QObject::connect(&watcher, &MountWatcher::DrivesChanged, &window, [&window] { window.InitDrives(); });
        // InitDrives() goes first, so that the drive list is up to date when discArrived deals
        // with the new disc. The window is the context of the connection, which therefore ends
        // with it.
        QObject::connect(&watcher, &MountWatcher::DriveArrived, &window, [&window](const DriveEntry &drive) {
            window.InitDrives();
            if (window.hooks.discArrived)
                window.hooks.discArrived(drive);
        });
        QObject::connect(&watcher, &MountWatcher::DriveRemoved, &window, [&window](const DriveEntry &) {
            window.InitDrives();
            window.DiscTimerTick();
        });
        // Owned by the window.
        auto *mainDialogs = new MainDialogs(window);
        mainDialogs->ConnectHooks();
        // Export, print, playlists, the folder-tree text and the wizards.
        auto *exportCommands = new ExportCommands(window, &mainDialogs->Progress());
        exportCommands->ConnectHooks();
        // Search, the column chooser, Tools, Options and Help.
        // The search window asks over itself, so that a question or a file
        // dialog of a search never brings the main window up in front.
        QtPrompts searchPrompts(paths.appTitle);
        QtFileDialogs searchDialogs;
        MainCommands commands(window);
        commands.favoritesBrowser = mainDialogs->FavoritesBrowser();
        commands.searchPrompts = &searchPrompts;
        commands.searchDialogs = &searchDialogs;
        // The search window is made later than these two, so they get their owner at that moment.
        commands.searchWindowMade = [&searchPrompts, &searchDialogs](frmSearch &search) {
            searchPrompts.SetOwner(&search);
            searchDialogs.SetOwner(&search);
        };
        // Disc arrivals, comments, the archive view and the disc's dialogs.
        DiscCommands disc(window, mainDialogs->ArchiveQuestions());
        disc.progress = &mainDialogs->Progress();
        // Comes after the dialogs and the export, main and disc commands have been attached to the
        // window.
        window.HooksChanged();

        ShowStartWindow(window, paths, [&paths] {
            frmSplash splash(paths.versionText);
            splash.exec();
        });
        // Follows the loading, as it is handed the window's settings, catalog and recent list.
        Startup startup{paths, window.Settings(), window.Catalog(), window, prompts, window.Recent(), AppBusy(), window};
        startup.ProcessCommandLine(CommandLineText(arguments));
        // Nothing to show (only the search window was asked for, and it is
        // not there): the program ends.
        bool shown = false;
        for (QWidget *top : QApplication::topLevelWidgets())
            shown = shown || top->isVisible();
        if (!shown)
            return 0;
        // Blocks until the application quits; the restart wish is looked at afterwards.
        const int code = QApplication::exec();
        help.CloseHelp();
        if (!window.RestartRequested())
            return code;
        // Taken while the old window still exists; it is destroyed when this pass ends.
        kept = window.Kept();
    }
}

} // namespace tamso
