/*
 * Runs the extraction of an archive, or of one entry in it, into a folder the user names. The
 * constructor builds the dialog around the Services it is given. SetArchive then fills in the
 * archive path, the entry and a proposed target. cmdOK_Click tests the target with WriteTestFolder
 * before it calls the extractor. The hidden labels lblArcFile and lblArcName carry path and entry
 * from SetArchive to the Browse and OK handlers, so SetArchive has to run before either of them.
 */
#include "browser/frmdisc.h"

#include "browser/dialog_parts.h"
#include "catalog/busy_state.h"
#include "common/path_helpers.h"
#include "common/services.h"
#include "controls/header_band.h"
#include "controls/small_controls.h"
#include "platform/desktop.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>

namespace tamso {

namespace {

QPushButton *Button(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumWidth(TwipsToPixels(1140));
    // Push buttons in a QDialog are auto-default unless told otherwise, and a focused Browse or
    // Help would then take Enter. With this off, Enter goes to the button marked with setDefault.
    button->setAutoDefault(false);
    return button;
}

QString SystemText(int error)
{
    // strerror answers in the 8-bit encoding of the locale, hence the conversion from local text.
    return QString::fromLocal8Bit(std::strerror(error));
}

// The banner of a dialog with its named parts.
QWidget *Banner(QDialog *dialog, const QString &title, const QString &subtitle, QLabel *&titleLabel,
                QLabel *&subtitleLabel)
{
    const HeaderBand header = MakeHeaderBand(title, subtitle, ProgramPicture(TwipsToPixels(240) * 2), 9);
    header.band->setParent(dialog);
    header.band->setObjectName(QStringLiteral("cHeader1"));
    header.title->setObjectName(QStringLiteral("Label1"));
    header.subtitle->setObjectName(QStringLiteral("Label2"));
    header.picture->setObjectName(QStringLiteral("Image1"));
    // Handed back through the references so that the dialog can keep them as Label1 and Label2.
    titleLabel = header.title;
    subtitleLabel = header.subtitle;
    return header.band;
}

} // namespace

// --- extraction -------------------------------------------------------------------------

QString ExtractTitle(int kind)
{
    // A kind without a word is titled "Extract Zip Archive"; cmdOK_Click asks for the same word
    // and runs no extractor when it is empty.
    const QString word = ArchiveKindWord(kind);
    return QStringLiteral("Extract ") + (word.isEmpty() ? QStringLiteral("Zip") : word) + QStringLiteral(" Archive");
}

QString ExtractSubtitle(int kind)
{
    const QString word = ArchiveKindWord(kind);
    // This sentence is written out whole because it ends in "Archive." where the other kinds end
    // in "archive.".
    if (word.isEmpty())
        return QStringLiteral("Tamsorin will extract the selected Zip Archive.");
    return QStringLiteral("Tamsorin will extract the selected ") + word + QStringLiteral(" archive.");
}

QString WriteTestFolder(const QString &folder)
{
    // A relative path would be resolved against the working directory, so it is refused like an
    // empty one, with the system's text for a missing file.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return SystemText(ENOENT);
    // The target may not exist yet: the extraction makes it below the
    // nearest folder that does.
    QString probe = QDir::cleanPath(folder);
    // With only /mnt present, /mnt/a/b is probed as /mnt/a/b, then /mnt/a, then /mnt, where the
    // walk stops.
    while (!QFileInfo(probe).exists()) {
        const QString parent = QFileInfo(probe).path();
        // A root is its own parent; without this test the loop would never end when not even the
        // root exists.
        if (parent == probe)
            return SystemText(ENOENT);
        probe = parent;
    }
    // The walk can also stop at a plain file: for /mnt/notes.txt/out it stops at notes.txt, below
    // which no folder can be made.
    if (!QFileInfo(probe).isDir())
        return SystemText(ENOTDIR);
    // A new file of our own, never one the user has.
    QTemporaryFile test(QDir(probe).filePath(QStringLiteral(".tamso-write-test-XXXXXX")));
    if (!test.open()) {
        // Read before any other call can overwrite errno; when it is zero, Qt's own text is used.
        const int error = errno;
        return error != 0 ? SystemText(error) : test.errorString();
    }
    test.close();
    return QString(); // removed with the object
}

frmExtract::frmExtract(Services services, int kind, QWidget *owner)
    : QDialog(owner, FixedDialogFlags()), m_services(std::move(services)), m_kind(kind)
{
    setObjectName(QStringLiteral("frmExtract"));
    setWindowTitle(QStringLiteral("Tamsorin"));
    QWidget *band = Banner(this, ExtractTitle(kind), ExtractSubtitle(kind), Label1, Label2);

    lblExtract = new QLabel(QStringLiteral("Extract to:"), this);
    lblExtract->setObjectName(QStringLiteral("lblExtract"));
    txtExtract = new QLineEdit(this);
    txtExtract->setObjectName(QStringLiteral("txtExtract"));
    txtExtract->setMinimumWidth(TwipsToPixels(4845));
    optUnZip[0] = new QRadioButton(QStringLiteral("All files in the archive"), this);
    optUnZip[0]->setObjectName(QStringLiteral("optUnZip0"));
    optUnZip[0]->setChecked(true);
    optUnZip[1] = new QRadioButton(QStringLiteral("Selected file in the archive"), this);
    optUnZip[1]->setObjectName(QStringLiteral("optUnZip1"));
    // Storage, not display: the full archive path is kept here and read back by cmdNewFolder_Click
    // and cmdOK_Click.
    lblArcFile = new QLabel(this);
    lblArcFile->setObjectName(QStringLiteral("lblArcFile"));
    lblArcFile->hide();
    lblArcName = new QLabel(this);
    lblArcName->setObjectName(QStringLiteral("lblArcName"));
    lblArcName->hide();
    Label3 = new QLabel(QStringLiteral("Option :"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    chkOpenExplorer = new QCheckBox(QStringLiteral("Open Explorer window"), this);
    chkOpenExplorer->setObjectName(QStringLiteral("chkOpenExplorer"));
    cmdNewFolder = Button(this, "cmdNewFolder", QStringLiteral("Browse .."));
    cmdOK = Button(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = Button(this, "cmdCancel", QStringLiteral("Cancel"));
    cmdHelp = Button(this, "cmdHelp", QStringLiteral("Help"));

    // Target across the top; the choices on the left, the buttons on the
    // right.
    auto *left = new QVBoxLayout;
    left->addWidget(optUnZip[0]);
    left->addWidget(optUnZip[1]);
    left->addStretch(1);
    left->addWidget(Label3);
    left->addWidget(chkOpenExplorer);
    auto *right = new QVBoxLayout;
    right->addWidget(cmdNewFolder);
    right->addSpacing(TwipsToPixels(300));
    right->addWidget(cmdOK);
    right->addWidget(cmdCancel);
    right->addWidget(cmdHelp);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(TwipsToPixels(195));
    columns->addLayout(left, 1);
    columns->addLayout(right);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(TwipsToPixels(210), TwipsToPixels(90), TwipsToPixels(210), TwipsToPixels(210));
    body->addWidget(lblExtract);
    body->addWidget(txtExtract);
    body->addSpacing(TwipsToPixels(105));
    body->addLayout(columns);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    layout->addLayout(body, 1);

    // The lambda drops the bool, which is meant for callers that invoke cmdOK_Click directly.
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        // The help function is optional, and calling an empty std::function throws.
        if (m_services.help)
            m_services.help();
    });
    connect(cmdNewFolder, &QPushButton::clicked, this, &frmExtract::cmdNewFolder_Click);
    txtExtract->installEventFilter(this);
    FixSizeToContents(this);
}

void frmExtract::SetArchive(const QString &archivePath, const QString &entry)
{
    const PathStyle style = DetectPathStyle(archivePath);
    lblArcFile->setText(archivePath);
    lblArcName->setText(entry);
    lblExtract->setText(QStringLiteral("Extract '") + GetFileName(archivePath, style) + QStringLiteral("' to:"));
    // For /media/disc/tools.zip the proposed target is /media/disc/tools.
    txtExtract->setText(CombinePath(GetParentFolder(archivePath, true, style), GetBaseName(archivePath, style), style));
    txtExtract->selectAll();
    // An entry makes the single-file choice the preselected one; without an entry cmdOK_Click
    // would have no name to pass on for it.
    if (entry.isEmpty()) {
        optUnZip[0]->setChecked(true);
        optUnZip[1]->setEnabled(false);
    } else {
        optUnZip[1]->setChecked(true);
    }
    // The caption now holds the archive's name and may need another width, so the fixed size is
    // worked out again.
    FixSizeToContents(this);
}

void frmExtract::cmdNewFolder_Click()
{
    if (!m_services.dialogs)
        return;
    const QString archive = lblArcFile->text();
    const PathStyle style = DetectPathStyle(archive);
    const QString chosen = m_services.dialogs->Folder(QStringLiteral("Select the folder where you want to extract '")
                                                          + GetFileName(archive, style) + QStringLiteral("' to."),
                                                      GetParentFolder(archive, false, style));
    // An empty answer means no folder was chosen: the target typed so far stays.
    if (chosen.isEmpty())
        return;
    txtExtract->setText(chosen);
    txtExtract->setFocus();
    txtExtract->selectAll();
}

bool frmExtract::cmdOK_Click()
{
    // Both busy and prompts are used without a null test, so whoever fills Services must supply
    // them.
    BusyState &busy = *m_services.busy;
    busy.SetBusy(true);
    const QString target = txtExtract->text();
    // The write test: a file of our own in the target, before anything is
    // extracted.  A failure leaves the dialog open.
    const QString why = WriteTestFolder(target);
    if (!why.isEmpty()) {
        // Busy ends before the message comes up, and the dialog stays open for another target.
        busy.SetBusy(false);
        m_services.prompts->ShowError(why + QLatin1Char('.'));
        txtExtract->setFocus();
        return false;
    }
    // Only hidden at this point: the choices are still read below, and done() sets the dialog's
    // result at the end.
    hide();
    const QString archive = lblArcFile->text();
    if (m_services.main) {
        m_services.main->SetStatusText(1, QStringLiteral("Extracting ")
                                              + GetFileName(archive, DetectPathStyle(archive))
                                              + QStringLiteral("..."));
        m_services.main->Refresh();
    }
    // An empty entry stands for the whole archive.
    const QString entry = optUnZip[1]->isChecked() ? lblArcName->text() : QString();
    QString destination = target;
    bool extracted = false;
    if (ArchiveKindWord(m_kind).size() > 0) {
        extracted = bool(ExtractArchive(m_kind, archive, destination, entry, *m_services.prompts));
        // The file manager only on a folder that now holds the archive's files.
        if (extracted && chkOpenExplorer->isChecked())
            (m_services.desktop ? *m_services.desktop : CurrentDesktop()).ShowFolder(destination);
    }
    busy.SetBusy(false);
    if (m_services.main)
        m_services.main->SetStatusText(1, QStringLiteral("Ready"));
    // Accepted only says that the target passed the test and OK ran through; whether the
    // extraction succeeded is told by the return value.
    done(QDialog::Accepted);
    return extracted;
}

// The selection waits for a zero timer because a mouse press that brings the focus goes on to
// place the cursor, which would drop a selection made at once.
bool frmExtract::eventFilter(QObject *watched, QEvent *event)
{
    // The target box selects its whole text when it gets the focus.
    if (watched == txtExtract && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtExtract, [this] { txtExtract->selectAll(); });
    // The event goes on in either case, so the box still does its own focus handling.
    return QDialog::eventFilter(watched, event);
}

void frmExtract::keyPressEvent(QKeyEvent *event)
{
    // Only plain F1 asks for help; with a modifier it is left to the dialog. The early return
    // keeps a handled F1 from going further.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        if (m_services.help)
            m_services.help();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tamso
