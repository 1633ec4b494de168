/*
 * Asks for the text file, folder scope and indent of a folder-tree export, and leaves the writing
 * to whoever opened the dialog. The constructor builds the controls and suggests a full file name;
 * Browse can replace that text, and OK checks it in a fixed order before the dialog is accepted.
 * The answers stay in the controls: Path, Scope and Indent read them directly, so they are to be
 * called while the dialog object still exists. The save folder is the caller's own string, held by
 * reference, and must outlive the dialog.
 */
#include "browser/export/frmtree.h"

#include "browser/dialogs/dialog_parts.h"
#include "browser/export/catalog_export.h"
#include "common/file_dialogs.h"
#include "common/path_helpers.h"
#include "common/services.h"
#include "controls/header_band.h"
#include "platform/twips.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace tamso {

// The suffix is joined on before the name is sanitised, so the result is cleaned as a whole. An
// export name of Music gives Music_FolderTree, to which the dialog adds .txt.
QString FolderTreeName(const QString &exportName)
{
    return SanitizeFileName(exportName + QStringLiteral("_FolderTree"));
}

frmTree::frmTree(Prompts &prompts, FileDialogProvider &dialogs, QString &savePath, const QString &defaultName,
                 QWidget *owner)
    : QDialog(owner, FixedDialogFlags()), m_prompts(prompts), m_dialogs(dialogs), m_savePath(savePath),
      m_defaultName(defaultName)
{
    setObjectName(QStringLiteral("frmTree"));
    setWindowTitle(QStringLiteral("Tamsorin"));
    const auto label = [this](const char *name, const char *text) {
        auto *l = new QLabel(QLatin1String(text), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto button = [this](const char *name, const char *text) {
        auto *b = new QPushButton(QLatin1String(text), this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(TwipsToPixels(1140));
        // Inside a QDialog a push button is auto-default unless told otherwise, and Enter would
        // then press whichever button has the focus. Turning this off leaves Enter to OK, the one
        // button made default below.
        b->setAutoDefault(false);
        return b;
    };
    txtFile = new QLineEdit(this);
    txtFile->setObjectName(QStringLiteral("txtFile"));
    txtFile->setMinimumWidth(TwipsToPixels(4845));
    // Needed for eventFilter to see the focus events of this field; without it the text would not
    // be selected on entry.
    txtFile->installEventFilter(this);
    cmdBrowse = button("cmdBrowse", "Browse ..");
    const char *options[3] = {"All folders and all sub folders", "Selected folder and all the children",
                              "Selected folder and visible child only"};
    for (int i = 0; i < 3; ++i) {
        Option1[i] = new QRadioButton(QLatin1String(options[i]), this);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
    }
    // Radio buttons with the same parent exclude each other, so checking one here means that one
    // of the three is set from the start and Scope has an answer.
    Option1[0]->setChecked(true);
    VScroll1 = new QSpinBox(this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setRange(0, 99);
    VScroll1->setValue(3);
    cmdOK = button("cmdOK", "OK");
    cmdOK->setDefault(true);
    cmdCancel = button("cmdCancel", "Cancel");
    cmdHelp = button("cmdHelp", "Help");

    auto *indent = new QHBoxLayout;
    indent->setContentsMargins(TwipsToPixels(315), 0, 0, 0);
    indent->setSpacing(TwipsToPixels(105));
    indent->addWidget(label("Label1_4", "Indent:"));
    indent->addWidget(VScroll1);
    indent->addWidget(label("Label1_5", "character(s)"));
    indent->addStretch(1);
    // The options on the left, each beside one of the buttons.
    auto *body = new QGridLayout;
    body->setContentsMargins(TwipsToPixels(210), TwipsToPixels(195), TwipsToPixels(210), TwipsToPixels(210));
    body->setHorizontalSpacing(TwipsToPixels(300));
    body->addWidget(label("Label1_2", "File name:"), 0, 0, 1, 2);
    body->addWidget(txtFile, 1, 0, 1, 2);
    body->setRowMinimumHeight(2, TwipsToPixels(60));
    body->addWidget(label("Label1_3", "Options:"), 3, 0, Qt::AlignBottom);
    body->addWidget(cmdBrowse, 3, 1);
    // The options take rows 4 to 6 and the indent row 7, while Browse sits in row 3 and OK, Cancel
    // and Help in rows 5 to 7 of the second column. A new option needs these row numbers moved
    // together.
    for (int i = 0; i < 3; ++i)
        body->addWidget(Option1[i], 4 + i, 0);
    body->addLayout(indent, 7, 0);
    body->addWidget(cmdOK, 5, 1);
    body->addWidget(cmdCancel, 6, 1);
    body->addWidget(cmdHelp, 7, 1);
    body->setColumnStretch(0, 1);

    const HeaderBand header =
        MakeHeaderBand(QStringLiteral("Save Directory Structure"),
                       QStringLiteral("Save the directory structure to Text Document."),
                       ProgramPicture(TwipsToPixels(240) * 2), 9);
    header.band->setObjectName(QStringLiteral("cHeader1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header.band);
    layout->addLayout(body, 1);
    FixSizeToContents(this);

    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        if (help)
            help();
    });

    txtFile->setText(CombinePath(m_savePath, m_defaultName + QStringLiteral(".txt"), kNativePathStyle));
}

bool frmTree::eventFilter(QObject *watched, QEvent *event)
{
    // The selection waits for the next turn of the event loop, because a mouse click that brings
    // the focus also places the cursor and would undo a selection made now. With txtFile as the
    // timer's context, the call is dropped if the field is destroyed first.
    if (watched == txtFile && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtFile, [this] { txtFile->selectAll(); });
    return QDialog::eventFilter(watched, event);
}

void frmTree::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        if (help)
            help();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmTree::cmdBrowse_Click()
{
    const QString path = ShowSaveDialog(m_dialogs, QStringLiteral("Text Document (*.txt)|*.txt"), m_defaultName,
                                        m_savePath, QStringLiteral("Save Tree As"));
    // An empty path means that no file was chosen, and the name already typed is kept.
    if (!path.isEmpty())
        txtFile->setText(path);
}

void frmTree::cmdOK_Click()
{
    // The text is taken exactly as typed, with no trimming and no extension added. The checks run
    // from empty name to protected target to existing file, and each refusal puts the focus back
    // in the field and leaves the dialog open.
    const QString path = txtFile->text();
    if (path.isEmpty()) {
        m_prompts.ShowMessage(MessageKind::Warning, QStringLiteral("Please specify a filename."));
        txtFile->setFocus();
        return;
    }
    // The text never takes the place of a catalog or list file (the open
    // catalog's own file among them), whatever the replace question would
    // be answered.
    if (IsProtectedExportTarget(path)) {
        m_prompts.ShowMessage(MessageKind::Warning, QStringLiteral("A catalog, favorites or search list file cannot be "
                                                                   "the target of an export."));
        txtFile->setFocus();
        return;
    }
    // The question is put only when the file exists, and any answer but Yes counts as a refusal.
    if (QFileInfo::exists(path) &&
        m_prompts.AskYesNo(MessageKind::Warning, QStringLiteral("File ") + path +
                                                     QStringLiteral(" already exists.\r\n\r\nDo you want to repalce it?")) !=
            Answer::Yes) {
        txtFile->setFocus();
        return;
    }
    accept();
}

QString frmTree::Path() const
{
    return txtFile->text();
}

int frmTree::Scope() const
{
    // The index of the checked button is itself the scope number, so the order of the option texts
    // in the constructor must match the meaning of 0, 1 and 2.
    for (int i = 0; i < 3; ++i)
        if (Option1[i]->isChecked())
            return i;
    return 0;
}

int frmTree::Indent() const
{
    return VScroll1->value();
}

} // namespace tamso
