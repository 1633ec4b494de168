#include "common/widgets/prompt_dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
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

static Qt::WindowFlags DialogFlags()
{
    return Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

frmInputDialog::frmInputDialog(QWidget *owner) : QDialog(owner, DialogFlags())
{
    setWindowTitle(QStringLiteral("Input"));
    lblPrompt = new QLabel(this);
    lblPrompt->setWordWrap(true);
    txtInput0 = new QPlainTextEdit(this);
    txtInput0->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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
    layout->addWidget(txtInput0);
    layout->addWidget(txtInput1);
    layout->addLayout(buttons);

    connect(cmdInput[0], &QPushButton::clicked, this, [this] { cmdInput_Click(0); });
    connect(cmdInput[1], &QPushButton::clicked, this, [this] { cmdInput_Click(1); });
}

void frmInputDialog::Setup(const QString &prompt, const QString &caption, const QString &defaultText,
                           bool multiLine, const QString &programTitle)
{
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
    lblMsg->setWordWrap(true);
    static const char *const captions[4] = {"Yes", "Yes to all", "No", "Cancel"};
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 4; ++i) {
        cmdConfirm[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdConfirm[i]->setAutoDefault(false);
        buttons->addWidget(cmdConfirm[i]);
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
    m_answer = 3;
    lblMsg->setText(message);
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

frmPassCat::frmPassCat(QWidget *owner) : QDialog(owner, DialogFlags())
{
    setWindowTitle(QStringLiteral("Password Required"));
    lblDesc = new QLabel(this);
    lblDesc->setWordWrap(true);
    txtPass = new QLineEdit(this);
    txtPass->setEchoMode(QLineEdit::Password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblDesc);
    layout->addWidget(txtPass);
    layout->addWidget(buttons);
}

void frmPassCat::Setup(const QString &description)
{
    lblDesc->setText(description);
    txtPass->clear();
    txtPass->setFocus();
}

QString frmPassCat::EnteredPassword() const
{
    return result() == QDialog::Accepted ? txtPass->text() : QString();
}

static QWidget *Owner()
{
    return QApplication::activeWindow();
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

// Message boxes come up over a busy window with the normal pointer, so the
// user can answer them.
static int RunBox(QMessageBox &box)
{
    const bool cursor = QGuiApplication::overrideCursor() != nullptr;
    if (cursor)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    int result = box.exec();
    if (cursor)
        QGuiApplication::restoreOverrideCursor();
    return result;
}

void QtPrompts::ShowMessage(MessageKind kind, const QString &text, const QString &title)
{
    QMessageBox box(IconOf(kind), title.isEmpty() ? m_title : title, text, QMessageBox::Ok, Owner());
    RunBox(box);
}

Answer QtPrompts::AskYesNo(MessageKind kind, const QString &text, const QString &title)
{
    QMessageBox box(IconOf(kind), title.isEmpty() ? m_title : title, text, QMessageBox::Yes | QMessageBox::No,
                    Owner());
    return RunBox(box) == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

Answer QtPrompts::AskYesNoCancel(MessageKind kind, const QString &text)
{
    QMessageBox box(IconOf(kind), m_title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, Owner());
    box.setEscapeButton(QMessageBox::Cancel);
    switch (RunBox(box)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

QString QtPrompts::AskCatalogPassword(const QString &description)
{
    frmPassCat dialog(Owner());
    dialog.Setup(description);
    dialog.exec();
    return dialog.EnteredPassword();
}

std::optional<QString> QtPrompts::InputText(const QString &prompt, const QString &caption,
                                            const QString &defaultText, bool multiLine)
{
    frmInputDialog dialog(Owner());
    dialog.Setup(prompt, caption, defaultText, multiLine, m_title);
    dialog.exec();
    return dialog.Answer();
}

int QtPrompts::ConfirmDialog(const QString &message)
{
    frmConfirmDialog dialog(Owner());
    dialog.Setup(message);
    dialog.exec();
    return dialog.Answer();
}

void QtMessageSink::ShowWarning(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, m_title, text, QMessageBox::Ok, Owner());
    RunBox(box);
}

void QtMessageSink::ShowError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, m_title, text, QMessageBox::Ok, Owner());
    RunBox(box);
}

} // namespace tamso
