/*
 * Writes a catalog's summary and folder tree as a text report, and holds the tree walks that go
 * with it. TreeReportHeaderOf copies the header values, BuildTreeReport lays them out with the
 * folders that Collect gathers, and SaveTreeInfo writes the result to disk. CollectNodePaths uses
 * the same walk for a list of paths, so scope means the same in both. Trees are reached only
 * through FolderTree, where node 0 ends each loop over parents or siblings.
 */
#include "scan/volumes/tree_report.h"

#include "catalog/text_wrap.h"
#include "common/message_sink.h"
#include "platform/whole_file.h"
#include "scan/volumes/drive_info.h"

#include <QLocale>

namespace tamso {

namespace {

// Columns count from 1, as in a text editor, so column 5 means four blanks before the text.
constexpr int kLabelColumn = 5;
constexpr int kValueColumn = 35;
constexpr int kRootPathWidth = 45;
constexpr int kDescriptionWidth = 75;
constexpr int kRuleWidth = 80;

struct ListedNode {
    int depth;   // 1 for a child of the start node
    QString text;
    QString fullPath;
};

QString FullPathOf(const FolderTree &tree, FolderTree::Node node)
{
    QStringList parts;
    // Climbs until Parent answers 0 and puts each name in front, which leaves the topmost folder
    // first.
    for (FolderTree::Node n = node; n; n = tree.Parent(n))
        parts.prepend(tree.Text(n));
    return parts.join(u'\\');
}

// The tree order: each child followed at once by its own descendants.  The
// depth comes from the walk itself, so a folder named like one of its
// ancestors (or a name holding "\") cannot confuse it.
void Collect(const FolderTree &tree, FolderTree::Node node, const QString &nodePath, int depth,
             int scope, const std::function<void()> &pump, QList<ListedNode> *out)
{
    const FolderTree::Node first = tree.FirstChild(node);
    if (!first || tree.Text(first).isEmpty())
        return;   // no children, or only the placeholder of an unfilled node
    // A closed node hides what is below it, but the tree's first node is let through even when
    // closed, so its children are still listed.
    if (scope == kReportSelectedVisible && node != tree.FirstNode() && !tree.IsExpanded(node))
        return;
    for (FolderTree::Node child = first; child; child = tree.NextSibling(child)) {
        // Runs between siblings at every level, so a long walk can let other work in; the first
        // child of a node goes without.
        if (child != first && pump)
            pump();
        const QString text = tree.Text(child);
        const QString path = nodePath + u'\\' + text;
        out->append({depth + 1, text, path});
        Collect(tree, child, path, depth + 1, scope, pump, out);
    }
}

FolderTree::Node StartNode(const FolderTree &tree, int scope)
{
    // Every scope but kReportAllFolders begins at the selection. With nothing selected the node
    // can be 0, and the report then has the directory heading with no folders under it.
    return scope == kReportAllFolders ? tree.FirstNode() : tree.SelectedNode();
}

QString Column(int column, const QString &text)
{
    return QString(column - 1, u' ') + text;
}

// A folder's name on its own line: a line break in the name (allowed on
// this system) becomes a blank, or its second half would read as a folder
// of its own at the left margin.
QString OneLine(const QString &name)
{
    if (!name.contains(u'\n') && !name.contains(u'\r'))
        return name;
    QString line = name;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

QString SummaryLine(const char *label, const QString &value)
{
    QString line = Column(kLabelColumn, QString::fromLatin1(label));
    // Pads to 34 characters so that the value starts in column 35. "Disk Type:" fills columns 5 to
    // 14 and is followed by 20 blanks.
    line = line.leftJustified(kValueColumn - 1, u' ');
    return line + value;
}

// "##,##": digit grouping, and nothing at all for zero.
QString CountText(qint64 n)
{
    return n == 0 ? QString() : QLocale().toString(n);
}

} // namespace

TreeReportHeader TreeReportHeaderOf(const CatalogRecord &record)
{
    const CatalogHeader &h = record.header;
    TreeReportHeader out;
    out.driveType = h.driveType;
    out.volumeLabel = h.volumeLabel;
    out.serialText = h.serialNumber;
    out.fileSystem = h.fileSystem;
    if (record.FolderCount() > 0)
        out.rootPath = record.FolderPath(0);
    out.diskSpace = h.diskSpace;
    out.diskUsed = h.usedSpace;
    out.diskFree = h.freeSpace;
    out.folderCount = qint64(h.lastFolderIndex);
    out.fileCount = qint64(h.fileCount);
    out.description = h.description;
    return out;
}

void CollectNodePaths(const FolderTree &tree, FolderTree::Node node, QStringList *paths, int *count,
                      int scope, const std::function<void()> &pump)
{
    if (!node)
        return;
    QList<ListedNode> listed;
    // The start node serves only as the beginning of the paths and is not listed itself. Paths are
    // appended and count is added to, so a caller can gather several nodes in one list but must
    // set count beforehand.
    Collect(tree, node, FullPathOf(tree, node), 0, scope, pump, &listed);
    for (const ListedNode &n : listed)
        paths->append(n.fullPath);
    *count += int(listed.size());
}

QByteArray BuildTreeReport(const TreeReportHeader &header, const FolderTree &tree, int scope,
                           int indent, const QString &versionText, const QString &dateText)
{
    QStringList lines;
    const QString rule(kRuleWidth, u'-');
    lines << QString() << QStringLiteral("<<< Summary >>>") << rule << QString();

    lines << SummaryLine("Disk Type:", GetDriveTypeName(header.driveType));
    lines << SummaryLine("Volume Name:", header.volumeLabel);
    lines << SummaryLine("Serial Number:", FormatSerialNumber(header.serialText));
    lines << SummaryLine("File System:", header.fileSystem);
    QStringList rootLines;
    const QChar separator = Separator(DetectPathStyle(header.rootPath));
    // Only a path longer than 45 characters is wrapped, at its own separator, with the further
    // lines set under the value column. If WrapText answers false the path is printed on one line.
    if (header.rootPath.size() > kRootPathWidth
        && WrapText(header.rootPath, separator, kRootPathWidth, rootLines)) {
        lines << SummaryLine("Root Path:", rootLines.value(0));
        for (qsizetype i = 1; i < rootLines.size(); ++i)
            lines << Column(kValueColumn, rootLines[i]);
    } else {
        lines << SummaryLine("Root Path:", header.rootPath);
    }
    lines << SummaryLine("Disk Space:", header.diskSpace);
    lines << SummaryLine("Disk Used:", header.diskUsed);
    lines << SummaryLine("Disk Free:", header.diskFree);
    lines << SummaryLine("Number of Folders:", CountText(header.folderCount));
    lines << SummaryLine("Number of Files:", CountText(header.fileCount));
    lines << QString() << QString();

    // A description of nothing but white space drops the whole section, heading included.
    if (!header.description.trimmed().isEmpty()) {
        lines << QString() << QStringLiteral("<<< Disk Description >>>") << rule << QString();
        const QString description = WithCrLfBreaks(header.description);
        QStringList descriptionLines;
        if (!WrapText(description, u' ', kDescriptionWidth, descriptionLines))
            descriptionLines = QStringList{description};
        for (const QString &line : descriptionLines)
            lines << Column(kLabelColumn, line);
        lines << QString() << QString();
    }

    lines << QString() << QStringLiteral("<<< Directory Structure >>>") << rule << QString();
    const FolderTree::Node start = StartNode(tree, scope);
    if (start) {
        // The start node's own text: a root text such as "DATA (\\)" must not
        // be cut at its backslashes.
        lines << Column(kLabelColumn, OneLine(tree.Text(start)));
        QList<ListedNode> listed;
        // The empty function means that nothing is pumped while the report is built.
        Collect(tree, start, FullPathOf(tree, start), 0, scope, {}, &listed);
        // The limits keep the blank count from going negative or growing absurdly long. With
        // indent 3, a folder two levels below the start gets 6 blanks after the 4 of the label
        // column, so its name begins in column 11.
        const int blanks = qBound(0, indent, 99);
        for (const ListedNode &n : listed)
            lines << Column(kLabelColumn, QString(n.depth * blanks, u' ') + OneLine(n.text));
    }

    lines << QString() << QString() << rule;
    lines << QStringLiteral("*** Generated by Tamsorin ") + versionText + QStringLiteral(" on ") + dateText
                 + QStringLiteral(" ***");
    lines << QString();

    QByteArray out;
    // Each entry gets its line end here, the last one too, so the file closes with an empty line.
    for (const QString &line : lines) {
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

bool SaveTreeInfo(const QString &path, const TreeReportHeader &header, const FolderTree &tree,
                  int scope, int indent, const QString &versionText, const QString &dateText,
                  MessageSink *messages)
{
    const QByteArray text = BuildTreeReport(header, tree, scope, indent, versionText, dateText);
    QString error;
    if (WriteWholeFile(path, {text}, &error))
        return true;
    // Without a sink the failure shows only in the return value.
    if (messages)
        messages->ShowWarning(error + u'.');
    return false;
}

void ExpandAllNodes(FolderTree &tree, FolderTree::Node node, bool expand,
                    const std::function<bool()> &stopRequested)
{
    const FolderTree::Node first = node ? tree.FirstChild(node) : 0;
    // A node without children is left alone, neither expanded nor collapsed.
    if (!first)
        return;
    tree.SetExpanded(node, expand);
    for (FolderTree::Node child = first; child; child = tree.NextSibling(child)) {
        // This return leaves one level only, and the callers go on to ask before their own next
        // sibling. The function must therefore keep answering true once it has, or the walk
        // resumes higher up.
        if (stopRequested && stopRequested())
            return;
        ExpandAllNodes(tree, child, expand, stopRequested);
    }
}

QString FindFolderPath(const QString &path, const CatalogRecord &record)
{
    const int folders = record.FolderCount();
    if (folders == 0)
        return QString();
    const PathStyle style = DetectPathStyle(record.FolderPath(0));
    const QChar separator = Separator(style);
    // Record paths are compared with a separator at the end, so one is added when missing:
    // "/data/a" is looked up as "/data/a/".
    const QString wanted = path.endsWith(separator) ? path : path + separator;
    // The exact pass covers all folders before case is ignored, so of two folders that differ only
    // in case the one spelled as asked is found.
    for (int i = 0; i < folders; ++i) {
        if (record.FolderPath(i) == wanted)
            return wanted;
    }
    if (PathCase(style) == Qt::CaseInsensitive) {
        for (int i = 0; i < folders; ++i) {
            // The record's own spelling is returned, not the caller's, so the result equals a
            // stored folder path exactly.
            const QString folder = record.FolderPath(i);
            if (folder.compare(wanted, Qt::CaseInsensitive) == 0)
                return folder;
        }
    }
    return QString();
}

} // namespace tamso
