/*
 * Asks the user for catalog passwords, an archive password or the path of the next volume, each in
 * a small dialog of fixed size, and lets the archive readers put their questions through one
 * object. The helpers at the top build the parts that the dialogs share and run a dialog under the
 * right pointer. The dialogs hand over results in different ways: frmPassNew keeps the text in
 * m_entered, frmPassChange writes to the catalog header itself, and the other two are read through
 * a method after they close, which gives an empty string unless they were accepted.
 */
#include "browser/dialogs/frmpass.h"

#include "browser/dialogs/dialog_parts.h"
#include "catalog/catalog_record.h"
#include "catalog/password_cipher.h"
#include "common/file_dialogs.h"
#include "common/services.h"
#include "common/widgets/prompt_dialogs.h"
#include "controls/header_band.h"
#include "controls/small_controls.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamso {

namespace {

// The echo mode is not set here. Each constructor that makes such boxes passes them, with their
// check box, to ConnectMaskBox.
QLineEdit *PasswordBox(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumWidth(TwipsToPixels(3060));
    return edit;
}

// The box is checked before ConnectMaskBox is called on it, so this first change of state reaches
// no handler.
QCheckBox *MaskBox(QWidget *parent, const char *name)
{
    auto *box = new QCheckBox(QStringLiteral("Mask password"), parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(true);
    return box;
}

// Sets both pointers of the caller and connects only Cancel. OK is left to each dialog, because
// two of them test the input before they accept and the others accept at once.
void Buttons(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel)
{
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    for (QPushButton *b : {ok, cancel})
        b->setMinimumWidth(TwipsToPixels(1065));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

// The boxes and their labels on the left, OK and Cancel at the bottom right.
void PromptLayout(QDialog *dialog, const QList<QWidget *> &fields, QPushButton *ok, QPushButton *cancel)
{
    // The fields appear from top to bottom in the order of the list. All widgets must exist before
    // the call, since it installs the dialog's only layout and then fixes its size.
    auto *left = new QVBoxLayout;
    for (QWidget *w : fields)
        left->addWidget(w);
    auto *right = new QVBoxLayout;
    right->addStretch(1);
    right->addWidget(ok);
    right->addWidget(cancel);
    auto *row = new QHBoxLayout(dialog);
    row->setContentsMargins(TwipsToPixels(210), TwipsToPixels(105), TwipsToPixels(150), TwipsToPixels(150));
    row->setSpacing(TwipsToPixels(195));
    row->addLayout(left, 1);
    row->addLayout(right);
    FixSizeToContents(dialog);
}

// The normal pointer while a prompt waits for the user inside a busy
// operation, the wait pointer again afterwards.
int RunWithArrow(const std::function<int(QDialog &)> &run, QDialog &dialog)
{
    // Read once, before the arrow is set, because afterwards an override cursor exists in every
    // case. Qt keeps override cursors on a stack, so the arrow is pushed over the wait pointer and
    // one restore uncovers it again. When no override was active nothing is pushed and nothing may
    // be popped.
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    // A run function given by the owner takes the place of exec. It has to end the dialog with
    // accept or reject, since the callers here ignore the returned number and read the dialog's
    // own result.
    const int result = run ? run(dialog) : dialog.exec();
    if (busy)
        QGuiApplication::restoreOverrideCursor();
    return result;
}

} // namespace

// --- Set Password ------------------------------------------------------------------

frmPassNew::frmPassNew(Prompts &prompts, const QString &entered, QWidget *owner)
    : QDialog(owner, FixedDialogFlags()), m_prompts(prompts)
{
    setObjectName(QStringLiteral("frmPassNew"));
    setWindowTitle(QStringLiteral("Set Password"));
    auto *label2 = new QLabel(QStringLiteral("Password:"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    txtPass = PasswordBox(this, "txtPass");
    auto *label3 = new QLabel(QStringLiteral("Confirm Password:"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    txtConfirm = PasswordBox(this, "txtConfirm");
    chkPass = MaskBox(this, "chkPass");
    ConnectMaskBox(chkPass, {txtPass, txtConfirm});
    Buttons(this, cmdOK, cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &frmPassNew::cmdOK_Click);
    PromptLayout(this, {label2, txtPass, label3, txtConfirm, chkPass}, cmdOK, cmdCancel);
    // With the known password in both boxes, OK without any typing passes the comparison and keeps
    // it. The selection lets new typing replace the first box, after which the second has to be
    // changed too.
    txtPass->setText(entered);
    txtConfirm->setText(entered);
    txtPass->selectAll();
    txtPass->setFocus();
}

// Each refusal shows a message, puts the focus on the box at fault and returns with the dialog
// still open. Only the last step sets m_entered, so a refused or cancelled entry leaves it alone.
void frmPassNew::cmdOK_Click()
{
    const QString typed = txtPass->text();
    if (typed.isEmpty()) {
        m_prompts.ShowMessage(MessageKind::Warning, QString::fromLatin1(kEnterPasswordMessage));
        txtPass->setFocus();
        txtPass->selectAll();
        return;
    }
    // Both texts are compared with their blanks: one with a leading blank and one without are
    // refused, while the same blank in both passes and is trimmed below.
    if (txtConfirm->text() != typed) {
        m_prompts.ShowMessage(MessageKind::Warning, QString::fromLatin1(kConfirmPasswordMessage));
        txtConfirm->setFocus();
        txtConfirm->selectAll();
        return;
    }
    // Blanks around the password are dropped; blanks alone leave the catalog
    // without a password.
    m_entered = typed.trimmed();
    accept();
}

// --- Change Password ----------------------------------------------------------------

frmPassChange::frmPassChange(Prompts &prompts, CatalogHeader &header, const QByteArray &key,
                             std::function<void()> onChanged, QWidget *owner)
    : QDialog(owner, FixedDialogFlags()), m_prompts(prompts), m_header(header), m_key(key),
      m_changed(std::move(onChanged))
{
    setObjectName(QStringLiteral("frmPassChange"));
    setWindowTitle(QStringLiteral("Change Password"));
    Label1 = new QLabel(QStringLiteral("Old Password:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtOld = PasswordBox(this, "txtOld");
    auto *label2 = new QLabel(QStringLiteral("New Password:"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    txtNew = PasswordBox(this, "txtNew");
    auto *label3 = new QLabel(QStringLiteral("Confirm Password:"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    txtConfirm = PasswordBox(this, "txtConfirm");
    chkMask = MaskBox(this, "chkMask");
    ConnectMaskBox(chkMask, {txtOld, txtNew, txtConfirm});
    Buttons(this, cmdOK, cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &frmPassChange::cmdOK_Click);
    PromptLayout(this, {Label1, txtOld, label2, txtNew, label3, txtConfirm, chkMask}, cmdOK, cmdCancel);
    // Only emptiness is tested here, because the field holds the enciphered form. Without a
    // password the old box is disabled, and cmdOK_Click reads that state to skip its check.
    const bool hasPassword = !m_header.password.isEmpty();
    Label1->setEnabled(hasPassword);
    txtOld->setEnabled(hasPassword);
    (hasPassword ? txtOld : txtNew)->setFocus();
}

// Checks the old password, then the confirmation, and touches the header only after both have
// passed, so a refusal leaves the catalog as it was.
void frmPassChange::cmdOK_Click()
{
    if (txtOld->isEnabled() && !PasswordMatches(txtOld->text(), m_header.password, m_key)) {
        m_prompts.ShowMessage(MessageKind::Warning, QStringLiteral("Please enter the correct old password."));
        txtOld->setFocus();
        txtOld->selectAll();
        return;
    }
    // The new password is trimmed and the confirmation is not, so a password
    // with blanks around it is refused rather than stored other than typed.
    const QString typed = txtNew->text().trimmed();
    // Blanks alone count as an empty new password, and with an empty confirmation they lead to the
    // removal below.
    if (txtConfirm->text() != typed) {
        m_prompts.ShowMessage(MessageKind::Warning, QString::fromLatin1(kConfirmPasswordMessage));
        txtConfirm->setFocus();
        txtConfirm->selectAll();
        return;
    }
    // An empty entry clears the field instead of being enciphered, because an empty field is what
    // marks a catalog without a password when this dialog opens.
    m_header.password = typed.isEmpty() ? QByteArray() : EncipherPassword(typed, m_key);
    // The callback is optional and runs once the header holds the new value, before the user is
    // told of it.
    if (m_changed)
        m_changed();
    // Takes the prompt off the screen before the message appears. Hiding sets no result, so accept
    // must still follow for the caller to see Accepted.
    hide();
    m_prompts.ShowMessage(MessageKind::Information, typed.isEmpty() ? QStringLiteral("The password is removed.")
                                                                    : QStringLiteral("The new password is set."));
    accept();
}

// --- archive password ------------------------------------------------------------------

frmPassArc::frmPassArc(QWidget *owner) : QDialog(owner, FixedDialogFlags())
{
    setObjectName(QStringLiteral("frmPassArc"));
    setWindowTitle(QStringLiteral("Password Required"));
    lblPassword = new QLabel(QStringLiteral("Password:"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    txtPass = PasswordBox(this, "txtPass");
    chkMask = MaskBox(this, "chkMask");
    ConnectMaskBox(chkMask, {txtPass});
    Buttons(this, cmdOK, cmdCancel);
    // The text is accepted as it is, even when empty; this dialog has no means of testing it
    // against the archive.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    PromptLayout(this, {lblPassword, txtPass, chkMask}, cmdOK, cmdCancel);
    txtPass->setFocus();
}

// Cancel and an empty entry both give an empty string. The text is not trimmed, so blanks stay
// part of the password.
QString frmPassArc::ArchivePassword() const
{
    return result() == QDialog::Accepted ? txtPass->text() : QString();
}

// --- next volume ------------------------------------------------------------------

frmVolume::frmVolume(const QString &nextVolume, FileDialogProvider *dialogs, QWidget *owner)
    : QDialog(owner, FixedDialogFlags()), m_dialogs(dialogs), m_folder(nextVolume)
{
    setObjectName(QStringLiteral("frmVolume"));
    setWindowTitle(QStringLiteral("Next Volume Required"));
    Label1 = new QLabel(QStringLiteral("You need to have the following volume to continue extraction:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Text1 = new QLineEdit(nextVolume, this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMinimumWidth(TwipsToPixels(3690));
    cmdBrowse = new QPushButton(QStringLiteral("Browse .."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse->setAutoDefault(false);
    // Without a file dialog provider the button is dead, but the path can still be typed into the
    // box.
    cmdBrowse->setEnabled(dialogs != nullptr);
    Label2 = new QLabel(QStringLiteral("Insert a disk with this volume and press OK to try again or press Cancel "
                                       "to cancel extraction."),
                        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    auto *line = new cLine(this);
    line->setObjectName(QStringLiteral("cLine1"));
    Buttons(this, cmdOK, cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmVolume::cmdBrowse_Click);

    auto *browseRow = new QHBoxLayout;
    browseRow->addStretch(1);
    browseRow->addWidget(cmdBrowse);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(TwipsToPixels(210), TwipsToPixels(105), TwipsToPixels(210), TwipsToPixels(150));
    layout->addWidget(Label1);
    layout->addWidget(Text1);
    layout->addLayout(browseRow);
    layout->addWidget(Label2);
    layout->addWidget(line);
    layout->addLayout(buttons);
    FixSizeToContents(this);
    Text1->selectAll();
    Text1->setFocus();
}

void frmVolume::cmdBrowse_Click()
{
    if (!m_dialogs)
        return;
    // m_folder holds a whole path, which is split to open the file dialog at the expected volume:
    // /mnt/disc/set.r01 gives the folder /mnt/disc and the file name set.r01.
    const QFileInfo current(m_folder);
    const QString chosen = m_dialogs->OpenFile(QStringLiteral("Locate Archive"), current.path(),
                                               current.fileName(), QStringList(), QString());
    // A cancelled choice leaves the text and m_folder alone. A chosen file replaces both, so the
    // next Browse starts from it.
    if (!chosen.isEmpty()) {
        Text1->setText(chosen);
        m_folder = chosen;
    }
    Text1->setFocus();
}

// Returns what stands in the box at the end, whether typed, browsed or unchanged. Whether the file
// exists is not tested here.
QString frmVolume::NextVolumePath() const
{
    return result() == QDialog::Accepted ? Text1->text() : QString();
}

// --- the archive readers' prompts --------------------------------------------------

QtArchivePrompts::QtArchivePrompts(Prompts &prompts, FileDialogProvider *dialogs,
                                   std::function<int(QDialog &)> run, QWidget *owner)
    : m_prompts(prompts), m_dialogs(dialogs), m_run(std::move(run)), m_owner(owner)
{
}

// The two arguments are unnamed because the prompt does not show them. The dialog lives on the
// stack, so its answer is taken before it goes.
QString QtArchivePrompts::AskArchivePassword(const QString &, const QString &)
{
    frmPassArc dialog(m_owner);
    RunWithArrow(m_run, dialog);
    return dialog.ArchivePassword();
}

// The expected path fills the box, so after inserting the disk the user can press OK and get the
// same path back.
QString QtArchivePrompts::AskNextVolume(const QString &expectedPath)
{
    frmVolume dialog(expectedPath, m_dialogs, m_owner);
    RunWithArrow(m_run, dialog);
    return dialog.NextVolumePath();
}

// This and the two methods below go straight to m_prompts, without the run function or the change
// of pointer.
ReplaceAnswer QtArchivePrompts::ConfirmReplace(const QString &message)
{
    const int answer = m_prompts.ConfirmDialog(message);
    // The numbers 0 to 3 are taken over as values of ReplaceAnswer, so its order must match the
    // buttons of ConfirmDialog. Anything else, such as -1 or 4, becomes Cancel.
    return answer >= 0 && answer <= 3 ? static_cast<ReplaceAnswer>(answer) : ReplaceAnswer::Cancel;
}

bool QtArchivePrompts::AskYesNo(const QString &message)
{
    // No is passed as the fourth argument, and any answer other than Yes counts as a refusal.
    return m_prompts.AskYesNo(MessageKind::Question, message, QString(), Answer::No) == Answer::Yes;
}

void QtArchivePrompts::ShowError(const QString &message)
{
    m_prompts.ShowMessage(MessageKind::Critical, message);
}

} // namespace tamso
