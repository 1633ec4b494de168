/*
 * Keeps the program's options, window layouts and last catalog in one INI file, reading and
 * writing it key by key through cRegINI. LoadSettings comes first: it compares the title and
 * version stored under "General" and, on a mismatch, replaces the file with bare section headers,
 * so the reads after it give defaults. Text from the file is converted by small helpers that yield
 * nothing or keep the current value when it is unusable. Writes add their failures to one shared
 * counter, and a save reports success when that counter did not move while it ran. The two list
 * views store column widths by position, so the column tables fix the meaning of the stored text.
 */
#include "catalog/settings.h"

#include "catalog/password_cipher.h"
#include "common/cregini.h"
#include "common/disk_helpers.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace tamso {

namespace {

// Ties a flag's slot in AppSettings::flags to its key and section. The default is used when the
// key is missing; a key that is present but unusable leaves the flag as the caller had it.
struct FlagKey {
    SettingFlag flag;
    const char *key;
    const char *section;
    uint8_t defaultValue;
};

// In the order the flags are read.
constexpr FlagKey kReadOrder[] = {
    {AutoIndex, "AutoIndex", "Options_General", 1}, {LookFave, "LookFave", "Options_General", 1},
    {OpenLast, "OpenLast", "Options_General", 1},   {ShowNew, "ShowNew", "Options_General", 1},
    {ShowSplash, "ShowSplash", "Options_General", 1}, {ShowTips, "ShowTips", "Options_General", 0},
    {ShowGrid, "ShowGrid", "Options_General", 0},
    {IndexZip, "IndexZip", "Options_Catalog", 1},   {Index7Zip, "Index7Zip", "Options_Catalog", 1},
    {IndexRar, "IndexRar", "Options_Catalog", 1},   {IndexAce, "IndexAce", "Options_Catalog", 1},
    {IndexCab, "IndexCab", "Options_Catalog", 0},   {IndexHidden, "IndexHidden", "Options_Catalog", 0},
    {IndexMp3, "IndexMp3", "Options_Catalog", 1},   {IndexPicture, "IndexPicture", "Options_Catalog", 0},
    {IndexVideo, "IndexVideo", "Options_Catalog", 0}, {IndexMusic, "IndexMusic", "Options_Catalog", 0},
    {ThumbPicture, "ThumbPicture", "Options_Catalog", 0}, {ThumbVideo, "ThumbVideo", "Options_Catalog", 0},
    {ThumbExe, "ThumbExe", "Options_Catalog", 0},   {ThumbIcon, "ThumbIcon", "Options_Catalog", 0},
    {ThumbQuality, "ThumbQuality", "Options_Catalog", 2},
    {ShellFiles, "ShellFiles", "Options_Shell", 0}, {ShellFolders, "ShellFolders", "Options_Shell", 0},
    {ShellNFO, "ShellNFO", "Options_Shell", 0},     {ShellReclaim, "ShellReclaim", "Options_Shell", 1},
    {ShellTMC, "ShellTMC", "Options_Shell", 1},     {ShellTMS, "ShellTMS", "Options_Shell", 1},
    {ShellTMF, "ShellTMF", "Options_Shell", 0},
};

// Writing follows the reading order except the last two shell keys.
QList<FlagKey> WriteOrder()
{
    // Works on a copy, so the table that LoadSettings walks keeps its own order. The swap counts
    // from the end: a row appended to kReadOrder would change which two keys trade places.
    QList<FlagKey> order(std::begin(kReadOrder), std::end(kReadOrder));
    std::swap(order[order.size() - 1], order[order.size() - 2]);
    return order;
}

constexpr char kCipherKeyName[] = "CatalogKey";

// Binds an accessor to one section of the file. It touches no key itself, so callers build one
// wherever they need a section, even for a single read.
cRegINI Ini(const QString &path, const char *section)
{
    cRegINI ini;
    ini.SetFileName(path);
    ini.SetAppName(QString::fromLatin1(section));
    return ini;
}

// Writes that failed since the program started; a save compares the count
// before and after, so that it can report a failure once, whatever the
// number of keys it lost.
int g_failedWrites = 0;

// Takes the accessor by value so that a temporary from Ini() can be passed straight in. A failure
// is counted rather than returned, which lets a save go on with its remaining keys.
void Set(cRegINI ini, const QString &key, const QString &value)
{
    if (!ini.SetINI(key, value))
        ++g_failedWrites;
}

// A settings file that is there but cannot be read (its permissions, a
// read error) reads as empty, but it is not another version's file:
// rebuilding it would throw away settings nobody has looked at.  The options
// then keep their defaults for this run, and the exit says when it cannot
// save them.
bool ExistsUnreadable(const QString &settingsPath)
{
    if (!QFileInfo::exists(settingsPath))
        return false;
    // Tries a real open instead of asking for permissions, so a read error at opening counts too.
    // The file closes again when the object goes out of scope.
    QFile file(settingsPath);
    return !file.open(QIODevice::ReadOnly);
}

// The settings file is ours: one the user made read-only is made writable
// before it is written.  One that cannot be read cannot be updated either,
// so its permissions are left as they are.
void MakeWritable(const QString &settingsPath)
{
    if (QFileInfo::exists(settingsPath) && !ExistsUnreadable(settingsPath))
        ClearReadOnly(settingsPath);
}

std::optional<double> ToNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Positions and sizes are whole numbers, halves to the even neighbour.
std::optional<double> ToWhole(const QString &text)
{
    const auto v = ToNumber(text);
    if (!v)
        return std::nullopt;
    // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    return std::nearbyint(*v);
}

std::optional<int16_t> ToState(const QString &text)
{
    const auto v = ToWhole(text);
    // The range is tested before the cast because converting a double that does not fit into
    // int16_t is undefined in C++. "40000" therefore yields nothing instead of a wrapped state.
    if (!v || *v < -32768 || *v > 32767)
        return std::nullopt;
    return static_cast<int16_t>(*v);
}

// A check mark: on when non-zero; a value that does not convert keeps it.
bool IsOn(const QString &text, bool current)
{
    // The value is rounded before the test, so "-1" is on while "0.4" is off. Text such as "yes"
    // leaves the current state.
    const auto v = ToWhole(text);
    return v ? *v != 0 : current;
}

// Builds the default text for the "Column" and "Width" keys: a "1" for each column, or the default
// widths, joined by semicolons in table order.
QString Joined(const std::vector<ListColumn> &columns, bool widths)
{
    QStringList parts;
    for (const ListColumn &c : columns)
        parts << (widths ? SettingsNumberText(c.defaultWidth) : QStringLiteral("1"));
    return parts.join(QLatin1Char(';'));
}

// Columns whose part of Column is "1" (a missing part counts as shown)
// and that have a width part.
std::vector<ShownColumn> ShownColumns(const QString &columnText, const QString &widthText, std::size_t count)
{
    // The two texts are read in parallel by position. With count 3, "1;0" and "2200;1000;2000"
    // give columns 0 and 2: column 1 is switched off, and column 2 has no part in the first text
    // but does have a width.
    const QStringList shown = columnText.split(QLatin1Char(';'));
    const QStringList widths = widthText.split(QLatin1Char(';'));
    std::vector<ShownColumn> out;
    for (std::size_t i = 0; i < count; ++i) {
        const qsizetype k = static_cast<qsizetype>(i);
        if (k < shown.size() && shown[k] != QLatin1String("1"))
            continue;
        if (k >= widths.size())
            continue;
        // A width that is not a number drops its column from the result, while the columns after
        // it keep their own index.
        const auto width = ToNumber(widths[k]);
        if (!width)
            continue;
        // The index is the position in the column table, not in the result, so gaps left by hidden
        // columns survive.
        out.push_back({static_cast<int>(i), *width});
    }
    return out;
}

// Replaces the widths of the columns on show and keeps the stored width of hidden ones, so a
// column shown again later gets its old width back.
QString MergedWidths(const QString &stored, const std::vector<ListColumn> &columns,
                     const std::vector<std::pair<QString, double>> &shown)
{
    QStringList parts = stored.split(QLatin1Char(';'));
    // Short texts, such as those saved when there were fewer columns, are filled up with defaults.
    // This must precede the assignments below, which index parts by column: "2400;900" becomes a
    // full list whose first two entries are kept.
    for (std::size_t i = static_cast<std::size_t>(parts.size()); i < columns.size(); ++i)
        parts << SettingsNumberText(columns[i].defaultWidth);
    // Parts beyond the last column are dropped, so the result has exactly one part per column.
    parts = parts.mid(0, static_cast<qsizetype>(columns.size()));
    for (const auto &[key, width] : shown)
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].key == key)
                parts[static_cast<qsizetype>(i)] = SettingsNumberText(width);
    return parts.join(QLatin1Char(';'));
}

// Left, top, width, height and state each become empty when their text does not convert, which is
// different from a missing key: that one takes the default.
void ReadWindow(const QString &path, const char *section, double defaultLeft, double defaultTop,
                WindowLayout &layout)
{
    const cRegINI ini = Ini(path, section);
    layout.left = ToWhole(ini.GetINI("Left", SettingsNumberText(defaultLeft)));
    layout.top = ToWhole(ini.GetINI("Top", SettingsNumberText(defaultTop)));
    layout.width = ToWhole(ini.GetINI("Width", "12000"));
    // Lower limit only: a stored 8000 is raised to 12000, and 15000 stays. An empty width is left
    // empty rather than given the minimum. Height works the same way with 9000.
    if (layout.width)
        layout.width = std::max(*layout.width, 12000.0);
    layout.height = ToWhole(ini.GetINI("Height", "9000"));
    if (layout.height)
        layout.height = std::max(*layout.height, 9000.0);
    layout.state = ToState(ini.GetINI("State", "0"));
}

void WriteWindow(const QString &path, const char *section, const WindowSnapshot &s, bool heightFirst)
{
    cRegINI ini = Ini(path, section);
    if (s.state == 1) // minimised: neither state nor geometry
        return;
    Set(ini, "State", QString::number(s.state));
    // In any state other than 0 the state alone is stored. The geometry in the file stays that of
    // the last save in state 0, so the window has a size to return to.
    if (s.state != 0)
        return;
    // Both branches write the same four values; they differ in the order of the writes.
    if (heightFirst) {
        Set(ini, "Height", SettingsNumberText(s.height));
        Set(ini, "Left", SettingsNumberText(s.left));
        Set(ini, "Top", SettingsNumberText(s.top));
        Set(ini, "Width", SettingsNumberText(s.width));
    } else {
        Set(ini, "Left", SettingsNumberText(s.left));
        Set(ini, "Top", SettingsNumberText(s.top));
        Set(ini, "Width", SettingsNumberText(s.width));
        Set(ini, "Height", SettingsNumberText(s.height));
    }
}

// Parallel to the boxes of SearchLayout and SearchSnapshot: box i is stored under key i.
// Reordering either side would exchange the meaning of stored marks, and a further box needs a
// further key.
constexpr const char *kSearchBoxKeys[7] = {"Filename", "Foldername", "Comment", "Archive",
                                           "MP3", "SkipPassword", "ClearResults"};

} // namespace

// Gives the text form of positions and widths. Whole values have no decimal point: 2200.0 is
// written "2200", and 3540.5 is written "3540.5" once its trailing zeros are cut.
QString SettingsNumberText(double value)
{
    // The bound of 1e15 keeps the cast within the range of qint64; a larger double could overflow
    // it.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

const QStringList &SettingsSections()
{
    static const QStringList sections{
        "General",       "Options_General", "Options_Catalog", "Options_Shell", "Options_Paths", "Main_Window",
        "Main_ToolBar",  "Main_StatusBar",  "Main_TreeView",   "Main_ListView", "RecentFiles",   "New_Catalog",
        "Export_Details", "Search_Window",  "Search_Options",  "Search_ListView"};
    return sections;
}

// Section headers without any keys, separated by blank lines with CR LF endings. As no title or
// version is included, a file holding just this still counts as foreign to LoadSettings until
// SaveSettings or SaveChangedSettings stamps it.
QByteArray SettingsSkeleton()
{
    QStringList lines;
    for (const QString &section : SettingsSections())
        lines << QLatin1Char('[') + section + QLatin1Char(']');
    return (lines.join(QStringLiteral("\r\n\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// Replaces the whole file, so keys stored before are gone afterwards. Write access has to be
// restored first, or a read-only file would refuse the new content.
bool WriteIniSkeleton(const QString &settingsPath)
{
    MakeWritable(settingsPath);
    return WriteWholeFile(settingsPath, {SettingsSkeleton()});
}

QString DefaultCatalogsFolder(const QString &documentsFolder)
{
    // A root such as "D:/" already ends in a slash, so it gives "D:/Catalogs" rather than a
    // doubled separator.
    return documentsFolder.endsWith(QLatin1Char('/')) ? documentsFolder + QStringLiteral("Catalogs")
                                                      : documentsFolder + QStringLiteral("/Catalogs");
}

// Returns true when the folder can be used. An existing directory passes wherever it is; a missing
// one is created only when it is the default folder, so a mistyped or disconnected path of the
// user's is not made up.
bool MakeDefaultCatalogsFolder(const QString &folder, const QString &documentsFolder)
{
    if (QFileInfo(folder).isDir())
        return true;
    // The test for an empty documents folder matters because the default would then come out as
    // "/Catalogs", at the root. cleanPath makes spellings such as "Docs//Catalogs/" and
    // "Docs/Catalogs" compare equal.
    if (documentsFolder.isEmpty() || folder.isEmpty()
        || QDir::cleanPath(folder) != QDir::cleanPath(DefaultCatalogsFolder(documentsFolder)))
        return false;
    QString path = folder;
    return CreateDirectoryPath(path) == 0;
}

// Asking for the start folder can create it: an absent default catalogs folder is made here. Other
// missing folders lead to the fallback.
QString CopyStartFolder(const QString &copyPath, const QString &documentsFolder, const QString &fallback)
{
    if (!copyPath.isEmpty() && MakeDefaultCatalogsFolder(copyPath, documentsFolder))
        return copyPath;
    return fallback;
}

void LoadSettings(const QString &settingsPath, const QString &versionText, const QString &documentsFolder,
                  AppSettings &settings, QString &lastCatalog)
{
    // This check must run before the reads below, so that values left by another version are not
    // taken over. Nothing here writes the new version, so the rebuild repeats at each start until
    // a full or changed-only settings save succeeds in writing it.
    const cRegINI general = Ini(settingsPath, "General");
    if ((general.GetINI("Aplication", QString()) != QLatin1String(kProductTitle)
         || general.GetINI("Version", QString()) != versionText)
        && !ExistsUnreadable(settingsPath))
        WriteIniSkeleton(settingsPath);

    for (const FlagKey &f : kReadOrder) {
        const QString text = Ini(settingsPath, f.section).GetINI(f.key, QString::number(f.defaultValue));
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        // Flags are held in one byte, so "300" or "abc" is ignored and the caller's value stays.
        // The number is kept as it is, not reduced to on or off, because ThumbQuality has a
        // default of 2.
        if (ok && v >= 0 && v <= 255)
            settings.flags[f.flag] = static_cast<uint8_t>(v);
    }
    const cRegINI paths = Ini(settingsPath, "Options_Paths");
    const QString catalogs = DefaultCatalogsFolder(documentsFolder);
    lastCatalog = paths.GetINI("LastCatalog", QString());
    settings.copyPath = paths.GetINI("CopyPath", catalogs);
    settings.openPath = paths.GetINI("OpenPath", catalogs);
    settings.savePath = paths.GetINI("SavePath", catalogs);
    settings.cipherKey =
        Ini(settingsPath, "Options_Catalog").GetINI(kCipherKeyName, QString::fromLatin1(kDefaultCipherKey)).toUtf8();
}

namespace {

// Writes every key, or with a baseline only the keys whose value differs
// from it (and takes each written value into the baseline).
bool WriteSettings(const QString &settingsPath, const QString &versionText, const AppSettings &settings,
                   const QString &lastCatalog, SettingsBaseline *baseline)
{
    // Has to come before the first write, or the keys of a read-only file would fail one after
    // another.
    MakeWritable(settingsPath);
    const int failedBefore = g_failedWrites;
    // A key is skipped when its value equals the baseline. The file is not consulted, so a value
    // changed there by someone else survives as long as this run left the setting alone.
    const auto write = [&](const char *section, const char *key, const QString &value, const QString *known) {
        if (baseline && known && *known == value)
            return;
        Set(Ini(settingsPath, section), QString::fromLatin1(key), value);
    };
    cRegINI general = Ini(settingsPath, "General");
    // Title and version are written even when a baseline exists. LoadSettings needs both to
    // recognise the file, and a rebuilt file has neither.
    Set(general, "Aplication", QString::fromLatin1(kProductTitle));
    Set(general, "Version", versionText);
    for (const FlagKey &f : WriteOrder()) {
        const QString value = QString::number(settings.flags[f.flag]);
        const QString known = baseline ? QString::number(baseline->settings.flags[f.flag]) : QString();
        write(f.section, f.key, value, baseline ? &known : nullptr);
    }
    const QString cipherKey = QString::fromUtf8(settings.cipherKey);
    const QString knownKey = baseline ? QString::fromUtf8(baseline->settings.cipherKey) : QString();
    write("Options_Catalog", kCipherKeyName, cipherKey, baseline ? &knownKey : nullptr);
    write("Options_Paths", "LastCatalog", lastCatalog, baseline ? &baseline->lastCatalog : nullptr);
    write("Options_Paths", "CopyPath", settings.copyPath, baseline ? &baseline->settings.copyPath : nullptr);
    write("Options_Paths", "OpenPath", settings.openPath, baseline ? &baseline->settings.openPath : nullptr);
    write("Options_Paths", "SavePath", settings.savePath, baseline ? &baseline->settings.savePath : nullptr);
    const bool saved = g_failedWrites == failedBefore;
    // A key that failed is tried again by the next save.
    if (baseline && saved) {
        // The baseline moves as a whole, and only when no write failed. After a partial failure
        // the keys that did succeed still differ from it, so the next save writes them again along
        // with the lost ones.
        baseline->settings = settings;
        baseline->lastCatalog = lastCatalog;
    }
    return saved;
}

} // namespace

bool SaveSettings(const QString &settingsPath, const QString &versionText, const AppSettings &settings,
                  const QString &lastCatalog)
{
    return WriteSettings(settingsPath, versionText, settings, lastCatalog, nullptr);
}

bool SaveChangedSettings(const QString &settingsPath, const QString &versionText, const AppSettings &settings,
                         const QString &lastCatalog, SettingsBaseline &baseline)
{
    return WriteSettings(settingsPath, versionText, settings, lastCatalog, &baseline);
}

// The order is part of the file format: stored widths and shown marks are matched by position, so
// a column inserted in the middle would shift the stored values of those behind it. The keys serve
// MergedWidths.
const std::vector<ListColumn> &MainListColumns()
{
    static const std::vector<ListColumn> columns{
        {"name", "Name", false, 2200},          {"size", "Size", true, 1000},
        {"type", "Type", false, 2000},          {"date", "Date Modified", false, 1750},
        {"comment", "Comment", false, 3000},    {"datepic", "Date Picture Taken", false, 1750},
        {"dimensions", "Dimensions", false, 1500}, {"duration", "Duration", false, 1000},
        {"title", "Title", false, 2000},        {"artist", "Artist", false, 2000},
        {"album", "Album", false, 2000}};
    return columns;
}

const std::vector<ListColumn> &SearchListColumns()
{
    static const std::vector<ListColumn> columns{
        {"name", "Name", false, 2400},        {"size", "Size", true, 1000},
        {"date", "Date Modified", false, 1600}, {"path", "Path", false, 3000},
        {"catalog", "Catalog", false, 2000},  {"volume", "Volume", false, 3000},
        {"comment", "Comment", false, 3000},  {"datepic", "Date Picture Taken", false, 1750},
        {"dimensions", "Dimensions", false, 1500}, {"duration", "Duration", false, 1000},
        {"title", "Title", false, 2000},      {"artis", "Artist", false, 2000},
        {"album", "Album", false, 2000}};
    return columns;
}

MainLayout RestoreMainLayout(const QString &settingsPath, double screenWidth, double screenHeight)
{
    MainLayout layout;
    // The defaults centre a window of the minimum size, 12000 by 9000. On a screen of 24000 by
    // 18000 that is left 6000 and top 4500.
    ReadWindow(settingsPath, "Main_Window", screenWidth / 2 - 6000, screenHeight / 2 - 4500, layout);
    const cRegINI bar = Ini(settingsPath, "Main_ToolBar");
    layout.standardButtons = IsOn(bar.GetINI("Standard", "1"), layout.standardButtons);
    layout.advanceButtons = IsOn(bar.GetINI("Advance", "1"), layout.advanceButtons);
    layout.addressBar = IsOn(bar.GetINI("Address", "1"), layout.addressBar);
    layout.statusBar = IsOn(Ini(settingsPath, "Main_StatusBar").GetINI("Visible", "1"), layout.statusBar);
    layout.treeWidth = ToWhole(Ini(settingsPath, "Main_TreeView").GetINI("Width", "3540"));
    // The tree pane has a lower limit of its own: a stored 1000 becomes 2730. Text that is not a
    // number leaves the width empty.
    if (layout.treeWidth)
        layout.treeWidth = std::max(*layout.treeWidth, 2730.0);
    const cRegINI list = Ini(settingsPath, "Main_ListView");
    const auto &columns = MainListColumns();
    layout.columns = ShownColumns(list.GetINI("Column", Joined(columns, false)), list.GetINI("Width", Joined(columns, true)),
                                  columns.size());
    const auto view = ToWhole(list.GetINI("View", "3"));
    // View 4 is what SaveMainLayout stores for thumbnails. A number outside 0 to 4 leaves the
    // initial view of the layout.
    if (view && *view >= 0 && *view <= 4)
        layout.view = static_cast<int>(*view);
    return layout;
}

// Writes all keys without a baseline, except window values that WriteWindow holds back. The
// "Column" key is not touched, so which columns are shown is not changed by saving the layout.
bool SaveMainLayout(const QString &settingsPath, const MainSnapshot &s)
{
    MakeWritable(settingsPath);
    const int failedBefore = g_failedWrites;
    WriteWindow(settingsPath, "Main_Window", s, true);
    cRegINI bar = Ini(settingsPath, "Main_ToolBar");
    Set(bar, "Standard", s.bands[0] ? "1" : "0");
    Set(bar, "Advance", s.bands[1] ? "1" : "0");
    Set(bar, "Address", s.bands[2] ? "1" : "0");
    Set(Ini(settingsPath, "Main_StatusBar"), "Visible", s.statusBarChecked ? "1" : "0");
    Set(Ini(settingsPath, "Main_TreeView"), "Width", SettingsNumberText(s.treeWidth));
    cRegINI list = Ini(settingsPath, "Main_ListView");
    const auto &columns = MainListColumns();
    // Reads the stored widths back before writing them, because the snapshot lists just the shown
    // columns and the others must keep what the file has.
    Set(list, "Width", MergedWidths(list.GetINI("Width", Joined(columns, true)), columns, s.shownColumns));
    // Thumbnails take precedence over the list's own view number, whatever that is at the time.
    Set(list, "View", QString::number(s.thumbnailsChecked ? 4 : s.listView));
    return g_failedWrites == failedBefore;
}

SearchLayout RestoreSearchLayout(const QString &settingsPath, double screenWidth, double screenHeight)
{
    SearchLayout layout;
    // Same centring as for the main window, written differently: a width of 20000 gives left 4000.
    ReadWindow(settingsPath, "Search_Window", (screenWidth - 12000) / 2, (screenHeight - 9000) / 2, layout);
    const cRegINI options = Ini(settingsPath, "Search_Options");
    // The loop runs over the layout's boxes, so there must not be more of them than entries in
    // kSearchBoxKeys.
    for (std::size_t i = 0; i < layout.boxes.size(); ++i)
        layout.boxes[i] = IsOn(options.GetINI(kSearchBoxKeys[i], "1"), layout.boxes[i]);
    const cRegINI list = Ini(settingsPath, "Search_ListView");
    const auto &columns = SearchListColumns();
    layout.columns = ShownColumns(list.GetINI("Column", Joined(columns, false)), list.GetINI("Width", Joined(columns, true)),
                                  columns.size());
    return layout;
}

// Mirrors SaveMainLayout for the search window: geometry, merged widths, then the boxes. A failed
// key does not stop the later ones; it makes the result false.
bool SaveSearchLayout(const QString &settingsPath, const SearchSnapshot &s)
{
    MakeWritable(settingsPath);
    const int failedBefore = g_failedWrites;
    WriteWindow(settingsPath, "Search_Window", s, false);
    cRegINI list = Ini(settingsPath, "Search_ListView");
    const auto &columns = SearchListColumns();
    Set(list, "Width", MergedWidths(list.GetINI("Width", Joined(columns, true)), columns, s.shownColumns));
    cRegINI options = Ini(settingsPath, "Search_Options");
    for (std::size_t i = 0; i < s.boxes.size(); ++i)
        Set(options, kSearchBoxKeys[i], s.boxes[i] ? "1" : "0");
    return g_failedWrites == failedBefore;
}

// Writes one key outside the larger saves. The section comes as a QString, so the accessor is set
// up here instead of through Ini(), which takes a C string.
bool WriteSettingsKey(const QString &settingsPath, const QString &section, const QString &key, const QString &value)
{
    MakeWritable(settingsPath);
    cRegINI ini;
    ini.SetFileName(settingsPath);
    ini.SetAppName(section);
    if (ini.SetINI(key, value))
        return true;
    // The failure is counted as well as returned, so it also shows in FailedSettingsWrites when
    // the caller drops the result.
    ++g_failedWrites;
    return false;
}

// Adds a failure that did not pass through Set or WriteSettingsKey to the same total.
void CountFailedSettingsWrite()
{
    ++g_failedWrites;
}

// A running total that is not reset, so a caller interested in one stretch of work compares two
// readings, as the saves above do.
int FailedSettingsWrites()
{
    return g_failedWrites;
}

} // namespace tamso
