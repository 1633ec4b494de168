/*
 * Builds and runs the modal windows through which the program asks the user something or reports
 * to them. A QtPrompts call either makes one of the dialogs on the stack, runs Setup, exec and
 * then reads the answer, or goes through Ask, which joins MakeQuestionBox, RunBox and AnswerOfBox.
 * QtMessageSink uses the same box and RunBox but reads no answer. In each path the answer is kept
 * in the dialog or box, so it must be read before that object goes. Closing a window without a
 * button still gives a defined answer, prepared in Setup or stored on the box.
 */
#include "common/widgets/prompt_dialogs.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tamso {

// MakeQuestionBox uses this for the Esc button. Ok and Yes both land in the default case, so
// closing a box with a lone OK counts as Yes.
static Answer AnswerOfButton(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return Answer::Yes;
    }
}

static Qt::WindowFlags DialogFlags()
{
    return Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

frmInputDialog::frmInputDialog(QWidget *owner) : QDialog(owner, DialogFlags())
{
    // Holds until Setup, which puts the caption or the program title in its place.
    setWindowTitle(QStringLiteral("Input"));
    lblPrompt = new QLabel(this);
    // Prompts and messages quote file and folder names: a name like
    // "a<b>c" is shown as it is, never read as markup.
    lblPrompt->setTextFormat(Qt::PlainText);
    lblPrompt->setWordWrap(true);
    // The box's own width: a short prompt must not shrink the dialog until
    // its caption is cut in the title bar.
    lblPrompt->setMinimumWidth(TwipsToPixels(4320));
    txtInput0 = new QPlainTextEdit(this);
    txtInput0->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the buttons, as in every other box; a comment never
    // holds a tab typed by accident.
    txtInput0->setTabChangesFocus(true);
    txtInput1 = new QLineEdit(this);
    cmdInput[0] = new QPushButton(QStringLiteral("OK"), this);
    cmdInput[1] = new QPushButton(QStringLiteral("Cancel"), this);
    // Only the one-line box gets a default button; in the multi-line box
    // Enter must make a new line.
    cmdInput[0]->setAutoDefault(false);
    cmdInput[1]->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdInput[0]);
    buttons->addWidget(cmdInput[1]);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    // Both boxes sit in the layout, one above the other. Setup hides one of them, and a hidden
    // widget takes no room, so the dialog looks as if it had a single box.
    layout->addWidget(txtInput0);
    layout->addWidget(txtInput1);
    layout->addLayout(buttons);

    // The clicks go through cmdInput_Click rather than straight to accept and reject, so that the
    // answer is stored before the dialog closes.
    connect(cmdInput[0], &QPushButton::clicked, this, [this] { cmdInput_Click(0); });
    connect(cmdInput[1], &QPushButton::clicked, this, [this] { cmdInput_Click(1); });
}

void frmInputDialog::Setup(const QString &prompt, const QString &caption, const QString &defaultText,
                           bool multiLine, const QString &programTitle)
{
    // Esc and the close box reject the dialog without passing through cmdInput_Click. Clearing the
    // answer here makes them read as no answer, even when the dialog is set up a second time.
    m_answer.reset();
    m_multiLine = multiLine;
    lblPrompt->setText(prompt.isEmpty() ? QString::fromLatin1(kDefaultInputPrompt) : prompt);
    setWindowTitle(caption.isEmpty() ? programTitle : caption);
    txtInput0->setVisible(multiLine);
    txtInput1->setVisible(!multiLine);
    if (multiLine) {
        txtInput0->setPlainText(defaultText);
        txtInput0->selectAll();
        txtInput0->setFocus();
        // Takes back the default that an earlier one-line Setup may have given the button.
        cmdInput[0]->setDefault(false);
    } else {
        txtInput1->setText(defaultText);
        txtInput1->selectAll();
        txtInput1->setFocus();
        cmdInput[0]->setDefault(true);
    }
}

void frmInputDialog::cmdInput_Click(int index)
{
    if (index == 0) {
        // OK on an empty box stores an empty string, which is still an answer. Cancel leaves the
        // optional without a value, so callers can tell the two apart.
        m_answer = m_multiLine ? txtInput0->toPlainText() : txtInput1->text();
        accept();
    } else {
        m_answer.reset();
        reject();
    }
}

frmConfirmDialog::frmConfirmDialog(QWidget *owner) : QDialog(owner, DialogFlags())
{
    setWindowTitle(QStringLiteral("Confirm"));
    auto *image = new QLabel(this);
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    lblMsg = new QLabel(this);
    lblMsg->setTextFormat(Qt::PlainText);
    lblMsg->setWordWrap(true);
    // The position in this list is the button's index and also the number Answer returns. Another
    // order would change what callers receive, and would move the default (2) and the rejecting
    // button (3) to other captions.
    static const char *const captions[4] = {"Yes", "Yes to all", "No", "Cancel"};
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 4; ++i) {
        cmdConfirm[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdConfirm[i]->setAutoDefault(false);
        buttons->addWidget(cmdConfirm[i]);
        // i is captured by value, because the loop variable is gone by the time a button is
        // clicked.
        connect(cmdConfirm[i], &QPushButton::clicked, this, [this, i] { cmdConfirm_Click(i); });
    }
    cmdConfirm[2]->setDefault(true);
    auto *top = new QHBoxLayout;
    top->addWidget(image, 0, Qt::AlignTop);
    top->addWidget(lblMsg, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

void frmConfirmDialog::Setup(const QString &message)
{
    // Esc and the close box do not reach cmdConfirm_Click, so Cancel is set beforehand as the
    // answer they leave.
    m_answer = 3;
    lblMsg->setText(message);
    // Space presses the focused button and Enter the default one. With both on No, either key
    // gives No until the user moves the focus.
    cmdConfirm[2]->setFocus();
}

void frmConfirmDialog::cmdConfirm_Click(int index)
{
    m_answer = index;
    if (index == 3)
        reject();
    else
        accept();
}

void ConnectMaskBox(QCheckBox *mask, std::initializer_list<QLineEdit *> boxes)
{
    // The array behind an initializer_list ends with the caller's statement, so the pointers are
    // copied into a list that the lambda keeps. The line edits themselves are not owned here and
    // must live as long as the check box can be toggled.
    const QList<QLineEdit *> edits(boxes);
    const auto apply = [edits](bool masked) {
        for (QLineEdit *edit : edits)
            edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    };
    QObject::connect(mask, &QCheckBox::toggled, mask, apply);
    // toggled is sent only when the state changes. A box ticked before this call, as chkMask is,
    // would otherwise leave the password readable until the first click.
    apply(mask->isChecked());
}

frmPassCat::frmPassCat(QWidget *owner) : QDialog(owner, DialogFlags())
{
    setObjectName(QStringLiteral("frmPassCat"));
    setWindowTitle(QStringLiteral("Password Required"));
    lblDesc = new QLabel(this);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    lblDesc->setTextFormat(Qt::PlainText);
    lblDesc->setWordWrap(true);
    lblPassword = new QLabel(QStringLiteral("Password:"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    txtPass = new QLineEdit(this);
    txtPass->setObjectName(QStringLiteral("txtPass"));
    lblPassword->setBuddy(txtPass);
    chkMask = new QCheckBox(QStringLiteral("Mask password"), this);
    chkMask->setObjectName(QStringLiteral("chkMask"));
    chkMask->setChecked(true);
    ConnectMaskBox(chkMask, {txtPass});
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    // This button and cmdCancel are kept in no member; their object names let findChild reach
    // them.
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *left = new QVBoxLayout;
    left->addWidget(lblPassword);
    left->addWidget(txtPass);
    left->addWidget(chkMask);
    auto *right = new QVBoxLayout;
    right->addStretch(1);
    right->addWidget(ok);
    right->addWidget(cancel);
    auto *row = new QHBoxLayout;
    row->addLayout(left, 1);
    row->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblDesc);
    layout->addLayout(row);
}

void frmPassCat::Setup(const QString &description)
{
    lblDesc->setText(description);
    // The old password is wiped for each new question, while the tick of chkMask stays as the user
    // left it.
    txtPass->clear();
    txtPass->setFocus();
}

QString frmPassCat::EnteredPassword() const
{
    // The text stays in txtPass after Cancel, so the dialog result decides whether it is handed
    // out. OK on an empty box also gives "", and the caller sees no difference from Cancel.
    return result() == QDialog::Accepted ? txtPass->text() : QString();
}

static QMessageBox::Icon IconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Critical: return QMessageBox::Critical;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Question: return QMessageBox::Question;
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Plain: return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

// Finds the button that stands for an answer in a given set, or NoButton when the set lacks it.
// With OkCancel, Yes becomes Ok and No becomes NoButton; with YesNo, Cancel becomes NoButton.
static QMessageBox::StandardButton ButtonOf(BoxButtons buttons, Answer answer)
{
    const bool ok = buttons == BoxButtons::Ok || buttons == BoxButtons::OkCancel;
    switch (answer) {
    case Answer::Yes: return ok ? QMessageBox::Ok : QMessageBox::Yes;
    case Answer::No: return ok ? QMessageBox::NoButton : QMessageBox::No;
    case Answer::Cancel:
        return buttons == BoxButtons::YesNoCancel || buttons == BoxButtons::OkCancel ? QMessageBox::Cancel
                                                                                       : QMessageBox::NoButton;
    }
    return QMessageBox::NoButton;
}

std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget *owner, MessageKind kind, const QString &title,
                                             const QString &text, BoxButtons buttons, Answer defaultButton)
{
    QMessageBox::StandardButtons standard;
    // These starting values suit the lone OK box; the cases below change what differs. OkCancel
    // keeps Ok as its first button and replaces just the Esc button.
    QMessageBox::StandardButton first = QMessageBox::Ok, escape = QMessageBox::Ok;
    switch (buttons) {
    case BoxButtons::Ok:
        standard = QMessageBox::Ok;
        break;
    case BoxButtons::YesNo:
        standard = QMessageBox::Yes | QMessageBox::No;
        first = QMessageBox::Yes;
        escape = QMessageBox::No;
        break;
    case BoxButtons::YesNoCancel:
        standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        first = QMessageBox::Yes;
        escape = QMessageBox::Cancel;
        break;
    case BoxButtons::OkCancel:
        standard = QMessageBox::Ok | QMessageBox::Cancel;
        escape = QMessageBox::Cancel;
        break;
    }
    auto box = std::make_unique<QMessageBox>(IconOf(kind), title, text, standard, owner);
    box->setTextFormat(Qt::PlainText);
    QMessageBox::StandardButton chosen = ButtonOf(buttons, defaultButton);
    // A YesNo box asked to default to Answer::Cancel gets NoButton from ButtonOf, so Yes becomes
    // the default.
    box->setDefaultButton(chosen == QMessageBox::NoButton ? first : chosen);
    box->setEscapeButton(escape);
    // AnswerOfBox is given nothing but the box, so the answer for a box without a pressed button
    // travels with it as a property. For YesNo that is Answer::No, for YesNoCancel Answer::Cancel.
    box->setProperty("tamsoEscapeAnswer", static_cast<int>(AnswerOfButton(escape)));
    return box;
}

Answer AnswerOfBox(const QMessageBox &box)
{
    const QAbstractButton *clicked = box.clickedButton();
    if (clicked) {
        // standardButton takes a non-const pointer but merely looks the button up, so the cast
        // changes nothing in the box.
        switch (box.standardButton(const_cast<QAbstractButton *>(clicked))) {
        case QMessageBox::Ok:
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Cancel: return Answer::Cancel;
        default: break;
        }
    }
    const QVariant escape = box.property("tamsoEscapeAnswer");
    // A box that was not built by MakeQuestionBox lacks the property and counts as cancelled.
    return escape.isValid() ? static_cast<Answer>(escape.toInt()) : Answer::Cancel;
}

// Message boxes come up over a busy window with the normal pointer, so the
// user can answer them.
static void RunBox(QMessageBox &box)
{
    // Remembered before the loop runs, so that the arrow is popped exactly when it was pushed,
    // whatever happens to the cursor meanwhile.
    const bool cursor = QGuiApplication::overrideCursor() != nullptr;
    if (cursor)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (cursor)
        QGuiApplication::restoreOverrideCursor();
}

Answer QtPrompts::Ask(MessageKind kind, const QString &text, const QString &title, BoxButtons buttons,
                      Answer defaultButton)
{
    // m_owner is a QPointer and turns null once its window is destroyed; the box then comes up
    // without an owner. An empty title falls back to the program's.
    const auto box = MakeQuestionBox(m_owner, kind, title.isEmpty() ? m_title : title, text, buttons, defaultButton);
    RunBox(*box);
    return AnswerOfBox(*box);
}

void QtPrompts::ShowMessage(MessageKind kind, const QString &text, const QString &title)
{
    Ask(kind, text, title, BoxButtons::Ok, Answer::Yes);
}

Answer QtPrompts::AskYesNo(MessageKind kind, const QString &text, const QString &title, Answer defaultButton)
{
    return Ask(kind, text, title, BoxButtons::YesNo, defaultButton);
}

Answer QtPrompts::AskYesNoCancel(MessageKind kind, const QString &text, const QString &title, Answer defaultButton)
{
    return Ask(kind, text, title, BoxButtons::YesNoCancel, defaultButton);
}

bool QtPrompts::AskOkCancel(MessageKind kind, const QString &text, const QString &title, Answer defaultButton)
{
    // AnswerOfBox reports OK as Yes, so Cancel, Esc and the close box all give false.
    return Ask(kind, text, title, BoxButtons::OkCancel, defaultButton) == Answer::Yes;
}

QString QtPrompts::AskCatalogPassword(const QString &description)
{
    frmPassCat dialog(m_owner);
    dialog.Setup(description);
    dialog.exec();
    return dialog.EnteredPassword();
}

std::optional<QString> QtPrompts::InputText(const QString &prompt, const QString &caption,
                                            const QString &defaultText, bool multiLine)
{
    frmInputDialog dialog(m_owner);
    // Setup has to come before exec: it chooses which of the two boxes is visible, and without it
    // both would show.
    dialog.Setup(prompt, caption, defaultText, multiLine, m_title);
    dialog.exec();
    return dialog.Answer();
}

int QtPrompts::ConfirmDialog(const QString &message)
{
    frmConfirmDialog dialog(m_owner);
    dialog.Setup(message);
    dialog.exec();
    // The result of exec would not do here, since Yes, Yes to all and No all accept the dialog;
    // the index tells them apart.
    return dialog.Answer();
}

void QtMessageSink::ShowWarning(const QString &text)
{
    // The call returns once the user has dismissed the box, so the helper that reported the
    // warning waits until then.
    const auto box = MakeQuestionBox(m_owner, MessageKind::Warning, m_title, text, BoxButtons::Ok);
    RunBox(*box);
}

void QtMessageSink::ShowError(const QString &text)
{
    const auto box = MakeQuestionBox(m_owner, MessageKind::Critical, m_title, text, BoxButtons::Ok);
    RunBox(*box);
}

} // namespace tamso
