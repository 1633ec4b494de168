/*
 * Shows a catalog's file details and header on two pages and lets the open catalog's description
 * be edited. The constructor fills the dialog from the open catalog; ShowCatalogInfo can then
 * replace that with the header of another file. Both routes go through ShowFileDetails and
 * ShowSummary, which write into the value labels Label2: 0 to 2 on the first page, 3 to 12 on the
 * second. The read-only flag of the description box separates the two uses and switches editing,
 * Apply and the storing on OK off. Typing reports a change at once, but the text reaches the open
 * record only through Apply or OK.
 */
#include "browser/favorites/frmproperties.h"

#include "browser/dialogs/dialog_parts.h"
#include "catalog/catalog_file.h"
#include "catalog/open_catalog.h"
#include "common/date_time_text.h"
#include "common/path_helpers.h"
#include "common/services.h"
#include "controls/header_band.h"
#include "controls/small_controls.h"
#include "platform/twips.h"
#include "scan/volumes/drive_info.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace tamso {

namespace {

// The length limit passed to CompactPath for the location and the root path; their tooltips carry
// the full text.
constexpr int kCompactLength = 35;

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(parent);
    // Labels, paths and names as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(name);
    return label;
}

// A count as "##,##0": grouped, at least one digit.
QString CountText(double count)
{
    // Negative counts become 0 before rounding, so -1 shows as "0". Grouping follows the user's
    // locale: 1234567 reads "1,234,567" in US English.
    return QLocale().toString(static_cast<qlonglong>(std::llround(std::max(0.0, count))));
}

} // namespace

// Text with a NUL is cut there and keeps its blanks, so "Disc 1 " followed by a NUL stays "Disc 1
// ". Only text without a NUL is trimmed at both ends. A NUL in first place gives an empty
// description.
QString CleanDescription(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        return text.left(nul);
    return text.trimmed();
}

QString PropertiesSizeText(int64_t bytes)
{
    const QLocale locale;
    // The limit is 1000 although a kilobyte is 1024 bytes: 1000 shows as "1,000 bytes" in US
    // English, while 1001 is 0.98 of a kilobyte and shows as "1 KB". Sizes above the limit
    // therefore never round down to 0 KB.
    if (bytes <= 1000)
        return locale.toString(static_cast<qlonglong>(bytes)) + QStringLiteral(" bytes");
    // Whole kilobytes, halves to the even number.
    const double kb = std::nearbyint(static_cast<double>(bytes) / 1024.0);
    // Under the default rounding mode 2560 bytes, exactly 2.5, give "2 KB", and 3584 bytes,
    // exactly 3.5, give "4 KB".
    return locale.toString(static_cast<qlonglong>(kb)) + QStringLiteral(" KB");
}

frmProperties::frmProperties(OpenCatalogState &open, MainWindow &main, QWidget *owner)
    : QDialog(owner, FixedDialogFlags()), m_open(open), m_main(main)
{
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(QStringLiteral("Catalog Properties"));

    Tab1 = new QTabWidget(this);
    Tab1->setObjectName(QStringLiteral("Tab1"));
    for (int page = 0; page < 2; ++page) {
        picTab[page] = new QWidget(Tab1);
        picTab[page]->setObjectName(QStringLiteral("picTab_%1").arg(page));
    }
    Tab1->addTab(picTab[0], QStringLiteral("General"));
    Tab1->addTab(picTab[1], QStringLiteral("Summary"));

    // General: where the file is, then the description.
    auto *general = new QGridLayout(picTab[0]);
    general->setContentsMargins(TwipsToPixels(210), TwipsToPixels(210), TwipsToPixels(210), TwipsToPixels(210));
    general->setHorizontalSpacing(TwipsToPixels(240));
    const char *generalCaptions[] = {"Location:", "Size:", "Modified:"};
    // Captions and values are numbered differently: row i has Label1[i + 1] and Label2[i], so
    // "Size:" is Label1[2] with its value in Label2[1]. The text set here remains for a catalog
    // without a file on disk.
    for (int i = 0; i < 3; ++i) {
        Label1[i + 1] = MakeLabel(picTab[0], QStringLiteral("Label1_%1").arg(i + 1), QLatin1String(generalCaptions[i]));
        Label2[i] = MakeLabel(picTab[0], QStringLiteral("Label2_%1").arg(i), QStringLiteral("Not available"));
        general->addWidget(Label1[i + 1], i, 0);
        general->addWidget(Label2[i], i, 1);
    }
    auto *line = new cLine(picTab[0]);
    line->setObjectName(QStringLiteral("cLine1"));
    general->addWidget(line, 3, 0, 1, 2);
    Label3 = MakeLabel(picTab[0], QStringLiteral("Label3"), QStringLiteral("Description:"));
    general->addWidget(Label3, 4, 0, 1, 2);
    txtDesc = new QPlainTextEdit(picTab[0]);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    txtDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of writing a tab character into the description.
    txtDesc->setTabChangesFocus(true);
    txtDesc->setMinimumSize(TwipsToPixels(4635), TwipsToPixels(1485));
    // Lets eventFilter follow the focus of the box and switch the default button.
    txtDesc->installEventFilter(this);
    general->addWidget(txtDesc, 5, 0, 1, 2);
    general->setColumnStretch(1, 1);
    // Spare height goes to the description's row, and the detail rows above keep their natural
    // size.
    general->setRowStretch(5, 1);

    // Summary: the header's details, the picture beside the totals.
    auto *summary = new QGridLayout(picTab[1]);
    summary->setContentsMargins(TwipsToPixels(315), TwipsToPixels(210), TwipsToPixels(210), TwipsToPixels(210));
    summary->setHorizontalSpacing(TwipsToPixels(240));
    const char *summaryCaptions[] = {"Disk Type:",  "Volume:",     "Serial Number:", "File System:",    "Root Path:",
                                     "Disk Space:", "Disk Used:",  "Disk Free:",     "Total Folders:", "Total Files:"};
    // Row i uses Label1[i + 5] and Label2[i + 3]. "Root Path:" is row 4, so its value is
    // Label2[7], the one ShowSummary fills under rootKnown. A caption inserted in the middle would
    // shift the numbers that ShowSummary relies on.
    for (int i = 0; i < 10; ++i) {
        Label1[i + 5] = MakeLabel(picTab[1], QStringLiteral("Label1_%1").arg(i + 5), QLatin1String(summaryCaptions[i]));
        Label2[i + 3] = MakeLabel(picTab[1], QStringLiteral("Label2_%1").arg(i + 3), QStringLiteral("Not Availble"));
        summary->addWidget(Label1[i + 5], i, 0);
        // The first five values may be long: they reach over the picture's
        // column.
        if (i < 5)
            summary->addWidget(Label2[i + 3], i, 1, 1, 2);
        else
            summary->addWidget(Label2[i + 3], i, 1);
    }
    Image1 = new QLabel(picTab[1]);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ProgramPicture(TwipsToPixels(1425)));
    Image1->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    // Spans rows 5 to 9 of the third column, beside "Disk Space:" down to "Total Files:". The
    // first five values reach into that column only above it.
    summary->addWidget(Image1, 5, 2, 5, 1);
    summary->setColumnStretch(1, 1);
    // Row 10 holds nothing and takes the spare height, which keeps the ten rows together at the
    // top.
    summary->setRowStretch(10, 1);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("Cancel"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Without this, Cancel and Apply would become the default button when focused and take Enter
    // from OK.
    cmdClose->setAutoDefault(false);
    cmdApply = new QPushButton(QStringLiteral("Apply"), this);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdApply->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *button : {cmdOK, cmdClose, cmdApply}) {
        button->setMinimumWidth(TwipsToPixels(1065));
        buttons->addWidget(button);
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(TwipsToPixels(105), TwipsToPixels(105), TwipsToPixels(105), TwipsToPixels(150));
    outer->setSpacing(TwipsToPixels(195));
    outer->addWidget(Tab1, 1);
    outer->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &frmProperties::cmdOK_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdApply, &QPushButton::clicked, this, &frmProperties::cmdApply_Click);
    connect(txtDesc, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires when code fills the box. ShowCatalogInfo makes it read-only
        // first, so another file's description does not mark the open catalog as changed.
        if (txtDesc->isReadOnly())
            return;
        m_main.CatalogChanged(true);
        cmdApply->setEnabled(true);
    });

    for (int page = 0; page < 2; ++page)
        m_panes[page].Init(Tab1, picTab[page]);
    // The texts are filled in before the size is fixed, and the size is known before the dialog is
    // centred.
    ShowOpenCatalogInfo();
    FixSizeToContents(this);
    CentreOnOwner(this, owner);
}

frmProperties::~frmProperties() = default;

// Expects an existing file: ShowOpenCatalogInfo tests for it, and ShowCatalogInfo has already read
// the header from it.
void frmProperties::ShowFileDetails(const QString &path)
{
    const QFileInfo file(path);
    // The separator style is taken from the path itself, so that splitting and shortening follow
    // the same rules.
    const PathStyle style = DetectPathStyle(path);
    const QString folder = GetParentFolder(path, false, style);
    Label2[0]->setText(CompactPath(folder, kCompactLength, false, style));
    Label2[0]->setToolTip(PlainToolTip(u' ' + folder + u' '));
    Label2[1]->setText(PropertiesSizeText(file.size()));
    const QDateTime modified = file.lastModified();
    const QLocale locale;
    Label2[2]->setText(locale.toString(modified.date(), QLocale::LongFormat) + QStringLiteral("  ")
                       + modified.time().toString(LongTimeFormatWithoutZone(locale)));
}

void frmProperties::ShowSummary(const CatalogHeader &header, const QString &rootPath, bool rootKnown)
{
    Label2[3]->setText(GetDriveTypeName(header.driveType));
    // The name comes first, then the label in angle brackets: "MUSIC" and "Disc 4" give "MUSIC
    // <Disc 4>". The brackets stay even when the label is empty.
    const QString volume = header.volumeName + QStringLiteral(" <") + header.volumeLabel + u'>';
    Label2[4]->setText(volume);
    Label2[4]->setToolTip(PlainToolTip(u' ' + volume + u' '));
    Label2[5]->setText(FormatSerialNumber(header.serialNumber));
    Label2[6]->setText(header.fileSystem);
    // The root path comes from the folder records, not from the header, so a caller that read only
    // the header passes false. An open catalog without folders passes an empty path with true.
    if (rootKnown) {
        Label2[7]->setText(CompactPath(rootPath, kCompactLength, true, DetectPathStyle(rootPath)));
        Label2[7]->setToolTip(PlainToolTip(u' ' + rootPath + u' '));
    } else {
        Label2[7]->setText(QStringLiteral("Not Available"));
        Label2[7]->setToolTip(QStringLiteral(" Not Available "));
    }
    Label2[8]->setText(header.diskSpace);
    Label2[9]->setText(header.usedSpace);
    Label2[10]->setText(header.freeSpace);
    // The folder count is the last folder's index: the root is not counted.
    Label2[11]->setText(CountText(header.lastFolderIndex));
    Label2[12]->setText(CountText(header.fileCount));
}

void frmProperties::ShowOpenCatalogInfo()
{
    const QString path = m_open.currentCatalogPath;
    setWindowTitle(path.isEmpty() ? QStringLiteral("Untitled Properties")
                                  : GetFileName(path, DetectPathStyle(path)) + QStringLiteral(" Properties"));
    // An untitled catalog, or one whose file is gone, keeps the placeholder texts set by the
    // constructor.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        ShowFileDetails(path);
    // Filling the box is no change of the catalog.
    const bool changed = m_open.catalogModified;
    txtDesc->setPlainText(CleanDescription(m_open.record.header.description));
    const CatalogRecord &record = m_open.record;
    // Folder 0 is the root; the count is tested first because a catalog may hold no folders yet.
    const QString root = record.FolderCount() > 0 ? record.FolderPath(0) : QString();
    ShowSummary(record.header, root, true);
    // setPlainText has just fired textChanged, whose handler reported a change and enabled Apply.
    // The state saved before the fill is put back here, and Apply is switched off again below, so
    // both steps must follow the fill.
    m_main.CatalogChanged(changed);
    cmdApply->setEnabled(false);
}

// On false no widget has been touched, so the dialog still shows the open catalog, and the caller
// can decide whether to show it.
bool frmProperties::ShowCatalogInfo(const QString &path)
{
    // Only a readable header of the current format is shown: another
    // format's bytes would be shown as garbage.
    QByteArray magic;
    int16_t version = 0;
    CatalogHeader header;
    if (!ReadCatalogTagAndHeader(path, magic, version, header) || magic != kCatalogMagic
        || version != kCatalogVersion)
        return false;
    // Must come before the text is set, because the textChanged handler looks at this flag. It is
    // not cleared again in this method, so Apply and OK leave the open record alone from here on.
    txtDesc->setReadOnly(true);
    setWindowTitle(GetFileName(path, DetectPathStyle(path)) + QStringLiteral(" Properties"));
    ShowFileDetails(path);
    txtDesc->setPlainText(CleanDescription(header.description));
    ShowSummary(header, QString(), false);
    cmdApply->setEnabled(false);
    // The file's texts replace the open catalog's: the size follows them
    // (the tab strip's size, as the dialog's layout keeps it, is renewed).
    Tab1->updateGeometry();
    FixSizeToContents(this);
    CentreOnOwner(this, parentWidget());
    return true;
}

// Stores the text and leaves the dialog open. The change was already reported while typing, so
// only the record needs updating. The focus returns to the box because the button just pressed is
// now disabled.
void frmProperties::cmdApply_Click()
{
    if (txtDesc->isReadOnly())
        return;
    m_open.record.header.description = txtDesc->toPlainText();
    cmdApply->setEnabled(false);
    txtDesc->setFocus();
}

void frmProperties::cmdOK_Click()
{
    // When the catalog is not marked as changed, the record keeps its description as it was, and
    // is not overwritten with the version CleanDescription shortened for display. After an Apply
    // the same text is simply stored again.
    if (!txtDesc->isReadOnly() && m_open.catalogModified)
        m_open.record.header.description = txtDesc->toPlainText();
    accept();
}

bool frmProperties::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the description starts a new line: OK is not the default
    // button while the box has the focus.
    if (watched == txtDesc) {
        if (event->type() == QEvent::FocusIn)
            cmdOK->setDefault(false);
        else if (event->type() == QEvent::FocusOut)
            cmdOK->setDefault(true);
    }
    // The focus events are only watched and passed on, since the box needs them itself, for
    // instance to show its cursor.
    return QDialog::eventFilter(watched, event);
}

} // namespace tamso
