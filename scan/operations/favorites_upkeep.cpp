/*
 * Repairs the stored catalog paths of the favorites after files have moved, and writes the
 * favorites as a web page. Both repair routes go through FoundCatalogs: a call with a folder walks
 * the disk and refills its list, and a call with an empty folder looks in that list, so the call
 * with a folder has to come first. UpdateFavorites asks the user about missing files, while
 * RelocateFavoritesCatalogs re-points paths without a question. Both change the caller's list in
 * place and leave a path as it was when no file of that name turns up.
 */
#include "scan/operations/favorites_upkeep.h"
#include "common/date_time_text.h"

#include "catalog/busy_state.h"
#include "common/services.h"
#include "common/path_helpers.h"
#include "platform/whole_file.h"
#include "scan/volumes/file_search.h"

#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace tamso {

namespace {

void Status(MainWindow *main, const QString &text)
{
    if (main)
        main->SetStatusText(1, text);
}

// The style is detected from the text itself because a list can hold paths of another system:
// D:\Lists\Music.tmc gives Music.tmc also where the native separator is a slash.
QString CatalogFileName(const QString &catalogPath)
{
    return GetBaseName(catalogPath, DetectPathStyle(catalogPath)) + QStringLiteral(".tmc");
}

// A link to a catalog: a file URL for a path of this system, the stored
// text after "file:///" for a drive-letter path of a Windows catalog list.
QString FileLink(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("file:///");
    if (DetectPathStyle(path) == PathStyle::Posix)
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QString windows = path;
    windows.replace(u'\\', u'/');
    return QStringLiteral("file:///") + QString::fromLatin1(QUrl::toPercentEncoding(windows, "/:"));
}

} // namespace

QString FoundCatalogs::FindCatalogFile(const QString &catalogPath, const QString &searchFolder, MainWindow *main)
{
    if (!searchFolder.isEmpty()) {
        // Cleared before the walk, so that later look-ups with an empty folder cannot return a
        // file from an earlier search.
        m_found.clear();
        Status(main, QStringLiteral("Searching .. Press Esc to stop"));
        FindCatalogFiles(searchFolder, true, &m_found, m_stop ? m_stop : StopRequestedFn([] { return false; }));
        Status(main, QStringLiteral("Updating .. Please wait"));
    }
    const QString name = CatalogFileName(catalogPath);
    // The first match in list order wins, so two favorites with the same file name get the same
    // result. Found files lie on this system, hence the native style here, while the wanted name
    // was cut out by the style of the stored path.
    for (const QString &found : m_found)
        if (GetFileName(found, kNativePathStyle).compare(name, Qt::CaseInsensitive) == 0)
            return found;
    return QString();
}

bool UpdateFavorites(FavoritesList &list, Prompts &prompts, MainWindow &main,
                     const std::function<QString()> &browseForFolder, FoundCatalogs &finder, BusyState *busy)
{
    if (!prompts.AskOkCancel(MessageKind::Question, QStringLiteral("This will verify and update all items in the Favorites.")))
        return false;
    Status(&main, QStringLiteral("Updating .. Please wait"));
    if (busy)
        busy->SetBusy(true);
    // The Cancel answer and a cancelled folder dialog both leave through here, so the busy state
    // and the status text are reset on these exits too.
    auto stopped = [&] {
        if (busy)
            busy->SetBusy(false);
        Status(&main, QStringLiteral("Ready"));
        return false;
    };
    // Stays empty until a search succeeds. Once it is set, later missing catalogs are looked up in
    // the files already found, with no question and no second walk: with A.tmc and B.tmc below one
    // folder, finding A asks once and B follows by itself. One that is not among them keeps its
    // old path without a message.
    QString chosen;
    for (std::size_t k = 0; k < list.folders.size(); ++k) {
        auto &items = list.folders[k].items;
        std::size_t j = 0;
        // j moves on by hand because a removal shifts the following items down: after item 1 of
        // four is removed, the old item 2 stands at index 1 and is checked next.
        while (j < items.size()) {
            const QString path = items[j].path;
            if (path.isEmpty() || QFileInfo::exists(path)) {
                ++j;
                continue;
            }
            if (!chosen.isEmpty()) {
                const QString found = finder.FindCatalogFile(path, QString(), &main);
                if (!found.isEmpty())
                    items[j].path = found;
                ++j;
                continue;
            }
            const Answer answer = prompts.AskYesNoCancel(
                MessageKind::Question,
                QStringLiteral("The '") + path + QStringLiteral("' catalog is no longer exists. \r\n\r\n")
                    + QStringLiteral("Do you want to search the catalog?\r\n\r\n")
                    + QStringLiteral("Click ' Yes ' to search the catalog.\r\n")
                    + QStringLiteral("Click ' No ' to remove the catalog from the favorites.\r\n")
                    + QStringLiteral("Click ' Cancel ' to cancel the update process."));
            if (answer == Answer::Cancel)
                return stopped();
            if (answer == Answer::No) {
                // Taken before the removal changes the size; once the last item is gone, items is
                // not touched again.
                const bool last = items.size() == 1;
                RemoveCatalogFromFolder(list, static_cast<int>(k), static_cast<int>(j));
                if (last)
                    break; // the folder is empty now
                continue;  // the next catalog moved into this place
            }
            while (true) {
                const QString folder = browseForFolder();
                if (folder.isEmpty())
                    return stopped();
                const QString found = finder.FindCatalogFile(path, folder, &main);
                if (!found.isEmpty()) {
                    items[j].path = found;
                    chosen = folder;
                    break;
                }
                const Answer again = prompts.AskYesNo(
                    MessageKind::Question, QStringLiteral("The '") + CatalogFileName(path)
                        + QStringLiteral("' catalog is not found in the '") + folder + QStringLiteral("' folder.\r\n\r\n")
                        + QStringLiteral("Do you want to search in different folder?"));
                if (again != Answer::Yes) {
                    // Giving up on this catalog keeps its entry and old path. With chosen empty,
                    // the next missing one is asked about again and not looked up in the list of
                    // the failed search.
                    chosen.clear();
                    break;
                }
            }
            ++j;
        }
    }
    prompts.ShowMessage(MessageKind::Information, QStringLiteral("The Favorites is updated."));
    if (busy)
        busy->SetBusy(false);
    Status(&main, QStringLiteral("Ready"));
    return true;
}

void RelocateFavoritesCatalogs(FavoritesList &list, const QString &searchFolder, FoundCatalogs &finder,
                               MainWindow *main)
{
    // Goes false at the first entry that has a path, as empty ones are skipped before any walk.
    // The later calls pass an empty folder and share that walk's list.
    bool first = true;
    for (FavoritesFolder &folder : list.folders) {
        for (FavoritesItem &item : folder.items) {
            if (item.path.isEmpty())
                continue;
            const QString found = finder.FindCatalogFile(item.path, first ? searchFolder : QString(), main);
            first = false;
            if (!found.isEmpty())
                item.path = found;
        }
    }
    Status(main, QStringLiteral("Ready"));
}

bool ExportFavoritesHtml(const QString &path, const FavoritesList &list, const QString &versionText,
                         const QDateTime &now, QString *error)
{
    QStringList lines;
    const QString q = QStringLiteral("\"");
    lines << QStringLiteral("<html>") << QStringLiteral("<head>")
          << QStringLiteral("<title>Favorites List - [Tamsorin ") + versionText.toHtmlEscaped() + QStringLiteral("]</title>")
          // The page is written as UTF-8 and says so.
          << QStringLiteral("<meta http-equiv=\"Content-Type\"content=\"text/html; charset=utf-8\">")
          << QStringLiteral("<style type=\"text/css\">") << QStringLiteral("<!--");
    lines << QStringLiteral("body")
          << QStringLiteral("{font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 70%; color: #000000; background-color: #ffffff}")
          << QStringLiteral("Table") << QStringLiteral("{font-size: 100%}") << QStringLiteral("Table.List th")
          << QStringLiteral("{padding-right: 7px; padding-left: 4px; padding-bottom: 4px; color: #000000; padding-top: 4px; background-color: #aaddff}")
          << QStringLiteral("Table.List td")
          << QStringLiteral("{padding-right: 7px; padding-left: 4px; padding-bottom: 4px; padding-top: 4px}")
          << QStringLiteral("Table.List")
          << QStringLiteral("{border-right: #88ccff 1px solid; border-top: #88ccff 1px solid; border-left: #88ccff 1px solid; border-bottom: #88ccff 1px solid}")
          << QStringLiteral("Table.List tr.r1") << QStringLiteral("{color: #000000; background-color: #ffffff}")
          << QStringLiteral("Table.List tr.r2") << QStringLiteral("{color: #000000; background-color: #eaf7ff}")
          << QStringLiteral("a:link") << QStringLiteral("{text-decoration: none; color: black}")
          << QStringLiteral("a:visited") << QStringLiteral("{text-decoration: none; color: black}")
          << QStringLiteral("a:hover") << QStringLiteral("{text-decoration: underline; color: blue}");
    lines << QStringLiteral("-->") << QStringLiteral("</style>") << QStringLiteral("</head>");
    lines << QStringLiteral("<table width=\"80%\" align=\"center\" bgcolor=\"#FFCC00\">") << QStringLiteral("<tr><td>")
          << QStringLiteral("<div align=\"center\"> <font size=\"2\">") << QStringLiteral("<b><font color=\"#0000FF\">")
          << QString::fromUtf8("\u00AB  Tamsorin Favorites List  \u00BB") << QStringLiteral("</font></b></font></div></td>")
          << QStringLiteral("</tr>") << QStringLiteral("</table>") << QStringLiteral("<p><br></p>");
    // The page has no doctype, so browsers show it in quirks mode, where class names match without
    // regard to case. That is why the class list picks up the Table.List rules above; with a
    // doctype added, the spelling would have to match.
    lines << QStringLiteral("<table width=\"80%\" border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" class=\"list\">");
    for (const FavoritesFolder &folder : list.folders) {
        lines << QStringLiteral("<tr>") << QStringLiteral("<th><div align=\"left\"><font size=\"2\"><strong>")
              << folder.key.toHtmlEscaped() + QStringLiteral("</strong></font></div></th>") << QStringLiteral("</tr>");
        // Starts again for each folder, so the first row below a heading is r1 and the shades
        // alternate from there.
        bool odd = true;
        for (const FavoritesItem &item : folder.items) {
            // The link is encoded as a URL first and then escaped as HTML: an ampersand in a Posix
            // path passes the URL step unchanged and must still become an entity inside the
            // attribute.
            lines << QStringLiteral("<tr class=") + q + (odd ? QStringLiteral("r1") : QStringLiteral("r2")) + q + u'>'
                  << QStringLiteral("<td>")
                  << QStringLiteral("<a href=") + q + FileLink(item.path).toHtmlEscaped() + q + u'>'
                         + item.path.toHtmlEscaped() + QStringLiteral("</a>")
                  << QStringLiteral("</td></tr>");
            odd = !odd;
        }
    }
    lines << QStringLiteral("</table>") << QStringLiteral("<p>&nbsp;</p>");
    lines << QStringLiteral("<p align=\"center\"><font face=\"Verdana, Arial, Helvetica, sans-serif\" size=\"2\" color=\"#0000FF\">&lt;&lt;");
    const QLocale locale;
    lines << QStringLiteral("Generated by Tamsorin ") + versionText.toHtmlEscaped() + QStringLiteral(" on ")
                 + DateTimeText(now.date(), now.time(), locale)
                 + QStringLiteral(" &gt;&gt;</font></p>");
    lines << QStringLiteral("</body>") << QStringLiteral("</html>");

    const QByteArray bytes = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    return WriteWholeFile(path, {bytes}, error);
}

} // namespace tamso
