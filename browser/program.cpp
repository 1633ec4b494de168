/*
 * Sets up the program's services and main window, runs the event loop and returns its exit code.
 * The order matters: settings are read into the window before it loads its lists, the layout
 * follows, and the command line is handled last, when the window is ready for it.
 */
#include "browser/program.h"

#include "browser/frmmain.h"
#include "catalog/busy_state.h"
#include "catalog/settings.h"
#include "catalog/startup.h"
#include "common/help_pages.h"
#include "common/widgets/help_window.h"
#include "common/widgets/prompt_dialogs.h"
#include "common/widgets/qt_file_dialogs.h"
#include "platform/mount_watcher.h"

#include <QApplication>
#include <QScreen>
#include <QStandardPaths>

namespace tamso {

int RunTamso(const QStringList &arguments)
{
    const ProgramPaths paths = InitPathsForThisProcess();
    QtPrompts prompts(paths.appTitle);
    QtFileDialogs dialogs;
    QtMessageSink messages(paths.appTitle);
    MountWatcher watcher;

    // The services keep the addresses of these locals and their lambdas refer to the watcher. The
    // locals are declared before the window, so they are destroyed after it.
    MainServices services;
    services.paths = paths;
    services.prompts = &prompts;
    services.dialogs = &dialogs;
    services.volumes = [&watcher] { return watcher.Volumes(); };
    services.drives = [&watcher] { return watcher.Drives(); };
    services.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);

    frmMain window(services);
    dialogs.SetOwner(&window);
    LoadSettings(paths.settingsPath, paths.versionText, services.documentsFolder, window.Settings(),
                 window.Catalog().currentCatalogPath);

    HelpPages pages(HelpPages::DefaultFolder());
    HelpCalls help(pages, &messages);
    // An empty topic opens the contents and "search" the search page; other text is taken as a
    // topic name.
    window.hooks.help = [&help](const QString &topic) {
        if (topic.isEmpty())
            help.ShowHelpContents();
        else if (topic == QLatin1String("search"))
            help.ShowHelpSearch();
        else
            help.ShowHelpTopic(topic);
    };
    QObject::connect(&watcher, &MountWatcher::DrivesChanged, &window, [&window] { window.InitDrives(); });
    window.HooksChanged();

    // The window loads (recent list, favorites), then takes its saved layout.
    window.Load();
    // Without a primary screen the empty rectangle gives a width and height of 0, so
    // RestoreMainLayout must cope with zero sizes.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    window.ApplyLayout(RestoreMainLayout(paths.settingsPath, screen.width() * 15.0, screen.height() * 15.0));

    Startup startup{paths,   window.Settings(), window.Catalog(), window, prompts,
                    window.Recent(), AppBusy(),     window};
    startup.ProcessCommandLine(CommandLineText(arguments));
    // Nothing to show (only the search window was asked for, and it is not
    // there): the program ends.
    if (!window.isVisible() && QApplication::topLevelWindows().isEmpty())
        return 0;
    // Reached only if some window exists; otherwise the loop would run with nothing for the user
    // to close.
    const int code = QApplication::exec();
    help.CloseHelp();
    return code;
}

} // namespace tamso
